#pragma once

#include "kel/core/matrix4.h"
#include "kel/core/vector3d.h"

#include <cmath>

namespace kel::core
{

/// A rotation as a quaternion (X, Y, Z, W), W last. A new quaternion is the identity (0, 0, 0, 1). Nothing
/// here normalises unless it says so.
struct quaternion
{
    f32 X = 0;
    f32 Y = 0;
    f32 Z = 0;
    f32 W = 1;

    constexpr quaternion() = default;
    constexpr quaternion(f32 x, f32 y, f32 z, f32 w) : X(x), Y(y), Z(z), W(w) {}
    /// The rotation about X, then Y, then Z by Euler angles in radians; see `set`.
    explicit quaternion(const vector3df& eulerRadians) { set(eulerRadians); }
    /// The rotation of a matrix's upper 3 × 3 part; see `set`.
    explicit quaternion(const matrix4& matrix) { set(matrix); }

    friend constexpr bool operator==(const quaternion&, const quaternion&) = default;

    constexpr quaternion operator+(const quaternion& o) const { return {X + o.X, Y + o.Y, Z + o.Z, W + o.W}; }
    constexpr quaternion operator*(f32 s) const { return {X * s, Y * s, Z * s, W * s}; }
    constexpr quaternion operator-() const { return {-X, -Y, -Z, -W}; }

    /// The product this × other.
    constexpr quaternion operator*(const quaternion& b) const
    {
        const quaternion& a = *this;
        return {b.W * a.X + b.X * a.W + b.Y * a.Z - b.Z * a.Y, b.W * a.Y + b.Y * a.W + b.Z * a.X - b.X * a.Z,
                b.W * a.Z + b.Z * a.W + b.X * a.Y - b.Y * a.X, b.W * a.W - b.X * a.X - b.Y * a.Y - b.Z * a.Z};
    }

    constexpr f32 dotProduct(const quaternion& o) const { return X * o.X + Y * o.Y + Z * o.Z + W * o.W; }

    /// Scales to length 1 unless the squared length is exactly 1 (a zero quaternion becomes NaN).
    quaternion& normalize()
    {
        const f32 n = dotProduct(*this);
        if (n != 1.0f)
            *this = *this * (1.0f / std::sqrt(n));
        return *this;
    }

    /// From Euler angles in radians about X, then Y, then Z, the half-angle sines and cosines in double
    /// precision; normalised.
    quaternion& set(const vector3df& eulerRadians)
    {
        const f64 ax = f64(eulerRadians.X) / 2, ay = f64(eulerRadians.Y) / 2, az = f64(eulerRadians.Z) / 2;
        const f64 sr = std::sin(ax), cr = std::cos(ax), sp = std::sin(ay), cp = std::cos(ay);
        const f64 sy = std::sin(az), cy = std::cos(az);
        X = f32(sr * cp * cy - cr * sp * sy);
        Y = f32(cr * sp * cy + sr * cp * sy);
        Z = f32(cr * cp * sy - sr * sp * cy);
        W = f32(cr * cp * cy + sr * sp * sy);
        return normalize();
    }

    /// From the rotation part of a matrix as `getMatrix` builds it; normalised. The trace decides the branch
    /// only while it is clearly positive, so half turns come out right.
    quaternion& set(const matrix4& matrix)
    {
        const f32* m = matrix.M;
        const f32 d = m[0] + m[5] + m[10] + 1.0f;
        if (d > 0.001f)
        {
            const f32 s = 2.0f * std::sqrt(d);
            *this = {(m[6] - m[9]) / s, (m[8] - m[2]) / s, (m[1] - m[4]) / s, s / 4.0f};
        }
        else if (m[0] > m[5] && m[0] > m[10])
        {
            const f32 s = 2.0f * std::sqrt(1.0f + m[0] - m[5] - m[10]);
            *this = {s / 4.0f, (m[1] + m[4]) / s, (m[8] + m[2]) / s, (m[6] - m[9]) / s};
        }
        else if (m[5] > m[10])
        {
            const f32 s = 2.0f * std::sqrt(1.0f + m[5] - m[0] - m[10]);
            *this = {(m[1] + m[4]) / s, s / 4.0f, (m[9] + m[6]) / s, (m[8] - m[2]) / s};
        }
        else
        {
            const f32 s = 2.0f * std::sqrt(1.0f + m[10] - m[0] - m[5]);
            *this = {(m[8] + m[2]) / s, (m[9] + m[6]) / s, s / 4.0f, (m[1] - m[4]) / s};
        }
        return normalize();
    }

    /// The rotation by `angleRadians` about `axis`, which is used as given (not normalised).
    static quaternion fromAngleAxis(f32 angleRadians, const vector3df& axis)
    {
        const f32 half = angleRadians * 0.5f;
        const f32 s = std::sin(half);
        return {s * axis.X, s * axis.Y, s * axis.Z, std::cos(half)};
    }

    /// The shortest rotation that turns the unit vector `from` into the unit vector `to`; opposite vectors
    /// give a half turn about an axis perpendicular to `from`. Normalised. The opposite case is taken within
    /// 1e-6 of a dot product of −1, since an exact negation often rounds to just above it and the general
    /// formula then loses the axis.
    static quaternion rotationFromTo(const vector3df& from, const vector3df& to)
    {
        const f32 c = from.dotProduct(to);
        quaternion q;
        if (c >= 1.0f)
            return q;
        if (1.0f + c <= 1e-6f)
        {
            vector3df axis = vector3df(1, 0, 0).crossProduct(from);
            if (axis.getLengthSQ() == 0.0f)
                axis = vector3df(0, 1, 0).crossProduct(from);
            q = {axis.X, axis.Y, axis.Z, 0};
        }
        else
        {
            const f32 s = std::sqrt((1.0f + c) * 2.0f);
            const vector3df v = from.crossProduct(to) / s;
            q = {v.X, v.Y, v.Z, s / 2.0f};
        }
        return q.normalize();
    }

    /// The rotation matrix (M[1] = 2XY + 2ZW, M[4] = 2XY − 2ZW, ...) with the given translation; the
    /// quaternion is used as it is, not normalised.
    constexpr matrix4 getMatrix(const vector3df& translation = {}) const
    {
        matrix4 m;
        m[0] = 1.0f - 2.0f * Y * Y - 2.0f * Z * Z;
        m[1] = 2.0f * X * Y + 2.0f * Z * W;
        m[2] = 2.0f * X * Z - 2.0f * Y * W;
        m[3] = 0;
        m[4] = 2.0f * X * Y - 2.0f * Z * W;
        m[5] = 1.0f - 2.0f * X * X - 2.0f * Z * Z;
        m[6] = 2.0f * Y * Z + 2.0f * X * W;
        m[7] = 0;
        m[8] = 2.0f * X * Z + 2.0f * Y * W;
        m[9] = 2.0f * Y * Z - 2.0f * X * W;
        m[10] = 1.0f - 2.0f * X * X - 2.0f * Y * Y;
        m[11] = 0;
        m.setTranslation(translation);
        m[15] = 1;
        return m;
    }

    /// The Euler angles in degrees (about X, then Y, then Z) of this rotation, in double precision; at the
    /// poles (Y within 1e-6 of ±90) X is 0 and Z takes the whole turn.
    vector3df toEulerDegrees() const
    {
        const f64 x = X, y = Y, z = Z, w = W;
        const f64 toDegrees = RADTODEG;
        const f64 test = 2.0 * (y * w - x * z);
        auto near = [test](f64 pole) { return test + 0.000001 >= pole && test - 0.000001 <= pole; };
        if (near(1.0))
            return {0, 90, f32(-2.0 * std::atan2(x, w) * toDegrees)};
        if (near(-1.0))
            return {0, -90, f32(2.0 * std::atan2(x, w) * toDegrees)};
        return {f32(std::atan2(2.0 * (y * z + x * w), -x * x - y * y + z * z + w * w) * toDegrees),
                f32(std::asin(clamp(test, -1.0, 1.0)) * toDegrees),
                f32(std::atan2(2.0 * (x * y + z * w), x * x - y * y - z * z + w * w) * toDegrees)};
    }

    /// From q1 at t = 0 to q2 at t = 1 along the shorter great arc; within about 18 degrees (dot product
    /// above 0.95) linearly instead. The result is not normalised.
    static quaternion slerp(quaternion q1, const quaternion& q2, f32 t)
    {
        f32 d = q1.dotProduct(q2);
        if (d < 0.0f)
        {
            q1 = -q1;
            d = -d;
        }
        if (d <= 0.95f)
        {
            const f32 theta = std::acos(d);
            const f32 s = 1.0f / std::sin(theta);
            return q1 * (std::sin(theta * (1.0f - t)) * s) + q2 * (std::sin(theta * t) * s);
        }
        return q1 * (1.0f - t) + q2 * t;
    }
};

} // namespace kel::core
