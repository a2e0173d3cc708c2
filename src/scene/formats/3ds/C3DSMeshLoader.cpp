/*
 * Decodes 3D Studio chunks into a static mesh of flat-shaded triangles, sorted by material. The
 * work has two phases: a walk over the chunk tree fills `materials_` and `objects_`, then `finish`
 * turns them into buffers. Face groups refer to materials by name and are resolved in the second
 * phase, so a material may stand behind the objects that use it. Chunk handlers steer the walk
 * through the position they return, which either enters a chunk or jumps over it. A material's
 * index in `materials_` is also the slot of its buffer in `current_`.
 */
#include "scene/formats/3ds/C3DSMeshLoader.h"

#include "io/FileBytes.h"
#include "kel/core/ByteReader.h"
#include "kel/core/Logging.h"
#include "kel/core/math.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/IMeshTools.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/ITexture.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/common/FileExtension.h"
#include "scene/formats/common/StaticMesh.h"
#include "scene/formats/common/managerForLoad.h"

#include <cmath>
#include <span>
#include <vector>

namespace kel::scene
{
namespace
{

using Buffer = CMeshBuffer<video::SVertex>;

constexpr u16 ChunkMain = 0x4D4D;
// A header is a 16-bit id and a 32-bit length. The length counts these six bytes too, so a chunk
// without payload has length 6.
constexpr size_t HeaderSize = 6;
constexpr u32 MapSlots = 5;
// Must stay in the order of `MapSlot`, because `mapSlot` answers with the index found here: 0xA230
// gives 4, which is MAP_BUMP.
constexpr u16 MapIds[MapSlots] = {0xA200, 0xA204, 0xA210, 0xA220, 0xA230};
enum MapSlot : u32
{
    MAP_TEXTURE = 0,
    MAP_SPECULAR = 1,
    MAP_OPACITY = 2,
    MAP_REFLECTION = 3,
    MAP_BUMP = 4,
};

// A material as the file describes it. The textures named in `mapFiles` are not part of
// `material`; `applyMapTextures` sets them on a buffer's own copy.
struct S3DSMaterialEntry
{
    video::SMaterial material;
    core::stringc name;
    core::stringc mapFiles[MapSlots];
    // An integer percentage arrives as a fraction (50 gives 0.5), a float one as stored. A map
    // without an amount keeps 0.
    f32 mapAmounts[MapSlots] = {};
};

// Faces of one object that share a material. The numbers count within that object's face list and
// are checked against it in `buildObject`, not while reading.
struct S3DSFaceGroup
{
    core::stringc materialName;
    std::vector<u16> faceNumbers;
};

// The raw arrays of one object. A face takes four entries of `faces`, and positions and texture
// coordinates may differ in number, so `addFace` checks a corner's index against both.
struct Object
{
    std::vector<f32> positions; // x, y, z as stored
    std::vector<u16> faces;     // a, b, c, flags
    std::vector<f32> texCoords; // u, v as stored
    std::vector<S3DSFaceGroup> groups;
};

// One chunk: its id, where its payload starts and where it ends (never past its parent's end).
struct Chunk
{
    u16 id;
    size_t payload;
    size_t end;
};

// Walks the chunks between `position` and `end`. `handle` returns where the walk goes on: the chunk's end, or
// its payload for a chunk that is entered (its children then belong to this walk). A chunk shorter than its
// header ends the walk, so every step moves forward.
template <class Handle>
void walkChunks(std::span<const u8> bytes, size_t position, size_t end, Handle&& handle)
{
    // The first test guards the subtraction: the values are unsigned, and a position past the end
    // would wrap to a huge remainder.
    while (position <= end && end - position >= HeaderSize)
    {
        core::ByteReader head(bytes.subspan(position, HeaderSize));
        const u16 id = head.u16le();
        const s32 length = head.s32le();
        // The length is read as signed, so a negative one also lands here instead of turning into
        // a jump of gigabytes.
        if (length < s32(HeaderSize))
            return;
        // The length is compared with what is left rather than added first, which cannot overflow.
        // At position 100 with end 150, a length of 80 gives the end 150.
        const size_t chunkEnd = end - position < size_t(length) ? end : position + size_t(length);
        position = handle(Chunk{id, position + HeaderSize, chunkEnd});
    }
}

// The state of one load. `walkTop` has to run before `finish`, and the bytes behind the span must
// outlive the object, as chunks are read from them in place.
class Load
{
public:
    Load(ISceneManager* manager, io::IFileSystem* fileSystem, std::span<const u8> bytes, const io::path& name)
        : manager_(manager),
          fileSystem_(fileSystem),
          bytes_(bytes),
          fileName_(name)
    {
    }

    void walkTop(size_t position, size_t end)
    {
        walkChunks(bytes_, position, end, [&](const Chunk& c) { return topChunk(c); });
    }

    IAnimatedMesh* finish();

private:
    // The subtraction cannot wrap: `walkChunks` hands out a chunk when a whole header fits, and
    // its end lies at or behind its payload.
    core::ByteReader payload(const Chunk& c) const
    {
        return core::ByteReader(bytes_.subspan(c.payload, c.end - c.payload));
    }

    size_t topChunk(const Chunk& c)
    {
        // The editor chunk 0x3D3D is entered, so objects and materials inside it come back to this
        // same switch. Other ids are jumped over whole.
        switch (c.id)
        {
        case 0x0002:
        {
            core::ByteReader in = payload(c);
            const u16 version = in.u16le();
            // A different version is logged and the load goes on. A chunk too short to hold a
            // version says nothing.
            if (in.ok() && version != 3)
                Logging::log("3ds file version is other than 3.", LOG_ERROR);
            return c.end;
        }
        case 0x3D3D:
            return c.payload;
        case 0x4000:
        {
            core::ByteReader in = payload(c);
            in.zeroTerminated(); // object names do not reach the mesh
            Object object;
            if (in.ok())
                walkChunks(bytes_, c.payload + in.position(), c.end,
                           [&](const Chunk& child) { return objectChunk(child, object); });
            // Stored even when it has no faces; `finish` looks at whether there are objects at all
            // before it requests textures for the materials.
            objects_.push_back(std::move(object));
            return c.end;
        }
        case 0xAFFF:
            readMaterial(c);
            return c.end;
        default:
            return c.end;
        }
    }

    // Replaces `values` by `count` records of `width` floats, which must fill the rest of the chunk exactly;
    // otherwise leaves them empty.
    static bool readFloats(core::ByteReader& in, u16 count, u32 width, std::vector<f32>& values)
    {
        // A second chunk of the same kind in an object replaces the first, and a bad second one
        // leaves nothing.
        values.clear();
        // Ten vertices of three floats need exactly 120 bytes after the count. The check comes
        // before the resize, so the allocation is covered by bytes really present.
        if (!in.ok() || in.remaining() != size_t(4 * width) * count)
            return false;
        values.resize(size_t(width) * count);
        for (f32& value : values)
            value = in.f32le();
        return true;
    }

    size_t objectChunk(const Chunk& c, Object& object)
    {
        core::ByteReader in = payload(c);
        // The mesh chunk 0x4100 and the face list 0x4120 send the walk on into their children,
        // which therefore fill the same `object` as their parent.
        switch (c.id)
        {
        case 0x4100:
            return c.payload;
        case 0x4110:
        {
            const u16 count = in.u16le();
            if (!readFloats(in, count, 3, object.positions))
                Logging::log("Invalid size of vertices found in 3ds file", core::stringc(u32(count)), LOG_ERROR);
            return c.end;
        }
        case 0x4120:
        {
            const u16 declared = in.u16le();
            // The declared count is cut to the whole faces present at eight bytes each: 100
            // declared with 160 bytes left gives 20.
            const size_t count = std::min<size_t>(declared, in.remaining() / 8);
            object.faces.resize(4 * count);
            for (u16& value : object.faces)
                value = in.u16le();
            // The face list's children (material and smoothing groups) follow its faces.
            return c.payload + in.position();
        }
        case 0x4130:
        {
            S3DSFaceGroup group;
            group.materialName = in.zeroTerminated();
            const u16 declared = in.u16le();
            group.faceNumbers.resize(std::min<size_t>(declared, in.remaining() / 2));
            for (u16& face : group.faceNumbers)
                face = in.u16le();
            // A group cut short keeps the name and numbers it got. It is dropped when the read
            // failed and brought neither.
            if (in.ok() || !group.materialName.empty() || !group.faceNumbers.empty())
                object.groups.push_back(std::move(group));
            return c.end;
        }
        case 0x4140:
        {
            const u16 count = in.u16le();
            if (!readFloats(in, count, 2, object.texCoords))
                Logging::log("Invalid size of tcoords found in 3ds file.", LOG_WARNING);
            return c.end;
        }
        default:
            return c.end;
        }
    }

    // A percentage sub-chunk at the start of `in`; the destination keeps its value for another form.
    static void readPercent(core::ByteReader in, f32& destination)
    {
        // The reader came in by value, so the caller's own position stays at the sub-chunk.
        const u16 id = in.u16le();
        in.s32le();
        if (id == 0x0030)
        {
            // The integer form counts in hundredths, 25 becoming 0.25. The float form below is
            // taken without scaling.
            const s16 value = in.s16le();
            if (in.ok())
                destination = f32(value) / 100.0f;
        }
        else if (id == 0x0031)
        {
            const f32 value = in.f32le();
            if (in.ok())
                destination = value;
        }
        else if (in.ok())
            Logging::log("Unknown percentage chunk in 3Ds file.", LOG_WARNING);
    }

    static void readColor(core::ByteReader in, video::SColor& destination)
    {
        const u16 id = in.u16le();
        in.s32le();
        u32 channels[3] = {};
        // The ids 0x0010 and 0x0013 hold three floats, 0x0011 and 0x0012 three bytes. Floats are
        // clamped before they become unsigned, so that -0.5 gives 0 and 2.0 gives 255.
        if (id == 0x0010 || id == 0x0013)
            for (u32& channel : channels)
                channel = u32(std::clamp(core::saturatingCast<s32>(in.f32le() * 255.0f), 0, 255));
        else if (id == 0x0011 || id == 0x0012)
            for (u32& channel : channels)
                channel = in.byte();
        else
        {
            if (in.ok())
                Logging::log("Unknown size of color chunk in 3Ds file.", LOG_WARNING);
            return;
        }
        // The channels are assigned together or not at all: a truncated colour leaves the
        // destination as it was.
        if (in.ok())
            destination = video::SColor(255, channels[0], channels[1], channels[2]);
    }

    // Text of a payload up to its first zero byte, or the whole payload.
    static core::stringc payloadText(core::ByteReader in) { return in.fixedString(in.remaining()); }

    void readMaterial(const Chunk& chunk)
    {
        S3DSMaterialEntry entry;
        // The map chunk entered last. File names and matrix values follow it as separate chunks of
        // the same walk, so this variable is what ties them to their map.
        u16 currentMap = 0;
        walkChunks(bytes_, chunk.payload, chunk.end,
                   [&](const Chunk& c)
                   {
                       core::ByteReader in = payload(c);
                       video::SMaterial& m = entry.material;
                       switch (c.id)
                       {
                       case 0xA000:
                       {
                           const core::stringc name = payloadText(in);
                           if (!name.empty())
                               entry.name = name;
                           return c.end;
                       }
                       case 0xA010:
                           readColor(in, m.AmbientColor);
                           return c.end;
                       case 0xA020:
                           readColor(in, m.DiffuseColor);
                           return c.end;
                       case 0xA030:
                           readColor(in, m.SpecularColor);
                           return c.end;
                       case 0xA040:
                           readPercent(in, m.Shininess);
                           // The scale is turned round: a stored 25 percent gives (1 - 0.25) * 128
                           // = 96.
                           m.Shininess = (1.0f - m.Shininess) * 128.0f;
                           return c.end;
                       case 0xA050:
                       {
                           f32 transparency = 0.0f;
                           readPercent(in, transparency);
                           // The amount is kept in `MaterialTypeParam`, from which `buildObject`
                           // derives the alpha of the vertices. Zero, a negative value or an
                           // unreadable one makes the material solid.
                           if (transparency > 0.0f)
                           {
                               m.MaterialTypeParam = transparency;
                               m.MaterialType = video::MATERIAL_TRANSPARENT_VERTEX_ALPHA;
                           }
                           else
                               m.MaterialType = video::MATERIAL_SOLID;
                           return c.end;
                       }
                       case 0xA081:
                           m.BackfaceCulling = false;
                           return c.end;
                       case 0xA085:
                           m.Wireframe = true;
                           return c.end;
                       case 0xA100:
                       {
                           const s16 shading = in.s16le();
                           // Without this test a truncated chunk could pass for one of the shading
                           // values below. Values other than 0, 1 and 2 leave the flags alone.
                           if (!in.ok())
                               return c.end;
                           if (shading == 0)
                               m.Wireframe = true;
                           else if (shading == 1)
                           {
                               m.Wireframe = false;
                               m.GouraudShading = false;
                               m.NormalizeNormals = false;
                           }
                           else if (shading == 2)
                           {
                               m.Wireframe = false;
                               m.GouraudShading = true;
                               m.NormalizeNormals = false;
                           }
                           return c.end;
                       }
                       case 0xA200:
                       case 0xA204:
                       case 0xA210:
                       case 0xA220:
                       case 0xA230:
                       {
                           currentMap = c.id;
                           // A copy looks ahead, so `in` still stands at the start of the payload
                           // for `readPercent`.
                           core::ByteReader sub = in;
                           const u16 next = sub.u16le();
                           const s32 length = sub.s32le();
                           // An amount at the very start is consumed here and the walk resumes
                           // behind it. For 0xA220 it is not taken; the walk then passes over it
                           // as an unknown chunk.
                           if (c.id != 0xA220 && sub.ok() && (next == 0x0030 || next == 0x0031) &&
                               length >= s32(HeaderSize))
                           {
                               readPercent(in, entry.mapAmounts[mapSlot(c.id)]);
                               // The step is at least a header long and ends at the map chunk's
                               // end at the latest, so the walk moves forward and stays inside the
                               // parent.
                               return c.end - c.payload < size_t(length) ? c.end : c.payload + size_t(length);
                           }
                           return c.payload; // the map's own chunks follow in this walk
                       }
                       case 0xA300:
                       {
                           // A file name before the first map chunk finds `currentMap` at 0, gets
                           // the slot `MapSlots` and is dropped by the test below.
                           const u32 slot = mapSlot(currentMap);
                           if (slot < MapSlots)
                               entry.mapFiles[slot] = payloadText(in);
                           return c.end;
                       }
                       case 0xA354:
                       case 0xA356:
                       case 0xA358:
                       case 0xA35A:
                       {
                           const f32 value = in.f32le();
                           if (in.ok())
                           {
                               // The ids go up in twos and pick the matrix element by half their
                               // distance: 0xA358 gives (4 / 2) = 2 and so element 8. Values after
                               // 0xA200 go to layer 0, others to layer 1.
                               static constexpr u32 Elements[] = {0, 5, 8, 9};
                               const u32 layer = currentMap == 0xA200 ? 0 : 1;
                               m.TextureLayer[layer].getTextureMatrix()[Elements[(c.id - 0xA354) / 2]] = value;
                           }
                           return c.end;
                       }
                       default:
                           return c.end;
                       }
                   });
        materials_.push_back(std::move(entry));
    }

    static u32 mapSlot(u16 id)
    {
        for (u32 slot = 0; slot < MapSlots; ++slot)
            if (MapIds[slot] == id)
                return slot;
        // The answer for an id that is no map; callers with a free id must test for it before
        // indexing.
        return MapSlots;
    }

    // The map's texture by its stored name, else beside the model. `fresh` says whether this request brought
    // it into the driver's cache.
    video::ITexture* findMapTexture(const core::stringc& mapFile, bool& fresh)
    {
        video::IVideoDriver* driver = manager_->getVideoDriver();
        fresh = false;
        if (!driver)
            return nullptr;
        // The second name is tried also when the first exists but does not load.
        const io::path candidates[2] = {mapFile, fileSystem_->getDirectoryPart(fileName_) + "/" +
                                                     fileSystem_->getBaseName(mapFile, true)};
        for (const io::path& name : candidates)
            if (fileSystem_->fileExists(name))
            {
                // This has to be asked before `getTexture`, which would put the texture into the
                // cache and make it look old. Both spellings of the name are tried.
                fresh = !driver->findTexture(name) && !driver->findTexture(fileSystem_->getAbsolutePath(name));
                if (video::ITexture* texture = driver->getTexture(name))
                    return texture;
            }
        // A candidate that exists but does not load may have left the flag set.
        fresh = false;
        return nullptr;
    }

    void applyMapTextures(video::SMaterial& material, const S3DSMaterialEntry& entry)
    {
        // The order matters because the maps share two layers. Opacity replaces the texture in
        // layer 0, reflection pushes that one to layer 1, and bump then overwrites layer 1; the
        // last map found also decides the material type.
        for (u32 slot : {MAP_TEXTURE, MAP_OPACITY, MAP_REFLECTION, MAP_BUMP})
        {
            const core::stringc& mapFile = entry.mapFiles[slot];
            if (mapFile.empty())
                continue;
            bool fresh = false;
            video::ITexture* texture = findMapTexture(mapFile, fresh);
            if (!texture)
            {
                Logging::log("Could not load a texture for entry in 3ds file", mapFile, LOG_WARNING);
                continue;
            }
            switch (slot)
            {
            case MAP_TEXTURE:
                material.TextureLayer[0].Texture = texture;
                break;
            case MAP_OPACITY:
                material.TextureLayer[0].Texture = texture;
                material.MaterialType = video::MATERIAL_TRANSPARENT_ADD;
                break;
            case MAP_REFLECTION:
                // The base texture has to move before layer 0 is overwritten on the next line, or
                // it would be lost.
                material.TextureLayer[1].Texture = material.TextureLayer[0].Texture;
                material.TextureLayer[0].Texture = texture;
                material.MaterialType = video::MATERIAL_REFLECTION_2_LAYER;
                break;
            default:
                material.TextureLayer[1].Texture = texture;
                // The cached texture is converted once, by the request that loaded it.
                if (fresh)
                    manager_->getVideoDriver()->convertToNormalMap(texture, 10.0f * entry.mapAmounts[MAP_BUMP]);
                material.MaterialType = video::MATERIAL_PARALLAX_MAP_SOLID;
                material.MaterialTypeParam = 0.035f;
                break;
            }
        }
    }

    void buildObject(const Object& object);
    void addFace(u32 slot, const Object& object, u32 face, video::SColor color);

    ISceneManager* manager_;
    io::IFileSystem* fileSystem_;
    std::span<const u8> bytes_;
    io::path fileName_;
    std::vector<S3DSMaterialEntry> materials_;
    std::vector<Object> objects_;
    // One current buffer per material, then one for faces of no group; the buffers that filled up follow.
    std::vector<RefPtr<Buffer>> current_;
    std::vector<RefPtr<Buffer>> full_;
    // A buffer holding more vertices than this is closed before the next face; `finish` sets it.
    u32 limit_ = 0;
};

void Load::addFace(u32 slot, const Object& object, u32 face, video::SColor color)
{
    // A reference into `current_`, so replacing a full buffer below also redirects later faces of
    // this slot. The slot behind the materials gets its buffer here at first use and keeps a
    // default material.
    RefPtr<Buffer>& target = current_[slot];
    if (!target)
    {
        target = makeRef<Buffer>();
        if (slot < materials_.size())
        {
            target->getMaterial() = materials_[slot].material;
            applyMapTextures(target->getMaterial(), materials_[slot]);
        }
    }
    if (target->vertices.size() > limit_)
    {
        auto next = makeRef<Buffer>();
        next->getMaterial() = target->getMaterial();
        full_.push_back(target);
        target = next;
    }
    const size_t vertexCount = object.positions.size() / 3, texCoordCount = object.texCoords.size() / 2;
    // Declared outside the loop on purpose of the fallback: a corner whose index is out of range
    // repeats the values of the corner before it, or zeros for the first.
    core::vector3df position;
    core::vector2df texCoords;
    const u32 first = target->vertices.size();
    for (u32 corner = 0; corner < 3; ++corner)
    {
        const u16 i = object.faces[4 * face + corner];
        // Y and Z change places, (1, 2, 3) becoming (1, 3, 2), and v is flipped below, 0.25
        // becoming 0.75.
        if (i < vertexCount)
            position = {object.positions[3 * i], object.positions[3 * i + 2], object.positions[3 * i + 1]};
        if (i < texCoordCount)
            texCoords = {object.texCoords[2 * i], 1.0f - object.texCoords[2 * i + 1]};
        target->vertices.push_back(video::SVertex(position, {0, 0, 0}, color, texCoords));
    }
    // Taken after the three pushes, since a growing array may move its vertices.
    video::SVertex* v = &target->vertices[first];
    // Swapping two axes mirrors the triangle, so the cross product and the indices below both run
    // 0, 2, 1. Changing one without the other would turn the normals against the faces.
    core::vector3df normal = (v[2].position - v[0].position).crossProduct(v[1].position - v[0].position);
    const f64 lengthSquared = f64(normal.X) * normal.X + f64(normal.Y) * normal.Y + f64(normal.Z) * normal.Z;
    // Squares are formed in double, where very small or large components neither vanish nor
    // overflow. A triangle without area keeps a zero normal.
    if (lengthSquared != 0.0)
    {
        const f64 length = std::sqrt(lengthSquared);
        normal = {f32(normal.X / length), f32(normal.Y / length), f32(normal.Z / length)};
    }
    for (u32 corner = 0; corner < 3; ++corner)
        v[corner].normal = normal;
    target->indices.push_back(u16(first));
    target->indices.push_back(u16(first + 2));
    target->indices.push_back(u16(first + 1));
}

void Load::buildObject(const Object& object)
{
    const u32 faceCount = u32(object.faces.size() / 4);
    // Marks faces named by some group; the rest go to the default slot at the end. A face named by
    // two known groups is added twice.
    std::vector<bool> listed(faceCount, false);
    for (const S3DSFaceGroup& group : object.groups)
    {
        u32 slot = 0;
        while (slot < materials_.size() && !(materials_[slot].name == group.materialName))
            ++slot;
        if (slot == materials_.size())
        {
            // Faces of an unknown material are marked although nothing is added, which keeps them
            // out of the default buffer as well.
            Logging::log("Found no matching material for Group in 3ds file.", LOG_WARNING);
            for (u16 face : group.faceNumbers)
                if (face < faceCount)
                    listed[face] = true;
            continue;
        }
        // Read from the stored entry, not from the buffer, whose type and parameter
        // `applyMapTextures` may have changed. A transparency of 0.2 gives 255 - 51 = 204 as
        // alpha.
        const video::SMaterial& material = materials_[slot].material;
        video::SColor color = material.DiffuseColor;
        if (material.MaterialType == video::MATERIAL_TRANSPARENT_VERTEX_ALPHA)
            color.setAlpha(
                u32(255 - std::clamp(core::saturatingCast<s32>(material.MaterialTypeParam * 255.0f), 0, 255)));
        for (u16 face : group.faceNumbers)
            if (face < faceCount)
            {
                listed[face] = true;
                addFace(slot, object, face, color);
            }
    }
    const u32 defaultSlot = u32(materials_.size());
    for (u32 face = 0; face < faceCount; ++face)
        if (!listed[face])
            addFace(defaultSlot, object, face, video::SColor(0xFFFFFFFF));
}

IAnimatedMesh* Load::finish()
{
    const u32 maxPrimitives =
        manager_->getVideoDriver() ? manager_->getVideoDriver()->getMaxPrimitiveCount() : 0xFFFFFFFFu;
    // A buffer at the limit still takes one face: 65532 vertices grow to 65535, which 16-bit
    // indices reach. With a maximum of 100 the limit is 97, so a buffer ends at 99 vertices; below
    // 3 it takes a single face.
    limit_ = maxPrimitives > 65534 ? 65532 : (maxPrimitives >= 3 ? maxPrimitives - 3 : 0);
    current_.resize(materials_.size() + 1);
    // Material buffers are made up front, in file order, so their textures are requested in that
    // order and also for materials that no face uses.
    if (!objects_.empty())
        for (u32 slot = 0; slot < materials_.size(); ++slot)
        {
            current_[slot] = makeRef<Buffer>();
            current_[slot]->getMaterial() = materials_[slot].material;
            applyMapTextures(current_[slot]->getMaterial(), materials_[slot]);
        }
    for (const Object& object : objects_)
        buildObject(object);

    auto mesh = makeRef<CMesh>();
    // Buffers closed early go behind the current ones, so the leading part of the mesh stays in
    // material order.
    current_.insert(current_.end(), full_.begin(), full_.end());
    for (RefPtr<Buffer>& buffer : current_)
    {
        if (!buffer || buffer->vertices.empty() || buffer->indices.empty())
            continue;
        IMeshTools* tools = manager_->getMeshTools();
        // The parallax material needs vertices with tangents. If the conversion gives nothing, the
        // plain buffer is added instead.
        if (buffer->getMaterial().MaterialType == video::MATERIAL_PARALLAX_MAP_SOLID && tools)
        {
            if (RefPtr<IMeshBuffer> converted = convertToTangents(*tools, *buffer))
            {
                converted->recalculateBoundingBox();
                mesh->addMeshBuffer(converted.get());
                continue;
            }
        }
        buffer->recalculateBoundingBox();
        mesh->addMeshBuffer(buffer.get());
    }
    mesh->recalculateBoundingBox();
    return wrapStaticMesh(*mesh, ANIMATED_MESH_3DS);
}

} // namespace

C3DSMeshLoader::C3DSMeshLoader(ISceneManager* manager, io::IFileSystem* fileSystem)
    : manager_(manager),
      fileSystem_(fileSystem)
{
}

bool C3DSMeshLoader::isLoadableExtension(const io::path& fileName) const { return hasExtension(fileName, "3ds"); }

IAnimatedMesh* C3DSMeshLoader::createMesh(io::IReadFile* file)
{
    if (!file)
        return nullptr;
    const std::optional<ISceneManager*> manager = managerForLoad(manager_, file);
    if (!manager)
        return nullptr;
    // Lives here because the span may point into it, and `load` reads through that span until
    // `finish` is done.
    std::vector<u8> storage;
    const std::optional<std::span<const u8>> bytes = io::viewRest(*file, storage);
    if (!bytes)
        return nullptr;
    core::ByteReader head(*bytes);
    const u16 id = head.u16le();
    const s32 length = head.s32le();
    if (!head.ok() || id != ChunkMain)
        return nullptr;
    // A main chunk with an impossible length is walked as empty and gives a mesh without buffers,
    // not null. A length beyond the data is cut to it.
    const size_t end = length < s32(HeaderSize) ? HeaderSize : std::min(bytes->size(), size_t(length));
    Load load(*manager, fileSystem_.get(), *bytes, file->getFileName());
    load.walkTop(HeaderSize, end);
    return load.finish();
}

} // namespace kel::scene
