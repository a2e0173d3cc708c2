#include "scene/collision/CTerrainTriangleSelector.h"

#include "kel/scene/CDynamicMeshBuffer.h"
#include "kel/scene/ITerrainSceneNode.h"
#include "scene/collision/CTriangleSelector.h"

#include <span>

namespace kel::scene
{

CTerrainTriangleSelector::CTerrainTriangleSelector(ITerrainSceneNode* terrain, s32 lod)
    : SceneNode(terrain),
      HadNode(terrain != nullptr)
{
    rebuildFromTerrain(terrain, lod);
}

void CTerrainTriangleSelector::rebuildFromTerrain(ITerrainSceneNode* terrain, s32 lod)
{
    TotalTriangles = 0;
    PatchTriangles.clear();
    if (!terrain)
        return;
    core::array<s32> lods;
    const s32 patchCount = terrain->getPatchLODs(lods);
    s32 perSide = 0;
    while ((perSide + 1) * (perSide + 1) <= patchCount)
        ++perSide;
    const CDynamicMeshBuffer* drawn = terrain->getDrawBuffer();
    const IVertexBuffer& vertices = drawn->getVertexBuffer();
    PatchTriangles.setSize(u32(perSide * perSide));
    core::array<u32> indices;
    for (s32 px = 0; px < perSide; ++px)
        for (s32 pz = 0; pz < perSide; ++pz)
        {
            STerrainSelectorPatch& record = PatchTriangles[u32(px * perSide + pz)];
            record.Box = terrain->getPatchBox(px, pz);
            const s32 count = terrain->getPatchIndices(indices, px, pz, lod);
            if (count <= 0)
                continue;
            record.Triangles.reallocate(u32(count / 3));
            for (s32 k = 0; k + 2 < count; k += 3)
                record.Triangles.push_back(core::triangle3df(vertices[indices[u32(k)]].position,
                                                             vertices[indices[u32(k + 1)]].position,
                                                             vertices[indices[u32(k + 2)]].position));
            TotalTriangles += s32(record.Triangles.size());
        }
}

template <class Meets>
void CTerrainTriangleSelector::gather(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                      const core::matrix4* transform, Meets meets) const
{
    outTriangleCount = 0;
    if (HadNode && !SceneNode.get())
        return;
    const s32 limit = std::min(arraySize, TotalTriangles);
    const core::matrix4 matrix = transform ? *transform : core::matrix4();
    s32 written = 0;
    // A patch comes whole or not at all.
    for (const STerrainSelectorPatch& patch : PatchTriangles)
    {
        const s32 count = s32(patch.Triangles.size());
        if (count < 1 || written + count > limit || !meets(patch.Box))
            continue;
        written += CTriangleSelector::write({patch.Triangles.pointer(), patch.Triangles.size()}, triangles + written,
                                            count, matrix);
    }
    outTriangleCount = written;
}

void CTerrainTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                            const core::matrix4* transform) const
{
    gather(triangles, arraySize, outTriangleCount, transform, [](const core::box3df&) { return true; });
}

void CTerrainTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                            const core::box3df& box, const core::matrix4* transform) const
{
    gather(triangles, arraySize, outTriangleCount, transform,
           [&](const core::box3df& patchBox) { return patchBox.overlaps(box); });
}

void CTerrainTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                            const core::line3df& line, const core::matrix4* transform) const
{
    gather(triangles, arraySize, outTriangleCount, transform,
           [&](const core::box3df& patchBox) { return patchBox.intersectsWithLine(line); });
}

ISceneNode* CTerrainTriangleSelector::getSceneNodeForTriangle(u32) const { return SceneNode.get(); }

} // namespace kel::scene
