#pragma once

#include "kel/core/Componentwise.h"

#include <array>

namespace kel::core
{

/// A 2D vector or point: texture coordinates and positions (f32), screen positions (s32).
template <class T>
struct vector2d : VectorOps<vector2d<T>, T>
{
    T X;
    T Y;

    constexpr vector2d() : X(0), Y(0) {}
    constexpr vector2d(T x, T y) : X(x), Y(y) {}
    /// Converts the components; not from float to integer, which needs a checked conversion.
    template <class U>
    requires SafeComponentConversion<U, T>
    constexpr explicit vector2d(const vector2d<U>& other) : X(T(other.X)), Y(T(other.Y)) {}

    constexpr vector2d& set(T x, T y)
    {
        X = x;
        Y = y;
        return *this;
    }

    static constexpr auto fields() { return std::array{&vector2d::X, &vector2d::Y}; }
};

using vector2df = vector2d<f32>;
using vector2di = vector2d<s32>;

} // namespace kel::core
