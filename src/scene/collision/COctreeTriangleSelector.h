#pragma once

#include "scene/collision/COctree.h"
#include "scene/collision/CTriangleSelector.h"

#include <optional>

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

    /// The number of cells of the tree; 0 without triangles.
    s32 getNodeCount() const { return s32(Tree ? Tree->getCellCount() : 0); }

private:
    std::optional<COctree> Tree;
    /// The triangles in the tree's order.
    core::array<core::triangle3df> TreeTriangles;
    s32 MinimalPolysPerNode;
};

} // namespace kel::scene
