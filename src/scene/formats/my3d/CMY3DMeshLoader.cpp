/*
 * Parses a MY3D scene, a run of chunks marked by 16-bit ids, into a mesh wrapped in a
 * CFrameListMesh. createMesh checks the headers, has readMaterial fill the material list, and then
 * has readMesh append each mesh's faces to the newest buffer of its material. Materials must come
 * first, because meshes refer to them by index and take type, textures and colour from them. The
 * lists and index maps are members shared by these methods and reset at the start of each load, so
 * one loader can run only one load at a time. Malformed chunks end the load with a logged reason,
 * while a missing end mark only warns.
 */
#include "scene/formats/my3d/CMY3DMeshLoader.h"

#include "core/LoadBoundary.h"

#include "io/FileBytes.h"
#include "kel/core/Logging.h"
#include "kel/core/format.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/common/FileExtension.h"
#include "scene/formats/common/managerForLoad.h"
#include "scene/formats/levels/LevelBuild.h"

#include <algorithm>
#include <cmath>

namespace kel::scene
{
namespace
{

using Vertex = video::SVertexTwoCoords;
using Buffer = CMeshBuffer<Vertex>;

constexpr u32 FILE_ID = 0x4D593344;
// No chunk length is read anywhere, so an unexpected chunk cannot be stepped over; the ids have to
// appear in the order the code asks for them.
constexpr u16 SCENE_HEADER_ID = 0x1000;
constexpr u16 MAT_LIST_ID = 0x2000;
constexpr u16 MAT_HEADER_ID = 0x2100;
constexpr u16 TEX_FILE_ID = 0x2101;
constexpr u16 MESH_LIST_ID = 0x3000;
constexpr u16 MESH_HEADER_ID = 0x3100;
constexpr u16 VERTS_ID = 0x3101;
constexpr u16 FACES_ID = 0x3102;
constexpr u16 TVERTS_ID = 0x3103;
constexpr u16 TFACES_ID = 0x3104;
constexpr u16 FILE_END_ID = 0xFFFF;
constexpr const c8* ENDS_EARLY = "MY3D file ends inside a record, loading failed!";

// Returns false so that a bool method can log and leave in one statement; createMesh joins it to
// nullptr with a comma for the same purpose.
bool fail(const c8* message)
{
    Logging::log(message, LOG_ERROR);
    return false;
}

video::SColor readColor(core::ByteReader& in)
{
    // A colour takes 16 bytes, one 32-bit word per channel with alpha last, and only the low byte
    // of each word counts. The three declarators keep the reads in file order before alpha is
    // fetched.
    const u32 red = in.u32le() & 0xFF, green = in.u32le() & 0xFF, blue = in.u32le() & 0xFF;
    return video::SColor(in.u32le() & 0xFF, red, green, blue);
}

// A name of the lightmap kind: "LightingMap" just before the extension, or "_lm" ending the stem.
bool isLightmapName(const core::stringc& name)
{
    const std::string_view text = name.view();
    const size_t dot = text.rfind('.');
    const s64 d = dot == std::string_view::npos ? -1 : s64(dot);
    // For "wallLightingMap.jpg" the dot is at 15, so the 11 characters from 4 are compared. With a
    // shorter stem or no dot the start is held at 0.
    const size_t from = size_t(std::max<s64>(d - 11, 0));
    if (text.substr(std::min(from, text.size()), 11) == "LightingMap")
        return true;
    // "wall_lm.png" has its dot at 7 and "_lm" from 4 to 6. A name without a dot has d = -1 and
    // cannot match here.
    return d >= 3 && text.substr(size_t(d) - 3, 3) == "_lm";
}

// The next chunk id of texture channel `channel`; false with the reason when it is not `wanted`.
bool channelChunk(core::ByteReader& in, u16 wanted, const c8* name, s32 channel)
{
    if (in.u16le() == wanted)
        return true;
    // A read past the end also yields a mismatch, so the reader's state is asked first to report
    // the true reason.
    if (!in.ok())
        return fail(ENDS_EARLY);
    return fail(core::format("Can not find %s (%dtexture channel), loading failed!", name, channel).data());
}

// The corners of one triangle, as indices into either the vertices or a channel's texture
// coordinates. They are kept as read, and readMesh checks each one before use.
struct SFace
{
    s32 a = 0, b = 0, c = 0;
};

// A counted list of records; false when the count is negative or more than the bytes left can hold.
bool readCount(core::ByteReader& in, u64 recordBytes, s32& count)
{
    count = in.s32le();
    // Callers size their vectors by this count, so a negative or inflated number has to be stopped
    // here.
    return in.ok() && count >= 0 && in.holds(u64(count), recordBytes);
}

std::vector<SFace> readFaces(core::ByteReader& in, s32 count)
{
    // Expects a count that readCount has accepted for 12-byte records.
    std::vector<SFace> faces(static_cast<size_t>(count));
    for (SFace& face : faces)
    {
        face.a = in.s32le();
        face.b = in.s32le();
        face.c = in.s32le();
    }
    return faces;
}

// Chooses the engine material from a file entry, or a lit white one when a mesh names an unknown
// material. The entry's type is a first proposal that transparency and missing textures can still
// change.
video::SMaterial materialFor(const SMy3DMaterialEntry* entry)
{
    video::SMaterial material;
    material.Lighting = false;
    if (!entry)
    {
        material.Lighting = true;
        material.AmbientColor = material.DiffuseColor = video::SColor(0xFFFFFFFF);
        material.EmissiveColor = material.SpecularColor = video::SColor(0);
        return material;
    }
    const video::EMaterialType type = entry->MaterialType;
    material.MaterialType = type;
    // The reflection type wants its layers the other way round: the second texture goes to layer 0
    // and the main one to layer 1.
    const bool crossed = type == video::MATERIAL_REFLECTION_2_LAYER;
    material.TextureLayer[0].Texture = crossed ? entry->Texture2 : entry->Texture1;
    material.TextureLayer[1].Texture = crossed ? entry->Texture1 : entry->Texture2;
    material.Lighting =
        crossed || type == video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL || type == video::MATERIAL_SPHERE_MAP;
    material.AmbientColor = entry->header.ambient;
    material.DiffuseColor = entry->header.diffuse;
    material.EmissiveColor = entry->header.emissive;
    material.SpecularColor = entry->header.specular;
    if (entry->header.transparency == 0.0f)
    {
        // An opaque material with nothing in layer 1 cannot use a two-layer type, so for example a
        // lightmap material whose lightmap was not loaded becomes plain solid and lit.
        // Alpha-channel and sphere-map materials need only one texture and keep their type.
        if (!material.TextureLayer[1].Texture && type != video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL &&
            type != video::MATERIAL_SPHERE_MAP)
        {
            material.MaterialType = video::MATERIAL_SOLID;
            material.Lighting = true;
        }
    }
    else if (crossed)
    {
        material.MaterialType = video::MATERIAL_TRANSPARENT_REFLECTION_2_LAYER;
        material.Lighting = true;
    }
    else
    {
        // Any non-zero transparency leads here unless the type is the reflection one, replacing
        // even the alpha-channel and sphere-map types. The opacity itself is carried by the vertex
        // colours that readMesh computes.
        material.MaterialType = video::MATERIAL_TRANSPARENT_VERTEX_ALPHA;
        material.Lighting = false;
        material.BackfaceCulling = false;
    }
    return material;
}

} // namespace

CMY3DMeshLoader::CMY3DMeshLoader(ISceneManager* sceneManager, io::IFileSystem* fileSystem)
    : sceneManager_(sceneManager),
      fileSystem_(fileSystem)
{
}

bool CMY3DMeshLoader::isLoadableExtension(const io::path& fileName) const { return hasExtension(fileName, "my3d"); }

SMy3DMaterialEntry* CMY3DMeshLoader::findMaterialEntry(s32 index)
{
    // The map holds positions in materials_. The result is null for an index that no material has,
    // and points into the list, so it is meant for use once all materials are read.
    auto* node = materialByIndex_.find(index);
    return node ? &materials_[node->value()] : nullptr;
}

CMeshBuffer<video::SVertexTwoCoords>* CMY3DMeshLoader::findMeshBuffer(s32 materialIndex)
{
    // Finds only the latest buffer of a material; earlier ones are full and take no more faces.
    auto* node = newestBufferByIndex_.find(materialIndex);
    return node ? meshBuffers_[node->value()].buffer.get() : nullptr;
}

IAnimatedMesh* CMY3DMeshLoader::createMesh(io::IReadFile* file)
{
    // After a successful load the entries stay in the members, so each load starts by dropping
    // what the previous one left.
    materials_.clear();
    meshBuffers_.clear();
    nodeList_.clear();
    materialByIndex_.clear();
    newestBufferByIndex_.clear();
    // The buffers of a load that memory cut short go at once, not with the next load.
    const core::UndoOnUnwind forget(
        [this]
        {
            materials_ = decltype(materials_)();
            meshBuffers_ = decltype(meshBuffers_)();
            materialByIndex_.clear();
            newestBufferByIndex_.clear();
        });
    if (!file || !managerForLoad(sceneManager_, file))
        return nullptr;
    core::stringc directory = fileSystem_->getDirectoryPart(file->getFileName());
    // A directory "models" becomes "models/", and "." becomes the empty string, so that file names
    // can simply be appended.
    directory = directory == "." ? core::stringc() : directory + "/";

    const auto bytes = io::readRest(*file);
    if (!bytes)
        return fail("Bad MY3D file header, loading failed!"), nullptr;
    core::ByteReader in(*bytes);
    const u32 fileId = in.u32le();
    if (fileId != FILE_ID || in.u16le() != 3 || !in.ok())
        return fail("Bad MY3D file header, loading failed!"), nullptr;
    if (in.u16le() != SCENE_HEADER_ID)
        return fail("Cannot find MY3D_SCENE_HEADER_ID, loading failed!"), nullptr;
    in.skip(32);
    // Both counts are signed, and a negative one just makes its loop run zero times.
    const s32 materialCount = in.s32le(), meshCount = in.s32le();
    if (!in.ok())
        return fail(ENDS_EARLY), nullptr;
    if (in.u16le() != MAT_LIST_ID)
        return fail("Can not find MY3D_MAT_LIST_ID, loading failed!"), nullptr;

    const core::stringc texturePath = sceneManager_.get()->getParameters()->getString("MY3D_TexturePath");
    // The scene parameter replaces the mesh's directory for second textures and lightmaps only;
    // main textures are taken from the mesh's directory in either case.
    const core::stringc base = texturePath.empty() ? directory : texturePath;
    // The id is read one chunk ahead: readMaterial receives the id of its own header and leaves
    // behind the id that follows its textures. After the last material that should be the mesh
    // list.
    u16 id = in.u16le();
    for (s32 i = 0; i < materialCount; ++i)
        if (!readMaterial(in, id, directory, base))
            return nullptr;
    if (!in.ok())
        return fail(ENDS_EARLY), nullptr;
    if (id != MESH_LIST_ID)
        return fail("Can not find MY3D_MESH_LIST_ID, loading failed!"), nullptr;

    // Where the file simply stops, only the end mark is missing; a lone byte is a cut chunk id.
    auto nextId = [&in]
    {
        if (in.remaining() == 1)
            in.fail();
        // 0 is none of the known ids, so at the end of the data it stops the mesh loop and later
        // leads to the warning about the end mark.
        return in.atEnd() ? u16(0) : in.u16le();
    };
    id = nextId();
    // The count is an upper bound. Fewer meshes than announced are accepted as long as the data
    // does not break off inside a record.
    for (s32 i = 0; i < meshCount && in.ok() && id == MESH_HEADER_ID; ++i)
    {
        if (!readMesh(in))
            return nullptr;
        id = nextId();
    }
    if (!in.ok())
        return fail(ENDS_EARLY), nullptr;

    auto mesh = makeRef<CMesh>();
    for (const SMy3DMeshBufferEntry& entry : meshBuffers_)
    {
        // Boxes are computed from the inside out, buffers first, then the mesh, then the wrapper,
        // because each level builds on the one below.
        entry.buffer->recalculateBoundingBox();
        mesh->addMeshBuffer(entry.buffer.get());
    }
    mesh->recalculateBoundingBox();
    if (id != FILE_END_ID)
        Logging::log("Loading finished, but can not find MY3D_FILE_END_ID token.", LOG_WARNING);
    auto result = adopt(new CFrameListMesh(mesh.get()));
    result->recalculateBoundingBox();
    return result.release();
}

// Reads one material and its textures. `id` must hold the chunk id already taken from the stream,
// and on success holds the one after this material.
bool CMY3DMeshLoader::readMaterial(core::ByteReader& in, u16& id, const core::stringc& directory,
                                   const core::stringc& base)
{
    if (!in.ok())
        return fail(ENDS_EARLY);
    if (id != MAT_HEADER_ID)
        return fail("Cannot find MY3D_MAT_HEADER_ID, loading failed!");
    SMy3DMaterialEntry& entry = materials_.emplace_back();
    SMy3DMaterialHeader& header = entry.header;
    header.name = in.fixedString(256);
    header.index = in.s32le();
    header.ambient = readColor(in);
    header.diffuse = readColor(in);
    header.emissive = readColor(in);
    header.specular = readColor(in);
    in.skip(4);
    header.transparency = in.f32le();
    header.textureCount = in.u32le();
    if (!in.ok())
        return fail(ENDS_EARLY);
    // A position is stored instead of a pointer, so the lookup still holds after materials_ has
    // grown.
    materialByIndex_.insert(header.index, u32(materials_.size() - 1));

    video::IVideoDriver* driver = sceneManager_.get()->getVideoDriver();
    bool mainSeen = false, lightmapSeen = false;
    id = in.u16le();
    // A false texture count ends at the ok() test below, since each pass consumes at least the
    // next chunk id.
    for (u32 t = 0; t < header.textureCount; ++t)
    {
        if (!in.ok())
            return fail(ENDS_EARLY);
        if (id != TEX_FILE_ID)
        {
            // A chunk other than a texture file name is taken as an image inside the file and
            // becomes the lightmap. If it yields no texture, the whole load ends.
            entry.Texture2 = readEmbeddedTexture(in);
            if (!entry.Texture2)
                return false;
            lightmapSeen = true;
            entry.MaterialType = video::MATERIAL_LIGHTMAP_M2;
        }
        else
        {
            const core::stringc name = in.fixedString(256);
            if (!in.ok())
                return fail(ENDS_EARLY);
            // The sequence of names decides the type: "wall.png" alone gives a solid material,
            // "wall.png" then "wall_lm.png" a lightmapped one, and "wall.png" then "env.png" a
            // reflection. Once a lightmap is present, further names are consumed without being
            // loaded.
            if (lightmapSeen || isLightmapName(name))
            {
                if (!lightmapSeen)
                {
                    // The guard has to exist before the flag is changed, and it ends with this
                    // block, so mip maps are off for the lightmap alone.
                    levels::TextureFlagsGuard mipMaps(*driver, {video::TEXTURE_CREATE_MIP_MAPS});
                    driver->setTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS, false);
                    entry.Texture2FileName = base + "Lightmaps/" + name;
                    // An empty name loads nothing but still sets the lightmap type below;
                    // materialFor later falls back to solid if the layer is empty.
                    if (!name.empty())
                        entry.Texture2 = driver->getTexture(entry.Texture2FileName);
                }
                lightmapSeen = true;
                entry.MaterialType = video::MATERIAL_LIGHTMAP_M2;
            }
            else if (!mainSeen)
            {
                entry.Texture1FileName = directory + name;
                if (!name.empty())
                    entry.Texture1 = driver->getTexture(entry.Texture1FileName);
                entry.MaterialType = video::MATERIAL_SOLID;
                mainSeen = true;
            }
            else
            {
                entry.Texture2FileName = base + name;
                if (!name.empty())
                    entry.Texture2 = driver->getTexture(entry.Texture2FileName);
                entry.MaterialType = video::MATERIAL_REFLECTION_2_LAYER;
            }
        }
        id = in.u16le();
    }
    // Name prefixes are applied last and override the type derived from the textures.
    const std::string_view name = header.name.view();
    if (name.starts_with("AlphaChannel-"))
        entry.MaterialType = video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL;
    else if (name.starts_with("SphereMap-"))
        entry.MaterialType = video::MATERIAL_SPHERE_MAP;
    return true;
}

// Reads one mesh completely before building anything, so a broken record adds no geometry. Faces
// then go to the material's newest buffer, or to a fresh one when that is missing or full.
bool CMY3DMeshLoader::readMesh(core::ByteReader& in)
{
    in.skip(256);
    const s32 materialIndex = in.s32le(), channelCount = in.s32le();
    s32 count = 0;
    if (in.u16le() != VERTS_ID)
        return in.ok() ? fail("Can not find MY3D_VERTS_ID, loading failed!") : fail(ENDS_EARLY);
    // A vertex record is 12 bytes of position, 16 skipped and 12 of normal, 40 together.
    if (!readCount(in, 40, count))
        return fail(ENDS_EARLY);
    std::vector<std::pair<core::vector3df, core::vector3df>> vertices(static_cast<size_t>(count));
    for (auto& [position, normal] : vertices)
    {
        position.X = in.f32le();
        position.Y = in.f32le();
        position.Z = in.f32le();
        in.skip(16);
        normal.X = in.f32le();
        normal.Y = in.f32le();
        normal.Z = in.f32le();
    }
    if (in.u16le() != FACES_ID)
        return in.ok() ? fail("Can not find MY3D_FACES_ID, loading failed!") : fail(ENDS_EARLY);
    if (!readCount(in, 12, count))
        return fail(ENDS_EARLY);
    const std::vector<SFace> faces = readFaces(in, count);

    std::vector<core::vector2df> coords[2];
    std::vector<SFace> coordFaces[2];
    for (s32 c = 0; c < channelCount; ++c)
    {
        if (!channelChunk(in, TVERTS_ID, "MY3D_TVERTS_ID", c))
            return false;
        if (!readCount(in, 8, count))
            return fail(ENDS_EARLY);
        // Vertices have room for two sets of coordinates. Further channels are still checked and
        // skipped so that the cursor ends up behind them.
        if (c < 2)
        {
            coords[c].resize(size_t(count));
            for (core::vector2df& uv : coords[c])
            {
                uv.X = in.f32le();
                uv.Y = in.f32le();
            }
        }
        else
            in.skip(size_t(count) * 8);
        if (!channelChunk(in, TFACES_ID, "MY3D_TFACES_ID", c))
            return false;
        if (!readCount(in, 12, count))
            return fail(ENDS_EARLY);
        if (c < 2)
            coordFaces[c] = readFaces(in, count);
        else
            in.skip(size_t(count) * 12);
    }
    if (!in.ok())
        return fail(ENDS_EARLY);

    // The geometry: three vertices of its own per face, reversed, or six for two-sided materials.
    const SMy3DMaterialEntry* entry = findMaterialEntry(materialIndex);
    video::IVideoDriver* driver = sceneManager_.get()->getVideoDriver();
    // Indices are stored in 16 bits, so the vertex limit of the level code applies even if the
    // driver would allow more.
    const u32 limit = std::min<u32>(driver->getMaxPrimitiveCount(), levels::MAX_BUFFER_VERTICES);
    Buffer* buffer = findMeshBuffer(materialIndex);
    // Meshes that share a material also share its buffer, so an existing buffer's material is
    // reused instead of being derived again.
    const video::SMaterial material = buffer ? buffer->getMaterial() : materialFor(entry);
    const bool twoSided = material.MaterialType == video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL;
    const u32 perFace = twoSided ? 6 : 3;
    video::SColor color = material.DiffuseColor;
    if (entry && (material.MaterialType == video::MATERIAL_TRANSPARENT_VERTEX_ALPHA ||
                  material.MaterialType == video::MATERIAL_TRANSPARENT_REFLECTION_2_LAYER))
    {
        // A transparency that is no number counts as none.
        const f32 transparency = entry->header.transparency;
        const f32 t = 1.0f - (transparency > 0 ? std::min(transparency, 1.0f) : 0.0f);
        // All four channels are scaled, not just alpha, and rounded to the nearest value. With a
        // transparency of 0.25, t is 0.75, so red 200 becomes 150 and alpha 255 becomes 191.
        auto scale = [t](u32 x) { return u32(std::floor(f32(x) * t + 0.5f)); };
        const video::SColor d = entry->header.diffuse;
        color = video::SColor(scale(d.getAlpha()), scale(d.getRed()), scale(d.getGreen()), scale(d.getBlue()));
    }
    auto coordinate = [&](u32 channel, size_t face, s32 SFace::*corner, core::vector2df& uv)
    {
        // A face without an entry in this channel is fine and keeps the coordinates (0, 0). Only
        // an index outside the channel's list returns false, and that drops the face.
        if (face >= coordFaces[channel].size())
            return true;
        const s32 index = coordFaces[channel][face].*corner;
        if (index < 0 || size_t(index) >= coords[channel].size())
            return false;
        uv = coords[channel][size_t(index)];
        return true;
    };
    for (size_t f = 0; f < faces.size(); ++f)
    {
        Vertex corners[3];
        bool known = true;
        // Corners are taken from c to a, which turns the winding around. The same member pointer
        // selects the texture corner, so positions and coordinates stay paired.
        s32 SFace::*order[3] = {&SFace::c, &SFace::b, &SFace::a};
        for (u32 k = 0; k < 3 && known; ++k)
        {
            const s32 index = faces[f].*order[k];
            known = index >= 0 && size_t(index) < vertices.size();
            if (!known)
                break;
            corners[k] = Vertex(
                video::SVertex(vertices[size_t(index)].first, vertices[size_t(index)].second, color, {0, 0}), {0, 0});
            known = (channelCount < 1 || coordinate(0, f, order[k], corners[k].texCoords)) &&
                    (channelCount < 2 || coordinate(1, f, order[k], corners[k].texCoords2));
        }
        // The check comes before the buffer is touched, so a bad face leaves neither a partial
        // triangle nor an empty buffer behind.
        if (!known)
            continue;
        // All vertices of a face, back side included, must fit into one buffer. With a limit of
        // 65535 and three per face, 65532 stored vertices take one more face and 65535 do not.
        if (!buffer || buffer->vertices.size() + perFace > limit)
        {
            auto fresh = makeRef<Buffer>();
            fresh->getMaterial() = material;
            buffer = fresh.get();
            // The current size is the position the new entry is about to get, so this must run
            // before the push. The entry's reference then keeps `buffer` valid after `fresh` is
            // gone.
            newestBufferByIndex_.set(materialIndex, u32(meshBuffers_.size()));
            meshBuffers_.push_back({materialIndex, fresh});
        }
        for (const Vertex& vertex : corners)
        {
            // The index is taken before its vertex is pushed, while the size still equals that
            // vertex's position.
            buffer->indices.push_back(u16(buffer->vertices.size()));
            buffer->vertices.push_back(vertex);
        }
        // The back side repeats the corners in the opposite order with negated normals, so it has
        // its own winding and lighting.
        if (twoSided)
            for (u32 k = 3; k-- > 0;)
            {
                Vertex back = corners[k];
                back.normal = -back.normal;
                buffer->indices.push_back(u16(buffer->vertices.size()));
                buffer->vertices.push_back(back);
            }
    }
    // A mesh without faces still opens its material's buffer.
    if (!buffer)
    {
        auto fresh = makeRef<Buffer>();
        fresh->getMaterial() = material;
        // Reached as well when all faces were dropped. Registering the buffer lets a later mesh
        // with the same material fill it.
        newestBufferByIndex_.set(materialIndex, u32(meshBuffers_.size()));
        meshBuffers_.push_back({materialIndex, fresh});
    }
    return true;
}

} // namespace kel::scene
