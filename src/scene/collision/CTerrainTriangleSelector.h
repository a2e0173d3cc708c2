#pragma once

#include "kel/core/array.h"
#include "kel/scene/ISceneNode.h"
#include "kel/scene/ITerrainTriangleSelector.h"

#include <vector>

namespace kel::scene
{

/// One terrain patch at the last rebuild: its box and where its triangles are. Triangle t has the points
/// `Positions[Base + shape[3t + k]]` (k = 0, 1, 2) of the selector, `shape` being its `Shapes[Shape]`.
struct STerrainSelectorPatch
{
    u32 Base = 0;
    u32 Shape = 0;
    s32 TriangleCount = 0;
    core::box3df Box{-1, -1, -1, 1, 1, 1};
};

/// The terrain's selector: a snapshot of every patch's triangles in world units. Queries copy whole patches,
/// in the terrain's patch order, whose box the query shape meets and which fit in the room left; the stored
/// points are already in world space, so only the caller's matrix applies.
///
/// The snapshot keeps the terrain's world positions once and each distinct index pattern once (patches at one
/// level of detail share theirs), not three points per triangle: at full detail a sixth of the memory, for the
/// same answers.
class CTerrainTriangleSelector : public ITerrainTriangleSelector
{
public:
    /// Takes the triangles of `terrain` at `lod` (see `rebuildFromTerrain`).
    CTerrainTriangleSelector(ITerrainSceneNode* terrain, s32 lod);

    s32 getTriangleCount() const override { return TotalTriangles; }
    void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                      const core::matrix4* transform = nullptr) const override;
    /// Every triangle of every patch whose box overlaps `box`, also those outside it.
    void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount, const core::box3df& box,
                      const core::matrix4* transform = nullptr) const override;
    /// Every triangle of every patch whose box the segment meets.
    void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount, const core::line3df& line,
                      const core::matrix4* transform = nullptr) const override;
    /// The terrain, whatever the index; null once it is gone.
    ISceneNode* getSceneNodeForTriangle(u32 triangleIndex) const override;
    u32 getSelectorCount() const override { return 1; }
    ITriangleSelector* getSelector(u32 index) override { return index == 0 ? this : nullptr; }
    const ITriangleSelector* getSelector(u32 index) const override { return index == 0 ? this : nullptr; }

    void rebuildFromTerrain(ITerrainSceneNode* terrain, s32 lod) override;

private:
    /// Copies the triangles of every patch that `meets(box)` and fits, through `transform`.
    template <class Meets>
    void gather(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount, const core::matrix4* transform,
                Meets meets) const;
    /// Records the first `count` indices of `indices` as `patch`'s triangles, relative to their smallest one,
    /// with the pattern of an earlier patch when it is the same (`lastShape`, the one found last, is tried first).
    void takePatch(STerrainSelectorPatch& patch, core::array<u32>& indices, u32 count, u32& lastShape);

    /// The terrain the selector was made for; queries answer nothing once it is destroyed.
    CSceneNodeLink SceneNode;
    bool HadNode = false;
    core::array<STerrainSelectorPatch> PatchTriangles;
    s32 TotalTriangles = 0;
    /// The terrain's drawn vertex positions at the last rebuild.
    std::vector<core::vector3df> Positions;
    std::vector<std::vector<u32>> Shapes;
};

} // namespace kel::scene
