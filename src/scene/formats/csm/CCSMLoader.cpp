/*
 * Turns a csm level into a static mesh in two steps that meet in `SCSMLevel`: `readLevel` parses
 * the bytes into it, and `buildMesh` makes textures and mesh buffers from it. The parser has no
 * table of offsets, so records must be passed over in file order and with their exact size, used
 * or not. List counts are checked against the bytes left before memory is reserved for them.
 * Surface vertices are converted on the way, and spread over several buffers when one cannot hold
 * them all.
 */
#include "scene/formats/csm/CCSMLoader.h"

#include "io/FileBytes.h"
#include "kel/core/ByteReader.h"
#include "kel/core/Logging.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IImage.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/common/FileExtension.h"
#include "scene/formats/common/TextureSearch.h"
#include "scene/formats/common/managerForLoad.h"
#include "scene/formats/levels/LevelBuild.h"
#include "video/TextureForLoad.h"

#include <algorithm>

namespace kel::scene
{
namespace
{

using Vertex = video::SVertexTwoCoords;
using Buffer = CMeshBuffer<Vertex>;

// The smallest file sizes of the records whose counts are checked against the bytes left.
constexpr u64 FIRST_RECORD_BYTES = 4 + 4 + 1 + 12;
// An empty name's zero byte and the 16 bytes that `readLevel` skips after it: 17 in all.
constexpr u64 VERSION5_RECORD_BYTES = 1 + 4 + 12;
constexpr u64 LIGHT_MAP_BYTES = 8;
// 41 bytes with an empty texture name: 4 skipped, the name's zero byte, the light map number, 20
// skipped, three counts.
constexpr u64 SURFACE_BYTES = 4 + 1 + 4 + 20 + 12;
// Must equal what `readSurface` takes per vertex: position 12, normal 12, colour 12, coordinates 8
// and 4 skipped, light map coordinates 8 and 4 skipped.
constexpr u64 VERTEX_BYTES = 60;
constexpr u64 TRIANGLE_BYTES = 12;
constexpr u64 PAIR_BYTES = 8;

// A list count: false when it is negative or more records of `recordBytes` than the rest can hold.
bool readCount(core::ByteReader& in, u64 recordBytes, s32& count)
{
    // `count` is overwritten even when the check fails, so callers may use it only after a true
    // result.
    count = in.s32le();
    return in.ok() && count >= 0 && in.holds(u64(count), recordBytes);
}

core::vector3df readPoint(core::ByteReader& in)
{
    const f32 x = in.f32le(), y = in.f32le();
    return {x, y, in.f32le()};
}

core::stringc readName(core::ByteReader& in)
{
    core::stringc name = in.zeroTerminated();
    name.replace('\\', '/');
    return name;
}

bool readSurface(core::ByteReader& in, SCSMSurface& surface)
{
    in.skip(4);
    surface.textureName = readName(in);
    surface.lightMap = in.s32le();
    in.skip(5 * 4);
    s32 vertexCount = in.s32le(), triangleCount = in.s32le(), pairCount = in.s32le();
    // The three lists are checked as one sum, since each could fit alone and yet not all together.
    // Counts below 2^31 keep the 64-bit sum far from overflow, and the loops that follow can read
    // without checks of their own.
    if (!in.ok() || vertexCount < 0 || triangleCount < 0 || pairCount < 0 ||
        !in.holds(u64(vertexCount) * VERTEX_BYTES + u64(triangleCount) * TRIANGLE_BYTES + u64(pairCount) * PAIR_BYTES))
        return false;
    surface.vertices.resize(size_t(vertexCount));
    for (SCSMVertex& vertex : surface.vertices)
    {
        vertex.position = readPoint(in);
        vertex.normal = readPoint(in);
        for (s32& channel : vertex.color)
            channel = in.s32le();
        vertex.texCoords.X = in.f32le();
        vertex.texCoords.Y = in.f32le();
        in.skip(4);
        vertex.lightMapCoords.X = in.f32le();
        vertex.lightMapCoords.Y = in.f32le();
        in.skip(4);
    }
    surface.triangles.resize(size_t(triangleCount));
    for (SCSMTriangle& triangle : surface.triangles)
    {
        triangle.a = in.s32le();
        triangle.b = in.s32le();
        triangle.c = in.s32le();
    }
    in.skip(size_t(pairCount) * PAIR_BYTES);
    return in.ok();
}

Vertex convert(const SCSMVertex& from)
{
    Vertex to;
    to.position = from.position;
    to.normal = from.normal;
    // Only the low byte of each channel counts: 300 becomes 44 and -1 becomes 255. `SCSMVertex`
    // has no alpha, so the colour is made opaque.
    to.color = video::SColor(255, u32(from.color[0]) & 0xFF, u32(from.color[1]) & 0xFF, u32(from.color[2]) & 0xFF);
    // V is turned over for both coordinate sets, so 0.25 becomes 0.75.
    to.texCoords = {from.texCoords.X, 1 - from.texCoords.Y};
    to.texCoords2 = {from.lightMapCoords.X, 1 - from.lightMapCoords.Y};
    return to;
}

// Fills the surface's buffers: as stored when its vertices fit one buffer, else each buffer takes the
// vertices its triangles use, in the order they are first used.
void fillSurface(const SCSMSurface& surface, levels::SplitBuffers<Vertex>& buffers)
{
    const size_t vertexCount = surface.vertices.size();
    // Triangle indices come straight from the file, so triangles with a corner outside the vertex
    // list are dropped, in both branches below.
    auto valid = [&](const SCSMTriangle& t)
    {
        return t.a >= 0 && t.b >= 0 && t.c >= 0 && size_t(t.a) < vertexCount && size_t(t.b) < vertexCount &&
               size_t(t.c) < vertexCount;
    };
    if (vertexCount <= levels::MAX_BUFFER_VERTICES)
    {
        Buffer& buffer = buffers.current();
        buffer.vertices.reallocate(u32(vertexCount));
        for (const SCSMVertex& vertex : surface.vertices)
            buffer.vertices.push_back(convert(vertex));
        buffer.indices.reallocate(u32(surface.triangles.size() * 3));
        // Corners go in as c, b, a, which reverses the winding of the file.
        for (const SCSMTriangle& t : surface.triangles)
            if (valid(t))
                for (s32 corner : {t.c, t.b, t.a})
                    buffer.indices.push_back(u16(corner));
        return;
    }
    // Maps a surface vertex to its place in the current buffer; -1 means not copied there yet.
    std::vector<s32> local(vertexCount, -1);
    for (const SCSMTriangle& t : surface.triangles)
    {
        if (!valid(t))
            continue;
        // Room for three is asked first because a triangle can bring up to three new vertices and
        // must lie in one buffer.
        Buffer& buffer = buffers.withRoomFor(3);
        // Places in an earlier buffer mean nothing in a newly opened one, so vertices used again
        // are copied again.
        if (buffers.takeOpened())
            std::fill(local.begin(), local.end(), -1);
        for (s32 corner : {t.c, t.b, t.a})
        {
            if (local[size_t(corner)] < 0)
            {
                local[size_t(corner)] = s32(buffer.vertices.size());
                buffer.vertices.push_back(convert(surface.vertices[size_t(corner)]));
            }
            buffer.indices.push_back(u16(local[size_t(corner)]));
        }
    }
}

} // namespace

CCSMLoader::CCSMLoader(ISceneManager* sceneManager, io::IFileSystem* fileSystem)
    : sceneManager_(sceneManager),
      fileSystem_(fileSystem)
{
}

bool CCSMLoader::isLoadableExtension(const io::path& fileName) const { return hasExtension(fileName, "csm"); }

bool CCSMLoader::readLevel(io::IReadFile* file, SCSMLevel& level)
{
    level.clear();
    const auto bytes = io::readRest(*file);
    if (!bytes)
    {
        Logging::log("CSM: the file cannot be read", file->getFileName(), LOG_ERROR);
        return false;
    }
    core::ByteReader in(*bytes);
    s32 count = 0;
    level.version = in.s32le();
    bool sound = readCount(in, FIRST_RECORD_BYTES, count);
    // Nothing is kept of this list, but its names vary in length, so it must be walked to find the
    // next one.
    for (s32 i = 0; sound && i < count; ++i)
    {
        in.skip(8);
        in.zeroTerminated();
        in.skip(12);
    }
    // Only version 5 has this second list; reading it for another version would shift everything
    // after it.
    if (sound && level.version == 5)
    {
        sound = readCount(in, VERSION5_RECORD_BYTES, count);
        for (s32 i = 0; sound && i < count; ++i)
        {
            in.zeroTerminated();
            in.skip(16);
        }
    }
    sound = sound && in.ok() && readCount(in, LIGHT_MAP_BYTES, count);
    if (sound)
        level.lightMaps.resize(size_t(count));
    // After a failed count the list is empty and the loop does not run; a failure inside it leaves
    // `sound` false, so that no further count is read.
    for (SCSMLightMap& lightMap : level.lightMaps)
    {
        lightMap.width = in.s32le();
        lightMap.height = in.s32le();
        if (!in.ok() || lightMap.width < 0 || lightMap.height < 0 ||
            !in.holds(u64(lightMap.width) * u64(lightMap.height), 4))
        {
            sound = false;
            break;
        }
        lightMap.pixels.resize(size_t(lightMap.width) * size_t(lightMap.height));
        for (u32& pixel : lightMap.pixels)
            pixel = in.u32le();
    }
    // Smallest mesh record: 37 bytes, or 41 in version 5, whose extra four bytes are skipped
    // below.
    const u64 meshBytes = 4 + 4 + 1 + 12 + 12 + (level.version == 5 ? 4 : 0) + 4;
    sound = sound && readCount(in, meshBytes, count);
    if (sound)
        level.meshes.resize(size_t(count));
    for (SCSMMesh& mesh : level.meshes)
    {
        if (!sound)
            break;
        in.skip(8);
        in.zeroTerminated();
        in.skip(12 + 12 + (level.version == 5 ? 4 : 0));
        sound = readCount(in, SURFACE_BYTES, count);
        if (sound)
            mesh.surfaces.resize(size_t(count));
        // The result is stored inside the condition so that the outer loop also stops at the first
        // bad surface.
        for (SCSMSurface& surface : mesh.surfaces)
            if (!(sound = sound && readSurface(in, surface)))
                break;
    }
    // The closing records and the trailer shape nothing, so a file may end before them.
    if (!sound || !in.ok())
    {
        Logging::log("CSM: the file ends early or holds an impossible count", file->getFileName(), LOG_ERROR);
        level.clear();
        return false;
    }
    return true;
}

CMesh* CCSMLoader::buildMesh(const SCSMLevel& level, const io::path& texturePath, const io::path& fileName)
{
    video::IVideoDriver* driver = sceneManager_.get()->getVideoDriver();
    std::vector<video::ITexture*> lightMaps;
    for (size_t i = 0; i < level.lightMaps.size(); ++i)
    {
        const SCSMLightMap& lightMap = level.lightMaps[i];
        const io::path name = fileName + "LMAP_" + core::stringc(s32(i + 1));
        Logging::log("CCSMLoader loading light map", name, LOG_INFORMATION);
        lightMaps.push_back(video::addTextureForLoad(
            *driver, name, video::A8R8G8B8, {u32(lightMap.width), u32(lightMap.height)}, lightMap.pixels.data()));
    }

    const io::path directory = fileSystem_->getDirectoryPart(fileName);
    auto mesh = makeRef<CMesh>();
    for (const SCSMMesh& part : level.meshes)
        for (const SCSMSurface& surface : part.surfaces)
        {
            video::SMaterial material;
            const io::path& texture = surface.textureName;
            if (!texture.empty())
            {
                const io::path base = fileSystem_->getBaseName(texture);
                // With no texture path the first candidate is the plain name again, which only
                // repeats a failed check. After that come the name as stored, its base name, and
                // both in the level's own directory.
                material.TextureLayer[0].Texture =
                    findFirstTexture(*driver, *fileSystem_,
                                     {texturePath.empty() ? texture : texturePath + "/" + texture, texture, base,
                                      directory + "/" + texture, directory + "/" + base})
                        .texture;
            }
            if (surface.lightMap != 0)
            {
                // A number outside the level's list, such as 7 with three light maps or -1, asks
                // the driver for a texture under that number's name instead.
                material.TextureLayer[1].Texture =
                    surface.lightMap > 0 && size_t(surface.lightMap) <= lightMaps.size()
                        ? lightMaps[size_t(surface.lightMap) - 1]
                        : driver->getTexture(fileName + "LMAP_" + core::stringc(surface.lightMap));
                material.Lighting = false;
                material.MaterialType = video::MATERIAL_LIGHTMAP_ADD;
            }
            levels::SplitBuffers<Vertex> buffers(material);
            fillSurface(surface, buffers);
            for (const auto& buffer : buffers.buffers())
            {
                buffer->recalculateBoundingBox();
                mesh->addMeshBuffer(buffer.get());
            }
        }
    mesh->recalculateBoundingBox();
    return mesh.release();
}

IAnimatedMesh* CCSMLoader::createMesh(io::IReadFile* file)
{
    if (!file || !managerForLoad(sceneManager_, file))
        return nullptr;
    SCSMLevel level;
    if (!readLevel(file, level))
        return nullptr;
    const io::path texturePath = sceneManager_.get()->getParameters()->getString("CSM_TexturePath");
    auto mesh = adopt(buildMesh(level, texturePath, file->getFileName()));
    level.clear();
    auto result = adopt(new CFrameListMesh(mesh.get(), ANIMATED_MESH_CSM));
    result->setBoundingBox(mesh->getBoundingBox());
    return result.release();
}

} // namespace kel::scene
