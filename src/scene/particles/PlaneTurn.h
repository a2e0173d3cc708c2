#pragma once

#include "kel/core/types.h"

#include <cmath>
#include <numbers>

namespace kel::scene
{

/// A turn in one coordinate plane, worked out in double precision: (a, b) becomes
/// (a·cos − b·sin, a·sin + b·cos), stored back in single precision.
struct PlaneTurn
{
    f64 cosine = 1;
    f64 sine = 0;

    static PlaneTurn byDegrees(f64 degrees)
    {
        const f64 radians = degrees * (std::numbers::pi / 180.0);
        return {std::cos(radians), std::sin(radians)};
    }

    void apply(f32& a, f32& b) const
    {
        const f64 x = a, y = b;
        a = f32(x * cosine - y * sine);
        b = f32(x * sine + y * cosine);
    }

    /// Turns the point (a, b) about the centre (ca, cb).
    void applyAbout(f32& a, f32& b, f32 ca, f32 cb) const
    {
        f32 da = a - ca, db = b - cb;
        apply(da, db);
        a = da + ca;
        b = db + cb;
    }
};

} // namespace kel::scene
