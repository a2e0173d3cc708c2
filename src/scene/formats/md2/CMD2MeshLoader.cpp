/*
 * Turns the bytes of an MD2 file into a mesh whose key frames stay compressed. The header is read
 * first, then the ranges of texture coordinates, triangles and frames are checked against the
 * file's size, and the mesh is changed only once these checks and the one on triangle indices have
 * passed. Filling has an order: corners and key frames, then the frame boxes, then colours and
 * texture coordinates, and last a request for frame 0 that makes the buffer show the model.
 */
#include "scene/formats/md2/CMD2MeshLoader.h"

#include "io/FileBytes.h"
#include "kel/core/ByteReader.h"
#include "kel/core/Logging.h"
#include "kel/io/IReadFile.h"
#include "kel/io/matchFileExtension.h"
#include "scene/formats/md2/CMD2AnimatedMesh.h"

#include <algorithm>
#include <vector>

namespace kel::scene
{
namespace
{

constexpr u32 Magic = 0x32504449; // "IDP2"
constexpr s32 Version = 8;
constexpr u32 HeaderSize = 68;
// Six floats of scale and translation (24 bytes) and the 16-byte name; the vertices follow at 4
// bytes each.
constexpr u32 FrameHeadSize = 40;
// Three buffer vertices per triangle must stay within 16-bit indices.
constexpr s32 MaxTriangles = 65536 / 3;

struct Header
{
    u32 magic;
    s32 version, skinWidth, skinHeight, frameSize, numSkins, numVertices, numTexCoords, numTriangles, numGlCommands,
        numFrames, offsetSkins, offsetTexCoords, offsetTriangles, offsetFrames;
};

// The fields are read one after another, so the list below must keep the file's order. The fifteen
// values take 60 of the 68 bytes.
Header readHeader(core::ByteReader in)
{
    Header h{};
    h.magic = in.u32le();
    for (s32* field : {&h.version, &h.skinWidth, &h.skinHeight, &h.frameSize, &h.numSkins, &h.numVertices,
                       &h.numTexCoords, &h.numTriangles, &h.numGlCommands, &h.numFrames, &h.offsetSkins,
                       &h.offsetTexCoords, &h.offsetTriangles, &h.offsetFrames})
        *field = in.s32le();
    return h;
}

// Positions and texture coordinates are indexed separately, so one vertex can have different
// texture coordinates in different triangles.
struct Triangle
{
    u16 vertex[3];
    u16 texCoord[3];
};

bool refuse(const c8* reason, const io::IReadFile& file)
{
    Logging::log(reason, file.getFileName(), LOG_ERROR);
    return false;
}

// A reader over `count` records of `size` bytes at `offset`, failed when they are not all in the file.
core::ByteReader recordsAt(const core::ByteReader& whole, s32 offset, s32 count, u32 size)
{
    // A negative count is raised to 0 before the cast, which would otherwise make it huge. The
    // product of a 31-bit and a 32-bit number fits 64 bits.
    const u64 length = u64(std::max(count, 0)) * size;
    if (offset >= 0 && count >= 0 && length <= whole.size())
        return whole.at(size_t(offset), size_t(length));
    core::ByteReader none;
    none.fail();
    return none;
}

// The frame's name up to its first digit: the name of the animation it belongs to.
core::stringc animationName(core::ByteReader name)
{
    // "run12" gives "run". A name without digits ends at its zero byte or after 16 characters.
    core::stringc text;
    for (u32 i = 0; i < 16; ++i)
    {
        const u8 c = name.byte();
        if (c == 0 || (c >= '0' && c <= '9'))
            break;
        text += c8(c);
    }
    return text;
}

} // namespace

bool CMD2MeshLoader::isLoadableExtension(const io::path& fileName) const
{
    return io::matchFileExtension(fileName, "md2");
}

IAnimatedMesh* CMD2MeshLoader::createMesh(io::IReadFile* file)
{
    auto mesh = makeRef<CMD2AnimatedMesh>();
    return loadFile(file, *mesh) ? mesh.release() : nullptr;
}

bool CMD2MeshLoader::loadFile(io::IReadFile* file, CMD2AnimatedMesh& mesh)
{
    if (!file)
        return false;
    // Declared ahead of the readers because the span they read through may refer to it.
    std::vector<u8> storage;
    const std::optional<std::span<const u8>> bytes = io::viewRest(*file, storage);
    const core::ByteReader whole = bytes ? core::ByteReader(*bytes) : core::ByteReader();
    const Header h = readHeader(whole.at(0, HeaderSize));
    if (whole.size() < HeaderSize || h.magic != Magic || h.version != Version)
    {
        Logging::log("MD2 Loader: Wrong file header", file->getFileName(), LOG_WARNING);
        return false;
    }

    core::ByteReader texCoordIn = recordsAt(whole, h.offsetTexCoords, h.numTexCoords, 4);
    if (h.numTexCoords <= 0 || !texCoordIn.ok())
        return refuse("MD2 Loader: Error reading TextureCoords.", *file);
    core::ByteReader triangleIn = recordsAt(whole, h.offsetTriangles, h.numTriangles, 12);
    if (h.numTriangles <= 0 || !triangleIn.ok())
        return refuse("MD2 Loader: Error reading triangles.", *file);
    if (h.numTriangles > MaxTriangles)
        return refuse("MD2 Loader: Too many triangles for 16-bit indices.", *file);
    // With 100 vertices a frame needs at least 40 + 400 = 440 bytes. A larger frame size is
    // accepted, since each frame is cut out below by `frameSize` and not by what is read from it.
    if (h.numFrames <= 0 || h.numVertices <= 0 || h.frameSize < 0 ||
        u64(h.frameSize) < FrameHeadSize + u64(h.numVertices) * 4)
        return refuse("MD2 Loader: Wrong frame layout.", *file);
    core::ByteReader frameIn = recordsAt(whole, h.offsetFrames, h.numFrames, u32(h.frameSize));
    if (!frameIn.ok())
        return refuse("MD2 Loader: Error reading frames.", *file);

    std::vector<Triangle> triangles(size_t(h.numTriangles));
    for (Triangle& t : triangles)
    {
        for (u16& v : t.vertex)
            v = triangleIn.u16le();
        for (u16& c : t.texCoord)
            c = triangleIn.u16le();
        // The texture coordinate lookup at the end relies on this check and makes none of its own.
        for (u32 k = 0; k < 3; ++k)
            if (t.vertex[k] >= h.numVertices || t.texCoord[k] >= h.numTexCoords)
                return refuse("MD2 Loader: Triangle index out of range.", *file);
    }

    const u32 keyFrames = u32(h.numFrames), vertexCount = u32(h.numVertices), corners = 3 * u32(h.numTriangles);
    mesh.keyFrameCount_ = keyFrames;
    mesh.vertexCount_ = vertexCount;
    mesh.frameTransforms_.setSize(keyFrames);
    mesh.frames_.setSize(keyFrames * vertexCount);
    mesh.corners_.setSize(corners);
    CMeshBuffer<video::SVertex>& buffer = *mesh.interpolationBuffer_;
    buffer.vertices.setSize(corners);
    buffer.indices.setSize(corners);
    for (u32 i = 0; i < corners; ++i)
    {
        // Buffer vertex 7 is corner 1 of triangle 2 (7 / 3 and 7 % 3). Corners are not shared
        // between triangles, so the index list simply counts up.
        mesh.corners_[i] = triangles[i / 3].vertex[i % 3];
        buffer.indices[i] = u16(i);
    }
    for (u32 i = 0; i < keyFrames; ++i)
    {
        core::ByteReader in = frameIn.sub(size_t(h.frameSize));
        SMD2FrameTransform& transform = mesh.frameTransforms_[i];
        for (core::vector3df* v : {&transform.scale, &transform.translate})
        {
            // The file's Z becomes the engine's Y, here and for the vertex bytes below.
            const f32 x = in.f32le(), y = in.f32le(), z = in.f32le();
            *v = {x, z, y};
        }
        const core::stringc name = animationName(in.sub(16));
        // Only the latest entry is compared: "stand01", "stand02", "run1" give stand 0 to 1 and
        // run 2 to 2, and a later "stand03" would open a second stand entry.
        if (!mesh.animations_.empty() && mesh.animations_.getLast().name == name)
            ++mesh.animations_.getLast().end;
        else
            mesh.animations_.push_back({name, s32(i), s32(i), 7});
        for (SMD2Vertex *v = &mesh.frames_[i * vertexCount], *end = v + vertexCount; v != end; ++v)
        {
            const u8 x = in.byte(), y = in.byte(), z = in.byte();
            *v = {{x, z, y}, in.byte()};
        }
    }
    mesh.computeFrameBoxes();

    core::array<core::vector2df> texCoords;
    texCoords.setSize(u32(h.numTexCoords));
    // A skin size of 0 would divide by zero, so the factor is then 1.
    const f32 inverseWidth = h.skinWidth ? 1.0f / f32(h.skinWidth) : 1.0f;
    const f32 inverseHeight = h.skinHeight ? 1.0f / f32(h.skinHeight) : 1.0f;
    for (core::vector2df& uv : texCoords)
    {
        const s16 s = texCoordIn.s16le(), t = texCoordIn.s16le();
        // The half moves the coordinate to the texel's centre: 127 on a skin 256 wide gives 127.5
        // / 256, about 0.498.
        uv = {(f32(s) + 0.5f) * inverseWidth, (f32(t) + 0.5f) * inverseHeight};
    }
    for (u32 i = 0; i < corners; ++i)
    {
        buffer.vertices[i].color = video::SColor(0xFFFFFFFF);
        buffer.vertices[i].texCoords = texCoords[triangles[i / 3].texCoord[i % 3]];
    }
    mesh.getMesh(0, 255, -1, -1);
    return true;
}

} // namespace kel::scene
