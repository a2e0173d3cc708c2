#pragma once

#include "kel/core/box3d.h"
#include "kel/core/plane3d.h"
#include "kel/core/vector3d.h"

#include <array>
#include <cmath>
#include <limits>

namespace kel::core
{

/// A 4 × 4 matrix of 16 floats in storage order M[0] to M[15], translation in M[12] to M[14]. A point p goes
/// to (p.X·M[0] + p.Y·M[4] + p.Z·M[8] + M[12], ... with M[1], M[5], M[9], M[13] ..., ... M[2] ...); the
/// product A × B applies B first, then A. A new matrix is the identity. No flag remembers the identity:
/// every operation computes in full.
struct matrix4
{
    f32 M[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    constexpr matrix4() = default;
    constexpr explicit matrix4(const std::array<f32, 16>& elements)
    {
        for (u32 i = 0; i < 16; ++i)
            M[i] = elements[i];
    }
    /// The matrix of 16 zeros.
    static constexpr matrix4 zero() { return matrix4(std::array<f32, 16>{}); }

    constexpr f32& operator[](u32 index) { return M[index]; }
    constexpr const f32& operator[](u32 index) const { return M[index]; }
    constexpr f32* pointer() { return M; }
    constexpr const f32* pointer() const { return M; }

    friend constexpr bool operator==(const matrix4& a, const matrix4& b)
    {
        for (u32 i = 0; i < 16; ++i)
            if (!(a.M[i] == b.M[i]))
                return false;
        return true;
    }

    /// Element [r + 4c] = Σk this[r + 4k] · other[k + 4c], summed from k = 0.
    constexpr matrix4 operator*(const matrix4& other) const
    {
        matrix4 result;
        for (u32 c = 0; c < 4; ++c)
            for (u32 r = 0; r < 4; ++r)
                result.M[r + 4 * c] = M[r] * other.M[4 * c] + M[r + 4] * other.M[1 + 4 * c] +
                                      M[r + 8] * other.M[2 + 4 * c] + M[r + 12] * other.M[3 + 4 * c];
        return result;
    }
    constexpr matrix4& operator*=(const matrix4& other) { return *this = *this * other; }

    constexpr matrix4& makeIdentity() { return *this = matrix4(); }

    /// True when every element lies within 1e-6 of the identity's (the translation row is tested first).
    constexpr bool isIdentity() const
    {
        constexpr u32 order[16] = {12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        for (u32 i : order)
            if (!equals(M[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-6f))
                return false;
        return true;
    }

    /// Element [4r + c] of the result is element [4c + r] of this matrix.
    constexpr matrix4 getTransposed() const
    {
        matrix4 result;
        for (u32 r = 0; r < 4; ++r)
            for (u32 c = 0; c < 4; ++c)
                result.M[4 * r + c] = M[4 * c + r];
        return result;
    }

    constexpr vector3df getTranslation() const { return {M[12], M[13], M[14]}; }
    /// Writes M[12] to M[14] only.
    constexpr matrix4& setTranslation(const vector3df& translation)
    {
        M[12] = translation.X;
        M[13] = translation.Y;
        M[14] = translation.Z;
        return *this;
    }

    /// Writes the diagonal M[0], M[5], M[10] only.
    constexpr matrix4& setScale(const vector3df& scale)
    {
        M[0] = scale.X;
        M[5] = scale.Y;
        M[10] = scale.Z;
        return *this;
    }

    /// The diagonal when the off-diagonal rotation elements are all within 1e-6 of 0, else the lengths of
    /// the three axis columns (M[0..2], M[4..6], M[8..10]).
    vector3df getScale() const
    {
        const u32 offDiagonal[6] = {1, 2, 4, 6, 8, 9};
        bool diagonal = true;
        for (u32 i : offDiagonal)
            diagonal = diagonal && std::fabs(M[i]) <= 1e-6f;
        if (diagonal)
            return {M[0], M[5], M[10]};
        return {std::sqrt(M[0] * M[0] + M[1] * M[1] + M[2] * M[2]), std::sqrt(M[4] * M[4] + M[5] * M[5] + M[6] * M[6]),
                std::sqrt(M[8] * M[8] + M[9] * M[9] + M[10] * M[10])};
    }

    /// The scale that `getRotationDegrees` divides out: `getScale` with a pair of negative axes taken as a half
    /// turn rather than a mirror, so that this scale and those angles together give the matrix back.
    vector3df getRotationFreeScale() const
    {
        vector3df s = getScale();
        if (s.Y < 0 && s.Z < 0)
            s.Y = -s.Y, s.Z = -s.Z;
        else if (s.X < 0 && s.Z < 0)
            s.X = -s.X, s.Z = -s.Z;
        else if (s.X < 0 && s.Y < 0)
            s.X = -s.X, s.Y = -s.Y;
        return s;
    }

    /// Sets the upper 3 × 3 part to the rotation about X, then Y, then Z by the angles in radians; the other
    /// elements stay. Sines and cosines are single precision, the sums with two sines in double.
    matrix4& setRotationRadians(const vector3df& rotation)
    {
        const f32 cr = std::cos(rotation.X), sr = std::sin(rotation.X);
        const f32 cp = std::cos(rotation.Y), sp = std::sin(rotation.Y);
        const f32 cy = std::cos(rotation.Z), sy = std::sin(rotation.Z);
        const f64 srsp = f64(sr) * sp, crsp = f64(cr) * sp;
        M[0] = cp * cy;
        M[1] = cp * sy;
        M[2] = -sp;
        M[4] = f32(srsp * cy - f64(cr) * sy);
        M[5] = f32(srsp * sy + f64(cr) * cy);
        M[6] = sr * cp;
        M[8] = f32(crsp * cy + f64(sr) * sy);
        M[9] = f32(crsp * sy - f64(sr) * cy);
        M[10] = cr * cp;
        return *this;
    }

    /// `setRotationRadians` of the angles times the single-precision factor 0.017453292.
    matrix4& setRotationDegrees(const vector3df& rotation) { return setRotationRadians(rotation * DEGTORAD); }

    /// The Euler angles in degrees, each in [0, 360], that `setRotationDegrees` turns back into this matrix's
    /// rotation; the scale is divided out first (with a sign correction for two negative axes). Computed in
    /// double precision.
    vector3df getRotationDegrees() const
    {
        const vector3df s = getRotationFreeScale();
        const vector3df inv(1.0f / s.X, 1.0f / s.Y, 1.0f / s.Z);
        const f64 v = f64(M[2]) * inv.X;
        f64 x = 0, y = 0, z = 0;
        bool edgeOn = true;
        if (v < -1.0)
            y = 90.0;
        else if (v >= 1.0)
            y = -90.0;
        else
        {
            const f64 radians = -std::asin(v);
            y = radians * RADTODEG64;
            edgeOn = std::fabs(std::cos(radians)) <= 1e-8;
            if (!edgeOn)
            {
                const f64 c = 1.0 / std::cos(radians);
                x = std::atan2(f64(M[6]) * c * inv.Y, f64(M[10]) * c * inv.Z) * RADTODEG64;
                z = std::atan2(f64(M[1]) * c * inv.X, f64(M[0]) * c * inv.X) * RADTODEG64;
            }
        }
        if (edgeOn)
            z = std::atan2(-f64(M[4]) * inv.Y, f64(M[5]) * inv.Y) * RADTODEG64;
        auto positive = [](f64 degrees) { return f32(degrees < 0 ? degrees + 360.0 : degrees); };
        return {positive(x), positive(y), positive(z)};
    }

    /// Writes the inverse into `out` (which may be this matrix) and returns true; returns false and leaves
    /// `out` untouched when the determinant's magnitude is at most the smallest normal float.
    bool getInverse(matrix4& out) const
    {
        const f32* m = M;
        const f32 d = (m[0] * m[5] - m[1] * m[4]) * (m[10] * m[15] - m[11] * m[14]) -
                      (m[0] * m[6] - m[2] * m[4]) * (m[9] * m[15] - m[11] * m[13]) +
                      (m[0] * m[7] - m[3] * m[4]) * (m[9] * m[14] - m[10] * m[13]) +
                      (m[1] * m[6] - m[2] * m[5]) * (m[8] * m[15] - m[11] * m[12]) -
                      (m[1] * m[7] - m[3] * m[5]) * (m[8] * m[14] - m[10] * m[12]) +
                      (m[2] * m[7] - m[3] * m[6]) * (m[8] * m[13] - m[9] * m[12]);
        if (std::fabs(d) <= std::numeric_limits<f32>::min())
            return false;
        const f32 r = 1.0f / d;
        // Element [4i + j] of the inverse is the cofactor of row j, column i (rows are the runs 0-3, 4-7, ...),
        // each 3 × 3 minor expanded along its first row.
        auto at = [m](u32 row, u32 column) { return m[4 * row + column]; };
        matrix4 result;
        for (u32 i = 0; i < 4; ++i)
            for (u32 j = 0; j < 4; ++j)
            {
                u32 rows[3], columns[3];
                for (u32 k = 0, rr = 0, cc = 0; k < 4; ++k)
                {
                    if (k != j)
                        rows[rr++] = k;
                    if (k != i)
                        columns[cc++] = k;
                }
                const u32 p = rows[0], q = rows[1], s = rows[2];
                const u32 a = columns[0], b = columns[1], e = columns[2];
                const f32 minor = at(p, a) * (at(q, b) * at(s, e) - at(q, e) * at(s, b)) +
                                  at(p, b) * (at(q, e) * at(s, a) - at(q, a) * at(s, e)) +
                                  at(p, e) * (at(q, a) * at(s, b) - at(q, b) * at(s, a));
                result.M[4 * i + j] = r * ((i + j) % 2 ? -minor : minor);
            }
        out = result;
        return true;
    }

    /// Inverts in place; false and unchanged when singular (see `getInverse`).
    bool makeInverse() { return getInverse(*this); }

    /// The point through the matrix, translation included.
    constexpr void transformVect(vector3df& point) const { point = transformedPoint(point); }
    constexpr void transformVect(vector3df& out, const vector3df& point) const { out = transformedPoint(point); }

    /// The direction through the upper 3 × 3 part, without the translation.
    constexpr void rotateVect(vector3df& direction) const { direction = rotatedVector(direction); }
    constexpr void rotateVect(vector3df& out, const vector3df& direction) const { out = rotatedVector(direction); }

    /// Replaces the box by the axis-aligned box around its transformed self: per output axis i both edges
    /// start at M[12 + i], and per input axis j the smaller of M[4j + i]·min and M[4j + i]·max goes to the
    /// minimum, the larger to the maximum.
    constexpr void transformBoxEx(box3df& box) const
    {
        const auto axes = vector3df::fields();
        box3df result(getTranslation(), getTranslation());
        for (u32 i = 0; i < 3; ++i)
            for (u32 j = 0; j < 3; ++j)
            {
                const f32 a = M[4 * j + i] * (box.MinEdge.*axes[j]);
                const f32 b = M[4 * j + i] * (box.MaxEdge.*axes[j]);
                result.MinEdge.*axes[i] += a < b ? a : b;
                result.MaxEdge.*axes[i] += a < b ? b : a;
            }
        box = result;
    }

    /// Moves a plane by this matrix: its member point as a point, its normal by the transpose of the inverse
    /// (all zeros when there is no inverse, which leaves a zero plane). The normal is not normalised again.
    void transformPlane(plane3df& plane) const
    {
        matrix4 inverse = zero();
        getInverse(inverse);
        transformPlane(plane, inverse);
    }

    /// `transformPlane` with this matrix's inverse given, for moving several planes by one matrix.
    constexpr void transformPlane(plane3df& plane, const matrix4& inverse) const
    {
        const vector3df point = transformedPoint(plane.getMemberPoint());
        const vector3df& n = plane.Normal;
        const f32* i = inverse.M;
        plane.Normal =
            vector3df(n.X * i[0] + n.Y * i[1] + n.Z * i[2] + i[3], n.X * i[4] + n.Y * i[5] + n.Z * i[6] + i[7],
                      n.X * i[8] + n.Y * i[9] + n.Z * i[10] + i[11]);
        plane.D = -plane.Normal.dotProduct(point);
    }

    /// Left-handed perspective projection with depth 0 at `zNear` and 1 at `zFar`; `fieldOfViewRadians` is
    /// vertical. The tangent and its reciprocal are taken in double precision.
    matrix4& buildProjectionMatrixPerspectiveFovLH(f32 fieldOfViewRadians, f32 aspectRatio, f32 zNear, f32 zFar)
    {
        const f64 h = 1.0 / std::tan(f64(fieldOfViewRadians) / 2.0);
        *this = zero();
        M[0] = f32(h / aspectRatio);
        M[5] = f32(h);
        M[10] = zFar / (zFar - zNear);
        M[11] = 1;
        M[14] = -zNear * zFar / (zFar - zNear);
        return *this;
    }

    /// Left-handed view matrix from `position` looking at `target`; `up` must not be parallel to the view.
    matrix4& buildCameraLookAtMatrixLH(const vector3df& position, const vector3df& target, const vector3df& up)
    {
        vector3df z = target - position;
        z.normalize();
        vector3df x = up.crossProduct(z);
        x.normalize();
        const vector3df y = z.crossProduct(x);
        *this =
            matrix4(std::array<f32, 16>{x.X, y.X, z.X, 0, x.Y, y.Y, z.Y, 0, x.Z, y.Z, z.Z, 0, -x.dotProduct(position),
                                        -y.dotProduct(position), -z.dotProduct(position), 1});
        return *this;
    }

private:
    constexpr vector3df transformedPoint(const vector3df& p) const
    {
        return {p.X * M[0] + p.Y * M[4] + p.Z * M[8] + M[12], p.X * M[1] + p.Y * M[5] + p.Z * M[9] + M[13],
                p.X * M[2] + p.Y * M[6] + p.Z * M[10] + M[14]};
    }
    constexpr vector3df rotatedVector(const vector3df& p) const
    {
        return {p.X * M[0] + p.Y * M[4] + p.Z * M[8], p.X * M[1] + p.Y * M[5] + p.Z * M[9],
                p.X * M[2] + p.Y * M[6] + p.Z * M[10]};
    }
};

/// The identity, shared.
inline constexpr matrix4 IdentityMatrix{};

} // namespace kel::core
