// The terrain per frame: camera check, levels of detail, the index build with its stitched edges, drawing,
// the height query, attributes and cloning.

#include "kel/core/Logging.h"
#include "kel/core/SystemClock.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ITerrainTriangleSelector.h"
#include "kel/scene/SViewFrustum.h"
#include "kel/video/IVideoDriver.h"
#include "scene/nodes/MeshNodeHelpers.h"
#include "scene/nodes/terrain/CTerrainSceneNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kel::scene
{

namespace
{

// Upper bound for a level of detail wherever one is turned into a step of 2^level vertices; it
// keeps the 64-bit shifts in `stitchedIndex` and `walkPatch` defined.
constexpr s32 HighestLOD = 30;

/// The remembered time of the last debug line, shared by every terrain.
u32 LastDebugLine = 0;

// The one place where an index is narrowed to the width of the buffer. With 16-bit indices a value
// above 65535 would wrap, so the buffer's type has to suit the number of vertices.
template <class Index>
void writeTo(Index* out, u32 at, u32 value)
{
    out[at] = Index(value);
}

} // namespace

// Turns a vertex offset (`di`, `dj`) inside patch (`px`, `pz`) into an index of the whole grid,
// where x selects the row and z the place in it. With a span of 8 and a grid size of 17, offset
// (2, 3) in patch (1, 0) gives (8 + 2) * 17 + 3 = 173. Neighbouring patches share their edge
// vertices, since offset `span` in one is offset 0 in the next.
u32 CTerrainSceneNode::stitchedIndex(const STerrainPatch& r, s32 px, s32 pz, s64 di, s64 dj, bool stitch) const
{
    const s64 span = Grid.PatchSpan;
    // Along an edge shared with a coarser neighbour the vertices collapse onto the neighbour's, so that both
    // draw the same edge.
    if (stitch)
    {
        const STerrainPatch* n = di == 0 ? r.NeighbourXMinus : di == span ? r.NeighbourXPlus : nullptr;
        // Only the finer side moves its vertices. Next to a neighbour at level 2, an edge vertex
        // at `dj` = 5 drops to 4, a multiple of that neighbour's step. A culled neighbour has
        // level -1 and so never causes stitching.
        if (n && n->CurrentLOD > r.CurrentLOD)
            dj -= dj % (s64(1) << n->CurrentLOD);
        n = dj == 0 ? r.NeighbourZMinus : dj == span ? r.NeighbourZPlus : nullptr;
        if (n && n->CurrentLOD > r.CurrentLOD)
            di -= di % (s64(1) << n->CurrentLOD);
    }
    // A step that does not divide the span reaches past the patch. With a span of 8 and a step of
    // 16 the far corner is pulled back to 8, so a single cell covers the patch.
    di = std::min(di, span);
    dj = std::min(dj, span);
    return u32((px * span + di) * Grid.Size + pz * span + dj);
}

// Hands `out` six indices for each cell of the patch, together with their running position from 0,
// and returns how many there were. A span of 8 at level 1 gives a step of 2, thus 4 * 4 cells and
// 96 indices. A level of -1 is clamped to 0 here and would yield full detail, so callers must
// leave out culled patches themselves.
template <class Out>
u32 CTerrainSceneNode::walkPatch(s32 patch, s32 lod, bool stitch, Out&& out) const
{
    const STerrainPatch& r = Grid.Patches[u32(patch)];
    const s32 px = patch / Grid.PatchesPerSide, pz = patch % Grid.PatchesPerSide;
    const s64 span = Grid.PatchSpan, step = s64(1) << std::clamp(lod, 0, HighestLOD);
    const s64 size = Grid.Size;
    // Grid index of the patch's corner at offset (0, 0), from which the inner cells are reached by
    // plain addition.
    const s64 origin = px * span * size + pz * span;
    auto index = [&](s64 di, s64 dj) { return stitchedIndex(r, px, pz, di, dj, stitch); };
    u32 written = 0;
    for (s64 di = 0; di < span; di += step)
    {
        // A cell that reaches no edge needs neither the stitching nor the clamp of `stitchedIndex`.
        const bool innerRow = di + step <= span && (!stitch || (di > 0 && di + step < span));
        for (s64 dj = 0; dj < span; dj += step)
        {
            u32 a, b, e, d;
            // Must accept only cells for which `stitchedIndex` would change nothing, or the two
            // branches would disagree on a shared vertex. Without stitching, cells on the edge
            // qualify too, as long as they end within the span.
            if (innerRow && dj + step <= span && (!stitch || (dj > 0 && dj + step < span)))
            {
                a = u32(origin + di * size + dj);
                b = a + u32(step);
                e = a + u32(step * size);
                d = e + u32(step);
            }
            else
            {
                // Stitching can make two corners equal: beside a neighbour at level 1, `dj` 0 and
                // 1 both become 0, so `a` and `b` coincide and the second triangle has no area. It
                // is still written, which keeps the count at six per cell.
                a = index(di, dj);
                b = index(di, dj + step);
                e = index(di + step, dj);
                d = index(di + step, dj + step);
            }
            // Both triangles share the diagonal from `a` to `d`. `getHeightAt` splits its cells
            // along the same diagonal, so the two must be changed together.
            for (u32 value : {e, a, d, d, a, b})
                out(written++, value);
        }
    }
    return written;
}

// Brings the index buffer up to date before the render pass in which `render` draws it. An
// invisible node, or a scene without an active camera, skips the work altogether.
void CTerrainSceneNode::registerForRendering()
{
    if (!Visible || !SceneManager || !SceneManager->getActiveCamera())
        return;
    SceneManager->registerForRenderPass(this, RENDER_PASS_AUTOMATIC);
    updateIfCameraChanged();
    ISceneNode::registerForRendering();
    // Cleared only after the update has had its chance. The early return above leaves the request
    // standing, so a change made while the terrain is hidden still takes effect once it is shown.
    ForceLODUpdate = false;
}

// Compares the camera with its state at the last rebuild, not at the last frame, so slow movement
// adds up: with a `MoveThreshold` of 10 and 4 units a frame, the third frame rebuilds at 12. A
// threshold of 0 rebuilds on every call, since equality counts as moved.
void CTerrainSceneNode::updateIfCameraChanged()
{
    const ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    if (!camera)
        return;
    const core::vector3df p = camera->getAbsolutePosition();
    const core::vector3df angles = (camera->getTarget() - p).getHorizontalAngle();
    core::vector3df up = camera->getUpVector();
    // Unit length makes the dot product with the stored, equally normalized vector the cosine of
    // the angle between them, which is what the last test compares. It catches a camera that rolls
    // without changing its target.
    up.normalize();
    const f32 fov = camera->getFOV();
    auto moved = [&](f32 now, f32 before, f32 threshold) { return std::fabs(now - before) >= threshold; };
    const bool changed = ForceLODUpdate || moved(angles.X, LastCameraRotation.X, TurnThreshold) ||
                         moved(angles.Y, LastCameraRotation.Y, TurnThreshold) ||
                         moved(p.X, LastCameraPosition.X, MoveThreshold) ||
                         moved(p.Y, LastCameraPosition.Y, MoveThreshold) ||
                         moved(p.Z, LastCameraPosition.Z, MoveThreshold) || moved(fov, LastCameraFOV, FOVThreshold) ||
                         up.dotProduct(LastCameraUp) <= std::cos(TurnThreshold * core::DEGTORAD);
    if (!changed)
        return;
    LastCameraPosition = p;
    LastCameraRotation = angles;
    LastCameraUp = up;
    LastCameraFOV = fov;
    // The levels come first: `buildIndices` reads the level of each patch and of its neighbours to
    // decide on the stitching.
    calculatePatchLODs();
    buildIndices();
}

// Gives each patch -1 when it is out of view, otherwise the coarsest level whose distance it has
// reached. With level distances of 0, 100 and 200, a patch 150 away fails level 2 and takes level
// 1.
void CTerrainSceneNode::calculatePatchLODs()
{
    const ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    if (!camera)
        return;
    const core::vector3df p = camera->getAbsolutePosition();
    const core::box3df& view = camera->getViewFrustum().getBoundingBox();
    // Limited by the table as well as by `MaxLOD`, so that the loop below never reads past the
    // stored distances.
    const s32 lods = std::min(Grid.MaxLOD, s32(Grid.LODDistancesSq.size()));
    for (STerrainPatch& patch : Grid.Patches)
    {
        // The test uses the box around the view frustum, which is larger than the frustum itself.
        // Some patches outside the view are therefore kept, at the cost of a few extra triangles.
        if (!patch.BoundingBox.overlaps(view))
        {
            patch.CurrentLOD = -1;
            continue;
        }
        patch.CurrentLOD = 0;
        const f64 distanceSq = f64(p.getDistanceFromSQ(patch.Center));
        // Runs from coarse to fine and stops at the first match. Level 0 is not tested, because it
        // is the default set above.
        for (s32 lod = lods - 1; lod > 0; --lod)
            if (distanceSq >= Grid.LODDistancesSq[u32(lod)])
            {
                patch.CurrentLOD = lod;
                break;
            }
    }
}

// Rebuilds the triangles of the patches in view from their current levels. The vertices stay as
// they are; only the index list changes.
void CTerrainSceneNode::buildIndices()
{
    IIndexBuffer& indices = DrawBuffer->getIndexBuffer();
    IndexCount = 0;
    const u64 cells = u64(Grid.PatchesPerSide) * u64(std::max(Grid.PatchSpan, 0));
    // The count with every patch at level 0, which no other choice of levels exceeds. Four patches
    // per side with a span of 16 give 64 cells a side and 6 * 64 * 64 = 24576 indices.
    const u32 most = u32(6 * cells * cells);
    // Written through the plain array, then cut to what was built: the list never shows stale triangles.
    indices.set_used(std::max(most, indices.allocated_size()));
    // Written once for both index widths. `walkPatch` numbers each patch from 0, so `at` carries
    // the place where the next one continues.
    auto build = [&]<class Index>(Index* out)
    {
        u32 at = 0;
        for (s32 patch = 0; patch < s32(Grid.Patches.size()); ++patch)
            if (Grid.Patches[u32(patch)].CurrentLOD >= 0 && Grid.PatchSpan > 0)
                at += walkPatch(patch, Grid.Patches[u32(patch)].CurrentLOD, true,
                                [&](u32 k, u32 value) { writeTo(out, at + k, value); });
        return at;
    };
    // The pointer type must match the buffer's index type, or the values would land at the wrong
    // offsets.
    const u32 built = indices.getType() == video::INDEX_32_BIT ? build(static_cast<u32*>(indices.getData()))
                                                               : build(static_cast<u16*>(indices.getData()));
    indices.set_used(built);
    IndexCount = s32(built);
    DrawBuffer->setDirty(BUFFER_INDEX);
    // Done last, when levels and indices agree. The cast leaves a selector of another kind
    // untouched.
    if (RefreshSelectorOnRebuild)
        if (auto* selector = dynamic_cast<ITerrainTriangleSelector*>(TriangleSelector.get()))
            selector->rebuildFromTerrain(this, -1);
}

// Draws what the last `buildIndices` left in `DrawBuffer`, using the material of the mesh's first
// buffer, then the debug shapes asked for.
void CTerrainSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!Visible || !driver || !SceneManager->getActiveCamera() || Mesh->getMeshBufferCount() == 0)
        return;
    // A driver may call back into the application while it draws, and the application may remove the node or
    // load another heightmap there: the node and the buffer drawn stay until the call returns.
    const RefPtr<CTerrainSceneNode> self(this);
    // The drawn vertices already carry the terrain's turn, so a further world transformation would
    // apply it twice.
    driver->setTransform(video::TRANSFORM_WORLD, core::matrix4());
    driver->setMaterial(Mesh->getMeshBuffer(0)->getMaterial());
    {
        const RefPtr<CDynamicMeshBuffer> drawn = DrawBuffer;
        // Marks the time in which the driver works on the buffer, so that code reached through a
        // callback can tell that it is in use.
        DrawBufferInUse = true;
        driver->drawMeshBuffer(drawn.get());
        DrawBufferInUse = false;
    }
    if (DebugDataVisible == 0)
        return;

    driver->setMaterial(debugMaterial());
    if (DebugDataVisible & DEBUG_BOX)
        driver->draw3DBox(Grid.BoundingBox, video::SColor(255, 255, 255, 255));
    s32 visible = 0;
    if (DebugDataVisible & DEBUG_BUFFER_BOXES)
        for (const STerrainPatch& patch : Grid.Patches)
        {
            driver->draw3DBox(patch.BoundingBox, video::SColor(255, 255, 0, 0));
            visible += patch.CurrentLOD >= 0 ? 1 : 0;
        }
    if (DebugDataVisible & DEBUG_NORMALS)
    {
        io::IAttributes* parameters = SceneManager->getParameters();
        driver->drawMeshBufferNormals(DrawBuffer.get(), parameters->getFloat("DEBUG_Normal_Length"),
                                      parameters->getColor("DEBUG_Normal_Color"));
    }
    driver->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation);
    const u32 now = SystemClock::getRealTime();
    // Unsigned subtraction stays right when the clock wraps around. As the time is shared, several
    // terrains in debug mode write about one line a second between them, not one each.
    if (now - LastDebugLine > 1000)
    {
        Logging::logf(LOG_INFORMATION, "Count: %d, Visible: %d", Grid.PatchesPerSide * Grid.PatchesPerSide, visible);
        LastDebugLine = now;
    }
}

// Patches are stored with x as the major index, at `patchX * n + patchZ`. A position outside the
// terrain gets a fixed small box instead of an error, and being static it can be returned by
// reference.
const core::box3df& CTerrainSceneNode::getPatchBox(s32 patchX, s32 patchZ) const
{
    static const core::box3df outside(-1, -1, -1, 1, 1, 1);
    const s32 n = Grid.PatchesPerSide;
    if (patchX < 0 || patchZ < 0 || patchX >= n || patchZ >= n)
        return outside;
    return Grid.Patches[u32(patchX * n + patchZ)].BoundingBox;
}

// Returns the number of indices written, -1 for a patch or level out of range and -2 for a patch
// that is out of view; the array is left alone in both failures. On success it is sized for full
// detail, so callers must go by the returned count and not by the size of the array.
s32 CTerrainSceneNode::getPatchIndices(core::array<u32>& indices, s32 patchX, s32 patchZ, s32 lod)
{
    const s32 n = Grid.PatchesPerSide;
    if (patchX < 0 || patchZ < 0 || patchX >= n || patchZ >= n || lod < -1 || lod >= Grid.MaxLOD)
        return -1;
    const s32 patch = patchX * n + patchZ;
    // At its own LOD a patch is stitched as drawn; at a chosen one, as if every patch had it: not at all.
    const bool own = lod == -1;
    if (own)
        lod = Grid.Patches[u32(patch)].CurrentLOD;
    // Only a request for the patch's own level gets here with a negative value, since a chosen
    // level below -1 was refused above.
    if (lod < 0)
        return -2;
    const u32 size = 6 * u32(Grid.PatchSize) * u32(Grid.PatchSize);
    if (indices.capacity() < size)
        indices.reallocate(size);
    indices.setSize(size);
    if (Grid.PatchSpan <= 0)
        return 0;
    return s32(walkPatch(patch, lod, own, [&](u32 k, u32 value) { indices[k] = value; }));
}

// Lists the levels in patch order, with -1 for culled patches, in the form that `setPatchLODsFrom`
// takes back.
s32 CTerrainSceneNode::getPatchLODs(core::array<s32>& lods) const
{
    lods.clear();
    lods.reallocate(Grid.Patches.size());
    for (const STerrainPatch& patch : Grid.Patches)
        lods.push_back(patch.CurrentLOD);
    return s32(lods.size());
}

// Changes the stored level only: the index buffer keeps its triangles until `buildIndices` runs,
// and the next `calculatePatchLODs` overwrites the value. A level of -1 hides the patch, and a
// position outside the terrain is ignored.
void CTerrainSceneNode::setPatchLOD(s32 patchX, s32 patchZ, s32 lod)
{
    const s32 n = Grid.PatchesPerSide;
    if (patchX >= 0 && patchZ >= 0 && patchX < n && patchZ < n)
        Grid.Patches[u32(patchX * n + patchZ)].CurrentLOD = std::clamp(lod, -1, HighestLOD);
}

void CTerrainSceneNode::setAllPatchLODs(s32 lod)
{
    for (STerrainPatch& patch : Grid.Patches)
        patch.CurrentLOD = std::clamp(lod, -1, HighestLOD);
}

// A list shorter than the number of patches is refused as a whole, so the levels are never half
// replaced. Surplus entries are ignored.
void CTerrainSceneNode::setPatchLODsFrom(const core::array<s32>& lods)
{
    if (lods.size() < Grid.Patches.size())
        return;
    for (u32 k = 0; k < Grid.Patches.size(); ++k)
        Grid.Patches[k].CurrentLOD = std::clamp(lods[k], -1, HighestLOD);
}

// Stores the square, because `calculatePatchLODs` compares squared distances and so needs no root:
// 100 is kept as 10000. Nothing is rebuilt here; the value counts from the next calculation of the
// levels.
bool CTerrainSceneNode::setLODDistance(s32 lod, f64 distance)
{
    LODDistancesOverridden = true;
    if (lod < 0 || lod >= Grid.MaxLOD || u32(lod) >= Grid.LODDistancesSq.size())
        return false;
    Grid.LODDistancesSq[u32(lod)] = distance * distance;
    return true;
}

// Takes a world position back to grid coordinates and interpolates within the triangle found
// there. It reads the full grid in `Mesh`, so the result does not depend on the level a patch is
// drawn at. Outside the terrain it returns the lowest `f32`, and without a mesh buffer 0.
f32 CTerrainSceneNode::getHeightAt(f32 x, f32 z) const
{
    const IMeshBuffer* buffer = Mesh->getMeshBuffer(0);
    if (!buffer)
        return 0;
    // Undo the turn about the pivot that the drawn vertices were given.
    core::matrix4 R;
    R.setRotationDegrees(Grid.Rotation);
    const f32 dx = x - DrawnPivot.X, dz = z - DrawnPivot.Z;
    const f32 turnedX = R[0] * dx + R[8] * dz + DrawnPivot.X;
    const f32 turnedZ = R[2] * dx + R[10] * dz + DrawnPivot.Z;
    // Measured in cells, the whole part selects the cell and the rest the place in it. Without a
    // turn, x = 350 with position 100 and scale 40 gives 6.25: cell 6, a quarter of the way along.
    const f32 gx = (turnedX - Grid.Position.X) / Grid.Scale.X;
    const f32 gz = (turnedZ - Grid.Position.Z) / Grid.Scale.Z;
    constexpr f32 outside = std::numeric_limits<f32>::lowest();
    // Also false for NaN.
    if (!(gx >= 0 && gz >= 0 && gx < f32(Grid.Size - 1) && gz < f32(Grid.Size - 1)))
        return outside;
    const s32 i = s32(std::floor(gx)), j = s32(std::floor(gz));
    if (i < 0 || j < 0 || i >= Grid.Size - 1 || j >= Grid.Size - 1)
        return outside;
    const auto* vertices = static_cast<const Vertex*>(buffer->getVertices());
    auto h = [&](s32 a, s32 b) { return vertices[a * Grid.Size + b].position.Y; };
    const f32 fx = gx - f32(i), fz = gz - f32(j);
    const f32 a = h(i, j), b = h(i + 1, j + 1);
    f32 height;
    // Picks the triangle on this side of the diagonal. With `a` = 10, `b` = 20, `c` = 14, `fx` =
    // 0.75 and `fz` = 0.25 the height is 10 + 0.25 * 6 + 0.75 * 4 = 14.5. On the diagonal itself
    // both formulas agree, so the surface has no step there.
    if (fx > fz)
    {
        const f32 c = h(i + 1, j);
        height = a + fz * (b - c) + fx * (c - a);
    }
    else
    {
        const f32 c = h(i, j + 1);
        height = a + fx * (b - c) + fz * (c - a);
    }
    // The grid's heights are unscaled, so scale and position are applied only here.
    return height * Grid.Scale.Y + Grid.Position.Y;
}

// Appends the whole terrain at one level, whatever is in view. The indices count from the grid's
// first vertex, so `buffer` must hold no vertices beforehand.
void CTerrainSceneNode::fillMeshBufferAtLOD(CDynamicMeshBuffer& buffer, s32 lod) const
{
    const IMeshBuffer* grid = Mesh->getMeshBuffer(0);
    if (!grid)
        return;
    // Needs a `MaxLOD` of at least 1, as `std::clamp` requires a lower bound that is not above the
    // upper one.
    lod = std::clamp(lod, 0, Grid.MaxLOD - 1);
    const auto* vertices = static_cast<const Vertex*>(grid->getVertices());
    IVertexBuffer& outVertices = buffer.getVertexBuffer();
    outVertices.reallocate(outVertices.size() + grid->getVertexCount());
    for (u32 k = 0; k < grid->getVertexCount(); ++k)
        outVertices.push_back(vertices[k]);
    IIndexBuffer& outIndices = buffer.getIndexBuffer();
    outIndices.setType(DrawBuffer->getIndexType());
    if (Grid.PatchSpan <= 0)
        return;
    // One level everywhere: no edge needs stitching.
    for (s32 patch = 0; patch < s32(Grid.Patches.size()); ++patch)
        walkPatch(patch, lod, false, [&](u32, u32 value) { outIndices.push_back(value); });
}

// Stores the heightmap by name and not its heights, so reading it back needs the file to be
// available.
void CTerrainSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    ISceneNode::serializeAttributes(out, options);
    out->addString("Heightmap", HeightmapName.chars());
    out->addFloat("TextureScale1", TextureScale1);
    out->addFloat("TextureScale2", TextureScale2);
    out->addInt("SmoothFactor", SmoothFactor);
}

// Loads the heightmap only if a name is given and differs from the current one. If the file cannot
// be opened, that is logged and the remaining attributes are still applied.
void CTerrainSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    const core::stringc name = in->getString("Heightmap");
    f32 scale1 = in->getFloat("TextureScale1");
    f32 scale2 = in->getFloat("TextureScale2");
    const s32 smoothFactor = in->getInt("SmoothFactor");

    if (!name.empty() && name != HeightmapName)
    {
        if (const auto file = adopt(FileSystem ? FileSystem->openFile(name) : nullptr))
            loadHeightmapImage(file.get(), video::SColor(255, 255, 255, 255), smoothFactor);
        else
            Logging::log("could not open heightmap", name, LOG_INFORMATION);
    }

    auto isZero = [](f32 value) { return std::fabs(value) <= 1e-6f; };
    // A second scale of 0 means "the same as the first" and stays when it was stored beside a real first one.
    const bool keepSecondZero = in->hasAttribute("TextureScale2") && isZero(scale2) && !isZero(scale1);
    // Stored scales of 4 and 0 stay 4 and 0, while 0 and 0 become 1 and 1.
    if (isZero(scale1))
        scale1 = 1;
    if (isZero(scale2) && !keepSecondZero)
        scale2 = 1;
    if (std::fabs(scale1 - TextureScale1) > 1e-6f || std::fabs(scale2 - TextureScale2) > 1e-6f)
        setTextureScales(scale1, scale2);

    ISceneNode::deserializeAttributes(in, options);
}

// The constructor call sets up the basic shape; the second function then copies heights, triangles
// and settings into buffers of the copy's own. The remembered camera is not among them.
ISceneNode* CTerrainSceneNode::clone(ISceneNode* newParent, ISceneManager* newManager)
{
    return cloneWith<CTerrainSceneNode>(
        newParent, newManager,
        [this](ISceneNode* parent, ISceneManager* manager)
        {
            return new CTerrainSceneNode(parent, manager, FileSystem.get(), Id, Grid.MaxLOD, Grid.PatchSize,
                                         Grid.Position, Grid.Rotation, Grid.Scale);
        },
        [this](CTerrainSceneNode& copy)
        {
            copy.Grid = Grid;
            // The patches copied with the grid still point to neighbours in the original. Without
            // new links the copy would stitch its edges by the original's levels.
            copy.linkPatches();
            if (const IMeshBuffer* grid = Mesh->getMeshBuffer(0))
            {
                auto buffer = makeRef<CDynamicMeshBuffer>(video::VERTEX_TWO_COORDS, grid->getIndexType());
                // The size has to be set first, because `std::copy` writes through the raw pointer
                // and adds no elements.
                buffer->getVertexBuffer().set_used(grid->getVertexCount());
                const auto* from = static_cast<const Vertex*>(grid->getVertices());
                std::copy(from, from + grid->getVertexCount(), static_cast<Vertex*>(buffer->getVertices()));
                buffer->getMaterial() = grid->getMaterial();
                buffer->setBoundingBox(grid->getBoundingBox());
                copy.Mesh->addMeshBuffer(buffer.get());
                copy.Mesh->setBoundingBox(Mesh->getBoundingBox());
            }
            CDynamicMeshBuffer& drawn = *copy.DrawBuffer;
            drawn.getIndexBuffer().setType(DrawBuffer->getIndexType());
            drawn.getVertexBuffer().set_used(DrawBuffer->getVertexCount());
            const auto* from = static_cast<const Vertex*>(DrawBuffer->getVertices());
            std::copy(from, from + DrawBuffer->getVertexCount(), static_cast<Vertex*>(drawn.getVertices()));
            IIndexBuffer& indices = drawn.getIndexBuffer();
            indices.reallocate(DrawBuffer->getIndexBuffer().allocated_size());
            for (u32 k = 0; k < DrawBuffer->getIndexCount(); ++k)
                indices.push_back(DrawBuffer->getIndexBuffer()[k]);
            drawn.getMaterial() = DrawBuffer->getMaterial();
            // The vertices were written behind the buffer's back, so it must be told that its
            // contents are new.
            drawn.setDirty(BUFFER_VERTEX_AND_INDEX);
            copy.IndexCount = IndexCount;
            copy.RefreshSelectorOnRebuild = RefreshSelectorOnRebuild;
            copy.LODDistancesOverridden = LODDistancesOverridden;
            copy.PivotFollowsCenter = PivotFollowsCenter;
            copy.DrawnPivot = DrawnPivot;
            copy.MoveThreshold = MoveThreshold;
            copy.TurnThreshold = TurnThreshold;
            copy.FOVThreshold = FOVThreshold;
            copy.TextureScale1 = TextureScale1;
            copy.TextureScale2 = TextureScale2;
            copy.SmoothFactor = SmoothFactor;
            copy.HeightmapName = HeightmapName;
        });
}

} // namespace kel::scene
