#pragma once

#include "kel/core/types.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace kel::core
{

/// The engine's tolerance when it compares 32-bit floats.
inline constexpr f32 ROUNDING_ERROR_f32 = 0.000001f;
inline constexpr f64 ROUNDING_ERROR_f64 = 0.00000001;
inline constexpr s32 ROUNDING_ERROR_s32 = 0;

inline constexpr f32 PI = 3.14159265359f;
inline constexpr f64 PI64 = 3.1415926535897932384626433832795028841971693993751;
inline constexpr f32 RECIPROCAL_PI = 1.0f / PI;
inline constexpr f32 HALF_PI = PI / 2.0f;
/// Degrees to radians, as the engine converts node rotations.
inline constexpr f32 DEGTORAD = 0.017453292f;
inline constexpr f32 RADTODEG = 180.0f / PI;
inline constexpr f64 DEGTORAD64 = PI64 / 180.0;
inline constexpr f64 RADTODEG64 = 57.29577951308232;

template <class T>
constexpr T roundingError()
{
    if constexpr (std::is_same_v<T, f32>)
        return ROUNDING_ERROR_f32;
    else if constexpr (std::is_same_v<T, f64>)
        return T(ROUNDING_ERROR_f64);
    else
        return T(0);
}

/// True when b lies within a ± tolerance, both bounds included; a NaN never equals anything.
template <class T>
constexpr bool equals(T a, T b, T tolerance = roundingError<T>())
{
    return b >= a - tolerance && b <= a + tolerance;
}

template <class T>
constexpr bool iszero(T a, T tolerance = roundingError<T>())
{
    return equals(T(0), a, tolerance);
}

template <class T>
constexpr T clamp(T value, T low, T high)
{
    return value < low ? low : (high < value ? high : value);
}

template <class T>
constexpr T lerp(T a, T b, f32 t)
{
    return T(a * (1.0f - t) + b * t);
}

constexpr f32 degToRad(f32 degrees) { return degrees * DEGTORAD; }
constexpr f32 radToDeg(f32 radians) { return radians * RADTODEG; }

inline f32 reciprocal(f32 value) { return 1.0f / value; }
inline f32 reciprocalSquareRoot(f32 value) { return 1.0f / std::sqrt(value); }
inline f64 reciprocalSquareRoot(f64 value) { return 1.0 / std::sqrt(value); }

/// The one checked way from a float to an integer: truncates towards zero, saturates at the type's
/// limits, and gives 0 for NaN. Any cast of a float outside the target range is undefined; this is not.
template <class Int = s32, class F>
constexpr Int saturatingCast(F value)
{
    static_assert(std::is_integral_v<Int> && std::is_floating_point_v<F>);
    if (!(value == value))
        return 0;
    constexpr F low = F(std::numeric_limits<Int>::min());
    // The largest value of a 32-bit or wider type is not a float; 2^N is, and anything at or above it saturates.
    constexpr F high = F((std::numeric_limits<Int>::max() >> 1) + 1) * F(2);
    if (value <= low)
        return std::numeric_limits<Int>::min();
    if (value >= high)
        return std::numeric_limits<Int>::max();
    return Int(value);
}

/// Rounds half away from zero, then saturates as `saturatingCast`.
template <class Int = s32, class F>
Int saturatingRound(F value)
{
    return saturatingCast<Int>(std::round(value));
}

/// Floor, then saturates as `saturatingCast`.
template <class Int = s32, class F>
Int saturatingFloor(F value)
{
    return saturatingCast<Int>(std::floor(value));
}

/// Ceiling, then saturates as `saturatingCast`.
template <class Int = s32, class F>
Int saturatingCeil(F value)
{
    return saturatingCast<Int>(std::ceil(value));
}

/// True when the float's value is a finite number.
template <class F>
constexpr bool isFinite(F value)
{
    return value == value && value - value == F(0);
}

} // namespace kel::core
