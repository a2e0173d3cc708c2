#pragma once

#include "kel/core/SColor.h"
#include "kel/gui/IGUIElement.h"

namespace kel::video
{
class ITexture;
} // namespace kel::video

namespace kel::gui
{

/// A texture at its own size or stretched over the element, tinted by a colour; without a texture a filled
/// rectangle. It takes no input of its own.
class IGUIImage : public IGUIElement
{
public:
    using IGUIElement::IGUIElement;

    /// Held; null shows the filled rectangle.
    virtual void setImage(video::ITexture* image) = 0;
    virtual video::ITexture* getImage() const = 0;
    /// The colour of all four corners; its alpha goes to the driver unchanged.
    virtual void setColor(video::SColor color) = 0;
    virtual void setScaleImage(bool scale) = 0;
    virtual void setUseAlphaChannel(bool use) = 0;
    virtual video::SColor getColor() const = 0;
    virtual bool isImageScaled() const = 0;
    virtual bool isAlphaChannelUsed() const = 0;
};

} // namespace kel::gui
