#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/array.h"
#include "kel/scene/CDynamicMeshBuffer.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/ITerrainSceneNode.h"

namespace kel::io
{
class IFileSystem;
} // namespace kel::io

namespace kel::scene
{

/// One square patch of the grid: its neighbours across the four edges (null at the terrain's border), its
/// level of detail and its world box.
struct STerrainPatch
{
    STerrainPatch* NeighbourXMinus = nullptr;
    STerrainPatch* NeighbourXPlus = nullptr;
    STerrainPatch* NeighbourZPlus = nullptr;
    STerrainPatch* NeighbourZMinus = nullptr;
    /// -1 while hidden.
    s32 CurrentLOD = -1;
    core::box3df BoundingBox{-1, -1, -1, 1, 1, 1};
    core::vector3df Center;
};

/// The grid's size, transformation and patch layout.
struct STerrainGrid
{
    core::array<STerrainPatch> Patches;
    /// Vertices per side.
    s32 Size = 0;
    core::vector3df Position;
    /// Degrees.
    core::vector3df Rotation;
    /// The point the rotation turns about, in world units.
    core::vector3df Pivot;
    core::vector3df Scale{1, 1, 1};
    /// The centre of `BoundingBox`.
    core::vector3df Center;
    /// Vertices per patch side; `PatchSpan` = `PatchSize` - 1 cells.
    s32 PatchSize = 17;
    s32 PatchSpan = 16;
    s32 PatchesPerSide = 0;
    /// The number of LODs: 0 to `MaxLOD` - 1 are used.
    s32 MaxLOD = 4;
    /// The box of all patches, world units.
    core::box3df BoundingBox{-1, -1, -1, 1, 1, 1};
    /// From `LODDistancesSq[L]` on (squared camera distance) a patch takes LOD L.
    core::array<f64> LODDistancesSq;
};

/// The heightmap terrain, type 'terr'. `Mesh` keeps the grid in grid space (its normals too); `DrawBuffer`
/// holds the same vertices turned, scaled and moved into world units, with normals from those world
/// positions, and the index list drawn. The node as a whole is never culled: its patches are, one by one.
class CTerrainSceneNode : public ITerrainSceneNode
{
public:
    /// `maxLOD` is kept within 1..30. The file system (may be null) is held to reopen the heightmap named in
    /// a scene file.
    CTerrainSceneNode(ISceneNode* parent, ISceneManager* manager, io::IFileSystem* fileSystem, s32 id, s32 maxLOD,
                      s32 patchSize, const core::vector3df& position = core::vector3df(0, 0, 0),
                      const core::vector3df& rotation = core::vector3df(0, 0, 0),
                      const core::vector3df& scale = core::vector3df(1, 1, 1));
    ~CTerrainSceneNode() override;

    void registerForRendering() override;
    void render() override;
    const core::box3df& getBoundingBox() const override { return Grid.BoundingBox; }
    /// The box is in world units already.
    core::box3df getTransformedBoundingBox() const override { return Grid.BoundingBox; }
    video::SMaterial& getMaterial(u32 index) override;
    u32 getMaterialCount() const override { return Mesh->getMeshBufferCount(); }
    const core::vector3df& getScale() const override { return Grid.Scale; }
    const core::vector3df& getRotation() const override { return Grid.Rotation; }
    const core::vector3df& getPosition() const override { return Grid.Position; }
    void setScale(const core::vector3df& scale) override;
    void setRotation(const core::vector3df& rotation) override;
    void setPosition(const core::vector3df& position) override;
    ESceneNodeType getType() const override { return SCENE_NODE_TERRAIN; }
    /// A terrain with the same grid, heights, settings, pivot, LOD distances and materials; no file is read.
    ISceneNode* clone(ISceneNode* newParent = nullptr, ISceneManager* newManager = nullptr) override;

    /// The base's attributes, then "Heightmap", "TextureScale1", "TextureScale2" and "SmoothFactor".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Loads the image named by "Heightmap" when it differs from the one loaded, then applies the texture
    /// scales and the base's attributes.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    const core::box3df& getPatchBox(s32 patchX, s32 patchZ) const override;
    s32 getIndexCount() const override { return IndexCount; }
    IMesh* getMesh() override { return Mesh.get(); }
    CDynamicMeshBuffer* getDrawBuffer() override { return DrawBuffer.get(); }
    void fillMeshBufferAtLOD(CDynamicMeshBuffer& buffer, s32 lod = 0) const override;
    s32 getPatchIndices(core::array<u32>& indices, s32 patchX, s32 patchZ, s32 lod = -1) override;
    s32 getPatchLODs(core::array<s32>& lods) const override;
    void setPatchLOD(s32 patchX, s32 patchZ, s32 lod) override;
    const core::vector3df& getGridCenter() const override { return Grid.Center; }
    f32 getHeightAt(f32 x, f32 z) const override;
    void setMoveThreshold(f32 threshold) override { MoveThreshold = threshold; }
    void setTurnThreshold(f32 degrees) override { TurnThreshold = degrees; }
    void disableSelectorRefresh() override { RefreshSelectorOnRebuild = false; }
    bool setLODDistance(s32 lod, f64 distance) override;
    void setTextureScales(f32 scale1, f32 scale2 = 0.0f) override;
    bool loadHeightmapImage(io::IReadFile* file, video::SColor vertexColor = video::SColor(0xFFFFFFFF),
                            s32 smoothFactor = 0) override;
    bool loadHeightmapRaw(io::IReadFile* file, s32 bitsPerPixel = 16, bool signedData = false, bool floatValues = false,
                          s32 width = 0, video::SColor vertexColor = video::SColor(0xFFFFFFFF),
                          s32 smoothFactor = 0) override;
    void setPivot(const core::vector3df& pivot) override;
    void updateIfCameraChanged() override;
    void calculatePatchLODs() override;
    void buildIndices() override;

    /// Every patch's LOD set to `lod`; nothing is rebuilt.
    void setAllPatchLODs(s32 lod);
    /// Patch k's LOD set to `lods[k]`; `lods` holds at least one value per patch (shorter: nothing happens).
    void setPatchLODsFrom(const core::array<s32>& lods);
    /// `rebuildDrawVertices` when a heightmap is loaded.
    void refreshIfLoaded();
    /// `computeLODDistances` unless a distance was set by hand.
    void computeLODDistancesUnlessSet();

private:
    using Vertex = video::SVertexTwoCoords;

    /// Takes the heights (row-major, `size` x `size`) into a new grid buffer and replaces the terrain by it:
    /// smoothing, normals, world vertices, LOD distances, patches, pivot, texture scales.
    void buildFromHeights(const core::array<f32>& heights, s32 size, video::SColor vertexColor, s32 smoothFactor);
    /// Grid positions to world positions in `DrawBuffer`, with their normals, boxes and LOD distances.
    void rebuildDrawVertices();
    void computeLODDistances();
    /// False, with a logged reason, for a grid or patch size below 2 or a grid too large to index.
    bool acceptsGridSize(s64 size) const;
    void allocatePatches();
    /// Points every patch record at its neighbours in `Grid.Patches`.
    void linkPatches();
    /// Adds row `i` of the drawn `vertices` to the boxes of the patches that hold it, in the order of their
    /// vertices; a patch's first row starts its box.
    void boundPatchRow(const Vertex* vertices, s32 i);
    /// The patches' centres and the terrain's box from the patch boxes; every patch at LOD 0.
    void finishPatchBounds();
    /// The pivot the grid turns about while it follows the centre: the centre of the scaled, moved, unturned
    /// patches.
    core::vector3df unturnedCenter() const;
    /// The grid buffer of the last load, to be refilled when it has `count` vertices and `indexType` and only
    /// the terrain holds it: a reload of the same size then needs no fresh memory. Null otherwise.
    RefPtr<CDynamicMeshBuffer> reusableGrid(u32 count, video::EIndexType indexType);
    void smoothHeights(Vertex* vertices, s32 passes) const;
    void computeNormals(Vertex* vertices) const;
    /// The same, calling `rowReady(i)` for each row i, in order, before its positions are first read.
    template <class RowReady>
    void computeNormals(Vertex* vertices, RowReady rowReady) const;
    /// The vertex number of offset (di, dj) within patch (px, pz) whose record is `r`: on an edge towards a
    /// coarser neighbour (when `stitch`) moved back onto that neighbour's vertices, and kept within the patch.
    u32 stitchedIndex(const STerrainPatch& r, s32 px, s32 pz, s64 di, s64 dj, bool stitch) const;
    /// Hands the indices of patch `patch`'s cells, walked with step 2^`lod`, to `out(k, index)` for k = 0, 1, ...;
    /// stitched to coarser neighbours when `stitch`. The number handed out.
    template <class Out>
    u32 walkPatch(s32 patch, s32 lod, bool stitch, Out&& out) const;

    STerrainGrid Grid;
    RefPtr<CMesh> Mesh;
    RefPtr<CDynamicMeshBuffer> DrawBuffer;
    /// True while the driver draws `DrawBuffer`, which a load must then leave as it is.
    bool DrawBufferInUse = false;
    s32 IndexCount = 0;
    /// Nothing sets it; the index build then rebuilds the node's terrain selector.
    bool RefreshSelectorOnRebuild = false;
    bool LODDistancesOverridden = false;
    bool PivotFollowsCenter = true;
    bool ForceLODUpdate = true;
    /// The pivot the drawn vertices were last turned about.
    core::vector3df DrawnPivot;
    core::vector3df LastCameraPosition;
    /// Pitch and yaw in degrees.
    core::vector3df LastCameraRotation;
    core::vector3df LastCameraUp;
    f32 LastCameraFOV = 0;
    f32 MoveThreshold = 10;
    /// Degrees.
    f32 TurnThreshold = 1;
    /// Radians.
    f32 FOVThreshold = 0.1f;
    f32 TextureScale1 = 1;
    f32 TextureScale2 = 1;
    /// The smoothing passes of the last image load.
    s32 SmoothFactor = 0;
    /// The file of the last image load; empty after a RAW load.
    core::stringc HeightmapName;
    RefPtr<io::IFileSystem> FileSystem;
};

} // namespace kel::scene
