#pragma once

#include "kel/core/types.h"

#include <cmath>

namespace kel::video::corvid
{

/// Truncates toward zero. NaN and values outside s32 give 0x80000000 on every machine, the answer of the x86
/// vector conversion, so no host's undefined conversion is ever reached.
inline s32 truncToS32(f32 value)
{
    if (value > -2147483648.0f && value < 2147483648.0f)
        return s32(value);
    return s32(0x80000000u);
}

/// The ceiling of `value`, kept to low..high; NaN gives low.
inline s32 ceilClamped(f32 value, s32 low, s32 high)
{
    if (!(value > f32(low)))
        return low;
    if (!(value < f32(high)))
        return high;
    return s32(std::ceil(value));
}

inline s32 clampS32(s32 value, s32 low, s32 high) { return value < low ? low : (value > high ? high : value); }

/// A channel sum of 22.10 fixed point (a byte times 1024) as a byte: 255 from 255 x 1024 up.
inline u32 saturate(s32 value) { return value >= 261120 ? 255u : u32(value < 0 ? 0 : value) >> 10; }

inline u32 packColor(u32 alpha, u32 red, u32 green, u32 blue) { return alpha << 24 | red << 16 | green << 8 | blue; }

inline u32 opaque(u32 red, u32 green, u32 blue) { return packColor(0xFF, red, green, blue); }

} // namespace kel::video::corvid
