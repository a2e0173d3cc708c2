/*
 * Parses MD3 files into frames of compressed vertices, tags and surfaces, and wraps the result in
 * an animated mesh. Creating a mesh looks up the scene manager for its file system and video
 * driver, then lets the mesh read the file, which comes back here for the parsing. Counts and
 * offsets from the file are checked against its size before the arrays they govern are allocated.
 * Surfaces form a chain in which each one's size tells where the next begins.
 */
#include "scene/formats/md3/CMD3MeshLoader.h"

#include "io/FileBytes.h"
#include "kel/core/Logging.h"
#include "kel/io/matchFileExtension.h"
#include "kel/scene/ISceneManager.h"
#include "scene/formats/common/managerForLoad.h"
#include "scene/formats/md3/CMD3AnimatedMesh.h"

#include <algorithm>

namespace kel::scene
{
namespace
{

// The sizes are sums of what the readers below take: a header is 4 + 4 + 64 bytes and nine
// integers, a tag 64 bytes and twelve floats, a surface header 4 + 64 bytes and ten integers.
constexpr size_t HeaderSize = 108;
constexpr size_t TagSize = 112;
constexpr size_t SurfaceHeaderSize = 108;
constexpr size_t ShaderSize = 68;
// Every index of a surface must fit the 16 bits of the drawn buffer.
constexpr s32 MaxVertices = 65536;

bool refuse(const c8* reason, const io::path& name)
{
    Logging::log(reason, name, LOG_ERROR);
    return false;
}

// `count` records of `size` bytes at `offset` from `start`, failed unless they lie within the first `limit`
// bytes of `whole`; where nothing is read, the offset does not matter.
core::ByteReader partAt(const core::ByteReader& whole, u64 start, s32 offset, s32 count, size_t size, u64 limit)
{
    // Signed 64-bit arithmetic keeps a negative offset from wrapping round, so it can be refused
    // below.
    const s64 begin = s64(start) + offset;
    const u64 length = u64(std::max(count, 0)) * size;
    if (count == 0)
        return core::ByteReader();
    // The start is compared with the limit before it is subtracted, as the unsigned difference
    // would otherwise wrap. With start 1000, offset 108 and limit 1200, ten records of 8 bytes
    // fit: 80 bytes in the 92 left.
    if (count > 0 && begin >= 0 && u64(begin) <= limit && length <= limit - u64(begin))
        return whole.at(size_t(begin), size_t(length));
    core::ByteReader none;
    none.fail();
    return none;
}

// The shader's name as textures are looked for: backslashes become slashes and the extension of the last
// path component is cut.
core::stringc shaderName(core::stringc name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    const std::string_view text = name.view();
    const size_t dot = text.rfind('.'), slash = text.rfind('/');
    // "models\gun.tga" becomes "models/gun", while "maps.old/wall" stays whole because its dot
    // belongs to a directory.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return name;
    return core::stringc(text.substr(0, dot));
}

SMD3Header readHeader(core::ByteReader in)
{
    SMD3Header h;
    in.read(h.ident, 4);
    h.version = in.s32le();
    h.name = in.fixedString(64);
    // The order of this list is the order in the file; the same holds for the surface header
    // below.
    for (s32* field : {&h.flags, &h.numFrames, &h.numTags, &h.numSurfaces, &h.numSkins, &h.offsetFrames, &h.offsetTags,
                       &h.offsetSurfaces, &h.offsetEnd})
        *field = in.s32le();
    return h;
}

SMD3MeshHeader readSurfaceHeader(core::ByteReader in)
{
    SMD3MeshHeader h;
    in.read(h.ident, 4);
    h.name = in.fixedString(64);
    for (s32* field : {&h.flags, &h.numFrames, &h.numShaders, &h.numVertices, &h.numTriangles, &h.offsetTriangles,
                       &h.offsetShaders, &h.offsetTexCoords, &h.offsetVertices, &h.offsetEnd})
        *field = in.s32le();
    return h;
}

SMD3Tag readTag(core::ByteReader in)
{
    SMD3Tag tag;
    tag.name = in.fixedString(64);
    const f32 x = in.f32le(), y = in.f32le(), z = in.f32le();
    // The same exchange of Y and Z that the vertices get when they are blended, so tags and
    // surfaces stay in one space.
    tag.position = {x, z, y};
    in.skip(24); // only the third axis is used
    const f32 a0 = in.f32le(), a1 = in.f32le(), a2 = in.f32le();
    // The shortest rotation from the engine's up axis to the third axis in engine axes (a0, a2, a1); pointing
    // straight down, it is a half turn about X.
    const core::quaternion q(a1, 0, -a0, 1 + a2);
    // The vector part is the cross product of (0, 1, 0) and the axis, and w is one plus their dot
    // product. The file axis (0, 0, 1) gives (0, 0, 0, 2), normalized to no rotation. Straight
    // down all four are 0, which has no direction to normalize, hence the fixed half turn.
    tag.rotation = q.dotProduct(q) > 0 ? core::quaternion(q).normalize() : core::quaternion(1, 0, 0, 0);
    return tag;
}

// One surface starting at `start`; `end` is set to where the next one starts.
bool readSurface(const core::ByteReader& whole, u64 start, s32 frames, const io::path& name, SMD3MeshBuffer& surface,
                 u64& end)
{
    SMD3MeshHeader& h = surface.header;
    h = readSurfaceHeader(whole.at(size_t(start), SurfaceHeaderSize));
    if (start + SurfaceHeaderSize > whole.size())
        return refuse("MD3 Loader: surface outside the file", name);
    // A size of at least one header makes the next surface start further on, so the walk through
    // the file moves forward. The lower bound is tested first because the cast would turn a
    // negative size into a huge one.
    if (h.offsetEnd < s32(SurfaceHeaderSize) || start + u64(h.offsetEnd) > whole.size())
        return refuse("MD3 Loader: surface size out of range", name);
    end = start + u64(h.offsetEnd);
    // Only the upper bound is tested here; a negative count is refused by `partAt`.
    if (h.numVertices > MaxVertices)
        return refuse("MD3 Loader: too many vertices in a surface for 16-bit indices", name);

    core::ByteReader shaders = partAt(whole, start, h.offsetShaders, h.numShaders, ShaderSize, end);
    core::ByteReader texCoords = partAt(whole, start, h.offsetTexCoords, h.numVertices, 8, end);
    // One record here is a vertex in all frames, 8 bytes for each: three 16-bit coordinates and
    // two normal bytes. `readMD3` has already made sure that `frames` is positive.
    core::ByteReader vertices = partAt(whole, start, h.offsetVertices, h.numVertices, 8 * size_t(frames), end);
    core::ByteReader triangles = partAt(whole, start, h.offsetTriangles, h.numTriangles, 12, end);
    if (!shaders.ok() || !texCoords.ok() || !vertices.ok() || !triangles.ok())
        return refuse("MD3 Loader: surface part outside its surface", name);

    // Each name replaces the one before, so the surface keeps its last shader; without shaders the
    // name is left as it was.
    for (s32 i = 0; i < h.numShaders; ++i)
    {
        surface.shader = shaderName(shaders.fixedString(64));
        shaders.skip(4);
    }
    surface.texCoords.setSize(u32(h.numVertices));
    for (SMD3TexCoord& uv : surface.texCoords)
    {
        uv.u = texCoords.f32le();
        uv.v = texCoords.f32le();
    }
    // The vertices are taken in file order, frame after frame, which is the layout `blendSurface`
    // computes its positions from.
    surface.vertices.setSize(u32(frames) * u32(h.numVertices));
    for (SMD3Vertex& vertex : surface.vertices)
    {
        for (s16& c : vertex.position)
            c = vertices.s16le();
        vertex.normal[0] = vertices.byte();
        vertex.normal[1] = vertices.byte();
    }
    surface.indices.setSize(3 * u32(h.numTriangles));
    for (s32& index : surface.indices)
    {
        index = triangles.s32le();
        // Drawing uses the indices unchecked and in 16 bits, so a bad one must be refused here.
        if (index < 0 || index >= h.numVertices)
            return refuse("MD3 Loader: vertex index out of range", name);
    }
    return true;
}

} // namespace

bool CMD3MeshLoader::isLoadableExtension(const io::path& fileName) const
{
    return io::matchFileExtension(fileName, "md3");
}

IAnimatedMesh* CMD3MeshLoader::createMesh(io::IReadFile* file)
{
    // An empty optional ends the load, whereas a null manager inside it does not: the model is
    // then read without file system or driver, and its surfaces get no textures.
    const std::optional<ISceneManager*> manager = managerForLoad(manager_, file);
    if (!manager)
        return nullptr;
    auto mesh = makeRef<CMD3AnimatedMesh>();
    io::IFileSystem* fileSystem = *manager ? (*manager)->getFileSystem() : nullptr;
    video::IVideoDriver* driver = *manager ? (*manager)->getVideoDriver() : nullptr;
    return mesh->readModel(0, file, fileSystem, driver) ? mesh.release() : nullptr;
}

// On failure the model may be partly filled, so the caller should pass one it can throw away, as
// `readModel` does.
bool readMD3(core::ByteReader file, const io::path& name, SMD3Mesh& model)
{
    SMD3Header& h = model.header;
    h = readHeader(file.at(0, HeaderSize));
    if (file.size() < HeaderSize || !std::equal(h.ident, h.ident + 4, "IDP3"))
    {
        Logging::log("MD3 Loader: invalid header", LOG_INFORMATION);
        return false;
    }
    model.name = name;
    if (h.numFrames <= 0 || h.numTags < 0 || h.numSurfaces < 0)
        return refuse("MD3 Loader: frame, tag or surface count out of range", name);

    const u64 tagCount = u64(h.numFrames) * u64(h.numTags);
    core::ByteReader tags;
    // Comparing by division bounds the count before it is multiplied by the record size. Ten
    // frames of three tags are 30 records, or 3360 bytes, passed to `partAt` as a single block;
    // without tags the block count is 0 and the offset is ignored.
    if (tagCount <= file.size() / TagSize)
        tags = partAt(file, 0, h.offsetTags, tagCount ? 1 : 0, size_t(tagCount * TagSize), file.size());
    else
        tags.fail();
    if (!tags.ok())
        return refuse("MD3 Loader: tags outside the file", name);
    model.tagList.tags.setSize(u32(tagCount));
    for (SMD3Tag& tag : model.tagList.tags)
        tag = readTag(tags.sub(TagSize));

    // Each surface lies after the one before, so their count is bounded by the file's size.
    u64 start = u64(std::max(h.offsetSurfaces, 0));
    if (h.offsetSurfaces < 0 || (h.numSurfaces > 0 && u64(h.numSurfaces) > file.size() / SurfaceHeaderSize))
        return refuse("MD3 Loader: surface outside the file", name);
    for (s32 i = 0; i < h.numSurfaces; ++i)
    {
        auto surface = makeRef<SMD3MeshBuffer>();
        // `start` goes in by value and comes back through the last parameter, so the next round
        // begins where this surface ended.
        if (!readSurface(file, start, h.numFrames, name, *surface, start))
            return false;
        model.buffers.push_back(surface);
    }
    return true;
}

} // namespace kel::scene
