/*
 * Plays an MD3 model by blending pairs of its stored key frames into one drawable mesh and one tag
 * list. Reading a model parses the file into fresh data, builds a buffer per surface with what
 * does not change between frames, and then asks for frame 0. A frame request picks two keys and a
 * blend factor, rewrites positions, normals and tags, and remembers its arguments so that
 * repeating them does no work. Buffers and surfaces correspond by index, so both lists must be
 * replaced together.
 */
#include "scene/formats/md3/CMD3AnimatedMesh.h"

#include "io/FileBytes.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CMeshBuffer.h"
#include "scene/formats/md3/CMD3MeshLoader.h"
#include "scene/formats/quake3/collectTextures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kel::scene
{
namespace
{

// This is 1/64: a stored coordinate of 64 is one unit.
constexpr f32 PositionScale = 0.015625f;

// Sine and cosine of the normal angle bytes, each byte standing for byte * 2 pi / 255.
struct AngleTable
{
    std::array<f32, 256> sine, cosine;
    AngleTable()
    {
        // Dividing by 255 and not 256 makes byte 255 a full turn, the same direction as byte 0.
        const f32 step = 2.0f * 3.14159265358979f / 255.0f;
        for (u32 i = 0; i < 256; ++i)
        {
            sine[i] = std::sin(f32(i) * step);
            cosine[i] = std::cos(f32(i) * step);
        }
    }
};

// The normal in the file's axes.
core::vector3df decodeNormal(const SMD3Vertex& vertex)
{
    static const AngleTable table;
    // The first byte is the angle away from the file's Z axis, the second the angle around it;
    // with a first byte of 0 the normal is (0, 0, 1) whatever the second is.
    const u8 a = vertex.normal[0], b = vertex.normal[1];
    return {table.sine[a] * table.cosine[b], table.sine[a] * table.sine[b], table.cosine[a]};
}

// Halfway between 64 and 128 this gives (64 + 32) / 64 = 1.5.
f32 blendPosition(s16 p, s16 q, f32 t) { return (f32(p) + f32(s32(q) - s32(p)) * t) * PositionScale; }

// A surface stores all vertices of key frame 0, then all of key frame 1, and so on: with 100
// vertices, vertex 5 of key frame 2 is element 205. Both keys must lie within the model, as
// nothing is checked here.
void blendSurface(const SMD3MeshBuffer& surface, s32 a, s32 b, f32 t, CMeshBuffer<video::SVertexTwoCoords>& buffer)
{
    const u32 count = buffer.vertices.size();
    for (u32 i = 0; i < count; ++i)
    {
        const SMD3Vertex& p = surface.vertices[u32(a) * count + i];
        const SMD3Vertex& q = surface.vertices[u32(b) * count + i];
        video::SVertexTwoCoords& target = buffer.vertices[i];
        // Y and Z change places to get from the file's axes to the engine's; the normal below is
        // treated alike.
        target.position = {blendPosition(p.position[0], q.position[0], t),
                           blendPosition(p.position[2], q.position[2], t),
                           blendPosition(p.position[1], q.position[1], t)};
        const core::vector3df np = decodeNormal(p), nq = decodeNormal(q);
        target.normal = {np.X + (nq.X - np.X) * t, np.Z + (nq.Z - np.Z) * t, np.Y + (nq.Y - np.Y) * t};
    }
    buffer.recalculateBoundingBox();
    buffer.setDirty(BUFFER_VERTEX_AND_INDEX);
}

// The first texture the surface's shader name finds, as a level's faces find theirs.
video::ITexture* surfaceTexture(const core::stringc& shader, io::IFileSystem* fileSystem, video::IVideoDriver* driver)
{
    if (!driver)
        return nullptr;
    core::array<video::ITexture*> textures;
    u32 start = 0;
    quake3::collectTextures(textures, shader, start, fileSystem, driver);
    return textures.empty() ? nullptr : textures[0];
}

} // namespace

// Both objects exist from the start, so the accessors can dereference them before a model has been
// read.
CMD3AnimatedMesh::CMD3AnimatedMesh() : modelData_(makeRef<SMD3Mesh>()), interpolatedMesh_(makeRef<CMesh>()) {}

s32 CMD3AnimatedMesh::shift() const
{
    // The frame count must stay a positive 31-bit number.
    s32 limit = 30;
    // With 100 frames the limit is 24, as 100 << 24 is about 1.68 billion and 100 << 25 no longer
    // fits. The requested shift itself is kept, so a shorter model read later can use more of it.
    while (limit > 0 && (u64(std::max(modelData_->header.numFrames, 0)) << limit) > 0x7FFFFFFF)
        --limit;
    return std::min(subFrameShift_, limit);
}

u32 CMD3AnimatedMesh::getFrameCount() const { return u32(std::max(modelData_->header.numFrames, 0)) << shift(); }

// A non-zero `loopMode` lets `getMesh` wrap from the last key to the first; zero holds the end
// keys.
void CMD3AnimatedMesh::setSubFrameShift(s32 shift, s32 loopMode)
{
    subFrameShift_ = std::clamp(shift, 0, 30);
    loopMode_ = loopMode;
    // The cached frame was computed with the old division.
    lastFrame_ = lastStartFrame_ = lastEndFrame_ = -1;
}

SMD3TagList* CMD3AnimatedMesh::getTagList(s32 frame, s32 detailLevel, s32 startFrameLoop, s32 endFrameLoop)
{
    // Tags and mesh are computed together, so this also moves the mesh to the frame. The list
    // returned is overwritten by later requests.
    getMesh(frame, detailLevel, startFrameLoop, endFrameLoop);
    return &interpolatedTags_;
}

IMesh* CMD3AnimatedMesh::getMesh(s32 frame, s32, s32 start, s32 end)
{
    const s32 frames = modelData_->header.numFrames;
    if (frames <= 0 || (frame == lastFrame_ && start == lastStartFrame_ && end == lastEndFrame_))
        return interpolatedMesh_.get();

    const s32 s = shift();
    const s64 n = s64(1) << s;
    // Frames are counted in n-ths of a key and shifted back by half a key. With a shift of 2,
    // frame 9 gives x = 7, so key 1 blended 3/4 of the way to key 2. For a negative x the shift
    // rounds down and the mask stays positive: frame 0 gives key -1 and 1/2, which the loop rules
    // below bring into range.
    const s64 x = s64(frame) - n / 2;
    s64 a = x >> s;
    const f32 t = f32(x & (n - 1)) * (1.0f / f32(n));
    // The loop bounds are frames too and are reduced to keys; a negative start means the first key
    // and a negative end the last.
    const s64 startKey = std::max<s64>(s64(start) >> s, 0);
    const s64 endKey = end < 0 ? frames - 1 : s64(end) >> s;
    s64 b;
    if (loopMode_)
    {
        if (a < startKey)
            a = endKey;
        // The last key blends towards the first, which closes the loop.
        b = a >= endKey ? startKey : a + 1;
    }
    else
    {
        a = std::min(std::max(a, startKey), endKey);
        // At the end both keys are the same, so the blend factor no longer matters.
        b = std::min(a + 1, endKey);
    }
    // Loop bounds past the model's frames read nothing outside them.
    const s32 keyA = s32(std::clamp<s64>(a, 0, frames - 1)), keyB = s32(std::clamp<s64>(b, 0, frames - 1));

    // The cast holds because `buildMesh` creates the buffers with this vertex type, one per
    // surface and in the same order.
    for (u32 i = 0; i < modelData_->buffers.size(); ++i)
        blendSurface(*modelData_->buffers[i], keyA, keyB, t,
                     static_cast<CMeshBuffer<video::SVertexTwoCoords>&>(*interpolatedMesh_->getMeshBuffer(i)));
    interpolatedMesh_->recalculateBoundingBox();

    const u32 tagCount = interpolatedTags_.tags.size();
    const core::array<SMD3Tag>& fileTags = modelData_->tagList.tags;
    for (u32 k = 0; k < tagCount; ++k)
    {
        // Tags are stored like vertices, a full set per key frame. Only position and rotation are
        // blended; the names stay those copied by `buildMesh`.
        const SMD3Tag& ta = fileTags[u32(keyA) * tagCount + k];
        const SMD3Tag& tb = fileTags[u32(keyB) * tagCount + k];
        SMD3Tag& tag = interpolatedTags_.tags[k];
        tag.position = ta.position + (tb.position - ta.position) * t;
        tag.rotation = core::quaternion::slerp(ta.rotation, tb.rotation, t);
    }

    lastFrame_ = frame;
    lastStartFrame_ = start;
    lastEndFrame_ = end;
    return interpolatedMesh_.get();
}

bool CMD3AnimatedMesh::readModel(s32, io::IReadFile* file, io::IFileSystem* fileSystem, video::IVideoDriver* driver)
{
    if (!file)
        return false;
    std::vector<u8> storage;
    const std::optional<std::span<const u8>> bytes = io::viewRest(*file, storage);
    // Parsing into a new object leaves the present model and mesh untouched when the file is
    // refused.
    auto model = makeRef<SMD3Mesh>();
    if (!readMD3(bytes ? core::ByteReader(*bytes) : core::ByteReader(), file->getFileName(), *model))
        return false;
    modelData_ = model;
    buildMesh(fileSystem, driver);
    return true;
}

void CMD3AnimatedMesh::buildMesh(io::IFileSystem* fileSystem, video::IVideoDriver* driver)
{
    interpolatedMesh_->clear();
    for (const RefPtr<SMD3MeshBuffer>& surface : modelData_->buffers)
    {
        auto buffer = makeRef<CMeshBuffer<video::SVertexTwoCoords>>();
        const u32 count = u32(surface->header.numVertices);
        buffer->vertices.setSize(count);
        for (u32 i = 0; i < count; ++i)
        {
            video::SVertexTwoCoords& vertex = buffer->vertices[i];
            vertex.color = video::SColor(0xFFFFFFFF);
            vertex.texCoords = {surface->texCoords[i].u, surface->texCoords[i].v};
            vertex.texCoords2 = {0, 0};
        }
        buffer->indices.setSize(surface->indices.size());
        // The narrowing loses nothing, since `readSurface` accepts only indices below a vertex
        // count of at most 65536.
        for (u32 i = 0; i < surface->indices.size(); ++i)
            buffer->indices[i] = u16(surface->indices[i]);
        video::SMaterial& material = buffer->getMaterial();
        material.TextureLayer[0].Texture = surfaceTexture(surface->shader, fileSystem, driver);
        material.MaterialType = video::MATERIAL_SOLID;
        material.Lighting = false;
        interpolatedMesh_->addMeshBuffer(buffer.get());
    }
    interpolatedMesh_->recalculateBoundingBox();
    interpolatedTags_.tags.clear();
    // The first `numTags` tags are those of key frame 0. They give the list its length and names,
    // which `getMesh` relies on.
    const u32 tagCount = u32(modelData_->header.numTags);
    for (u32 k = 0; k < tagCount; ++k)
        interpolatedTags_.tags.push_back(modelData_->tagList.tags[k]);
    // Shown at once, so that the mesh can be drawn without asking for a frame first.
    lastFrame_ = lastStartFrame_ = lastEndFrame_ = -1;
    getMesh(0, 255, -1, -1);
}

} // namespace kel::scene
