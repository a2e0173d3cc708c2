#pragma once

#include "kel/video/EColorFormat.h"

#include <algorithm>
#include <cstring>

// Load and store traits of every pixel layout the engine converts: the four image formats and the byte orders
// that files want. Every conversion, pixel access, fill and blit copy is built from these: a pixel is loaded as
// an 0xAARRGGBB word and stored from one, so a conversion is a load of one layout and a store of another.
namespace kel::video::pixel
{

inline u16 loadNative16(const u8* p)
{
    u16 value;
    std::memcpy(&value, p, 2);
    return value;
}
inline void storeNative16(u8* p, u16 value) { std::memcpy(p, &value, 2); }
inline u32 loadNative32(const u8* p)
{
    u32 value;
    std::memcpy(&value, p, 4);
    return value;
}
inline void storeNative32(u8* p, u32 value) { std::memcpy(p, &value, 4); }

/// A 5-bit channel widened to 8 bits with its top bits repeated below, so that 31 becomes 255.
constexpr u32 widen5(u32 c5) { return c5 << 3 | c5 >> 2; }

/// Alpha bit 15, 5 bits each of red, green and blue. Loads fill the low channel bits with zeros; `loadWide`
/// repeats the top bits there instead (the one widening that does).
struct A1R5G5B5
{
    static constexpr u32 size = 2;
    static constexpr EColorFormat format = video::A1R5G5B5;

    static constexpr u32 fromWord(u32 p)
    {
        return (p & 0x8000 ? 0xFF000000u : 0u) | (p & 0x7C00) << 9 | (p & 0x03E0) << 6 | (p & 0x1F) << 3;
    }
    static constexpr u32 fromWordWide(u32 p)
    {
        return (p & 0x8000 ? 0xFF000000u : 0u) | widen5(p >> 10 & 0x1F) << 16 | widen5(p >> 5 & 0x1F) << 8 |
               widen5(p & 0x1F);
    }
    static constexpr u16 toWord(u32 c)
    {
        return u16((c >> 31) << 15 | (c >> 19 & 0x1F) << 10 | (c >> 11 & 0x1F) << 5 | (c >> 3 & 0x1F));
    }
    static u32 load(const u8* p) { return fromWord(loadNative16(p)); }
    static u32 loadWide(const u8* p) { return fromWordWide(loadNative16(p)); }
    static void store(u8* p, u32 c) { storeNative16(p, toWord(c)); }
};

/// 5 bits red, 6 green, 5 blue; always opaque.
struct R5G6B5
{
    static constexpr u32 size = 2;
    static constexpr EColorFormat format = video::R5G6B5;

    static constexpr u32 fromWord(u32 q)
    {
        return 0xFF000000u | (q & 0xF800) << 8 | (q & 0x07E0) << 5 | (q & 0x1F) << 3;
    }
    static constexpr u16 toWord(u32 c) { return u16((c >> 19 & 0x1F) << 11 | (c >> 10 & 0x3F) << 5 | (c >> 3 & 0x1F)); }
    static u32 load(const u8* p) { return fromWord(loadNative16(p)); }
    static u32 loadWide(const u8* p) { return load(p); }
    static void store(u8* p, u32 c) { storeNative16(p, toWord(c)); }
};

/// The native 0xAARRGGBB word.
struct A8R8G8B8
{
    static constexpr u32 size = 4;
    static constexpr EColorFormat format = video::A8R8G8B8;

    static u32 load(const u8* p) { return loadNative32(p); }
    static u32 loadWide(const u8* p) { return load(p); }
    static void store(u8* p, u32 c) { storeNative32(p, c); }
};

/// Bytes red, green, blue (rows of files in the order `offsets` gives); always opaque when loaded.
template <u32 RedAt, u32 GreenAt, u32 BlueAt>
struct ThreeBytes
{
    static constexpr u32 size = 3;

    static u32 load(const u8* p) { return 0xFF000000u | u32(p[RedAt]) << 16 | u32(p[GreenAt]) << 8 | p[BlueAt]; }
    static u32 loadWide(const u8* p) { return load(p); }
    static void store(u8* p, u32 c)
    {
        p[RedAt] = u8(c >> 16);
        p[GreenAt] = u8(c >> 8);
        p[BlueAt] = u8(c);
    }
};

struct R8G8B8 : ThreeBytes<0, 1, 2>
{
    static constexpr EColorFormat format = video::R8G8B8;
};
/// Bytes blue, green, red: BMP and TGA rows.
struct B8G8R8 : ThreeBytes<2, 1, 0>
{
};

/// Four bytes in memory order, alpha included: B8G8R8A8 is a little-endian A8R8G8B8 word, R8G8B8A8 a PNG sample.
template <u32 RedAt, u32 GreenAt, u32 BlueAt, u32 AlphaAt>
struct FourBytes
{
    static constexpr u32 size = 4;

    static u32 load(const u8* p)
    {
        return u32(p[AlphaAt]) << 24 | u32(p[RedAt]) << 16 | u32(p[GreenAt]) << 8 | p[BlueAt];
    }
    static u32 loadWide(const u8* p) { return load(p); }
    static void store(u8* p, u32 c)
    {
        p[AlphaAt] = u8(c >> 24);
        p[RedAt] = u8(c >> 16);
        p[GreenAt] = u8(c >> 8);
        p[BlueAt] = u8(c);
    }
};

struct B8G8R8A8 : FourBytes<2, 1, 0, 3>
{
};
struct R8G8B8A8 : FourBytes<0, 1, 2, 3>
{
};

/// A little-endian A1R5G5B5 word, as TGA and BMP files store it.
struct A1R5G5B5LittleEndian
{
    static constexpr u32 size = 2;

    static u32 load(const u8* p) { return A1R5G5B5::fromWord(u32(p[0]) | u32(p[1]) << 8); }
    static u32 loadWide(const u8* p) { return A1R5G5B5::fromWordWide(u32(p[0]) | u32(p[1]) << 8); }
    static void store(u8* p, u32 c)
    {
        const u16 word = A1R5G5B5::toWord(c);
        p[0] = u8(word);
        p[1] = u8(word >> 8);
    }
};

/// One byte: red in bits 7-5, green 4-2, blue 1-0. Written only.
struct R3G3B2
{
    static constexpr u32 size = 1;

    static void store(u8* p, u32 c) { *p = u8((c >> 16 & 0xE0) | (c >> 11 & 0x1C) | (c >> 6 & 0x03)); }
};

/// Moves a destination value towards a source value on the two lanes of `LaneMaskA` and `LaneMaskB`: each
/// lane becomes d + (s - d) x weight >> Shift, in 32-bit wrap-around arithmetic with logical shifts, so one
/// multiplication serves two channels. A weight of 1 << Shift gives the source.
template <u32 LaneMaskA, u32 LaneMaskB, u32 Shift>
constexpr u32 packedBlend(u32 d, u32 s, u32 weight)
{
    const u32 a = ((d & LaneMaskA) + ((weight * ((s & LaneMaskA) - (d & LaneMaskA))) >> Shift)) & LaneMaskA;
    const u32 b = ((d & LaneMaskB) + ((weight * ((s & LaneMaskB) - (d & LaneMaskB))) >> Shift)) & LaneMaskB;
    return a | b;
}

/// An 8-bit alpha as a weight of 0 to 256: values from 128 on count one more, so that 255 gives the source.
constexpr u32 alphaWeight(u32 alpha) { return alpha + (alpha >> 7); }

/// The 0xAARRGGBB word `s` over `d`, weighted by alpha `alpha` (0..255); the result has that alpha.
constexpr u32 blend32(u32 d, u32 s, u32 alpha)
{
    return packedBlend<0x00FF00FF, 0x0000FF00, 8>(d, s, alphaWeight(alpha)) | alpha << 24;
}

/// `s` over `d` by the source's own alpha: 0 leaves the destination, 255 gives the source.
constexpr u32 blendByAlpha(u32 d, u32 s)
{
    const u32 alpha = s >> 24;
    return alpha == 0 ? d : alpha == 255 ? s : blend32(d, s, alpha);
}

/// The A1R5G5B5 word `s` over `d` by a 5-bit weight (0..32); the colour bits only.
constexpr u32 blend16(u32 d, u32 s, u32 weight5) { return packedBlend<0x7C1F, 0x03E0, 5>(d, s, weight5); }

/// Sets `count` pixels of layout `Format` at `target` to the colour, converted once.
template <class Format>
void fillPixels(u8* target, size_t count, u32 color)
{
    if (count == 0)
        return;
    Format::store(target, color);
    // Doubling copies of what is already filled: a handful of large copies for any pixel size.
    const size_t total = count * Format::size;
    for (size_t filled = Format::size; filled < total; filled *= 2)
        std::memcpy(target + filled, target, std::min(filled, total - filled));
}

/// Bits of one pixel: 16, 16, 24, 32 for the image formats, then those of the float formats; 0 past them.
constexpr u32 bitsPerPixel(EColorFormat format)
{
    constexpr u32 bits[] = {16, 16, 24, 32, 16, 32, 64, 32, 64, 128};
    return u32(format) < 10 ? bits[format] : 0;
}

/// True for the four formats that hold integer channels, the only ones converted.
constexpr bool isConvertible(EColorFormat format) { return u32(format) <= u32(video::A8R8G8B8); }

/// Calls `action` with the traits of an image format (one of the four convertible ones).
template <class Action>
decltype(auto) withFormat(EColorFormat format, Action&& action)
{
    switch (format)
    {
    case video::A1R5G5B5:
        return action(A1R5G5B5());
    case video::R5G6B5:
        return action(R5G6B5());
    case video::R8G8B8:
        return action(R8G8B8());
    default:
        return action(A8R8G8B8());
    }
}

} // namespace kel::video::pixel
