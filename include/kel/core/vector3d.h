#pragma once

#include "kel/core/Componentwise.h"

#include <array>
#include <cmath>

namespace kel::core
{

/// A 3D vector or point: positions, directions, normals, angles in degrees.
template <class T>
struct vector3d : VectorOps<vector3d<T>, T>
{
    T X;
    T Y;
    T Z;

    constexpr vector3d() : X(0), Y(0), Z(0) {}
    constexpr vector3d(T x, T y, T z) : X(x), Y(y), Z(z) {}
    /// All three components set to one value.
    constexpr explicit vector3d(T all) : X(all), Y(all), Z(all) {}
    /// Converts the components; not from float to integer, which needs a checked conversion.
    template <class U>
    requires SafeComponentConversion<U, T>
    constexpr explicit vector3d(const vector3d<U>& other) : X(T(other.X)), Y(T(other.Y)), Z(T(other.Z)) {}

    constexpr vector3d& set(T x, T y, T z)
    {
        X = x;
        Y = y;
        Z = z;
        return *this;
    }

    /// this × other = (Y·o.Z − Z·o.Y, Z·o.X − X·o.Z, X·o.Y − Y·o.X).
    constexpr vector3d crossProduct(const vector3d& other) const
    {
        return {Y * other.Z - Z * other.Y, Z * other.X - X * other.Z, X * other.Y - Y * other.X};
    }

    /// The rotation in degrees (pitch about X, yaw about Y, 0) that turns the +Z axis towards this direction,
    /// each angle in [0, 360). The arctangents are taken in double precision.
    vector3d getHorizontalAngle() const requires std::is_floating_point_v<T>
    {
        auto wrap = [](T degrees)
        {
            if (degrees < 0)
                degrees += 360;
            if (degrees >= 360)
                degrees -= 360;
            return degrees;
        };
        const T yaw = T(std::atan2(f64(X), f64(Z)) * RADTODEG64);
        const T ground = std::sqrt(X * X + Z * Z);
        const T pitch = T(std::atan2(f64(ground), f64(Y)) * RADTODEG64 - 90.0);
        return {wrap(pitch), wrap(yaw), 0};
    }

    static constexpr auto fields() { return std::array{&vector3d::X, &vector3d::Y, &vector3d::Z}; }
};

using vector3df = vector3d<f32>;
using vector3di = vector3d<s32>;

} // namespace kel::core
