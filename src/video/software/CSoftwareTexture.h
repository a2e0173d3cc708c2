#pragma once

#include "kel/core/RefPtr.h"
#include "kel/video/IImage.h"
#include "kel/video/ITexture.h"

namespace kel::video
{

/// The 16-bit driver's texture: an A1R5G5B5 copy at the source size, which `lock`, 2D drawing and drawing into
/// the texture as a target use, and a power-of-two image (the same object when the sizes agree) that the
/// triangle renderers sample.
class CSoftwareTexture : public ITexture
{
public:
    /// Copies `image` (only read; may be null, then the texture has no images). The mip-map data is not used.
    CSoftwareTexture(IImage* image, const io::path& name, bool renderTarget = false, void* mipmapData = nullptr);

    /// The source-size pixels; the arguments are ignored. Null without an image.
    void* lock(ETextureLockMode mode = TEXTURE_LOCK_READ_WRITE, u32 mipmapLevel = 0) override;
    /// Refreshes the power-of-two image from the source-size one when they differ, with a warning.
    void unlock() override;
    const core::dimension2d<u32>& getOriginalSize() const override { return size_; }
    const core::dimension2d<u32>& getSize() const override { return size_; }
    EDriverType getDriverType() const override { return DRIVER_SOFTWARE; }
    EColorFormat getColorFormat() const override { return A1R5G5B5; }
    u32 getPitch() const override { return size_.Width * 2; }
    void regenerateMipMapLevels(void* = nullptr) override {}
    bool isRenderTarget() const override { return renderTarget_; }

    /// The source-size image; no reference is added.
    IImage* getImage() const { return image_.get(); }
    /// The power-of-two image; no reference is added.
    IImage* getTexture() const { return powerOfTwo_.get(); }
    /// Brings the power-of-two image up to date after drawing into the source-size one, without a warning.
    void refreshSampledImage();

private:
    RefPtr<IImage> image_;
    RefPtr<IImage> powerOfTwo_;
    core::dimension2d<u32> size_;
    bool renderTarget_ = false;
};

} // namespace kel::video
