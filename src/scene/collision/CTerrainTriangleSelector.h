#pragma once

#include "kel/core/array.h"
#include "kel/scene/ITerrainTriangleSelector.h"
#include "scene/CSceneNodeLink.h"

namespace kel::scene
{

/// The triangles of one terrain patch at the last rebuild, in world units, with the patch's box.
struct STerrainSelectorPatch
{
    core::array<core::triangle3df> Triangles;
    core::box3df Box{-1, -1, -1, 1, 1, 1};
};

/// The terrain's selector: a snapshot of every patch's triangles in world units. Queries copy whole patches,
/// in the terrain's patch order, whose box the query shape meets and which fit in the room left; the stored
/// points are already in world space, so only the caller's matrix applies.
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

    /// The terrain the selector was made for; queries answer nothing once it is destroyed.
    CSceneNodeLink SceneNode;
    bool HadNode = false;
    core::array<STerrainSelectorPatch> PatchTriangles;
    s32 TotalTriangles = 0;
};

} // namespace kel::scene
