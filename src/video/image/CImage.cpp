/*
 * Keeps a picture in one packed pixel buffer and reads, writes, scales and fills it, while
 * unscaled copies onto another image go to runBlit. Both constructors settle format, size and
 * pitch first, because the buffer's byte count is computed from them. A picture over the limits or
 * without memory ends as 0 x 0, so bounds checks and loops find no pixels. Scaling picks one
 * converter for the pair of formats and then calls it pixel by pixel.
 */
#include "video/image/CImage.h"

#include "kel/core/math.h"
#include "video/image/Blitter.h"
#include "video/image/CColorConverter.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace kel::video
{
namespace
{

struct SMasks
{
    u32 red, green, blue, alpha;
};

// The table is indexed by the enum value, so its rows must follow the order of the four
// convertible formats. Other formats get zero masks.
SMasks masksOf(EColorFormat format)
{
    constexpr SMasks masks[] = {
        {0x7C00, 0x03E0, 0x001F, 0x8000},
        {0xF800, 0x07E0, 0x001F, 0},
        {0xFF0000, 0xFF00, 0xFF, 0},
        {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    };
    return pixel::isConvertible(format) ? masks[format] : SMasks{0, 0, 0, 0};
}

/// Source positions of nearest sampling: the repeated addition of `step` from 0, truncated and kept inside.
std::vector<u32> nearestSamples(u32 count, f32 step, u32 extent)
{
    // Stretching 2 pixels to 4 gives a step of 0.5 and samples 0, 0, 1, 1. `extent` must be at
    // least 1, or `extent - 1` wraps round.
    std::vector<u32> samples(count);
    f32 position = 0.0f;
    for (u32 i = 0; i < count; ++i, position += step)
        samples[i] = std::min(core::saturatingCast<u32>(position), extent - 1);
    return samples;
}

} // namespace

CImage::CImage(EColorFormat format, const core::dimension2d<u32>& size)
{
    setFormat(format, size);
    allocate();
}

CImage::CImage(EColorFormat format, const core::dimension2d<u32>& size, void* data, bool ownForeignMemory,
               bool deleteMemoryWhenDropped)
{
    setFormat(format, size);
    // The pointer is adopted even when setFormat reduced the size to 0 x 0, so ownership doesn't
    // depend on the limits. Rows are taken to be packed, and a buffer to be deleted must come from
    // new[].
    if (ownForeignMemory)
    {
        data_ = static_cast<u8*>(data);
        deleteMemory_ = deleteMemoryWhenDropped;
        return;
    }
    allocate();
    if (data_ && data)
        std::memcpy(data_, data, getImageDataSizeInBytes());
}

CImage::~CImage()
{
    if (deleteMemory_)
        delete[] data_;
}

bool CImage::fits(EColorFormat format, const core::dimension2d<u32>& size)
{
    // A side longer than the most pixels is refused too: an empty image of countless rows is no picture.
    const u64 pixels = u64(size.Width) * size.Height;
    // The byte limit matters for wide pixels: 2^28 pixels of 16 bytes make 2^32 bytes, one more
    // than a u32 can count.
    return pixels <= MaxPixels && size.Width <= MaxPixels && size.Height <= MaxPixels &&
           pixels * (pixel::bitsPerPixel(format) / 8) <= 0xFFFFFFFFu;
}

void CImage::setFormat(EColorFormat format, const core::dimension2d<u32>& size)
{
    format_ = format;
    size_ = fits(format, size) ? size : core::dimension2d<u32>(0, 0);
    bytesPerPixel_ = pixel::bitsPerPixel(format) / 8;
    pitch_ = bytesPerPixel_ * size_.Width;
}

void CImage::allocate()
{
    deleteMemory_ = true;
    // A zero-byte request still yields a non-null pointer, so null means that memory ran out. The
    // format survives that; only the size is cleared.
    data_ = new (std::nothrow) u8[getImageDataSizeInBytes()];
    if (!data_)
        setFormat(format_, {0, 0});
}

u32 CImage::getBitsPerPixel() const { return pixel::bitsPerPixel(format_); }

u32 CImage::getRedMask() const { return masksOf(format_).red; }
u32 CImage::getGreenMask() const { return masksOf(format_).green; }
u32 CImage::getBlueMask() const { return masksOf(format_).blue; }
u32 CImage::getAlphaMask() const { return masksOf(format_).alpha; }

// Positions outside the image read as 0, transparent black.
SColor CImage::getPixel(u32 x, u32 y) const
{
    u32 color = 0;
    if (x < size_.Width && y < size_.Height)
        CColorConverter::convertFormat(data_ + size_t(y) * pitch_ + size_t(x) * bytesPerPixel_, format_, 1, &color,
                                       A8R8G8B8);
    return SColor(color);
}

void CImage::setPixel(u32 x, u32 y, const SColor& color, bool blend)
{
    if (x >= size_.Width || y >= size_.Height)
        return;
    u8* p = data_ + size_t(y) * pitch_ + size_t(x) * bytesPerPixel_;
    // Only A8R8G8B8 blends; the other formats are overwritten even with `blend` set. The result
    // takes the source's alpha: 0x80FFFFFF over 0xFF000000 gives 0x80808080.
    if (blend && format_ == A8R8G8B8)
        pixel::storeNative32(p, pixel::blendByAlpha(pixel::loadNative32(p), color.color));
    else
        CColorConverter::convertFormat(&color.color, A8R8G8B8, 1, p, format_);
}

void CImage::copyToScaling(void* target, u32 width, u32 height, EColorFormat format, u32 pitch)
{
    if (!target || width == 0 || height == 0 || size_.Width == 0 || size_.Height == 0)
        return;
    const u32 bpp = pixel::bitsPerPixel(format) / 8;
    const size_t rowBytes = size_t(width) * bpp;
    if (pitch == 0)
        pitch = u32(rowBytes);
    u8* out = static_cast<u8*>(target);

    // Equal format and size need no converter, so this path also serves formats that can't be
    // converted.
    if (format == format_ && width == size_.Width && height == size_.Height)
    {
        if (pitch == pitch_)
        {
            std::memcpy(out, data_, size_t(pitch) * height);
            return;
        }
        // Three R8G8B8 pixels fill 9 bytes, so a pitch of 12 gets 3 zero bytes per row. A pitch
        // below the row size cuts the row short instead of spilling into the next.
        const size_t copied = std::min<size_t>(rowBytes, pitch);
        for (u32 y = 0; y < height; ++y, out += pitch)
        {
            std::memcpy(out, data_ + size_t(y) * pitch_, copied);
            std::memset(out + copied, 0, pitch - copied);
        }
        return;
    }

    // Without a converter for this pair the target stays untouched.
    const CColorConverter::RunConverter convert = CColorConverter::runConverter(format_, format);
    if (!convert)
        return;
    // Column positions are worked out once and reused for every row.
    const std::vector<u32> columns = nearestSamples(width, f32(size_.Width) / f32(width), size_.Width);
    const std::vector<u32> rows = nearestSamples(height, f32(size_.Height) / f32(height), size_.Height);
    for (u32 y = 0; y < height; ++y, out += pitch)
    {
        const u8* sourceRow = data_ + size_t(rows[y]) * pitch_;
        for (u32 x = 0; x < width; ++x)
            convert(sourceRow + size_t(columns[x]) * bytesPerPixel_, 1, out + size_t(x) * bpp);
    }
}

void CImage::copyToScaling(IImage* target)
{
    if (!target)
        return;
    const core::dimension2d<u32>& targetSize = target->getDimension();
    if (targetSize == size_)
    {
        copyTo(target);
        return;
    }
    // A null lock result makes the raw overload return at once, and unlock still follows.
    copyToScaling(target->lock(), targetSize.Width, targetSize.Height, target->getColorFormat(), target->getPitch());
    target->unlock();
}

void CImage::copyTo(IImage* target, const core::vector2d<s32>& position)
{
    runBlit(EBO_COPY, target, nullptr, &position, this, nullptr, 0);
}

void CImage::copyTo(IImage* target, const core::vector2d<s32>& position, const core::rect<s32>& sourceRect,
                    const core::rect<s32>* clipRect)
{
    runBlit(EBO_COPY, target, clipRect, &position, this, &sourceRect, 0);
}

void CImage::copyToWithAlpha(IImage* target, const core::vector2d<s32>& position, const core::rect<s32>& sourceRect,
                             const SColor& color, const core::rect<s32>* clipRect)
{
    // Only opaque white takes the plain alpha blend; white with a lower alpha still selects the
    // colour blend.
    runBlit(color.color == 0xFFFFFFFF ? EBO_ALPHA_BLEND : EBO_ALPHA_COLOR_BLEND, target, clipRect, &position, this,
            &sourceRect, color.color);
}

void CImage::copyToScalingBoxFilter(IImage* target, s32 bias, bool blend)
{
    if (!target)
        return;
    const core::dimension2d<u32> targetSize = target->getDimension();
    if (targetSize.Width == 0 || targetSize.Height == 0 || size_.Width == 0 || size_.Height == 0)
        return;
    const CColorConverter::RunConverter load = CColorConverter::runConverter(format_, A8R8G8B8);
    if (!load)
        return;
    const f32 sourceXStep = f32(size_.Width) / f32(targetSize.Width);
    const f32 sourceYStep = f32(size_.Height) / f32(targetSize.Height);
    // Rounding up makes boxes overlap on uneven ratios: 5 columns to 2 gives a step of 2.5, a box
    // of 3 and starts 0 and 2, so column 2 counts twice. When enlarging, the box is 1 and this
    // becomes nearest sampling. It is at least 1, so `samples` can't be zero.
    const u32 boxWidth = core::saturatingCast<u32>(std::ceil(sourceXStep));
    const u32 boxHeight = core::saturatingCast<u32>(std::ceil(sourceYStep));
    const u64 samples = u64(boxWidth) * boxHeight;
    // Each box starts at the accumulated step; its samples run on, held at the last row and column.
    const std::vector<u32> columns = nearestSamples(targetSize.Width, sourceXStep, size_.Width);
    const std::vector<u32> rows = nearestSamples(targetSize.Height, sourceYStep, size_.Height);

    target->lock();
    for (u32 y = 0; y < targetSize.Height; ++y)
        for (u32 x = 0; x < targetSize.Width; ++x)
        {
            // 64 bits are needed because a box can cover 2^28 pixels, and 255 times that exceeds a
            // u32.
            u64 sum[4] = {0, 0, 0, 0};
            for (u32 j = 0; j < boxHeight; ++j)
            {
                // Samples past the edge repeat the last row, so the divisor stays `samples` for
                // every box.
                const u8* row = data_ + size_t(std::min<u64>(u64(rows[y]) + j, size_.Height - 1)) * pitch_;
                for (u32 i = 0; i < boxWidth; ++i)
                {
                    u32 c;
                    load(row + size_t(std::min<u64>(u64(columns[x]) + i, size_.Width - 1)) * bytesPerPixel_, 1, &c);
                    for (u32 k = 0; k < 4; ++k)
                        sum[k] += c >> (8 * k) & 0xFF;
                }
            }
            u32 color = 0;
            // The average is truncated before the bias is added, and alpha is biased too: 250 with
            // a bias of 10 is held at 255.
            for (u32 k = 0; k < 4; ++k)
                color |= u32(std::clamp<s64>(s64(bias) + s64(sum[k] / samples), 0, 255)) << (8 * k);
            target->setPixel(x, y, SColor(color), blend);
        }
    target->unlock();
}

void CImage::fill(const SColor& color)
{
    // withFormat treats any format it doesn't list as A8R8G8B8, so a 2-byte float format would be
    // filled with 4-byte pixels, past the buffer's end.
    if (!pixel::isConvertible(format_))
        return;
    pixel::withFormat(format_, [&](auto traits)
                      { pixel::fillPixels<decltype(traits)>(data_, getImageDataSizeInPixels(), color.color); });
}

} // namespace kel::video
