#pragma once

// A null driver whose textures hold the images they were made from, so that a test sees every pixel that it was
// given.

#include "kel/core/RefPtr.h"
#include "kel/video/IImage.h"
#include "kel/video/ITexture.h"
#include "video/CNullVideoDriver.h"

#include <vector>

namespace kel::video
{

/// Holds the image that it was made from.
class CImageHoldingTexture : public ITexture
{
public:
    CImageHoldingTexture(const io::path& name, IImage* image) : ITexture(name), image_(image) {}

    void* lock(ETextureLockMode, u32) override { return nullptr; }
    void unlock() override {}
    const core::dimension2d<u32>& getOriginalSize() const override { return image_->getDimension(); }
    const core::dimension2d<u32>& getSize() const override { return image_->getDimension(); }
    EDriverType getDriverType() const override { return DRIVER_NULL; }
    EColorFormat getColorFormat() const override { return image_->getColorFormat(); }
    u32 getPitch() const override { return image_->getPitch(); }
    void regenerateMipMapLevels(void*) override {}

    /// Puts the format, the size and the pixels of the image into `bytes` without allocating; false, with only
    /// the format and the size, when its capacity cannot hold the pixels.
    bool copyContent(std::vector<u8>& bytes) const
    {
        const auto* pixels = static_cast<const u8*>(image_->lock());
        bytes = {u8(image_->getColorFormat()), u8(image_->getDimension().Width), u8(image_->getDimension().Height)};
        const bool fits = bytes.size() + image_->getImageDataSizeInBytes() <= bytes.capacity();
        if (pixels && fits)
            bytes.insert(bytes.end(), pixels, pixels + image_->getImageDataSizeInBytes());
        image_->unlock();
        return fits;
    }

private:
    RefPtr<IImage> image_;
};

class CImageHoldingDriver : public CNullVideoDriver
{
public:
    explicit CImageHoldingDriver(io::IFileSystem* fileSystem) : CNullVideoDriver(fileSystem, {64, 64}) {}

    ITexture* createDriverTexture(IImage* image, const io::path& name, void*) override
    {
        return new CImageHoldingTexture(name, image);
    }
};

} // namespace kel::video
