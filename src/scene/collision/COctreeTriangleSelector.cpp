#include "scene/collision/COctreeTriangleSelector.h"

#include "kel/core/Logging.h"
#include "kel/core/SystemClock.h"

namespace kel::scene
{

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
    const u32 end = SystemClock::getRealTime();
    Logging::logf(LOG_INFORMATION, "Needed %ums to create OctreeTriangleSelector.(%d nodes, %u polys)", end - start,
                  getNodeCount(), Triangles.size());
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

void COctreeTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                           const core::line3df& line, const core::matrix4* transform) const
{
    outTriangleCount = 0;
    if (nodeIsGone() || !Tree || arraySize <= 0)
        return;
    core::line3df nodeLine = line;
    if (const ISceneNode* node = SceneNode.get())
    {
        core::matrix4 inverse;
        if (!node->getAbsoluteTransformation().getInverse(inverse))
        {
            // No segment can be told apart in the node's space: the query keeps every triangle.
            getTriangles(triangles, arraySize, outTriangleCount, transform);
            return;
        }
        inverse.transformVect(nodeLine.start);
        inverse.transformVect(nodeLine.end);
    }
    const core::matrix4 matrix = outputMatrix(transform);
    const bool identity = matrix.isIdentity();
    s32 written = 0;
    Tree->walk([&](const core::box3df& cellBox)
               { return cellBox.intersectsWithLine(nodeLine) ? COctree::RELATION_PARTLY : COctree::RELATION_OUTSIDE; },
               [&](const COctree::SCell& cell)
               {
                   const std::span<const core::triangle3df> own(TreeTriangles.pointer() + cell.Begin,
                                                                cell.OwnEnd - cell.Begin);
                   if (identity)
                   {
                       const s32 count = s32(std::min<size_t>(own.size(), size_t(arraySize - written)));
                       std::copy_n(own.begin(), count, triangles + written);
                       written += count;
                   }
                   else
                       written += write(own, triangles + written, arraySize - written, matrix);
                   return written < arraySize;
               });
    outTriangleCount = written;
}

} // namespace kel::scene
