#include "kel/scene/COCTMeshLoader.h"
#include "kel/scene/CSceneManagerLink.h"
#include "scene/formats/common/FileExtension.h"
#include "scene/formats/common/managerForLoad.h"

#include "core/LoadBoundary.h"
#include "io/FileBytes.h"
#include "kel/core/ByteReader.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IImage.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/common/Polygons.h"
#include "scene/formats/common/StaticMesh.h"
#include "scene/formats/levels/LevelBuild.h"
#include "video/TextureForLoad.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace kel::scene
{
namespace
{

using Buffer = CMeshBuffer<video::SVertexTwoCoords>;

// Every number of the file is 32 bits wide and little-endian.
constexpr size_t VertexSize = 28, FaceSize = 32, TextureSize = 68, LightSize = 28;
constexpr size_t LightmapSide = 128, LightmapSize = 4 + LightmapSide * LightmapSide * 3;
constexpr u32 MaxBufferVertices = 65536;

struct SOCTHeader
{
    u32 vertices, faces, textures, lightmaps, lights;
};

// The header and the spans of the five tables, when the file holds them all.
struct Tables
{
    SOCTHeader header{};
    core::ByteReader vertices, faces, textures, lightmaps, lights;
};

bool readTables(std::span<const u8> bytes, Tables& t)
{
    core::ByteReader in(bytes);
    SOCTHeader& h = t.header;
    for (u32* count : {&h.vertices, &h.faces, &h.textures, &h.lightmaps, &h.lights})
        *count = in.u32le();
    if (!in.ok())
        return false;
    const std::pair<core::ByteReader*, std::pair<u32, size_t>> tables[] = {
        {&t.vertices, {h.vertices, VertexSize}},  {&t.faces, {h.faces, FaceSize}},
        {&t.textures, {h.textures, TextureSize}}, {&t.lightmaps, {h.lightmaps, LightmapSize}},
        {&t.lights, {h.lights, LightSize}},
    };
    for (const auto& [table, layout] : tables)
    {
        if (!in.holds(layout.first, layout.second))
            return false;
        *table = in.sub(size_t(layout.first) * layout.second);
    }
    return true;
}

struct SOCTVertex
{
    core::vector2df texCoords, lightmapCoords;
    core::vector3df position;
};

// The records that name the place of each: a record whose id is out of range or taken is dropped.
template <class Record, class Read>
std::vector<std::optional<Record>> placeById(core::ByteReader table, u32 count, size_t size, Read read)
{
    std::vector<std::optional<Record>> placed(count);
    for (u32 i = 0; i < count; ++i)
    {
        core::ByteReader record = table.sub(size);
        const u32 id = record.u32le();
        if (id < count && !placed[id])
            placed[id] = read(record);
    }
    return placed;
}

// The slot of a face's texture or lightmap index: 0 for none, the last entry for one beyond the table.
u32 slotOf(s32 index, u32 count)
{
    if (count == 0 || index < 0)
        return 0;
    return u32(std::min<s64>(index, s64(count) - 1)) + 1;
}

// A lightmap's pixels are stored blue, green, red, column by column.
void fillLightmap(video::IImage& image, const u8* p)
{
    for (u32 x = 0; x < LightmapSide; ++x)
        for (u32 y = 0; y < LightmapSide; ++y, p += 3)
            image.setPixel(x, y, video::SColor(255, p[2], p[1], p[0]), false);
}

} // namespace

COCTMeshLoader::COCTMeshLoader(ISceneManager* manager, io::IFileSystem* fileSystem)
    : manager_(manager),
      fileSystem_(fileSystem)
{
}

COCTMeshLoader::~COCTMeshLoader() = default;

bool COCTMeshLoader::isLoadableExtension(const io::path& fileName) const { return hasExtension(fileName, "oct"); }

IAnimatedMesh* COCTMeshLoader::createMesh(io::IReadFile* file)
{
    ISceneManager* manager = file ? managerForLoad(manager_, file).value_or(nullptr) : nullptr;
    if (!manager)
        return nullptr;
    std::vector<u8> storage;
    const std::optional<std::span<const u8>> bytes = io::viewRest(*file, storage);
    Tables t;
    if (!bytes || !readTables(*bytes, t))
        return nullptr;
    const SOCTHeader& h = t.header;
    video::IVideoDriver* driver = manager->getVideoDriver();

    // Textures by slot (0: none), found by their name or beside the file. A texture or lightmap that memory
    // could not hold is missing alone, but the buffers that it would have kept must not go with it.
    std::vector<video::ITexture*> textures(size_t(h.textures) + 1, nullptr);
    std::vector<bool> textureRanOut(textures.size(), false);
    const auto names = placeById<core::stringc>(t.textures, h.textures, TextureSize,
                                                [](core::ByteReader& r) { return r.fixedString(64); });
    const io::path directory = fileSystem_->getDirectoryPart(file->getFileName()) + "/";
    for (u32 j = 0; j < h.textures; ++j)
    {
        if (!names[j] || !driver)
            continue;
        io::path name = *names[j];
        name.replace('\\', '/');
        const core::RunOutWatch watch;
        textures[j + 1] = driver->getTexture(fileSystem_->fileExists(name) ? name : directory + name);
        textureRanOut[j + 1] = !textures[j + 1] && watch.ranOut();
    }

    // Lightmaps by slot, made without mip maps.
    std::vector<video::ITexture*> lightmaps(size_t(h.lightmaps) + 1, nullptr);
    std::vector<bool> lightmapRanOut(lightmaps.size(), false);
    if (driver && h.lightmaps)
    {
        const auto pixels = placeById<std::span<const u8>>(t.lightmaps, h.lightmaps, LightmapSize,
                                                           [](core::ByteReader& r) { return r.span(r.remaining()); });
        // Given back also when memory runs out.
        const levels::TextureFlagsGuard mipMaps(*driver, {video::TEXTURE_CREATE_MIP_MAPS});
        driver->setTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS, false);
        for (u32 n = 1; n <= h.lightmaps; ++n)
        {
            if (!pixels[n - 1])
                continue;
            io::path name = file->getFileName();
            name += ".lightmap.";
            name += core::stringc(n);
            const core::RunOutWatch watch;
            lightmaps[n] =
                video::buildTextureForLoad(*driver, name, video::R8G8B8, {u32(LightmapSide), u32(LightmapSide)},
                                           [&](video::IImage& image) { fillLightmap(image, pixels[n - 1]->data()); });
            lightmapRanOut[n] = !lightmaps[n] && watch.ranOut();
        }
    }

    std::vector<SOCTVertex> vertices(h.vertices);
    for (SOCTVertex& v : vertices)
    {
        v.texCoords.X = t.vertices.f32le();
        v.texCoords.Y = t.vertices.f32le();
        v.lightmapCoords.X = t.vertices.f32le();
        v.lightmapCoords.Y = t.vertices.f32le();
        v.position.X = t.vertices.f32le();
        v.position.Y = t.vertices.f32le();
        v.position.Z = t.vertices.f32le();
    }

    // Buffers by number (lightmap slot * (textures + 1) + texture slot), made on first use; a full one is
    // followed by another with the same material.
    const u32 textureSlots = h.textures + 1;
    std::vector<std::vector<RefPtr<Buffer>>> buffers(size_t(textureSlots) * (size_t(h.lightmaps) + 1));
    for (u32 f = 0; f < h.faces; ++f)
    {
        core::ByteReader face = t.faces.sub(FaceSize);
        const u32 first = face.u32le(), count = face.u32le();
        const s32 textureIndex = face.s32le(), lightmapIndex = face.s32le();
        if (count < 3 || count > MaxBufferVertices || first > vertices.size() || count > vertices.size() - first)
            continue;
        const u32 textureSlot = slotOf(textureIndex, h.textures), lightmapSlot = slotOf(lightmapIndex, h.lightmaps);
        std::vector<RefPtr<Buffer>>& pieces = buffers[size_t(lightmapSlot) * textureSlots + textureSlot];
        if (pieces.empty() || pieces.back()->vertices.size() + count > MaxBufferVertices)
        {
            auto buffer = makeRef<Buffer>();
            video::SMaterial& m = buffer->getMaterial();
            m.TextureLayer[0].Texture = textures[textureSlot];
            m.TextureLayer[1].Texture = lightmaps[lightmapSlot];
            if (!textures[textureSlot])
            {
                m.TextureLayer[0].Texture = lightmaps[lightmapSlot];
                m.TextureLayer[1].Texture = nullptr;
            }
            else if (lightmaps[lightmapSlot])
            {
                m.MaterialType = video::MATERIAL_LIGHTMAP;
                m.Lighting = false;
            }
            pieces.push_back(buffer);
        }
        Buffer& buffer = *pieces.back();

        const SOCTVertex* v = &vertices[first];
        const core::vector3df normal = faceNormal(v[0].position, v[1].position, v[2].position);
        // Faces whose texture is missing show their lightmap in layer 0, so they take its coordinates there.
        const bool textured = textures[textureSlot] != nullptr;
        const u32 k = buffer.vertices.size();
        for (u32 i = 0; i < count; ++i)
        {
            video::SVertexTwoCoords out;
            out.position = v[i].position;
            out.normal = normal;
            out.color = video::SColor(0, 255, 255, 255);
            out.texCoords = textured ? v[i].texCoords : v[i].lightmapCoords;
            out.texCoords2 = textured ? v[i].lightmapCoords : core::vector2df(0, 0);
            buffer.vertices.push_back(out);
        }
        triangulateBothEnds(count,
                            [&](u32 a, u32 b, u32 c)
                            {
                                for (u32 corner : {a, b, c})
                                    buffer.indices.push_back(u16(k + corner));
                            });
    }

    // Buffers without a first texture are dropped. One whose lightmap ran out keeps its faces, as the whole load
    // keeps them with the lightmap there; one whose texture ran out would be kept or not as that file turned out,
    // so the load runs out as a whole.
    auto mesh = makeRef<CMesh>();
    for (size_t number = 0; number < buffers.size(); ++number)
        for (const RefPtr<Buffer>& buffer : buffers[number])
        {
            if (buffer->vertices.empty() || buffer->indices.empty())
                continue;
            if (!buffer->getMaterial().TextureLayer[0].Texture)
            {
                if (textureRanOut[number % textureSlots])
                    throw std::bad_alloc();
                if (!lightmapRanOut[number / textureSlots])
                    continue;
            }
            buffer->recalculateBoundingBox();
            mesh->addMeshBuffer(buffer.get());
        }
    mesh->recalculateBoundingBox();
    return wrapStaticMesh(*mesh, ANIMATED_MESH_OCT);
}

void COCTMeshLoader::loadLights(io::IReadFile* file, ISceneNode* parent, f32 radius, f32 intensityScale, bool rewind)
{
    ISceneManager* manager = file ? managerForLoad(manager_, file).value_or(nullptr) : nullptr;
    if (!manager || (rewind && !file->seek(0)))
        return;
    std::vector<u8> storage;
    const std::optional<std::span<const u8>> bytes = io::viewRest(*file, storage);
    Tables t;
    if (!bytes || !readTables(*bytes, t))
        return;
    for (u32 i = 0; i < t.header.lights; ++i)
    {
        core::ByteReader light = t.lights.sub(LightSize);
        const f32 x = light.f32le(), z = light.f32le(), y = light.f32le();
        const f32 red = light.f32le(), green = light.f32le(), blue = light.f32le();
        const f32 scale = f32(light.u32le()) * intensityScale;
        manager->addLightSceneNode(parent, {x, y, z}, video::SColorf(red * scale, green * scale, blue * scale, 1.0f),
                                   radius, -1);
    }
}

} // namespace kel::scene
