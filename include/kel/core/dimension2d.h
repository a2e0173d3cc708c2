#pragma once

#include "kel/core/Componentwise.h"

#include <array>

namespace kel::core
{

/// A size: window and image sizes in pixels (u32), element and billboard sizes (s32, f32).
template <class T>
struct dimension2d : Componentwise<dimension2d<T>, T>
{
    T Width;
    T Height;

    constexpr dimension2d() : Width(0), Height(0) {}
    constexpr dimension2d(T width, T height) : Width(width), Height(height) {}
    /// Converts the components; not from float to integer, which needs a checked conversion.
    template <class U>
    requires SafeComponentConversion<U, T>
    constexpr explicit dimension2d(const dimension2d<U>& other) : Width(T(other.Width)), Height(T(other.Height)) {}

    constexpr dimension2d& set(T width, T height)
    {
        Width = width;
        Height = height;
        return *this;
    }

    static constexpr auto fields() { return std::array{&dimension2d::Width, &dimension2d::Height}; }
};

using dimension2df = dimension2d<f32>;
using dimension2du = dimension2d<u32>;
using dimension2di = dimension2d<s32>;

} // namespace kel::core
