#pragma once

#include "kel/core/line3d.h"
#include "kel/core/plane3d.h"
#include "kel/core/vector3d.h"

#include <cmath>

namespace kel::core
{

/// An axis-aligned box from `MinEdge` to `MaxEdge`, faces included. A new box runs from (−1, −1, −1) to
/// (1, 1, 1).
template <class T>
struct box3d
{
    vector3d<T> MinEdge{-1, -1, -1};
    vector3d<T> MaxEdge{1, 1, 1};

    constexpr box3d() = default;
    constexpr box3d(const vector3d<T>& min, const vector3d<T>& max) : MinEdge(min), MaxEdge(max) {}
    /// The box of one point.
    constexpr explicit box3d(const vector3d<T>& point) : MinEdge(point), MaxEdge(point) {}
    constexpr box3d(T minX, T minY, T minZ, T maxX, T maxY, T maxZ)
        : MinEdge(minX, minY, minZ),
          MaxEdge(maxX, maxY, maxZ)
    {
    }

    friend constexpr bool operator==(const box3d&, const box3d&) = default;

    /// Shrinks the box to one point.
    constexpr box3d& reset(const vector3d<T>& point)
    {
        MinEdge = MaxEdge = point;
        return *this;
    }
    constexpr box3d& reset(const box3d& box) { return *this = box; }

    /// Widens the box to contain the point: first each maximum coordinate the point exceeds, then each minimum
    /// coordinate it falls below.
    constexpr box3d& addInternalPoint(const vector3d<T>& point)
    {
        for (auto field : vector3d<T>::fields())
            if (point.*field > MaxEdge.*field)
                MaxEdge.*field = point.*field;
        for (auto field : vector3d<T>::fields())
            if (point.*field < MinEdge.*field)
                MinEdge.*field = point.*field;
        return *this;
    }

    /// Widens the box by the other's maximum edge, then by its minimum edge.
    constexpr box3d& addInternalBox(const box3d& box)
    {
        addInternalPoint(box.MaxEdge);
        return addInternalPoint(box.MinEdge);
    }

    /// The mean of the two edges.
    constexpr vector3d<T> getCenter() const { return (MinEdge + MaxEdge) / T(2); }
    /// The size on each axis.
    constexpr vector3d<T> getExtent() const { return MaxEdge - MinEdge; }

    /// The eight corners: corner c takes X from the maximum edge when c & 4, Y when c & 1 and Z when c & 2,
    /// from the minimum edge otherwise. They are computed as centre ± half size.
    constexpr void getCorners(vector3d<T> corners[8]) const
    {
        const vector3d<T> centre = (MinEdge + MaxEdge) * T(0.5);
        const vector3d<T> half = centre - MaxEdge;
        const vector3d<T> low = centre + half;
        const vector3d<T> high = centre - half;
        for (u32 c = 0; c < 8; ++c)
            corners[c].set((c & 4) ? high.X : low.X, (c & 1) ? high.Y : low.Y, (c & 2) ? high.Z : low.Z);
    }

    /// Faces included; a point with a NaN coordinate is outside.
    constexpr bool isPointInside(const vector3d<T>& point) const
    {
        for (auto field : vector3d<T>::fields())
            if (!(MinEdge.*field <= point.*field && point.*field <= MaxEdge.*field))
                return false;
        return true;
    }

    /// True when the boxes share at least a point (touching counts).
    constexpr bool overlaps(const box3d& other) const
    {
        for (auto field : vector3d<T>::fields())
            if (!(MinEdge.*field <= other.MaxEdge.*field && MaxEdge.*field >= other.MinEdge.*field))
                return false;
        return true;
    }

    /// True when this box lies wholly inside the other, faces included.
    constexpr bool liesInside(const box3d& other) const
    {
        for (auto field : vector3d<T>::fields())
            if (!(other.MinEdge.*field <= MinEdge.*field && MaxEdge.*field <= other.MaxEdge.*field))
                return false;
        return true;
    }

    /// Where the box lies against the plane, judged by the corners nearest to and farthest along the normal;
    /// touching from behind counts as behind.
    constexpr EPlaneRelation classifyAgainst(const plane3d<T>& plane) const
    {
        vector3d<T> nearCorner = MaxEdge;
        vector3d<T> farCorner = MinEdge;
        for (auto field : vector3d<T>::fields())
            if (plane.Normal.*field > T(0))
            {
                nearCorner.*field = MinEdge.*field;
                farCorner.*field = MaxEdge.*field;
            }
        if (plane.getDistanceTo(nearCorner) > T(0))
            return RELATION_FRONT;
        if (plane.getDistanceTo(farCorner) > T(0))
            return RELATION_CLIPPED;
        return RELATION_BACK;
    }

    /// The separating-axis test of a segment against the box; touching counts as meeting.
    bool intersectsWithLine(const line3d<T>& segment) const
    {
        vector3d<T> v = segment.getVector();
        v.normalize();
        const T halfLength = segment.getLength() / T(2);
        const vector3d<T> t = getCenter() - segment.getMiddle();
        const vector3d<T> h = getExtent() / T(2);
        using std::fabs;
        if (fabs(t.X) > h.X + halfLength * fabs(v.X) || fabs(t.Y) > h.Y + halfLength * fabs(v.Y) ||
            fabs(t.Z) > h.Z + halfLength * fabs(v.Z))
            return false;
        if (fabs(t.Y * v.Z - t.Z * v.Y) > h.Y * fabs(v.Z) + h.Z * fabs(v.Y))
            return false;
        if (fabs(t.Z * v.X - t.X * v.Z) > h.X * fabs(v.Z) + h.Z * fabs(v.X))
            return false;
        return !(fabs(t.X * v.Y - t.Y * v.X) > h.X * fabs(v.Y) + h.Y * fabs(v.X));
    }
};

using box3df = box3d<f32>;

} // namespace kel::core
