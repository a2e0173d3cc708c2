#include "CGUIImageList.h"

namespace kel::gui
{

bool CGUIImageList::createImageList(video::ITexture* texture, core::dimension2di imageSize, bool useAlphaChannel)
{
    if (!texture || imageSize.Width <= 0 || imageSize.Height <= 0)
        return false;
    texture_ = texture;
    imageSize_ = imageSize;
    useAlphaChannel_ = useAlphaChannel;
    // Drivers take source rectangles in the pixels of the original image, whatever size they gave the
    // texture; a cut-off last row holds no cell.
    const core::dimension2du size = texture->getOriginalSize();
    imagesPerRow_ = s32(size.Width / u32(imageSize.Width));
    imageCount_ = imagesPerRow_ * s32(size.Height / u32(imageSize.Height));
    return true;
}

void CGUIImageList::draw(s32 index, const core::vector2di& position, const core::recti* clip)
{
    if (!driver_ || index < 0 || index >= imageCount_)
        return;
    const core::vector2di corner((index % imagesPerRow_) * imageSize_.Width,
                                 (index / imagesPerRow_) * imageSize_.Height);
    const core::recti source(corner, core::dimension2di(imageSize_.Width, imageSize_.Height));
    // Held for the call: the driver may call out to the application, which may let go of this list.
    const RefPtr<video::ITexture> texture = texture_;
    driver_->draw2DImage(texture.get(), position, source, clip, video::SColor(0xFFFFFFFF), useAlphaChannel_);
}

} // namespace kel::gui
