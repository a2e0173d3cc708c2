#pragma once

#include "kel/core/vector3d.h"

#include <cmath>

namespace kel::core
{

/// Where a box lies against a plane; the side the normal points to is the front.
enum EPlaneRelation : u8
{
    /// Wholly in front of the plane.
    RELATION_FRONT = 0,
    /// Wholly behind the plane or touching it from behind.
    RELATION_BACK = 1,
    /// Cut by the plane.
    RELATION_CLIPPED = 2,
};

/// The plane of the points p with Normal·p + D = 0. The normal need not have unit length; distances are then
/// in units of its length. A new plane has normal (0, 1, 0) and distance −0.
template <class T>
struct plane3d
{
    vector3d<T> Normal{0, 1, 0};
    T D = -T(0);

    constexpr plane3d() = default;
    constexpr plane3d(const vector3d<T>& normal, T d) : Normal(normal), D(d) {}
    /// The plane through a point with the given normal.
    constexpr plane3d(const vector3d<T>& point, const vector3d<T>& normal)
        : Normal(normal),
          D(-point.dotProduct(normal))
    {
    }
    /// The plane through three points; see `setPlane`.
    plane3d(const vector3d<T>& a, const vector3d<T>& b, const vector3d<T>& c) { setPlane(a, b, c); }

    friend constexpr bool operator==(const plane3d&, const plane3d&) = default;

    constexpr plane3d& setPlane(const vector3d<T>& normal, T d)
    {
        Normal = normal;
        D = d;
        return *this;
    }

    /// The plane through three points, facing where (b − a) × (c − a) points. The normal is divided by its
    /// length (the root in double precision); three points on one line give the normal (0, 0, 0).
    plane3d& setPlane(const vector3d<T>& a, const vector3d<T>& b, const vector3d<T>& c)
    {
        Normal = (b - a).crossProduct(c - a);
        const T lengthSQ = Normal.dotProduct(Normal);
        if (lengthSQ != T(0))
        {
            const f64 length = std::sqrt(f64(lengthSQ));
            Normal.set(T(Normal.X / length), T(Normal.Y / length), T(Normal.Z / length));
        }
        D = -Normal.dotProduct(a);
        return *this;
    }

    /// Normal·point + D: positive in front, in units of the normal's length.
    constexpr T getDistanceTo(const vector3d<T>& point) const { return Normal.dotProduct(point) + D; }

    /// The point of the plane nearest to the origin, −D·N / (N·N); the origin for a zero normal.
    constexpr vector3d<T> getMemberPoint() const
    {
        const T lengthSQ = Normal.dotProduct(Normal);
        return lengthSQ == T(0) ? vector3d<T>() : Normal * (-D) / lengthSQ;
    }

    /// Where the line through `linePoint` along `lineVector` meets the plane; false, and `out` untouched, when
    /// the line runs exactly parallel to it.
    constexpr bool intersectWithLine(const vector3d<T>& linePoint, const vector3d<T>& lineVector,
                                     vector3d<T>& out) const
    {
        const T t2 = Normal.dotProduct(lineVector);
        if (t2 == T(0))
            return false;
        const T t = -(Normal.dotProduct(linePoint) + D) / t2;
        out = linePoint + lineVector * t;
        return true;
    }

    /// The same plane with a normal of length 1 (the root in double precision); a zero normal stays.
    plane3d getNormalized() const
    {
        const T lengthSQ = Normal.dotProduct(Normal);
        if (lengthSQ == T(0))
            return *this;
        const f64 factor = 1.0 / std::sqrt(f64(lengthSQ));
        return {vector3d<T>(T(Normal.X * factor), T(Normal.Y * factor), T(Normal.Z * factor)), T(D * factor)};
    }

    /// The line where this plane meets another, as a point and a direction (the cross product of the unit
    /// normals); false, and the outputs untouched, when the planes are parallel within 1e-8. Both planes are
    /// normalised first, so the test does not depend on the lengths of their normals.
    bool intersectWithPlane(const plane3d& other, vector3d<T>& outLinePoint, vector3d<T>& outLineVector) const
    {
        const plane3d p0 = getNormalized(), p1 = other.getNormalized();
        const T a = p0.Normal.dotProduct(p0.Normal);
        const T b = p1.Normal.dotProduct(p1.Normal);
        const T c = p0.Normal.dotProduct(p1.Normal);
        const f64 det = f64(a) * f64(b) - f64(c) * f64(c);
        if (std::fabs(det) < 1e-8)
            return false;
        const T f0 = T((f64(c) * f64(p1.D) - f64(b) * f64(p0.D)) / det);
        const T f1 = T((f64(c) * f64(p0.D) - f64(a) * f64(p1.D)) / det);
        outLinePoint = p0.Normal * f0 + p1.Normal * f1;
        outLineVector = p0.Normal.crossProduct(p1.Normal);
        return true;
    }

    /// The point where this plane and two others meet; false, and `out` untouched, when two of them are
    /// parallel.
    bool intersectWithPlanes(const plane3d& first, const plane3d& second, vector3d<T>& out) const
    {
        vector3d<T> linePoint, lineVector;
        return intersectWithPlane(first, linePoint, lineVector) && second.intersectWithLine(linePoint, lineVector, out);
    }
};

using plane3df = plane3d<f32>;

} // namespace kel::core
