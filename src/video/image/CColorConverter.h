#pragma once

#include "video/image/PixelFormats.h"

#include <type_traits>

namespace kel::video
{

/// Converts `count` pixels from layout `From` to layout `To`; equal layouts are copied. `Wide` loads with the
/// low channel bits filled from the top ones. Null pointers or a count below 1 write nothing.
template <class From, class To, bool Wide = false>
void convertRun(const void* in, s32 count, void* out)
{
    if (!in || !out || count <= 0)
        return;
    const u8* source = static_cast<const u8*>(in);
    u8* target = static_cast<u8*>(out);
    if constexpr (std::is_same_v<From, To>)
        std::memcpy(target, source, size_t(count) * From::size);
    else
        for (s32 i = 0; i < count; ++i, source += From::size, target += To::size)
            To::store(target, Wide ? From::loadWide(source) : From::load(source));
}

/// The stateless routines that turn pixel data from one layout into another: run converters for a run of
/// pixels, row converters for the rows of a file, and `convertFormat` between the four image formats. None
/// allocates, logs or fails loudly: null pointers, counts below 1 and unknown formats write nothing.
class CColorConverter
{
public:
    using RunConverter = void (*)(const void* in, s32 count, void* out);

    // Run converters: `count` pixels from `in` to `out`. Only A1R5G5B5 to A8R8G8B8 repeats the top bits of a
    // channel in its low bits; every other widening fills them with zeros.
    static constexpr RunConverter convertA1R5G5B5ToR8G8B8 = convertRun<pixel::A1R5G5B5, pixel::R8G8B8>;
    static constexpr RunConverter convertA1R5G5B5ToB8G8R8 = convertRun<pixel::A1R5G5B5, pixel::B8G8R8>;
    static constexpr RunConverter convertA1R5G5B5ToA8R8G8B8 = convertRun<pixel::A1R5G5B5, pixel::A8R8G8B8, true>;
    static constexpr RunConverter convertA1R5G5B5ToA1R5G5B5 = convertRun<pixel::A1R5G5B5, pixel::A1R5G5B5>;
    static constexpr RunConverter convertA1R5G5B5ToR5G6B5 = convertRun<pixel::A1R5G5B5, pixel::R5G6B5>;
    static constexpr RunConverter convertA8R8G8B8ToR8G8B8 = convertRun<pixel::A8R8G8B8, pixel::R8G8B8>;
    static constexpr RunConverter convertA8R8G8B8ToB8G8R8 = convertRun<pixel::A8R8G8B8, pixel::B8G8R8>;
    static constexpr RunConverter convertA8R8G8B8ToA8R8G8B8 = convertRun<pixel::A8R8G8B8, pixel::A8R8G8B8>;
    static constexpr RunConverter convertA8R8G8B8ToA1R5G5B5 = convertRun<pixel::A8R8G8B8, pixel::A1R5G5B5>;
    static constexpr RunConverter convertA8R8G8B8ToR5G6B5 = convertRun<pixel::A8R8G8B8, pixel::R5G6B5>;
    static constexpr RunConverter convertA8R8G8B8ToR3G3B2 = convertRun<pixel::A8R8G8B8, pixel::R3G3B2>;
    static constexpr RunConverter convertR8G8B8ToR8G8B8 = convertRun<pixel::R8G8B8, pixel::R8G8B8>;
    static constexpr RunConverter convertR8G8B8ToA8R8G8B8 = convertRun<pixel::R8G8B8, pixel::A8R8G8B8>;
    static constexpr RunConverter convertR8G8B8ToA1R5G5B5 = convertRun<pixel::R8G8B8, pixel::A1R5G5B5>;
    static constexpr RunConverter convertR8G8B8ToR5G6B5 = convertRun<pixel::R8G8B8, pixel::R5G6B5>;
    static constexpr RunConverter convertB8G8R8ToA8R8G8B8 = convertRun<pixel::B8G8R8, pixel::A8R8G8B8>;
    static constexpr RunConverter convertB8G8R8A8ToA8R8G8B8 = convertRun<pixel::B8G8R8A8, pixel::A8R8G8B8>;
    static constexpr RunConverter convertR5G6B5ToR5G6B5 = convertRun<pixel::R5G6B5, pixel::R5G6B5>;
    static constexpr RunConverter convertR5G6B5ToR8G8B8 = convertRun<pixel::R5G6B5, pixel::R8G8B8>;
    static constexpr RunConverter convertR5G6B5ToB8G8R8 = convertRun<pixel::R5G6B5, pixel::B8G8R8>;
    static constexpr RunConverter convertR5G6B5ToA8R8G8B8 = convertRun<pixel::R5G6B5, pixel::A8R8G8B8>;
    static constexpr RunConverter convertR5G6B5ToA1R5G5B5 = convertRun<pixel::R5G6B5, pixel::A1R5G5B5>;

    /// The run converter between two image formats, or null when either is not one of the four.
    static RunConverter runConverter(EColorFormat from, EColorFormat to);
    /// Converts `count` pixels between two image formats; other formats write nothing.
    static void convertFormat(const void* in, EColorFormat inFormat, s32 count, void* out, EColorFormat outFormat);

    // Row converters: `height` rows of `width` pixels. After each source row `linepad` units are skipped;
    // `flip` writes the first source row last, turning bottom-up files into top-down images. Palettes hold
    // 0xAARRGGBB words. Converters that keep the pixel size also convert in place (same buffer, no pad or flip).

    /// Bits, most significant first: set white (0xFFFF), clear black (0x8000). Rows start on a new byte.
    static void convert1BitTo16Bit(const void* in, void* out, s32 width, s32 height, s32 linepad = 0,
                                   bool flip = false);
    /// Nibbles, high first, through the palette to opaque A1R5G5B5 (the palette's alpha is ignored).
    static void convert4BitTo16Bit(const void* in, void* out, s32 width, s32 height, const u32* palette,
                                   s32 linepad = 0, bool flip = false);
    /// Bytes through the palette to opaque A1R5G5B5.
    static void convert8BitTo16Bit(const void* in, void* out, s32 width, s32 height, const u32* palette,
                                   s32 linepad = 0, bool flip = false);
    /// Bytes to R8G8B8 through a palette of 4-byte entries whose first three bytes are taken as they lie;
    /// without a palette, grey.
    static void convert8BitTo24Bit(const void* in, void* out, s32 width, s32 height, const u8* palette, s32 linepad = 0,
                                   bool flip = false);
    /// Bytes to A8R8G8B8 palette words; without a palette, opaque grey.
    static void convert8BitTo32Bit(const void* in, void* out, s32 width, s32 height, const u32* palette,
                                   s32 linepad = 0, bool flip = false);
    /// Little-endian 16-bit pixels to native ones; `linepad` in 16-bit units.
    static void convert16BitTo16Bit(const void* in, void* out, s32 width, s32 height, s32 linepad = 0,
                                    bool flip = false);
    /// Three bytes a pixel, the first and third exchanged when `bgr`.
    static void convert24BitTo24Bit(const void* in, void* out, s32 width, s32 height, s32 linepad = 0,
                                    bool flip = false, bool bgr = false);
    /// Little-endian 32-bit pixels (bytes blue, green, red, alpha) to native A8R8G8B8; `linepad` in 32-bit units.
    static void convert32BitTo32Bit(const void* in, void* out, s32 width, s32 height, s32 linepad = 0,
                                    bool flip = false);
    /// Resamples native A1R5G5B5 pixels to `newWidth` x `newHeight` A8R8G8B8 words at the nearest sample, with
    /// alpha 0x80 where the alpha bit is set and 0 elsewhere, and no bit replication.
    static void convert16BitToA8R8G8B8AndResize(const void* in, void* out, s32 newWidth, s32 newHeight,
                                                s32 currentWidth, s32 currentHeight);
};

} // namespace kel::video
