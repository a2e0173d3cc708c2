/*
 * Copies a terrain's triangles once into a compact store and answers queries from that store
 * alone. A rebuild reads the positions from the terrain's draw buffer, then hands each patch's
 * index list to `takePatch`, which splits it into a base and a pattern shared through `Shapes`.
 * The three `getTriangles` differ only in the box test they pass to `gather`, which joins both
 * parts again and writes the corners. Changes to the terrain show up only after another
 * `rebuildFromTerrain`.
 */
#include "scene/collision/CTerrainTriangleSelector.h"

#include "kel/scene/CDynamicMeshBuffer.h"
#include "kel/scene/ITerrainSceneNode.h"
#include <algorithm>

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
    Positions.clear();
    Shapes.clear();
    if (!terrain)
        return;
    core::array<s32> lods;
    const s32 patchCount = terrain->getPatchLODs(lods);
    // Finds the whole square root of the patch count by counting up, as the patches are taken to
    // form a square: 16 patches give 4 per side, and 0 give 0, so no patch is stored.
    s32 perSide = 0;
    while ((perSide + 1) * (perSide + 1) <= patchCount)
        ++perSide;
    // Every vertex type starts with the standard record, so a position lies at each stride.
    CDynamicMeshBuffer* drawn = terrain->getDrawBuffer();
    const u32 vertexCount = drawn->getVertexCount();
    const u32 stride = drawn->getVertexBuffer().stride();
    const auto* bytes = static_cast<const u8*>(drawn->getVertices());
    Positions.resize(vertexCount);
    for (u32 k = 0; k < vertexCount; ++k)
        Positions[k] = reinterpret_cast<const video::SVertex*>(bytes + size_t(k) * stride)->position;

    PatchTriangles.setSize(u32(perSide * perSide));
    core::array<u32> indices;
    u32 lastShape = 0;
    for (s32 px = 0; px < perSide; ++px)
        for (s32 pz = 0; pz < perSide; ++pz)
        {
            STerrainSelectorPatch& record = PatchTriangles[u32(px * perSide + pz)];
            record.Box = terrain->getPatchBox(px, pz);
            const s32 count = terrain->getPatchIndices(indices, px, pz, lod);
            // A count below 0 must stop here, since the cast to u32 would turn -1 into a huge
            // number. The rest is cut to what the array holds and to whole triangles: 10 becomes
            // 9.
            if (count > 0)
                takePatch(record, indices, std::min(u32(count), indices.size()) / 3 * 3, lastShape);
        }
}

void CTerrainTriangleSelector::takePatch(STerrainSelectorPatch& patch, core::array<u32>& indices, u32 count,
                                         u32& lastShape)
{
    if (count == 0)
        return;
    u32* index = indices.pointer();
    u32 low = index[0], high = index[0];
    for (u32 k = 1; k < count; ++k)
    {
        low = std::min(low, index[k]);
        high = std::max(high, index[k]);
    }
    // One index past the positions drops the whole patch: its `TriangleCount` stays 0 and `gather`
    // skips it, which is why `gather` can read `Positions` without checks.
    if (high >= Positions.size())
        return;
    const u32 base = low;
    // Patches at one level of detail, and stitched ones with the same neighbours, share their pattern.
    auto same = [&](const std::vector<u32>& shape)
    {
        if (shape.size() != count)
            return false;
        // XOR gives 0 only for equal numbers and OR keeps every difference: with base 100, the
        // shape 0, 1, 10 matches the indices 100, 101, 110 and no others.
        u32 differs = 0;
        for (u32 k = 0; k < count; ++k)
            differs |= (shape[k] + base) ^ index[k];
        return differs == 0;
    };
    u32 shape = lastShape;
    if (shape >= Shapes.size() || !same(Shapes[shape]))
    {
        shape = 0;
        while (shape < Shapes.size() && !same(Shapes[shape]))
            ++shape;
        if (shape == Shapes.size())
        {
            // The indices are made relative only now, because `same` compares against absolute
            // ones.
            for (u32 k = 0; k < count; ++k)
                index[k] -= base;
            Shapes.emplace_back(index, index + count);
        }
    }
    patch.Base = base;
    patch.Shape = shape;
    lastShape = shape;
    patch.TriangleCount = s32(count / 3);
    TotalTriangles += patch.TriangleCount;
}

template <class Meets>
void CTerrainTriangleSelector::gather(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                      const core::matrix4* transform, Meets meets) const
{
    outTriangleCount = 0;
    // `HadNode` tells a terrain that was destroyed, which ends all answers, from a selector made
    // without one, which a later rebuild may still fill.
    if (HadNode && !SceneNode.get())
        return;
    const s32 limit = std::min(arraySize, TotalTriangles);
    const core::matrix4 matrix = transform ? *transform : core::matrix4();
    s32 written = 0;
    // A patch comes whole or not at all.
    for (const STerrainSelectorPatch& patch : PatchTriangles)
    {
        const s32 count = patch.TriangleCount;
        // A patch too large for the room left is passed over, and a later, smaller one may still
        // go in: with room for 100, patches of 60, 50 and 40 triangles give the first and the
        // third. With an `arraySize` of 0 or less nothing fits.
        if (count < 1 || written + count > limit || !meets(patch.Box))
            continue;
        const u32* index = Shapes[patch.Shape].data();
        const core::vector3df* points = Positions.data() + patch.Base;
        core::triangle3df* out = triangles + written;
        for (s32 t = 0; t < count; ++t, index += 3)
        {
            matrix.transformVect(out[t].A, points[index[0]]);
            matrix.transformVect(out[t].B, points[index[1]]);
            matrix.transformVect(out[t].C, points[index[2]]);
        }
        written += count;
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
