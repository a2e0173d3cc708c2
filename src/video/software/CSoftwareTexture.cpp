/*
 * Builds two 16-bit images from a source picture: a copy at its own size and one scaled up to
 * power-of-two sides. When the sides already are powers of two, both pointers share one image and
 * nothing is ever scaled. Otherwise pixels written to the first image reach the second only
 * through `refreshSampledImage`, which `unlock` also calls.
 */
#include "video/software/CSoftwareTexture.h"

#include "kel/core/Logging.h"
#include "video/TextureForLoad.h"
#include "video/image/CImage.h"

namespace kel::video
{
namespace
{

// Counting in 64 bits keeps the doubling from wrapping to 0 and looping forever; 300 gives 512,
// 256 stays 256 and 0 gives 1.
u32 powerOfTwoAtLeast(u32 side)
{
    u64 result = 1;
    while (result < side)
        result *= 2;
    return u32(result);
}

} // namespace

CSoftwareTexture::CSoftwareTexture(IImage* image, const io::path& name, bool renderTarget, void*)
    : ITexture(name),
      renderTarget_(renderTarget)
{
    if (!image)
        return;
    size_ = image->getDimension();
    image_ = RefPtr<IImage>(makeRef<CImage>(A1R5G5B5, size_));
    // Memory that cannot hold the pixels fails the texture (the driver's `createDriverTexture` catches it; a
    // render target's call lets it through).
    requirePixels(*image_, size_);
    image->copyTo(image_.get(), core::vector2d<s32>(0, 0));
    const core::dimension2d<u32> sides(powerOfTwoAtLeast(size_.Width), powerOfTwoAtLeast(size_.Height));
    if (sides == size_)
    {
        powerOfTwo_ = image_;
        return;
    }
    powerOfTwo_ = RefPtr<IImage>(makeRef<CImage>(A1R5G5B5, sides));
    requirePixels(*powerOfTwo_, sides);
    image_->copyToScaling(powerOfTwo_.get());
}

void* CSoftwareTexture::lock(ETextureLockMode, u32) { return image_ ? image_->lock() : nullptr; }

void CSoftwareTexture::unlock()
{
    if (!image_)
        return;
    if (powerOfTwo_ != image_)
    {
        Logging::log("Performance warning, slow unlock of non power of 2 texture.", LOG_WARNING);
        refreshSampledImage();
    }
    image_->unlock();
}

void CSoftwareTexture::refreshSampledImage()
{
    if (image_ && powerOfTwo_ != image_)
        image_->copyToScaling(powerOfTwo_.get());
}

} // namespace kel::video
