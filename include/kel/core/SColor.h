#pragma once

#include "kel/core/math.h"
#include "kel/core/types.h"

#include <cmath>

namespace kel::video
{

/// A colour of four 8-bit channels packed as 0xAARRGGBB: alpha in bits 24 to 31, red 16 to 23, green 8 to 15,
/// blue 0 to 7. Compared as the whole 32-bit value.
struct SColor
{
    u32 color = 0;

    constexpr SColor() = default;
    constexpr explicit SColor(u32 packed) : color(packed) {}
    /// Channels 0 to 255; higher bits are dropped.
    constexpr SColor(u32 alpha, u32 red, u32 green, u32 blue) : color(pack(alpha, red, green, blue)) {}

    friend constexpr bool operator==(const SColor&, const SColor&) = default;

    constexpr u32 getAlpha() const { return color >> 24; }
    constexpr u32 getRed() const { return (color >> 16) & 0xFF; }
    constexpr u32 getGreen() const { return (color >> 8) & 0xFF; }
    constexpr u32 getBlue() const { return color & 0xFF; }

    constexpr void setAlpha(u32 alpha) { setChannel(24, alpha); }
    constexpr void setRed(u32 red) { setChannel(16, red); }
    constexpr void setGreen(u32 green) { setChannel(8, green); }
    constexpr void setBlue(u32 blue) { setChannel(0, blue); }

    constexpr void set(u32 alpha, u32 red, u32 green, u32 blue) { color = pack(alpha, red, green, blue); }
    constexpr void set(u32 packed) { color = packed; }

    /// This colour at d = 1, `other` at d = 0: each channel is floor(this·d + other·(1 − d) + 0.5).
    SColor getInterpolated(SColor other, f32 d) const
    {
        const f32 rest = 1.0f - d;
        auto mix = [&](u32 a, u32 b) { return channelFromFloat(f32(a) * d + f32(b) * rest + 0.5f); };
        return SColor(mix(getAlpha(), other.getAlpha()), mix(getRed(), other.getRed()),
                      mix(getGreen(), other.getGreen()), mix(getBlue(), other.getBlue()));
    }

    /// A channel from floor(value), held to 0..255 (NaN gives 0).
    static u32 channelFromFloat(f32 value) { return u32(core::clamp(core::saturatingFloor<s32>(value), 0, 255)); }

private:
    static constexpr u32 pack(u32 alpha, u32 red, u32 green, u32 blue)
    {
        return (alpha & 0xFF) << 24 | (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
    }
    constexpr void setChannel(u32 shift, u32 value) { color = (color & ~(0xFFu << shift)) | (value & 0xFF) << shift; }
};

/// A colour of four floats, nominally 0 to 1; opaque black unless told otherwise.
struct SColorf
{
    f32 r = 0;
    f32 g = 0;
    f32 b = 0;
    f32 a = 1;

    /// The engine's single-precision factor from an 8-bit channel to 0..1.
    static constexpr f32 FromByte = 1.0f / 255.0f;

    constexpr SColorf() = default;
    constexpr SColorf(f32 red, f32 green, f32 blue, f32 alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
    /// Each channel times the single-precision constant 1/255.
    constexpr explicit SColorf(SColor c)
        : r(f32(c.getRed()) * FromByte),
          g(f32(c.getGreen()) * FromByte),
          b(f32(c.getBlue()) * FromByte),
          a(f32(c.getAlpha()) * FromByte)
    {
    }

    friend constexpr bool operator==(const SColorf&, const SColorf&) = default;

    /// Each channel rounded as floor(c·255 + 0.5) and held to 0..255, so that 1.004 stays full, not 0.
    SColor toSColor() const
    {
        auto channel = [](f32 c) { return SColor::channelFromFloat(c * 255.0f + 0.5f); };
        return SColor(channel(a), channel(r), channel(g), channel(b));
    }
};

} // namespace kel::video
