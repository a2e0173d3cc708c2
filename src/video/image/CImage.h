#pragma once

#include "kel/video/IImage.h"

namespace kel::video
{

/// The engine's image: one buffer of rows top to bottom, no padding. Copies go through the blitter.
class CImage : public IImage
{
public:
    /// The most pixels an image holds.
    static constexpr u64 MaxPixels = u64(1) << 28;
    /// True when an image of `format` and `size` is within the limits below, so that only memory running out
    /// leaves it empty.
    static bool fits(EColorFormat format, const core::dimension2d<u32>& size);

    /// An image with uninitialised pixels. One of more than `MaxPixels` pixels or with a longer side, or one that
    /// memory cannot hold, is empty (0 x 0).
    CImage(EColorFormat format, const core::dimension2d<u32>& size);
    /// An image over `data`: used directly when `ownForeignMemory` (released with delete[] when dropped if
    /// `deleteMemoryWhenDropped`), otherwise copied (pitch x height bytes) into a buffer of its own.
    CImage(EColorFormat format, const core::dimension2d<u32>& size, void* data, bool ownForeignMemory = true,
           bool deleteMemoryWhenDropped = true);
    ~CImage() override;

    void* lock() override { return data_; }
    void unlock() override {}
    const core::dimension2d<u32>& getDimension() const override { return size_; }
    u32 getBitsPerPixel() const override;
    u32 getBytesPerPixel() const override { return bytesPerPixel_; }
    u32 getImageDataSizeInBytes() const override { return pitch_ * size_.Height; }
    u32 getImageDataSizeInPixels() const override { return size_.Width * size_.Height; }
    SColor getPixel(u32 x, u32 y) const override;
    void setPixel(u32 x, u32 y, const SColor& color, bool blend = false) override;
    EColorFormat getColorFormat() const override { return format_; }
    u32 getRedMask() const override;
    u32 getGreenMask() const override;
    u32 getBlueMask() const override;
    u32 getAlphaMask() const override;
    u32 getPitch() const override { return pitch_; }
    void copyToScaling(void* target, u32 width, u32 height, EColorFormat format = A8R8G8B8, u32 pitch = 0) override;
    void copyToScaling(IImage* target) override;
    void copyTo(IImage* target, const core::vector2d<s32>& position = core::vector2d<s32>(0, 0)) override;
    void copyTo(IImage* target, const core::vector2d<s32>& position, const core::rect<s32>& sourceRect,
                const core::rect<s32>* clipRect = nullptr) override;
    void copyToWithAlpha(IImage* target, const core::vector2d<s32>& position, const core::rect<s32>& sourceRect,
                         const SColor& color, const core::rect<s32>* clipRect = nullptr) override;
    void copyToScalingBoxFilter(IImage* target, s32 bias = 0, bool blend = false) override;
    void fill(const SColor& color) override;

private:
    void setFormat(EColorFormat format, const core::dimension2d<u32>& size);
    /// Allocates the buffer; on failure the image becomes empty.
    void allocate();

    u8* data_ = nullptr;
    core::dimension2d<u32> size_;
    u32 bytesPerPixel_ = 0;
    u32 pitch_ = 0;
    EColorFormat format_ = COLOR_FORMAT_UNKNOWN;
    bool deleteMemory_ = true;
};

} // namespace kel::video
