/*
 * Converts pixel data two ways: runs of pixels through a table of converters picked by format
 * pair, and image rows through a shared walk that handles padding and vertical flipping. The row
 * converters compute the byte length of a source row, then hand the walk a small function that
 * makes one pixel or one whole row. Target rows are packed without padding. No state is kept
 * between calls, so the caller owns both buffers and must size them for the dimensions it passes.
 * Resampling has its own loop, because its target pixels don't match source pixels one to one.
 */
#include "video/image/CColorConverter.h"

#include "kel/core/byteswap.h"
#include "kel/core/math.h"

#include <algorithm>

namespace kel::video
{
namespace
{

/// The one walk over the rows of a file: calls `row` (source row, target row) for each of `height` rows,
/// stepping the source by `sourceRowBytes` (pixels and pad) and writing target rows in reverse when `flip`.
template <class Row>
void walkRows(const void* in, void* out, s32 height, size_t sourceRowBytes, size_t targetRowBytes, bool flip, Row row)
{
    if (!in || !out || height <= 0)
        return;
    // The source only moves forward, while each target row is computed from the buffer's start.
    // With `flip` and a height of 3, source rows 0, 1 and 2 land in target rows 2, 1 and 0.
    const u8* source = static_cast<const u8*>(in);
    u8* target = static_cast<u8*>(out);
    for (s32 y = 0; y < height; ++y, source += sourceRowBytes)
        row(source, target + size_t(flip ? height - 1 - y : y) * targetRowBytes);
}

/// The walk for converters that make each pixel alone: `pixel` (source row, x, target pixel).
template <u32 TargetSize, class Pixel>
void walkPixels(const void* in, void* out, s32 width, s32 height, size_t sourceRowBytes, bool flip, Pixel pixel)
{
    // Must come before the cast below: a negative width turned into `size_t` would become a huge
    // row size. Callers may compute their row bytes from such a width, since the result is then
    // unused.
    if (width <= 0)
        return;
    walkRows(in, out, height, sourceRowBytes, size_t(width) * TargetSize, flip,
             [&](const u8* source, u8* target)
             {
                 // The source row is passed with `x` rather than a pixel pointer, because a source
                 // pixel can be smaller than a byte.
                 for (s32 x = 0; x < width; ++x, target += TargetSize)
                     pixel(source, x, target);
             });
}

/// A palette word as an opaque A1R5G5B5 pixel.
u16 paletteTo16(const u32* palette, u32 index) { return pixel::A1R5G5B5::toWord(palette[index] | 0xFF000000u); }

// A negative pad counts as none, so the source never steps backwards. A pad of 3 with a unit of 2
// skips 6 bytes.
size_t padBytes(s32 linepad, size_t unit) { return linepad > 0 ? size_t(linepad) * unit : 0; }

} // namespace

CColorConverter::RunConverter CColorConverter::runConverter(EColorFormat from, EColorFormat to)
{
    // Keeps the indexing below within the table, as the formats themselves are the indices. Rows
    // and columns must therefore stay in the order of the enumerators' values.
    if (!pixel::isConvertible(from) || !pixel::isConvertible(to))
        return nullptr;
    static constexpr RunConverter table[4][4] = {
        {convertA1R5G5B5ToA1R5G5B5, convertA1R5G5B5ToR5G6B5, convertA1R5G5B5ToR8G8B8, convertA1R5G5B5ToA8R8G8B8},
        {convertR5G6B5ToA1R5G5B5, convertR5G6B5ToR5G6B5, convertR5G6B5ToR8G8B8, convertR5G6B5ToA8R8G8B8},
        {convertR8G8B8ToA1R5G5B5, convertR8G8B8ToR5G6B5, convertR8G8B8ToR8G8B8, convertR8G8B8ToA8R8G8B8},
        {convertA8R8G8B8ToA1R5G5B5, convertA8R8G8B8ToR5G6B5, convertA8R8G8B8ToR8G8B8, convertA8R8G8B8ToA8R8G8B8},
    };
    return table[from][to];
}

void CColorConverter::convertFormat(const void* in, EColorFormat inFormat, s32 count, void* out, EColorFormat outFormat)
{
    if (const RunConverter convert = runConverter(inFormat, outFormat))
        convert(in, count, out);
}

void CColorConverter::convert1BitTo16Bit(const void* in, void* out, s32 width, s32 height, s32 linepad, bool flip)
{
    // The width is rounded up to whole bytes: 10 pixels take 2. Pixel 10 is then read from byte 1
    // with the mask 0x20.
    walkPixels<2>(in, out, width, height, size_t(width + 7) / 8 + padBytes(linepad, 1), flip,
                  [](const u8* source, s32 x, u8* target)
                  { pixel::storeNative16(target, source[x >> 3] & (0x80 >> (x & 7)) ? 0xFFFF : 0x8000); });
}

void CColorConverter::convert4BitTo16Bit(const void* in, void* out, s32 width, s32 height, const u32* palette,
                                         s32 linepad, bool flip)
{
    // Without a palette nothing is written; there is no grey fallback here. Indices aren't checked
    // against the palette's length, so it must hold 16 words.
    if (palette)
        walkPixels<2>(in, out, width, height, size_t(width + 1) / 2 + padBytes(linepad, 1), flip,
                      [palette](const u8* source, s32 x, u8* target)
                      {
                          // An even `x` takes the high nibble and an odd one the low: pixels 4 and
                          // 5 share byte 2.
                          const u32 index = x & 1 ? source[x >> 1] & 0x0F : source[x >> 1] >> 4;
                          pixel::storeNative16(target, paletteTo16(palette, index));
                      });
}

void CColorConverter::convert8BitTo16Bit(const void* in, void* out, s32 width, s32 height, const u32* palette,
                                         s32 linepad, bool flip)
{
    // Any byte value can be an index, so the palette must hold 256 words.
    if (palette)
        walkPixels<2>(in, out, width, height, size_t(width) + padBytes(linepad, 1), flip,
                      [palette](const u8* source, s32 x, u8* target)
                      { pixel::storeNative16(target, paletteTo16(palette, source[x])); });
}

void CColorConverter::convert8BitTo24Bit(const void* in, void* out, s32 width, s32 height, const u8* palette,
                                         s32 linepad, bool flip)
{
    walkPixels<3>(in, out, width, height, size_t(width) + padBytes(linepad, 1), flip,
                  [palette](const u8* source, s32 x, u8* target)
                  {
                      // Index 3 copies palette bytes 12 to 14; the fourth byte of each entry is
                      // never used.
                      if (palette)
                          std::memcpy(target, palette + 4 * source[x], 3);
                      else
                          target[0] = target[1] = target[2] = source[x];
                  });
}

void CColorConverter::convert8BitTo32Bit(const void* in, void* out, s32 width, s32 height, const u32* palette,
                                         s32 linepad, bool flip)
{
    walkPixels<4>(in, out, width, height, size_t(width) + padBytes(linepad, 1), flip,
                  [palette](const u8* source, s32 x, u8* target)
                  {
                      const u32 v = source[x];
                      // Palette words keep their own alpha here, unlike in the 16-bit converters.
                      // For grey, the multiplication repeats the byte in three channels: 0x7F
                      // gives 0xFF7F7F7F.
                      pixel::storeNative32(target, palette ? palette[v] : 0xFF000000u | v * 0x010101u);
                  });
}

void CColorConverter::convert16BitTo16Bit(const void* in, void* out, s32 width, s32 height, s32 linepad, bool flip)
{
    // Loading as little-endian and storing as native gives correct pixel values on hosts of either
    // byte order.
    walkPixels<2>(in, out, width, height, size_t(width) * 2 + padBytes(linepad, 2), flip,
                  [](const u8* source, s32 x, u8* target)
                  { pixel::storeNative16(target, core::loadU16LE(source + 2 * x)); });
}

void CColorConverter::convert24BitTo24Bit(const void* in, void* out, s32 width, s32 height, s32 linepad, bool flip,
                                          bool bgr)
{
    // Needed here because this converter calls `walkRows` directly, which checks only the height.
    if (width <= 0)
        return;
    const size_t rowBytes = size_t(width) * 3;
    walkRows(in, out, height, rowBytes + padBytes(linepad, 1), rowBytes, flip,
             [rowBytes, bgr](const u8* source, u8* target)
             {
                 if (!bgr)
                 {
                     // `memmove` rather than `memcpy`, since source and target are the same memory
                     // when converting in place.
                     std::memmove(target, source, rowBytes);
                     return;
                 }
                 for (size_t i = 0; i < rowBytes; i += 3)
                 {
                     // All three bytes are read before any is written; otherwise an in-place
                     // exchange would overwrite the first before it was used.
                     const u8 first = source[i], second = source[i + 1], third = source[i + 2];
                     target[i] = third;
                     target[i + 1] = second;
                     target[i + 2] = first;
                 }
             });
}

void CColorConverter::convert32BitTo32Bit(const void* in, void* out, s32 width, s32 height, s32 linepad, bool flip)
{
    walkPixels<4>(in, out, width, height, size_t(width) * 4 + padBytes(linepad, 4), flip,
                  [](const u8* source, s32 x, u8* target)
                  { pixel::storeNative32(target, core::loadU32LE(source + 4 * x)); });
}

void CColorConverter::convert16BitToA8R8G8B8AndResize(const void* in, void* out, s32 newWidth, s32 newHeight,
                                                      s32 currentWidth, s32 currentHeight)
{
    if (!in || !out || newWidth <= 0 || newHeight <= 0 || currentWidth <= 0 || currentHeight <= 0)
        return;
    const u8* source = static_cast<const u8*>(in);
    u8* target = static_cast<u8*>(out);
    const f32 sourceXStep = f32(currentWidth) / f32(newWidth);
    const f32 sourceYStep = f32(currentHeight) / f32(newHeight);
    // Widened before multiplying, so large dimensions don't overflow 32 bits.
    const s64 last = s64(currentWidth) * currentHeight - 1;
    f32 sy = 0.0f;
    for (s32 y = 0; y < newHeight; ++y, sy += sourceYStep)
    {
        // The row is made whole before it is multiplied by the width; a fraction left in would
        // shift the columns sideways.
        const f32 rowStart = f32(s64(core::saturatingCast<s32>(sy)) * currentWidth);
        for (s32 x = 0; x < newWidth; ++x, target += 4)
        {
            // Shrinking 4x4 to 2x2 gives steps of 2, so target pixel (1, 1) reads index 2 * 4 + 2
            // = 10. The clamp keeps float rounding from reading beyond the last pixel.
            const s64 index = std::clamp<s64>(core::saturatingCast<s64>(rowStart + f32(x) * sourceXStep), 0, last);
            const u32 p = pixel::loadNative16(source + index * 2);
            // Each 5-bit channel moves to the top of its byte with the low three bits zero, so
            // 0xFFFF becomes 0x80F8F8F8, not full white.
            const u32 color =
                (p & 0x8000 ? 0x80000000u : 0u) | (p >> 10 & 0x1F) << 19 | (p >> 5 & 0x1F) << 11 | (p & 0x1F) << 3;
            pixel::storeNative32(target, color);
        }
    }
}

} // namespace kel::video
