/*
 * Paints a texture in the element's rectangle, tinted with one colour, and writes and reads back
 * the settings that control this. The scale flag decides between stretching the texture over the
 * whole rectangle and placing it at its own size in the upper left corner. Loading goes through
 * the same setters that callers use, so the next draw picks up the loaded values without any
 * further step.
 */
#include "gui/controls/CGUIImage.h"

#include "gui/ElementEnvironment.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUISkin.h"
#include "kel/io/IAttributes.h"
#include "kel/video/IVideoDriver.h"

namespace kel::gui
{

CGUIImage::CGUIImage(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle)
    : IGUIImage(GUI_ELEMENT_IMAGE, environment, parent, id, rectangle)
{
}

void CGUIImage::draw()
{
    if (!visible_)
        return;
    video::IVideoDriver* driver = driverOf(*this);
    // Held for the call: the driver may call out to the application, which may give this image another texture.
    if (const RefPtr<video::ITexture> texture = texture_; texture && driver)
    {
        const auto& size = texture->getOriginalSize();
        const core::recti source(0, 0, s32(size.Width), s32(size.Height));
        if (scaleImage_)
        {
            // The stretched form takes a colour for each corner; four equal ones tint the image
            // evenly.
            const video::SColor colors[] = {color_, color_, color_, color_};
            driver->draw2DImage(texture.get(), absoluteRect_, source, &absoluteClippingRect_, colors, useAlphaChannel_);
        }
        else
            driver->draw2DImage(texture.get(), absoluteRect_.UpperLeftCorner, source, &absoluteClippingRect_, color_,
                                useAlphaChannel_);
    }
    else if (!texture_)
    {
        // Reached only without a texture. With a texture but no driver, neither branch paints.
        if (IGUISkin* skin = skinOf(*this))
            skin->draw2DRectangle(this, skin->getColor(GUI_COLOR_3D_DARK_SHADOW), absoluteRect_,
                                  &absoluteClippingRect_);
    }
    IGUIElement::draw();
}

void CGUIImage::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addTexture("Texture", texture_.get());
    out->addBool("UseAlphaChannel", useAlphaChannel_);
    out->addColor("Color", color_);
    out->addBool("ScaleImage", scaleImage_);
}

void CGUIImage::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    // The names read here must stay the same as those written by serializeAttributes, or saved
    // settings are lost.
    IGUIElement::deserializeAttributes(in, options);
    setImage(in->getTexture("Texture"));
    setUseAlphaChannel(in->getBool("UseAlphaChannel"));
    setColor(in->getColor("Color"));
    setScaleImage(in->getBool("ScaleImage"));
}

} // namespace kel::gui
