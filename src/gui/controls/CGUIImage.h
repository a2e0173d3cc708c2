/*
 * Holds the texture, tint and two flags of an image element. The setters only store values and
 * nothing is worked out ahead, so they may be called in any order, and draw reads them afresh each
 * time.
 */
#pragma once

#include "kel/gui/IGUIImage.h"
#include "kel/video/ITexture.h"

namespace kel::gui
{

class CGUIImage : public IGUIImage
{
public:
    CGUIImage(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle);

    // Null is allowed: it lets go of the held texture, and draw then fills the rectangle with a
    // skin colour.
    void setImage(video::ITexture* image) override { texture_ = image; }
    video::ITexture* getImage() const override { return texture_.get(); }
    void setColor(video::SColor color) override { color_ = color; }
    void setScaleImage(bool scale) override { scaleImage_ = scale; }
    void setUseAlphaChannel(bool use) override { useAlphaChannel_ = use; }
    video::SColor getColor() const override { return color_; }
    bool isImageScaled() const override { return scaleImage_; }
    bool isAlphaChannelUsed() const override { return useAlphaChannel_; }

    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    RefPtr<video::ITexture> texture_;
    video::SColor color_{0xFFFFFFFF};
    bool useAlphaChannel_ = false;
    // While false, the texture keeps its own size and is cut at the clipping rectangle.
    bool scaleImage_ = false;
};

} // namespace kel::gui
