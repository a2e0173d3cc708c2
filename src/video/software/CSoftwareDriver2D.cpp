#include "kel/core/Logging.h"
#include "video/image/Blitter.h"
#include "video/software/CSoftwareDriver.h"

namespace kel::video
{

void CSoftwareDriver::draw2DImage(const ITexture* texture, const core::vector2d<s32>& destination,
                                  const core::rect<s32>& sourceRect, const core::rect<s32>* clipRect, SColor color,
                                  bool useAlphaChannelOfTexture)
{
    if (!texture)
        return;
    const CSoftwareTexture* own =
        texture->getDriverType() == DRIVER_SOFTWARE ? dynamic_cast<const CSoftwareTexture*>(texture) : nullptr;
    if (!own)
    {
        Logging::log("Fatal Error: Tried to copy from a surface not owned by this driver.", LOG_ERROR);
        return;
    }
    if (!own->getImage() || !renderSurface_)
        return;
    if (useAlphaChannelOfTexture)
        own->getImage()->copyToWithAlpha(renderSurface_.get(), destination, sourceRect, color, clipRect);
    else
        own->getImage()->copyTo(renderSurface_.get(), destination, sourceRect, clipRect);
}

void CSoftwareDriver::draw2DRectangle(SColor color, const core::rect<s32>& area, const core::rect<s32>* clip)
{
    if (!renderSurface_)
        return;
    core::rect<s32> r = area;
    if (clip)
        r.clipAgainst(*clip);
    else if (!r.isValid())
        return;
    const EBlitOperation operation = color.getAlpha() == 255 ? EBO_FILL : EBO_FILL_BLEND;
    blit(operation, renderSurface_.get(), r.UpperLeftCorner, core::rect<s32>(0, 0, r.getWidth(), r.getHeight()),
         color.color);
}

void CSoftwareDriver::draw2DRectangle(const core::rect<s32>& area, SColor upperLeft, SColor, SColor, SColor,
                                      const core::rect<s32>* clip)
{
    draw2DRectangle(upperLeft, area, clip);
}

void CSoftwareDriver::draw2DLine(const core::vector2d<s32>& start, const core::vector2d<s32>& end, SColor color)
{
    if (renderSurface_)
        drawLine(renderSurface_.get(), start, end, color.color);
}

void CSoftwareDriver::drawPixel(u32 x, u32 y, const SColor& color)
{
    // Into the current target, so that a picture drawn into a texture is whole.
    if (renderSurface_)
        renderSurface_->setPixel(x, y, color, true);
}

} // namespace kel::video
