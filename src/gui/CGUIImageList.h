#pragma once

#include "kel/core/RefPtr.h"
#include "kel/gui/IGUIImageList.h"
#include "kel/video/ITexture.h"
#include "kel/video/IVideoDriver.h"

namespace kel::gui
{

/// An image list over one texture; cells are cut from the size of the image the texture was made from.
class CGUIImageList : public IGUIImageList
{
public:
    /// The driver is held.
    explicit CGUIImageList(video::IVideoDriver* driver) : driver_(driver) {}

    /// Holds `texture` and counts its whole cells of `imageSize`; false for a null texture or a cell size
    /// of 0 or less.
    bool createImageList(video::ITexture* texture, core::dimension2di imageSize, bool useAlphaChannel);

    void draw(s32 index, const core::vector2di& position, const core::recti* clip = nullptr) override;
    s32 getImageCount() const override { return imageCount_; }
    core::dimension2di getImageSize() const override { return imageSize_; }

private:
    RefPtr<video::IVideoDriver> driver_;
    RefPtr<video::ITexture> texture_;
    s32 imageCount_ = 0;
    core::dimension2di imageSize_{0, 0};
    s32 imagesPerRow_ = 0;
    bool useAlphaChannel_ = false;
};

} // namespace kel::gui
