#pragma once

#include "kel/core/SColor.h"
#include "kel/core/array.h"
#include "kel/scene/ISceneNode.h"

namespace kel::io
{
class IReadFile;
} // namespace kel::io

namespace kel::scene
{

class CDynamicMeshBuffer;
class IMesh;

/// The patch sizes (vertices a side) that limit the number of levels of detail: 9 allows 3, 17 allows 4, 33
/// allows 5, 65 allows 6 and 129 allows 7. Other sizes work too and impose no limit. A heightmap of fewer
/// vertices a side than the patch size holds no whole patch: its terrain draws nothing, and loading it logs a
/// warning.
enum ETerrainPatchSize : s32
{
    TERRAIN_PATCH_SIZE_9 = 9,
    TERRAIN_PATCH_SIZE_17 = 17,
    TERRAIN_PATCH_SIZE_33 = 33,
    TERRAIN_PATCH_SIZE_65 = 65,
    TERRAIN_PATCH_SIZE_129 = 129,
};

/// A heightmap terrain with a level of detail per patch: a square grid of `Size` x `Size` vertices, one unit
/// apart in grid space (vertex (i, j) at (i, height, j)), cut into square patches of `PatchSize` vertices a
/// side that share their borders. Each frame every patch takes a level of detail (LOD) from its distance to
/// the camera, or is hidden outside the camera's view, and the index list is rebuilt when the camera moved,
/// turned or zoomed enough.
///
/// The grid's position, rotation and scale are the terrain's own: its drawn vertices are in world units, its
/// setters do not move the children, and the grid is turned about a pivot (the centre of the terrain unless
/// `setPivot` chose one). `getBoundingBox` is in world units.
class ITerrainSceneNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;

    /// The world box of patch (patchX, patchZ); a default box for a patch outside the grid.
    virtual const core::box3df& getPatchBox(s32 patchX, s32 patchZ) const = 0;
    /// The number of indices the last index build produced (six per drawn cell).
    virtual s32 getIndexCount() const = 0;
    /// The untransformed grid: one buffer of grid-space vertices without indices, none before a load. No
    /// reference for the caller.
    virtual IMesh* getMesh() = 0;
    /// The drawn vertices (world units) and the index list of the last build; no reference for the caller.
    virtual CDynamicMeshBuffer* getDrawBuffer() = 0;
    /// Appends the grid-space vertices and the indices of every patch at one `lod` (clamped to the valid
    /// range), without stitching, to the empty `buffer`; nothing before a load.
    virtual void fillMeshBufferAtLOD(CDynamicMeshBuffer& buffer, s32 lod = 0) const = 0;
    /// Writes the indices of one patch at `lod` (-1: its current LOD, stitched to its neighbours; otherwise
    /// unstitched) from the front of `indices`, which is sized to 6 x `PatchSize`^2. The number written, -1 for
    /// a patch or LOD out of range, -2 for a hidden patch with `lod` -1.
    virtual s32 getPatchIndices(core::array<u32>& indices, s32 patchX, s32 patchZ, s32 lod = -1) = 0;
    /// Replaces the contents of `lods` by every patch's LOD (-1 hidden), patchX x patches per side + patchZ;
    /// returns their number.
    virtual s32 getPatchLODs(core::array<s32>& lods) const = 0;
    /// Sets one patch's LOD, clamped to -1..30; nothing is rebuilt (call `buildIndices`), and the next camera
    /// change overwrites it. A patch outside the grid is ignored.
    virtual void setPatchLOD(s32 patchX, s32 patchZ, s32 lod) = 0;
    /// The centre of the world box of all patches.
    virtual const core::vector3df& getGridCenter() const = 0;
    /// The terrain's height in world units at the world point (x, z), interpolated across the cell diagonal
    /// the triangles use; -3.4028235e38 outside the grid and on its last row or column, 0 before a load.
    virtual f32 getHeightAt(f32 x, f32 z) const = 0;
    /// The distance the camera must move along one axis, in world units, before the LODs are chosen anew.
    virtual void setMoveThreshold(f32 threshold) = 0;
    /// The angle in degrees the camera must turn before the LODs are chosen anew.
    virtual void setTurnThreshold(f32 degrees) = 0;
    /// Keeps the index build from rebuilding the node's terrain selector (the default).
    virtual void disableSelectorRefresh() = 0;
    /// Sets the camera distance from which `lod` applies and keeps the computed ones from replacing it; false
    /// when there is no such LOD.
    virtual bool setLODDistance(s32 lod, f64 distance) = 0;
    /// Repeats the texture `scale1` times over the terrain in the first texture coordinates and `scale2` times
    /// in the second (0: the same as the first).
    virtual void setTextureScales(f32 scale1, f32 scale2 = 0.0f) = 0;
    /// Builds the terrain from an image's brightness (heights 0 to 255), mirrored along X; the image is taken
    /// as square by its width. False, with a logged reason and the terrain as it was, when no image can be made.
    virtual bool loadHeightmapImage(io::IReadFile* file, video::SColor vertexColor = video::SColor(0xFFFFFFFF),
                                    s32 smoothFactor = 0) = 0;
    /// Builds the terrain from a headerless file of `width` x `width` samples (0: the largest square the rest
    /// of the file holds) in the machine's byte order: 8, 16 or 32-bit integers scaled to 0..255, or 32-bit
    /// floats. False, with the terrain as it was, for any other sample width or a file too short.
    virtual bool loadHeightmapRaw(io::IReadFile* file, s32 bitsPerPixel = 16, bool signedData = false,
                                  bool floatValues = false, s32 width = 0,
                                  video::SColor vertexColor = video::SColor(0xFFFFFFFF), s32 smoothFactor = 0) = 0;
    /// The point the grid turns about from now on, in world units; it stays until the next load.
    virtual void setPivot(const core::vector3df& pivot) = 0;
    /// Chooses LODs and builds the indices anew when the active camera moved, turned or zoomed past the
    /// thresholds, or a change forces it.
    virtual void updateIfCameraChanged() = 0;
    /// Gives every patch its LOD from the active camera, -1 for those outside the view.
    virtual void calculatePatchLODs() = 0;
    /// Builds the index list from the patches' LODs, stitching the edges to coarser neighbours.
    virtual void buildIndices() = 0;
};

} // namespace kel::scene
