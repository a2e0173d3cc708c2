#pragma once

#include "kel/core/box3d.h"
#include "kel/core/plane3d.h"
#include "kel/core/vector3d.h"

#include <cmath>

namespace kel::core
{

/// A triangle of three points; the front is where (B − A) × (C − A) points. A new triangle has all three
/// points at the origin.
template <class T>
struct triangle3d
{
    vector3d<T> A;
    vector3d<T> B;
    vector3d<T> C;

    constexpr triangle3d() = default;
    constexpr triangle3d(const vector3d<T>& a, const vector3d<T>& b, const vector3d<T>& c) : A(a), B(b), C(c) {}

    friend constexpr bool operator==(const triangle3d&, const triangle3d&) = default;

    constexpr triangle3d& set(const vector3d<T>& a, const vector3d<T>& b, const vector3d<T>& c)
    {
        A = a;
        B = b;
        C = c;
        return *this;
    }

    /// (B − A) × (C − A), not normalised.
    constexpr vector3d<T> getNormal() const { return (B - A).crossProduct(C - A); }

    /// The plane of the triangle as `plane3d::setPlane` of the three points gives it.
    plane3d<T> getPlane() const { return plane3d<T>(A, B, C); }

    /// True when, on one axis, all three points lie beyond the same face of the box (strictly), so that the
    /// triangle cannot touch it. Not exact: some triangles that miss the box are not caught.
    constexpr bool isTotalOutsideBox(const box3d<T>& box) const
    {
        for (auto field : vector3d<T>::fields())
        {
            if (A.*field > box.MaxEdge.*field && B.*field > box.MaxEdge.*field && C.*field > box.MaxEdge.*field)
                return true;
            if (A.*field < box.MinEdge.*field && B.*field < box.MinEdge.*field && C.*field < box.MinEdge.*field)
                return true;
        }
        return false;
    }

    /// True when the point, taken to lie in the triangle's plane, is inside or on an edge, by three same-side
    /// tests in double precision. A point within 1e-6 of an edge line counts as on it.
    bool isPointInside(const vector3d<T>& point) const
    {
        const Wide p(point), a(A), b(B), c(C);
        return isOnSameSide(p, a, b, c) && isOnSameSide(p, b, a, c) && isOnSameSide(p, c, a, b);
    }

    /// Where the line through `linePoint` along the unit vector `lineVector` meets the triangle, computed in
    /// double precision and rounded at the end; false, and `out` untouched, when the line runs parallel to
    /// the plane within 1e-8 or passes outside the triangle.
    bool getIntersectionWithLine(const vector3d<T>& linePoint, const vector3d<T>& lineVector, vector3d<T>& out) const
    {
        const Wide p(linePoint), dir(lineVector), a(A);
        Wide normal = (Wide(B) - a).crossProduct(Wide(C) - a);
        normal.normalize();
        const f64 k = normal.dotProduct(dir);
        if (std::fabs(k) <= 1e-8)
            return false;
        const f64 s = -(normal.dotProduct(p) - normal.dotProduct(a)) / k;
        const Wide hit = p + dir * s;
        const vector3d<T> rounded(T(hit.X), T(hit.Y), T(hit.Z));
        if (!isPointInside(rounded))
            return false;
        out = rounded;
        return true;
    }

private:
    using Wide = vector3d<f64>;

    /// Whether p lies on the same side of the edge line from a to b as r; a point on that line passes.
    static bool isOnSameSide(const Wide& p, const Wide& r, const Wide& a, const Wide& b)
    {
        Wide edge = b - a;
        const Wide cross = edge.crossProduct(p - a);
        if (cross.dotProduct(edge.crossProduct(r - a)) >= 0)
            return true;
        Wide towards = p - a;
        edge.normalize();
        towards.normalize();
        const Wide unit = edge.crossProduct(towards);
        const f64 tolerance = f64(1e-6f);
        return std::fabs(unit.X) <= tolerance && std::fabs(unit.Y) <= tolerance && std::fabs(unit.Z) <= tolerance;
    }
};

using triangle3df = triangle3d<f32>;

} // namespace kel::core
