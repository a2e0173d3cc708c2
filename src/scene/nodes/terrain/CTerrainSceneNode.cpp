#include "scene/nodes/terrain/CTerrainSceneNode.h"

#include "kel/core/Logging.h"
#include "kel/core/SystemClock.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IImage.h"
#include "kel/video/IVideoDriver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kel::scene
{

namespace
{

/// The most LODs each listed patch size allows; other sizes impose no cap.
constexpr struct
{
    ETerrainPatchSize patchSize;
    s32 lodCap;
} LODCaps[] = {{TERRAIN_PATCH_SIZE_9, 3},
               {TERRAIN_PATCH_SIZE_17, 4},
               {TERRAIN_PATCH_SIZE_33, 5},
               {TERRAIN_PATCH_SIZE_65, 6},
               {TERRAIN_PATCH_SIZE_129, 7}};

constexpr s32 HighestLOD = 30;

s32 cappedMaxLOD(s32 maxLOD, s32 patchSize)
{
    for (const auto& cap : LODCaps)
        if (cap.patchSize == patchSize)
            return std::min(maxLOD, cap.lodCap);
    return maxLOD;
}

/// The largest n with n * n <= value.
s64 integerSquareRoot(s64 value)
{
    s64 root = s64(std::sqrt(f64(value)));
    while (root > 0 && root * root > value)
        --root;
    while ((root + 1) * (root + 1) <= value)
        ++root;
    return root;
}

/// `n` made of length 1 in double precision; the zero vector stays.
core::vector3df normalized(const core::vector3df& n)
{
    const f64 length = std::sqrt(f64(n.getLengthSQ()));
    if (length == 0)
        return n;
    const f64 inverse = 1.0 / length;
    return {f32(f64(n.X) * inverse), f32(f64(n.Y) * inverse), f32(f64(n.Z) * inverse)};
}

/// The unit face normal (v - u) x (w - u), or zero for a degenerate triangle.
core::vector3df faceNormal(const core::vector3df& u, const core::vector3df& v, const core::vector3df& w)
{
    return normalized((v - u).crossProduct(w - u));
}

/// Calls `assign(k, i, j, first, second)` for vertex k = i x `size` + j of a `size` x `size` grid, row by row,
/// with its texture coordinates (1 - i x step, j x step) for the two scales, the products accumulated by
/// adding the step: one pass over the vertices for both coordinate pairs.
template <class Assign>
void forEachGridVertex(s32 size, f32 scale1, f32 scale2, Assign assign)
{
    const f32 step1 = size > 1 ? scale1 / f32(size - 1) : 0.0f;
    const f32 step2 = size > 1 ? scale2 / f32(size - 1) : 0.0f;
    f32 along1 = 0, along2 = 0;
    for (s32 i = 0; i < size; ++i, along1 += step1, along2 += step2)
    {
        f32 across1 = 0, across2 = 0;
        for (s32 j = 0; j < size; ++j, across1 += step1, across2 += step2)
            assign(u32(i * size + j), i, j, core::vector2df(1.0f - along1, across1),
                   core::vector2df(1.0f - along2, across2));
    }
}

} // namespace

CTerrainSceneNode::CTerrainSceneNode(ISceneNode* parent, ISceneManager* manager, io::IFileSystem* fileSystem, s32 id,
                                     s32 maxLOD, s32 patchSize, const core::vector3df& position,
                                     const core::vector3df& rotation, const core::vector3df& scale)
    : ITerrainSceneNode(parent, manager, id, position, rotation, scale),
      Mesh(makeRef<CMesh>()),
      DrawBuffer(makeRef<CDynamicMeshBuffer>(video::VERTEX_TWO_COORDS, video::INDEX_16_BIT)),
      FileSystem(fileSystem)
{
    Grid.Position = position;
    Grid.Rotation = rotation;
    Grid.Scale = scale;
    Grid.PatchSize = patchSize;
    Grid.PatchSpan = patchSize - 1;
    Grid.MaxLOD = std::clamp(maxLOD, 1, HighestLOD);
    DrawBuffer->setHardwareMappingHint(HARDWARE_MAPPING_STATIC, BUFFER_VERTEX);
    DrawBuffer->setHardwareMappingHint(HARDWARE_MAPPING_DYNAMIC, BUFFER_INDEX);
    setAutomaticCulling(CULLING_OFF);
}

CTerrainSceneNode::~CTerrainSceneNode() = default;

video::SMaterial& CTerrainSceneNode::getMaterial(u32 index)
{
    if (IMeshBuffer* buffer = Mesh->getMeshBuffer(index))
        return buffer->getMaterial();
    return ISceneNode::getMaterial(index);
}

void CTerrainSceneNode::setPosition(const core::vector3df& position)
{
    Grid.Position = position;
    refreshIfLoaded();
    ForceLODUpdate = true;
}

void CTerrainSceneNode::setRotation(const core::vector3df& rotation)
{
    Grid.Rotation = rotation;
    refreshIfLoaded();
    ForceLODUpdate = true;
}

void CTerrainSceneNode::setScale(const core::vector3df& scale)
{
    Grid.Scale = scale;
    refreshIfLoaded();
    ForceLODUpdate = true;
}

void CTerrainSceneNode::setPivot(const core::vector3df& pivot)
{
    Grid.Pivot = pivot;
    PivotFollowsCenter = false;
}

void CTerrainSceneNode::refreshIfLoaded()
{
    if (Mesh->getMeshBufferCount() > 0)
        rebuildDrawVertices();
}

void CTerrainSceneNode::computeLODDistancesUnlessSet()
{
    if (!LODDistancesOverridden)
        computeLODDistances();
}

bool CTerrainSceneNode::loadHeightmapImage(io::IReadFile* file, video::SColor vertexColor, s32 smoothFactor)
{
    if (!file)
        return false;
    const u32 start = SystemClock::getRealTime();
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    const auto image = adopt(driver ? driver->createImageFromFile(file) : nullptr);
    if (!image)
    {
        Logging::log("Unable to load heightmap.", LOG_INFORMATION);
        return false;
    }
    // The image counts as square by its width; rows past its height read as 0. An image far wider than high
    // would make a grid many times larger than its pixels.
    const s64 size = image->getDimension().Width;
    if (size > 16 * s64(image->getDimension().Height))
    {
        Logging::log("Terrain heightmap image is far wider than high.", file->getFileName(), LOG_INFORMATION);
        return false;
    }
    if (!acceptsGridSize(size))
        return false;

    const s32 n = s32(size);
    core::array<f32> heights;
    heights.reallocate(u32(n * n));
    for (s32 i = 0; i < n; ++i)
        for (s32 j = 0; j < n; ++j)
        {
            const video::SColor pixel = image->getPixel(u32(n - 1 - i), u32(j));
            const u32 r = pixel.getRed(), g = pixel.getGreen(), b = pixel.getBlue();
            heights.push_back(f32(std::max({r, g, b}) + std::min({r, g, b})) * 0.5f);
        }
    buildFromHeights(heights, n, vertexColor, smoothFactor);
    HeightmapName = file->getFileName();
    SmoothFactor = smoothFactor;
    Logging::logf(LOG_INFORMATION, "Generated terrain data (%dx%d) in %.4f seconds", n, n,
                  f32(SystemClock::getRealTime() - start) / 1000.0f);
    return true;
}

bool CTerrainSceneNode::loadHeightmapRaw(io::IReadFile* file, s32 bitsPerPixel, bool signedData, bool floatValues,
                                         s32 width, video::SColor vertexColor, s32 smoothFactor)
{
    if (!file || (floatValues && bitsPerPixel != 32))
        return false;
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 32)
    {
        Logging::log("Error reading heightmap RAW file", "Unsupported sample width.", LOG_INFORMATION);
        return false;
    }
    const u32 start = SystemClock::getTime();
    const s64 bytesPerSample = bitsPerPixel / 8;
    const s64 samplesLeft = std::max<s64>(0, s64(file->getSize()) - s64(file->getPos())) / bytesPerSample;
    s64 size = width;
    if (width == 0)
        size = integerSquareRoot(samplesLeft);
    else if (width < 0 || samplesLeft < size * size)
    {
        Logging::log("Error reading heightmap RAW file", "File is too small.", LOG_INFORMATION);
        return false;
    }
    if (!acceptsGridSize(size))
        return false;

    const s32 n = s32(size);
    const u32 count = u32(n) * u32(n);
    core::array<u8> bytes;
    bytes.setSize(u32(count * bytesPerSample));
    if (file->read(bytes.pointer(), bytes.size()) != s32(bytes.size()))
    {
        Logging::log("Error reading heightmap RAW file.", LOG_INFORMATION);
        return false;
    }
    core::array<f32> heights;
    heights.reallocate(count);
    const u8* sample = bytes.pointer();
    for (u32 k = 0; k < count; ++k, sample += bytesPerSample)
    {
        // The file has no header: samples are in the machine's own byte order.
        auto take = [sample]<class T>(T value)
        {
            std::memcpy(&value, sample, sizeof value);
            return value;
        };
        f32 h = 0;
        if (bitsPerPixel == 8)
            h = signedData ? f32(take(s8())) : f32(take(u8()));
        else if (bitsPerPixel == 16)
            h = (signedData ? f32(take(s16())) : f32(take(u16()))) / 256.0f;
        else if (floatValues)
            h = take(f32());
        else
            h = (signedData ? f32(take(s32())) : f32(take(u32()))) * 5.9604645e-08f;
        heights.push_back(h);
    }
    buildFromHeights(heights, n, vertexColor, smoothFactor);
    // The terrain no longer shows the image of the last image load.
    HeightmapName = core::stringc();
    Logging::logf(LOG_INFORMATION, "Generated terrain data (%dx%d) in %.4f seconds", n, n,
                  f32(SystemClock::getTime() - start) / 1000.0f);
    return true;
}

bool CTerrainSceneNode::acceptsGridSize(s64 size) const
{
    if (Grid.PatchSize < 2)
    {
        Logging::log("Terrain patch size is too small.", core::format("%d", Grid.PatchSize), LOG_INFORMATION);
        return false;
    }
    if (size < 2)
    {
        Logging::log("Terrain heightmap is too small.", core::format("%d", size), LOG_INFORMATION);
        return false;
    }
    // Six indices per cell must stay countable in 32 bits.
    if (6 * (size - 1) * (size - 1) > s64(0xFFFFFFFFu))
    {
        Logging::log("Terrain heightmap is too large.", core::format("%d", size), LOG_INFORMATION);
        return false;
    }
    return true;
}

void CTerrainSceneNode::buildFromHeights(const core::array<f32>& heights, s32 size, video::SColor vertexColor,
                                         s32 smoothFactor)
{
    const u32 count = u32(size) * u32(size);
    const video::EIndexType indexType = count <= 65536 ? video::INDEX_16_BIT : video::INDEX_32_BIT;
    RefPtr<CDynamicMeshBuffer> grid = reusableGrid(count, indexType);
    if (!grid)
    {
        grid = makeRef<CDynamicMeshBuffer>(video::VERTEX_TWO_COORDS, indexType);
        grid->getVertexBuffer().set_used(count);
    }
    auto* vertices = static_cast<Vertex*>(grid->getVertices());
    forEachGridVertex(size, 1.0f, 1.0f,
                      [&](u32 k, s32 i, s32 j, const core::vector2df& coords, const core::vector2df& coords2)
                      {
                          Vertex& v = vertices[k];
                          v.position.set(f32(i), heights[k], f32(j));
                          v.normal.set(0, 1, 0);
                          v.color = vertexColor;
                          v.texCoords = coords;
                          v.texCoords2 = coords2;
                      });

    // The material stays with the terrain across loads.
    if (IMeshBuffer* old = Mesh->getMeshBuffer(0); old && old != grid.get())
        grid->getMaterial() = old->getMaterial();

    Grid.Size = size;
    Grid.MaxLOD = cappedMaxLOD(Grid.MaxLOD, Grid.PatchSize);
    smoothHeights(vertices, smoothFactor);
    computeNormals(vertices);
    Mesh->clear();
    Mesh->addMeshBuffer(grid.get());
    Mesh->recalculateBoundingBox();

    if (DrawBufferInUse)
    {
        // Loaded while the terrain is drawn: the driver still reads the buffer it was given, so the new grid goes
        // into a buffer of its own.
        auto fresh = makeRef<CDynamicMeshBuffer>(video::VERTEX_TWO_COORDS, indexType);
        fresh->setHardwareMappingHint(DrawBuffer->getHardwareMappingHintVertex(), BUFFER_VERTEX);
        fresh->setHardwareMappingHint(DrawBuffer->getHardwareMappingHintIndex(), BUFFER_INDEX);
        fresh->getMaterial() = DrawBuffer->getMaterial();
        DrawBuffer = fresh;
    }
    DrawBuffer->getIndexBuffer().setType(indexType);
    // Every record is overwritten by the copy, so a buffer of the size needed is kept as it is.
    IVertexBuffer& drawn = DrawBuffer->getVertexBuffer();
    if (drawn.size() != count)
    {
        drawn.set_used(0);
        drawn.reallocate(count);
        drawn.set_used(count);
    }
    std::copy(vertices, vertices + count, static_cast<Vertex*>(DrawBuffer->getVertices()));

    computeLODDistances();
    allocatePatches();
    if (Grid.PatchesPerSide == 0)
        Logging::log("Terrain heightmap is smaller than a patch, so the terrain draws nothing.",
                     core::format("%d < %d", size, Grid.PatchSize), LOG_WARNING);
    // A pivot that follows the centre is found by the rebuild.
    if (!PivotFollowsCenter)
        Grid.Pivot = unturnedCenter();
    rebuildDrawVertices();

    const u64 cells = u64(Grid.PatchesPerSide) * u64(Grid.PatchSpan);
    IIndexBuffer& indices = DrawBuffer->getIndexBuffer();
    indices.set_used(0);
    indices.reallocate(u32(6 * cells * cells));
    IndexCount = 0;
    setTextureScales(TextureScale1, TextureScale2);
    DrawBuffer->setDirty(BUFFER_VERTEX_AND_INDEX);
    ForceLODUpdate = true;
}

RefPtr<CDynamicMeshBuffer> CTerrainSceneNode::reusableGrid(u32 count, video::EIndexType indexType)
{
    // Only a buffer that nobody else holds can be refilled unseen; every vertex field is rewritten, the rest is
    // made as a new buffer has it (the material is carried over as for a new one).
    auto* old = dynamic_cast<CDynamicMeshBuffer*>(Mesh->getMeshBuffer(0));
    if (!old || old->getReferenceCount() != 1 || old->getVertexType() != video::VERTEX_TWO_COORDS ||
        old->getVertexCount() != count || old->getIndexType() != indexType)
        return nullptr;
    old->getIndexBuffer().set_used(0);
    old->setBoundingBox(core::box3df(-1, -1, -1, 1, 1, 1));
    old->setHardwareMappingHint(HARDWARE_MAPPING_NEVER);
    old->setDirty();
    return RefPtr<CDynamicMeshBuffer>(old);
}

void CTerrainSceneNode::smoothHeights(Vertex* vertices, s32 passes) const
{
    const s32 n = Grid.Size;
    auto h = [&](s32 i, s32 j) -> f32& { return vertices[i * n + j].position.Y; };
    for (s32 pass = 0; pass < passes; ++pass)
        for (s32 i = 1; i < n - 1; ++i)
            for (s32 j = 1; j < n - 1; ++j)
                h(i, j) = (h(i, j - 1) + h(i, j + 1) + h(i - 1, j) + h(i + 1, j)) * 0.25f;
}

template <class RowReady>
void CTerrainSceneNode::computeNormals(Vertex* vertices, RowReady rowReady) const
{
    const s32 n = Grid.Size;
    if (n == 1)
    {
        rowReady(0);
        vertices[0].normal.set(0, 1, 0);
        return;
    }
    auto P = [&](s32 a, s32 b) -> const core::vector3df& { return vertices[a * n + b].position; };
    // A vertex adds up two faces of each cell around it, and the faces it takes from the cells above, beside
    // and to its lower left are the same two, in the same corner order, as the ones three vertices take from
    // that cell: the pair is computed once per cell. The pair a vertex takes from its lower right cell is
    // its own. The sums are the same as face by face, in the same order.
    const size_t cells = size_t(n - 1);
    std::vector<core::vector3df> pairs(3 * cells);
    core::vector3df* above = pairs.data();
    core::vector3df* level = above + cells;
    core::vector3df* own = level + cells;
    rowReady(0);
    for (s32 i = 0; i < n; ++i)
    {
        if (i + 1 < n)
            rowReady(i + 1);
        std::swap(above, level);
        if (i < n - 1)
            for (s32 c = 0; c < n - 1; ++c)
            {
                level[c] = faceNormal(P(i, c), P(i, c + 1), P(i + 1, c + 1)) +
                           faceNormal(P(i, c), P(i + 1, c + 1), P(i + 1, c));
                own[c] = faceNormal(P(i, c + 1), P(i + 1, c + 1), P(i, c)) +
                         faceNormal(P(i, c + 1), P(i + 1, c + 1), P(i + 1, c));
            }
        for (s32 j = 0; j < n; ++j)
        {
            core::vector3df sum;
            if (i > 0 && j > 0)
                sum += above[j - 1];
            if (i > 0 && j < n - 1)
                sum += above[j];
            if (i < n - 1 && j < n - 1)
                sum += own[j];
            if (i < n - 1 && j > 0)
                sum += level[j - 1];
            vertices[i * n + j].normal = normalized(sum);
        }
    }
}

void CTerrainSceneNode::computeNormals(Vertex* vertices) const
{
    computeNormals(vertices, [](s32) {});
}

void CTerrainSceneNode::computeLODDistances()
{
    // Distances set by hand stay; only missing ones are filled.
    if (!LODDistancesOverridden)
        Grid.LODDistancesSq.clear();
    Grid.LODDistancesSq.reallocate(u32(std::max<s32>(Grid.MaxLOD, s32(Grid.LODDistancesSq.size()))));
    f32 base = f32(Grid.PatchSize * Grid.PatchSize);
    base *= Grid.Scale.X;
    base *= Grid.Scale.Z;
    for (s32 lod = s32(Grid.LODDistancesSq.size()); lod < Grid.MaxLOD; ++lod)
    {
        const s32 k = lod + 1 + lod / 2;
        Grid.LODDistancesSq.push_back(f64(k * k) * f64(base));
    }
}

void CTerrainSceneNode::allocatePatches()
{
    Grid.PatchesPerSide = Grid.PatchSpan > 0 ? (Grid.Size - 1) / Grid.PatchSpan : 0;
    Grid.Patches.clear();
    Grid.Patches.setSize(u32(Grid.PatchesPerSide * Grid.PatchesPerSide));
    linkPatches();
}

void CTerrainSceneNode::linkPatches()
{
    const s32 n = Grid.PatchesPerSide;
    for (s32 px = 0; px < n; ++px)
        for (s32 pz = 0; pz < n; ++pz)
        {
            STerrainPatch& r = Grid.Patches[u32(px * n + pz)];
            r.NeighbourXMinus = px > 0 ? &Grid.Patches[u32((px - 1) * n + pz)] : nullptr;
            r.NeighbourXPlus = px < n - 1 ? &Grid.Patches[u32((px + 1) * n + pz)] : nullptr;
            r.NeighbourZMinus = pz > 0 ? &Grid.Patches[u32(px * n + pz - 1)] : nullptr;
            r.NeighbourZPlus = pz < n - 1 ? &Grid.Patches[u32(px * n + pz + 1)] : nullptr;
        }
}

void CTerrainSceneNode::boundPatchRow(const Vertex* vertices, s32 i)
{
    const s32 n = Grid.Size, span = Grid.PatchSpan, perSide = Grid.PatchesPerSide;
    if (span <= 0)
        return;
    // Row i is the first row of patch row i / span and, on a border, the last one of the patch row before.
    for (s32 px = i % span == 0 ? i / span - 1 : i / span; px <= i / span; ++px)
    {
        if (px < 0 || px >= perSide || i > px * span + span)
            continue;
        const bool first = i == px * span;
        for (s32 pz = 0; pz < perSide; ++pz)
        {
            STerrainPatch& r = Grid.Patches[u32(px * perSide + pz)];
            const s32 j0 = pz * span;
            if (first)
                r.BoundingBox.reset(vertices[i * n + j0].position);
            for (s32 j = j0; j <= j0 + span; ++j)
                r.BoundingBox.addInternalPoint(vertices[i * n + j].position);
        }
    }
}

void CTerrainSceneNode::finishPatchBounds()
{
    const auto* vertices = static_cast<const Vertex*>(DrawBuffer->getVertices());
    Grid.BoundingBox.reset(vertices[0].position);
    for (STerrainPatch& r : Grid.Patches)
    {
        r.CurrentLOD = 0;
        Grid.BoundingBox.addInternalPoint(r.BoundingBox.MinEdge);
        Grid.BoundingBox.addInternalPoint(r.BoundingBox.MaxEdge);
        r.Center = r.BoundingBox.getCenter();
    }
    Grid.Center = Grid.BoundingBox.getCenter();
}

core::vector3df CTerrainSceneNode::unturnedCenter() const
{
    const auto* vertices = static_cast<const Vertex*>(Mesh->getMeshBuffer(0)->getVertices());
    const s32 n = Grid.Size;
    const s32 last = Grid.PatchesPerSide * Grid.PatchSpan;
    auto place = [&](const core::vector3df& p) { return p * Grid.Scale + Grid.Position; };
    core::box3df box(place(vertices[0].position));
    for (s32 i = 0; i <= last; ++i)
        for (s32 j = 0; j <= last; ++j)
            box.addInternalPoint(place(vertices[i * n + j].position));
    return box.getCenter();
}

void CTerrainSceneNode::rebuildDrawVertices()
{
    // The pivot follows the unturned terrain, so that the result depends only on the grid's transform and
    // not on the one before.
    if (PivotFollowsCenter)
        Grid.Pivot = unturnedCenter();
    core::matrix4 rotation;
    rotation.setRotationDegrees(Grid.Rotation);
    const auto* grid = static_cast<const Vertex*>(Mesh->getMeshBuffer(0)->getVertices());
    auto* drawn = static_cast<Vertex*>(DrawBuffer->getVertices());
    const s32 n = Grid.Size;
    const core::matrix4& R = rotation;
    // Each row is turned into place just before the normals first need it, and then joins the boxes of its
    // patches, so that the vertices are gone through once.
    auto placeRow = [&](s32 i)
    {
        for (u32 k = u32(i * n); k < u32((i + 1) * n); ++k)
        {
            const core::vector3df p = grid[k].position * Grid.Scale + Grid.Position - Grid.Pivot;
            // The grid turns by the inverse of the rotation.
            drawn[k].position.set(R[0] * p.X + R[1] * p.Y + R[2] * p.Z, R[4] * p.X + R[5] * p.Y + R[6] * p.Z,
                                  R[8] * p.X + R[9] * p.Y + R[10] * p.Z);
            drawn[k].position += Grid.Pivot;
        }
        boundPatchRow(drawn, i);
    };
    DrawnPivot = Grid.Pivot;
    // Lighting needs the normals of the drawn, world-space surface.
    computeNormals(drawn, placeRow);
    computeLODDistancesUnlessSet();
    finishPatchBounds();
    DrawBuffer->setDirty(BUFFER_VERTEX);
}

void CTerrainSceneNode::setTextureScales(f32 scale1, f32 scale2)
{
    TextureScale1 = scale1;
    TextureScale2 = scale2;
    if (Mesh->getMeshBufferCount() == 0)
        return;
    auto* vertices = static_cast<Vertex*>(DrawBuffer->getVertices());
    // A second scale of 0 repeats the first coordinates.
    forEachGridVertex(Grid.Size, scale1, scale2 != 0 ? scale2 : scale1,
                      [&](u32 k, s32, s32, const core::vector2df& coords, const core::vector2df& coords2)
                      {
                          vertices[k].texCoords = coords;
                          vertices[k].texCoords2 = coords2;
                      });
    DrawBuffer->setDirty(BUFFER_VERTEX);
}

} // namespace kel::scene
