#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/SColor.h"
#include "kel/core/dimension2d.h"
#include "kel/core/rect.h"
#include "kel/core/vector2d.h"
#include "kel/video/EColorFormat.h"

namespace kel::video
{

/// A rectangle of pixels in one colour format, held in one buffer with rows top to bottom and no padding.
///
/// Its size and format never change. Copies between images convert the format, clip to both images and may
/// blend by alpha; pixels outside an image are never read or written.
class IImage : public virtual IReferenceCounted
{
public:
    /// The first pixel; rows follow without gaps. Valid for the image's whole life.
    virtual void* lock() = 0;
    /// Ends a `lock`.
    virtual void unlock() = 0;

    /// Width and height in pixels.
    virtual const core::dimension2d<u32>& getDimension() const = 0;
    /// Bits of one pixel of the format: 16, 16, 24, 32, then those of the float formats; 0 for unknown formats.
    virtual u32 getBitsPerPixel() const = 0;
    virtual u32 getBytesPerPixel() const = 0;
    /// Pitch times height.
    virtual u32 getImageDataSizeInBytes() const = 0;
    /// Width times height.
    virtual u32 getImageDataSizeInPixels() const = 0;

    /// The pixel widened to 0xAARRGGBB; 0 outside the image or in a float format.
    virtual SColor getPixel(u32 x, u32 y) const = 0;
    /// Writes one pixel in the image's format; nothing outside the image or in a float format. `blend` mixes
    /// the colour in by its alpha, in the A8R8G8B8 format only.
    virtual void setPixel(u32 x, u32 y, const SColor& color, bool blend = false) = 0;

    virtual EColorFormat getColorFormat() const = 0;
    /// The bits of each channel in a pixel word of the format; 0 for the float formats.
    virtual u32 getRedMask() const = 0;
    virtual u32 getGreenMask() const = 0;
    virtual u32 getBlueMask() const = 0;
    virtual u32 getAlphaMask() const = 0;
    /// Bytes per row: bytes per pixel times width.
    virtual u32 getPitch() const = 0;

    /// Fills `width` x `height` pixels of `format` at `target`, rows `pitch` bytes apart (0: packed), with this
    /// image scaled to nearest samples. At the same size and format, the rest of each row is set to zero.
    virtual void copyToScaling(void* target, u32 width, u32 height, EColorFormat format = A8R8G8B8, u32 pitch = 0) = 0;
    /// Fills the whole target with this image, converted, scaled to nearest samples unless the sizes agree.
    virtual void copyToScaling(IImage* target) = 0;
    /// Copies the whole image to `position` of the target, converting; what falls outside is left out.
    virtual void copyTo(IImage* target, const core::vector2d<s32>& position = core::vector2d<s32>(0, 0)) = 0;
    /// Copies `sourceRect` (cut to this image) to `position`, inside `clipRect` (cut to the target) or the
    /// whole target when it is null.
    virtual void copyTo(IImage* target, const core::vector2d<s32>& position, const core::rect<s32>& sourceRect,
                        const core::rect<s32>* clipRect = nullptr) = 0;
    /// As `copyTo`, blended by the source alpha; a colour other than 0xFFFFFFFF modulates the source first.
    virtual void copyToWithAlpha(IImage* target, const core::vector2d<s32>& position, const core::rect<s32>& sourceRect,
                                 const SColor& color, const core::rect<s32>* clipRect = nullptr) = 0;
    /// Fills the target with box-averaged samples of this image, each channel plus `bias` and clamped to
    /// 0..255, written with the target's `setPixel` (blending when `blend`).
    virtual void copyToScalingBoxFilter(IImage* target, s32 bias = 0, bool blend = false) = 0;
    /// Sets every pixel to the colour in the image's format; float formats are left alone.
    virtual void fill(const SColor& color) = 0;
};

} // namespace kel::video
