#pragma once

#include "scene/collision/COctree.h"
#include "scene/collision/CTriangleSelector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

namespace kel::scene
{

/// A mesh selector whose box and line queries walk an octree of a second copy of the triangles and skip every
/// branch the query misses. The tree is built once; the node's transformation is applied at query time.
class COctreeTriangleSelector : public CTriangleSelector
{
public:
    /// A cell holding `minimalPolysPerNode` triangles or fewer is not split. Logs the time the build took.
    COctreeTriangleSelector(const IMesh* mesh, ISceneNode* node, s32 minimalPolysPerNode);

    /// Depth first, each cell's triangles before its children's; triangles wholly beyond one face of the box
    /// are left out.
    void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount, const core::box3df& box,
                      const core::matrix4* transform = nullptr) const override;
    /// Every triangle of every cell whose box the segment meets, depth first.
    void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount, const core::line3df& line,
                      const core::matrix4* transform = nullptr) const override;
    using CTriangleSelector::getTriangles;

    /// Calls `visit(triangle, position)` with those triangles of the line query (without a transform) for
    /// `line` that do not lie wholly beyond one face of the world box `near` (`triangle3d::isTotalOutsideBox`),
    /// with the points the query gives them, in no particular order: `position` grows with the place in the
    /// query's order. It also leaves out clusters of triangles that `line` itself passes by, far enough that
    /// the line test (`triangle3d::getIntersectionWithLine`) cannot find a point of `line` on any of them. A
    /// ray hit, which rejects the others itself, thus reads only the few near its segment, passing over whole
    /// clusters of them at a time, and copies nothing.
    template <class Visit>
    void visitTrianglesAlongLine(const core::line3df& line, const core::box3df& near, Visit&& visit) const;

    /// The number of cells of the tree; 0 without triangles.
    s32 getNodeCount() const { return s32(Tree ? Tree->getCellCount() : 0); }

private:
    /// A cell of the tree as ray hits walk it: its box; its own triangles, `OwnCount` from `OwnBegin` in
    /// `ClusterTriangles`, and the levels of their cluster boxes, from `FirstLevel` in `Levels`; and its
    /// children, which follow each other.
    struct alignas(64) SCellClusters
    {
        core::box3df Box;
        u32 OwnBegin = 0;
        u32 OwnCount = 0;
        u32 FirstLevel = 0;
        u32 LevelCount = 0;
        u32 FirstChild = 0;
        u32 ChildEnd = 0;
    };
    /// Triangles per cluster, and boxes of a level per box of the level above: small boxes near the segment,
    /// few levels, and the boxes of one step down side by side, fetched together.
    static constexpr u32 ClusterSize = 2;
    static constexpr u32 ClusterBranches = 16;
    /// One level of a cell's cluster boxes: `Count` boxes from `First` in `ClusterBoxes`. Box i of the lowest
    /// level holds the cluster of triangles from i times `ClusterSize` of the cell's own, box i of a higher
    /// level the boxes from i times `ClusterBranches` of the level below; the top level has no more than
    /// `ClusterBranches` boxes.
    struct SLevel
    {
        u32 First = 0;
        u32 Count = 0;
    };
    /// Sorts positions [begin, end) of `ClusterPositions` so that neighbours lie close together: halves at
    /// the median, down to clusters.
    void sortClose(u32 begin, u32 end);
    void addLevels(SCellClusters& cell);

    /// Where a line query looks: nowhere, at every triangle (no node space to tell lines apart), or at the
    /// cells that the line, taken into the node's space, meets.
    enum ELineScope : u8
    {
        LINE_NOTHING,
        LINE_EVERYTHING,
        LINE_CELLS,
    };
    struct SLineQuery
    {
        core::line3df NodeLine;
        core::matrix4 Matrix;
        /// The output triangles are the stored ones, untransformed.
        bool Identity = true;
    };
    ELineScope prepareLineQuery(const core::line3df& line, const core::matrix4* transform, SLineQuery& query) const;
    /// The segment-box test of `box3d::intersectsWithLine` with the segment's part worked out once, for the
    /// many cells of one query; the same answers.
    struct SSegmentTest
    {
        core::vector3df Middle;
        core::vector3df Unit;
        f32 HalfLength;

        explicit SSegmentTest(const core::line3df& segment);
        bool meets(const core::box3df& box) const;
        COctree::ERelation operator()(const core::box3df& box) const
        {
            return meets(box) ? COctree::RELATION_PARTLY : COctree::RELATION_OUTSIDE;
        }
    };

    /// Whether a segment passes through a box, by the slabs between its faces, with the segment's reciprocal
    /// direction worked out once. Meant for cluster boxes, which are widened enough to take in rounding; a NaN
    /// anywhere makes it say yes.
    struct SSlabTest
    {
        core::vector3df Start;
        core::vector3df Inverse;
        /// How far the line a hit is looked for on (through the unit direction, in single precision) and the
        /// rounding here may stray from the segment: a box is taken that much wider.
        f32 Slack;

        explicit SSlabTest(const core::line3df& segment) : Start(segment.start)
        {
            const core::vector3df d = segment.getVector();
            Inverse = {1.0f / d.X, 1.0f / d.Y, 1.0f / d.Z};
            Slack = 1e-5f * (std::fabs(d.X) + std::fabs(d.Y) + std::fabs(d.Z) + std::fabs(Start.X) +
                             std::fabs(Start.Y) + std::fabs(Start.Z));
        }
        bool meets(const core::box3df& box) const
        {
            f32 enter = 0, leave = 1;
            auto axis = [&](f32 start, f32 inverse, f32 low, f32 high)
            {
                // Along an axis the segment does not move on, (edge - start) * infinity tells the side; an
                // edge exactly at the start gives NaN, which leaves the span as it is.
                f32 a = (low - start) * inverse, b = (high - start) * inverse;
                if (a > b)
                    std::swap(a, b);
                if (a > enter)
                    enter = a;
                if (b < leave)
                    leave = b;
            };
            axis(Start.X, Inverse.X, box.MinEdge.X - Slack, box.MaxEdge.X + Slack);
            axis(Start.Y, Inverse.Y, box.MinEdge.Y - Slack, box.MaxEdge.Y + Slack);
            axis(Start.Z, Inverse.Z, box.MinEdge.Z - Slack, box.MaxEdge.Z + Slack);
            return !(enter > leave);
        }
    };

    /// Visits the clusters of `cell` and of the cells below it that the line meets, with the boxes and
    /// triangles as the output shows them.
    template <class BoxOut, class TriangleOut, class Visit>
    void visitClusters(u32 cell, const SSegmentTest& segment, const SSlabTest& slab, const core::box3df& near,
                       BoxOut& boxOut, TriangleOut& triangleOut, Visit& visit) const;
    /// Visits what box `box` of level `level` of the cell's clusters holds (the top level is below the box 0
    /// of level `LevelCount`, which holds all).
    template <class BoxOut, class TriangleOut, class Visit>
    void visitCluster(const SCellClusters& cell, u32 level, u32 box, const SSlabTest& slab, const core::box3df& near,
                      BoxOut& boxOut, TriangleOut& triangleOut, Visit& visit) const;

    /// How far a transformed point may lie outside the transformed box of its cluster, per axis, through
    /// rounding.
    core::vector3df transformSlack(const core::matrix4& matrix) const;

    /// True when, on one axis, every point lies beyond the same face of `box` (strictly; a NaN is never
    /// beyond), as `triangle3d::isTotalOutsideBox` says for a triangle; without branches, since which way it
    /// goes is anybody's guess.
    static bool liesBeyondOneFace(const core::box3df& box, const core::box3df& points)
    {
        const core::vector3df &low = points.MinEdge, &high = points.MaxEdge;
        return (high.X < box.MinEdge.X) | (high.Y < box.MinEdge.Y) | (high.Z < box.MinEdge.Z) |
               (low.X > box.MaxEdge.X) | (low.Y > box.MaxEdge.Y) | (low.Z > box.MaxEdge.Z);
    }
    static bool liesBeyondOneFace(const core::box3df& box, const core::triangle3df& t)
    {
        const core::vector3df &min = box.MinEdge, &max = box.MaxEdge;
        return ((t.A.X < min.X) & (t.B.X < min.X) & (t.C.X < min.X)) |
               ((t.A.Y < min.Y) & (t.B.Y < min.Y) & (t.C.Y < min.Y)) |
               ((t.A.Z < min.Z) & (t.B.Z < min.Z) & (t.C.Z < min.Z)) |
               ((t.A.X > max.X) & (t.B.X > max.X) & (t.C.X > max.X)) |
               ((t.A.Y > max.Y) & (t.B.Y > max.Y) & (t.C.Y > max.Y)) |
               ((t.A.Z > max.Z) & (t.B.Z > max.Z) & (t.C.Z > max.Z));
    }
    /// Asks for `count` objects from `first` to be brought into the cache, without waiting for them: the walk
    /// would otherwise stand still for memory at every step down.
    template <class T>
    static void prefetch(const T* first, u32 count)
    {
        const char* begin = reinterpret_cast<const char*>(first);
        for (std::size_t at = 0; at < count * sizeof(T); at += 64)
            __builtin_prefetch(begin + at);
    }

    std::optional<COctree> Tree;
    /// The triangles in the tree's order.
    core::array<core::triangle3df> TreeTriangles;
    /// The cells for ray hits, breadth first from the root.
    std::vector<SCellClusters> Cells;
    core::array<SLevel> Levels;
    core::array<core::box3df> ClusterBoxes;
    /// Each cell's own triangles again, neighbours close together, and their positions in `TreeTriangles`.
    core::array<core::triangle3df> ClusterTriangles;
    core::array<u32> ClusterPositions;
    s32 MinimalPolysPerNode;
};

inline bool COctreeTriangleSelector::SSegmentTest::meets(const core::box3df& box) const
{
    const core::vector3df t = box.getCenter() - Middle;
    const core::vector3df h = box.getExtent() / 2;
    using std::fabs;
    return !(fabs(t.X) > h.X + HalfLength * fabs(Unit.X) || fabs(t.Y) > h.Y + HalfLength * fabs(Unit.Y) ||
             fabs(t.Z) > h.Z + HalfLength * fabs(Unit.Z) ||
             fabs(t.Y * Unit.Z - t.Z * Unit.Y) > h.Y * fabs(Unit.Z) + h.Z * fabs(Unit.Y) ||
             fabs(t.Z * Unit.X - t.X * Unit.Z) > h.X * fabs(Unit.Z) + h.Z * fabs(Unit.X) ||
             fabs(t.X * Unit.Y - t.Y * Unit.X) > h.X * fabs(Unit.Y) + h.Y * fabs(Unit.X));
}

template <class Visit>
void COctreeTriangleSelector::visitTrianglesAlongLine(const core::line3df& line, const core::box3df& near,
                                                      Visit&& visit) const
{
    SLineQuery query;
    const ELineScope scope = prepareLineQuery(line, nullptr, query);
    if (scope == LINE_NOTHING)
        return;
    core::triangle3df moved;
    auto transformed = [&](const core::triangle3df& stored) -> const core::triangle3df&
    {
        write({&stored, 1}, &moved, 1, query.Matrix);
        return moved;
    };
    if (scope == LINE_EVERYTHING)
    {
        for (u32 i = 0; i < Triangles.size(); ++i)
            if (const core::triangle3df& triangle = transformed(Triangles[i]); !liesBeyondOneFace(near, triangle))
                visit(triangle, i);
        return;
    }
    const SSegmentTest segment(query.NodeLine);
    if (!segment.meets(Cells[0].Box))
        return;
    const SSlabTest slab(line);
    if (query.Identity)
    {
        auto box = [](const core::box3df& stored) -> const core::box3df& { return stored; };
        auto triangle = [](const core::triangle3df& stored) -> const core::triangle3df& { return stored; };
        visitClusters(0, segment, slab, near, box, triangle, visit);
        return;
    }
    const core::vector3df slack = transformSlack(query.Matrix);
    auto transformedBox = [&](core::box3df box)
    {
        query.Matrix.transformBoxEx(box);
        box.MinEdge -= slack;
        box.MaxEdge += slack;
        return box;
    };
    visitClusters(0, segment, slab, near, transformedBox, transformed, visit);
}

template <class BoxOut, class TriangleOut, class Visit>
void COctreeTriangleSelector::visitClusters(u32 cell, const SSegmentTest& segment, const SSlabTest& slab,
                                            const core::box3df& near, BoxOut& boxOut, TriangleOut& triangleOut,
                                            Visit& visit) const
{
    const SCellClusters& at = Cells[cell];
    prefetch(Cells.data() + at.FirstChild, at.ChildEnd - at.FirstChild);
    if (at.OwnCount > 0)
        visitCluster(at, at.LevelCount, 0, slab, near, boxOut, triangleOut, visit);
    // A cell has at most eight children; the top boxes of those met are fetched before the first is entered.
    u32 met[8];
    u32 count = 0;
    for (u32 child = at.FirstChild; child < at.ChildEnd; ++child)
        if (segment.meets(Cells[child].Box))
            met[count++] = child;
    for (u32 i = 0; i < count; ++i)
        if (const SCellClusters& child = Cells[met[i]]; child.OwnCount > 0)
        {
            const SLevel& top = Levels[child.FirstLevel + child.LevelCount - 1];
            prefetch(ClusterBoxes.pointer() + top.First, top.Count);
        }
    for (u32 i = 0; i < count; ++i)
        visitClusters(met[i], segment, slab, near, boxOut, triangleOut, visit);
}

template <class BoxOut, class TriangleOut, class Visit>
void COctreeTriangleSelector::visitCluster(const SCellClusters& cell, u32 level, u32 box, const SSlabTest& slab,
                                           const core::box3df& near, BoxOut& boxOut, TriangleOut& triangleOut,
                                           Visit& visit) const
{
    if (level == 0)
    {
        const u32 begin = cell.OwnBegin + box * ClusterSize;
        const u32 end = std::min(begin + ClusterSize, cell.OwnBegin + cell.OwnCount);
        for (u32 i = begin; i < end; ++i)
            if (const core::triangle3df& triangle = triangleOut(ClusterTriangles[i]);
                !liesBeyondOneFace(near, triangle))
                visit(triangle, ClusterPositions[i]);
        return;
    }
    const SLevel& below = Levels[cell.FirstLevel + level - 1];
    u32 met[ClusterBranches];
    u32 count = 0;
    for (u32 inner = box * ClusterBranches; inner < std::min((box + 1) * ClusterBranches, below.Count); ++inner)
        if (const core::box3df& out = boxOut(ClusterBoxes[below.First + inner]);
            !liesBeyondOneFace(near, out) && slab.meets(out))
            met[count++] = inner;
    // What the boxes met hold is fetched together before the first of them is looked into.
    for (u32 i = 0; i < count; ++i)
        if (level == 1)
        {
            const u32 first = met[i] * ClusterSize;
            prefetch(ClusterTriangles.pointer() + cell.OwnBegin + first, std::min(ClusterSize, cell.OwnCount - first));
        }
        else
        {
            const SLevel& lower = Levels[cell.FirstLevel + level - 2];
            const u32 first = met[i] * ClusterBranches;
            prefetch(ClusterBoxes.pointer() + lower.First + first, std::min(ClusterBranches, lower.Count - first));
        }
    for (u32 i = 0; i < count; ++i)
        visitCluster(cell, level - 1, met[i], slab, near, boxOut, triangleOut, visit);
}

} // namespace kel::scene
