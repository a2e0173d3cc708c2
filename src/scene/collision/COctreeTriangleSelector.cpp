#include "scene/collision/COctreeTriangleSelector.h"

#include "kel/core/Logging.h"
#include "kel/core/SystemClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kel::scene
{

namespace
{

bool isFinite(const core::triangle3df& t)
{
    for (const core::vector3df* p : {&t.A, &t.B, &t.C})
        if (!std::isfinite(p->X) || !std::isfinite(p->Y) || !std::isfinite(p->Z))
            return false;
    return true;
}

/// How far outside a triangle a point may lie and still be taken as inside it by the line test
/// (`triangle3d::getIntersectionWithLine`), or infinity when that is unbounded. The test lets a point pass an
/// edge it lies outside of when the sine of its angle to the edge, seen from the edge's start, is 1.8e-6 or
/// less; beyond a corner it must pass two edges so, which only a corner angle of about that sine allows. Away
/// from such slivers a point passing so lies within c / (1 - c) times the longest edge of the triangle, c being
/// twice 1.8e-6 over the smallest sine of a corner.
f64 reachOutside(const core::triangle3df& t)
{
    using Wide = core::vector3d<f64>;
    const Wide a(t.A), b(t.B), c(t.C);
    const Wide ab = b - a, bc = c - b, ca = a - c;
    const f64 area = ab.crossProduct(bc).getLength();
    const f64 lab = ab.getLength(), lbc = bc.getLength(), lca = ca.getLength();
    const f64 longest = std::max({lab, lbc, lca});
    // The sine of each corner is twice the area over its two edges; the smallest lies at the longest two.
    const f64 smallestSine = area / (longest * std::max({std::min(lab, lbc), std::min(lbc, lca), std::min(lca, lab)}));
    const f64 share = 3.6e-6 / smallestSine;
    if (!(share < 0.5))
        return std::numeric_limits<f64>::infinity();
    return longest * share / (1 - share);
}

} // namespace

COctreeTriangleSelector::COctreeTriangleSelector(const IMesh* mesh, ISceneNode* node, s32 minimalPolysPerNode)
    : CTriangleSelector(mesh, node),
      MinimalPolysPerNode(minimalPolysPerNode)
{
    if (Triangles.empty())
        return;
    const u32 start = SystemClock::getRealTime();
    Tree.emplace(std::span<const core::triangle3df>(Triangles.pointer(), Triangles.size()), MinimalPolysPerNode, 1);
    TreeTriangles.reallocate(Triangles.size());
    for (u32 n : Tree->getOrder())
        TreeTriangles.push_back(Triangles[n]);
    ClusterPositions.reallocate(Triangles.size());
    for (u32 i = 0; i < Triangles.size(); ++i)
        ClusterPositions.push_back(i);
    // Breadth first, so that the children of a cell lie side by side.
    std::vector<u32> order{0};
    Cells.reserve(Tree->getCellCount());
    for (size_t k = 0; k < order.size(); ++k)
    {
        const COctree::SCell& cell = Tree->getCell(order[k]);
        SCellClusters entry;
        entry.Box = cell.Box;
        entry.OwnBegin = cell.Begin;
        entry.OwnCount = cell.OwnEnd - cell.Begin;
        sortClose(cell.Begin, cell.OwnEnd);
        entry.FirstChild = u32(order.size());
        for (u32 child = order[k] + 1; child < cell.CellEnd; child = Tree->getCell(child).CellEnd)
            order.push_back(child);
        entry.ChildEnd = u32(order.size());
        Cells.push_back(entry);
    }
    ClusterTriangles.reallocate(Triangles.size());
    for (u32 position : ClusterPositions)
        ClusterTriangles.push_back(TreeTriangles[position]);
    for (SCellClusters& cell : Cells)
        addLevels(cell);
    const u32 end = SystemClock::getRealTime();
    Logging::logf(LOG_INFORMATION, "Needed %ums to create OctreeTriangleSelector.(%d nodes, %u polys)", end - start,
                  getNodeCount(), Triangles.size());
}

void COctreeTriangleSelector::sortClose(u32 begin, u32 end)
{
    if (end - begin <= ClusterSize)
        return;
    core::box3df box(TreeTriangles[ClusterPositions[begin]].A);
    for (u32 i = begin; i < end; ++i)
        if (const core::triangle3df& t = TreeTriangles[ClusterPositions[i]]; isFinite(t))
            box.addInternalPoint(t.A).addInternalPoint(t.B).addInternalPoint(t.C);
    // Halves at the median of the triangles' centres along the box's longest side.
    const core::vector3df extent = box.getExtent();
    const f32 core::vector3df::*axis = extent.X >= extent.Y && extent.X >= extent.Z ? &core::vector3df::X
                                       : extent.Y >= extent.Z                       ? &core::vector3df::Y
                                                                                    : &core::vector3df::Z;
    auto centre = [&](u32 position)
    {
        const core::triangle3df& t = TreeTriangles[position];
        const f32 sum = t.A.*axis + t.B.*axis + t.C.*axis;
        return std::isnan(sum) ? 0.0f : sum;
    };
    // A multiple of the cluster size, so that no cluster straddles the halves.
    const u32 middle = begin + std::max(ClusterSize, (end - begin) / (2 * ClusterSize) * ClusterSize);
    u32* order = ClusterPositions.pointer();
    std::nth_element(order + begin, order + middle, order + end, [&](u32 a, u32 b) { return centre(a) < centre(b); });
    sortClose(begin, middle);
    sortClose(middle, end);
}

void COctreeTriangleSelector::addLevels(SCellClusters& cell)
{
    cell.FirstLevel = Levels.size();
    if (cell.OwnCount == 0)
        return;
    SLevel level{ClusterBoxes.size(), 0};
    for (u32 begin = cell.OwnBegin; begin < cell.OwnBegin + cell.OwnCount; begin += ClusterSize)
    {
        const u32 end = std::min(begin + ClusterSize, cell.OwnBegin + cell.OwnCount);
        core::box3df box(ClusterTriangles[begin].A);
        f64 widen = 0;
        for (u32 i = begin; i < end; ++i)
        {
            const core::triangle3df& t = ClusterTriangles[i];
            if (!isFinite(t))
            {
                constexpr f32 infinity = std::numeric_limits<f32>::infinity();
                box = core::box3df(-infinity, -infinity, -infinity, infinity, infinity, infinity);
                break;
            }
            box.addInternalPoint(t.A).addInternalPoint(t.B).addInternalPoint(t.C);
            widen = std::max(widen, reachOutside(t));
        }
        // Wide enough to hold every point the line test takes as lying on one of the triangles, with room for
        // single-precision rounding; the box tests against it then reject only what holds no hit.
        const core::vector3df &low = box.MinEdge, &high = box.MaxEdge;
        const f64 magnitude = std::max({std::fabs(low.X), std::fabs(low.Y), std::fabs(low.Z), std::fabs(high.X),
                                        std::fabs(high.Y), std::fabs(high.Z)});
        const f32 margin = f32(2 * widen + 1e-5 * magnitude);
        box.MinEdge -= core::vector3df(margin, margin, margin);
        box.MaxEdge += core::vector3df(margin, margin, margin);
        ClusterBoxes.push_back(box);
        ++level.Count;
    }
    Levels.push_back(level);
    while (level.Count > ClusterBranches)
    {
        const SLevel below = level;
        level = {ClusterBoxes.size(), 0};
        for (u32 first = 0; first < below.Count; first += ClusterBranches)
        {
            core::box3df box = ClusterBoxes[below.First + first];
            for (u32 i = first; i < std::min(first + ClusterBranches, below.Count); ++i)
                box.addInternalBox(ClusterBoxes[below.First + i]);
            ClusterBoxes.push_back(box);
            ++level.Count;
        }
        Levels.push_back(level);
    }
    cell.LevelCount = Levels.size() - cell.FirstLevel;
}

void COctreeTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                           const core::box3df& box, const core::matrix4* transform) const
{
    outTriangleCount = 0;
    if (nodeIsGone() || !Tree || arraySize <= 0)
        return;
    core::box3df nodeBox;
    if (!toNodeSpace(box, nodeBox))
    {
        getTriangles(triangles, arraySize, outTriangleCount, transform);
        return;
    }
    const core::matrix4 matrix = outputMatrix(transform);
    s32 written = 0;
    Tree->walk([&](const core::box3df& cellBox)
               { return cellBox.overlaps(nodeBox) ? COctree::RELATION_PARTLY : COctree::RELATION_OUTSIDE; },
               [&](const COctree::SCell& cell)
               {
                   for (u32 i = cell.Begin; i < cell.OwnEnd; ++i)
                   {
                       if (written >= arraySize)
                           return false;
                       const core::triangle3df& triangle = TreeTriangles[i];
                       if (!triangle.isTotalOutsideBox(nodeBox))
                           written += write({&triangle, 1}, triangles + written, arraySize - written, matrix);
                   }
                   return written < arraySize;
               });
    outTriangleCount = written;
}

COctreeTriangleSelector::ELineScope COctreeTriangleSelector::prepareLineQuery(const core::line3df& line,
                                                                              const core::matrix4* transform,
                                                                              SLineQuery& query) const
{
    if (nodeIsGone() || !Tree)
        return LINE_NOTHING;
    query.NodeLine = line;
    if (const ISceneNode* node = SceneNode.get())
    {
        core::matrix4 inverse;
        // No segment can be told apart in the space of a node without an inverse: the query keeps every
        // triangle.
        if (!node->getAbsoluteTransformation().getInverse(inverse))
        {
            query.Matrix = outputMatrix(transform);
            query.Identity = false;
            return LINE_EVERYTHING;
        }
        inverse.transformVect(query.NodeLine.start);
        inverse.transformVect(query.NodeLine.end);
    }
    query.Matrix = outputMatrix(transform);
    query.Identity = query.Matrix.isIdentity();
    return LINE_CELLS;
}

void COctreeTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                           const core::line3df& line, const core::matrix4* transform) const
{
    outTriangleCount = 0;
    if (arraySize <= 0)
        return;
    SLineQuery query;
    switch (prepareLineQuery(line, transform, query))
    {
    case LINE_NOTHING:
        return;
    case LINE_EVERYTHING:
        getTriangles(triangles, arraySize, outTriangleCount, transform);
        return;
    case LINE_CELLS:
        break;
    }
    s32 written = 0;
    Tree->walk(SSegmentTest(query.NodeLine),
               [&](const COctree::SCell& cell)
               {
                   const std::span<const core::triangle3df> own(TreeTriangles.pointer() + cell.Begin,
                                                                cell.OwnEnd - cell.Begin);
                   if (query.Identity)
                   {
                       const s32 count = s32(std::min<size_t>(own.size(), size_t(arraySize - written)));
                       std::copy_n(own.begin(), count, triangles + written);
                       written += count;
                   }
                   else
                       written += write(own, triangles + written, arraySize - written, query.Matrix);
                   return written < arraySize;
               });
    outTriangleCount = written;
}

COctreeTriangleSelector::SSegmentTest::SSegmentTest(const core::line3df& segment)
    : Middle(segment.getMiddle()),
      Unit(segment.getVector()),
      HalfLength(segment.getLength() / 2)
{
    Unit.normalize();
}

core::vector3df COctreeTriangleSelector::transformSlack(const core::matrix4& matrix) const
{
    // A transformed coordinate, and an edge of a transformed box, each lie within four float steps (5e-7) of
    // |translation| + sum |element| * |coordinate| of the exact value; the root's box bounds every coordinate.
    // A hundred times that leaves no doubt and is still a small fraction of a run.
    const core::box3df& all = Tree->getCell(0).Box;
    const f32 reach[3] = {std::max(std::fabs(all.MinEdge.X), std::fabs(all.MaxEdge.X)),
                          std::max(std::fabs(all.MinEdge.Y), std::fabs(all.MaxEdge.Y)),
                          std::max(std::fabs(all.MinEdge.Z), std::fabs(all.MaxEdge.Z))};
    f32 slack[3];
    for (u32 i = 0; i < 3; ++i)
    {
        f32 size = std::fabs(matrix[12 + i]);
        for (u32 j = 0; j < 3; ++j)
            size += std::fabs(matrix[4 * j + i]) * reach[j];
        slack[i] = size * 1e-4f;
    }
    return {slack[0], slack[1], slack[2]};
}

} // namespace kel::scene
