/*
 * Reads a b3d chunk tree into a skinned mesh, with nodes becoming joints. A stack of open chunks
 * bounds the reads, and a failing step stops the whole load. File vertices are gathered first and
 * copied into buffers as triangle lists use them; the chain of copies kept for a vertex later
 * spreads bone weights to all its places. Records refer backwards by number: brushes to textures,
 * triangle lists to brushes and vertices, and bones to vertices that triangles have already
 * copied. The mesh is finalized once the whole tree has been read.
 */
#include "scene/formats/b3d/CB3dMeshLoader.h"

#include "io/FileBytes.h"
#include "kel/core/ByteReader.h"
#include "kel/core/Logging.h"
#include "kel/core/math.h"
#include "kel/core/numbers.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/io/matchFileExtension.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/common/managerForLoad.h"
#include "scene/formats/levels/LevelBuild.h"
#include "scene/mesh/CSkinnedMesh.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace kel::scene
{
namespace
{

// A buffer holds at most this many vertices, so that 16-bit indices reach them all.
constexpr u32 MaxBufferVertices = 65536;
// Nodes nest by recursion; deeper files are refused.
constexpr u32 MaxNodeDepth = 256;
// Stands for an empty texture slot, a vertex not yet linked to a buffer and a key run without a
// movable key.
constexpr s32 None = -1;

// An open chunk. The name is a view into the file's bytes and holds as long as the storage in
// `Reader::read` does.
struct SB3dChunk
{
    std::string_view name;
    size_t start = 0;
    size_t end = 0;
};

struct SB3dTexture
{
    io::path name;
    s32 flags = 0;
    s32 blend = 0;
    f32 positionU = 0, positionV = 0, scaleU = 1, scaleV = 1, rotation = 0;
};

// A brush with the material derived from it. The entries of `textures` are indices into
// `textures_`, and `deriveMaterial` moves the used ones to the front.
struct SB3dBrush
{
    video::SMaterial material;
    f32 red = 1, green = 1, blue = 1, alpha = 1, shininess = 0;
    s32 blend = 1;
    s32 effects = 0;
    std::array<s32, 4> textures{None, None, None, None};
};

// Where a base vertex was copied: the buffer and the vertex there.
struct Copy
{
    u32 buffer;
    u32 vertex;
    // Index in `copies_` of the copy made before this one for the same base vertex, or `NoCopy` at
    // the end of the chain.
    u32 next;
};
constexpr u32 NoCopy = ~0u;

bool sameWithin(const core::vector3df& a, const core::vector3df& b)
{
    return core::equals(a.X, b.X, core::ROUNDING_ERROR_f32) && core::equals(a.Y, b.Y, core::ROUNDING_ERROR_f32) &&
           core::equals(a.Z, b.Z, core::ROUNDING_ERROR_f32);
}

// A key channel's run compression: a run of equal values keeps its first key and one that moves to the run's
// last frame. `keep` gives the form in which values are remembered.
template <class Value>
struct KeyRun
{
    // `last` is the index of the newest key once there are two; `previous` and `current` are the
    // values of the newest two. Equal values A, A, A, B at frames 0 to 3 leave the keys 0:A, 2:A
    // and 3:B.
    s32 last = None;
    Value previous{}, current{};
    bool first = true;

    template <class Keys, class Same, class Keep, class Add>
    void take(Keys& keys, f32 frame, const Value& value, Same same, Keep keep, Add add)
    {
        // The newest key may be moved only if the one before it has the same value. With A, B, B
        // the second B needs a key of its own, since stretching the first B would change the
        // motion between A and B.
        if (last != None && same(previous, current))
        {
            if (same(value, current))
            {
                // The run goes on, so its closing key slides to this frame and no key is added.
                keys[u32(last)].frame = frame;
                return;
            }
            previous = current;
        }
        else if (last == None && first)
        {
            add(frame, value);
            previous = keep(value);
            first = false;
            return;
        }
        else if (last != None)
            previous = current;
        add(frame, value);
        // Relies on `add` having put exactly one key at the end of `keys`.
        last = s32(keys.size()) - 1;
        // The stored key has the value as read; what later values are compared with has gone
        // through `keep`.
        current = keep(value);
    }
};

// The state of one read.
class Reader
{
public:
    // The mesh and the file are held by reference and must outlive the reader. Without a manager
    // the driver, file system and parameters are null, and the steps that need them fall back or
    // do nothing.
    Reader(CSkinnedMesh& mesh, io::IReadFile& file, ISceneManager* manager)
        : mesh_(mesh),
          file_(file),
          driver_(manager ? manager->getVideoDriver() : nullptr),
          fileSystem_(manager ? manager->getFileSystem() : nullptr),
          parameters_(manager ? manager->getParameters() : nullptr)
    {
    }

    bool read();

private:
    bool fail(const c8* message)
    {
        Logging::log(message, file_.getFileName(), LOG_ERROR);
        return false;
    }
    bool truncated() { return fail("B3dMeshLoader: File ends inside a chunk. Loading failed"); }
    // Reads a chunk header and enters the chunk.
    bool enterChunk();
    // Measured against the innermost open chunk, so a loop over records has to close the chunks it
    // enters before it asks again.
    bool inChunk() const { return in_.position() < chunks_.back().end; }
    bool leaveChunk()
    {
        // Closing does not seek: the position stays where the last record ended. A read that ran
        // past the file is noticed here at the latest, which lets the record loops go without a
        // check per field.
        chunks_.pop_back();
        return in_.ok() || truncated();
    }
    bool skipChunk(const c8* message);
    core::stringc readString();

    bool readTexturesChunk();
    bool readBrushesChunk();
    bool readNodeChunk(SSkinJoint* parent, std::optional<u32> enclosingMesh, u32 depth);
    bool readMeshChunk(SSkinJoint* joint);
    bool readVerticesChunk(SSkinJoint* joint);
    bool readTrianglesChunk(u32 bufferNumber, u32 verticesStart);
    bool readBoneChunk(SSkinJoint* joint, u32 verticesStart);
    bool readKeysChunk(SSkinJoint* joint);
    bool readAnimationChunk();
    void deriveMaterial(SB3dBrush& brush);
    void loadBrushTextures(SB3dBrush& brush);
    io::path texturePath(const io::path& name) const;
    void computeNormals(u32 bufferNumber);
    void reserveForTriangles(u32 bufferNumber, u32 verticesStart);
    // A further buffer with the material of buffer `full`, for the triangles that no longer fit there.
    u32 continueBuffer(u32 full);
    u32 appendVertex(u32 base, u32 bufferNumber, const SB3dBrush* colouring);

    CSkinnedMesh& mesh_;
    io::IReadFile& file_;
    video::IVideoDriver* driver_;
    io::IFileSystem* fileSystem_;
    io::IAttributes* parameters_;
    core::ByteReader in_;
    std::vector<SB3dChunk> chunks_;
    std::vector<SB3dBrush> brushes_;
    std::vector<SB3dTexture> textures_;
    std::vector<video::SVertexTwoCoords> baseVertices_;
    // Per base vertex: its vertex in the buffer it is linked to, and that buffer, or None for both.
    std::vector<s32> vertexLinks_, bufferLinks_;
    // Per base vertex its first copy, and the copies chained; every copy takes the vertex's weights.
    std::vector<u32> firstCopy_;
    // Shared storage of the chains that start in `firstCopy_`. Entries are appended and refer to
    // each other by index, so growth does not break them.
    std::vector<Copy> copies_;
    // Per buffer, the base vertex of each of its vertices.
    std::vector<std::vector<u32>> sources_;
    // Number of the first base vertex of the mesh read last. Vertex numbers in the file count from
    // their own mesh and get such a start added.
    u32 verticesStart_ = 0;
    // This and the next flag describe the vertex chunk read last and are cleared at the start of a
    // mesh.
    bool normalsInFile_ = false;
    bool hasVertexColors_ = false;
    // Cleared by the first warning about surplus textures, so one read reports them once.
    bool showWarning_ = true;
};

bool Reader::read()
{
    // Must live through the whole read, because the reader and the chunk names may look into it.
    std::vector<u8> storage;
    const std::optional<std::span<const u8>> bytes = io::viewRest(file_, storage);
    if (!bytes)
        return fail("B3dMeshLoader: Could not read the file. Loading failed");
    in_ = core::ByteReader(*bytes);
    if (!enterChunk() || chunks_.back().name != "BB3D")
        return fail("File is not a b3d file. Loading failed (No header found)");
    // The version number is passed over; no version is refused.
    in_.s32le();
    while (inChunk())
    {
        if (!enterChunk())
            return false;
        const std::string_view name = chunks_.back().name;
        bool going = true;
        // The order in the file counts. A brush that comes before its textures finds no such
        // numbers and loses them, and a mesh before its brushes gets none.
        if (name == "TEXS")
            going = readTexturesChunk();
        else if (name == "BRUS")
            going = readBrushesChunk();
        else if (name == "NODE")
            going = readNodeChunk(nullptr, std::nullopt, 0);
        else
            going = skipChunk("Unknown chunk found in mesh base - skipping");
        if (!going)
            return false;
    }
    return leaveChunk();
}

bool Reader::enterChunk()
{
    // The size that follows the four-byte name covers the payload alone, unlike a length that
    // includes the header. A chunk of size 0 is thus entered and left at once.
    const size_t start = in_.position();
    const std::span<const u8> name = in_.span(4);
    const s32 size = in_.s32le();
    if (!in_.ok())
        return truncated();
    if (size < 0)
        return fail("B3dMeshLoader: Chunk of negative size found. Loading failed");
    // A chunk claiming more than the file holds ends with the file; a record crossing that end fails the read.
    const size_t end = std::min<u64>(u64(in_.position()) + u64(size), in_.size());
    chunks_.push_back({std::string_view(reinterpret_cast<const c8*>(name.data()), 4), start, end});
    return true;
}

bool Reader::skipChunk(const c8* message)
{
    Logging::log(message, LOG_INFORMATION);
    // Seeks from wherever reading stands, so it also works for a chunk whose payload was partly
    // read.
    in_.seek(chunks_.back().end);
    return leaveChunk();
}

core::stringc Reader::readString()
{
    const std::span<const u8> rest = in_.bytes().subspan(in_.position());
    const auto zero = std::find(rest.begin(), rest.end(), u8(0));
    const size_t length = size_t(zero - rest.begin());
    // Copies the text out before the position moves past it and its zero byte.
    core::stringc text(std::string_view(reinterpret_cast<const c8*>(rest.data()), length));
    // The string also ends at the end of the file.
    in_.skip(zero == rest.end() ? length : length + 1);
    return text;
}

bool Reader::readTexturesChunk()
{
    while (inChunk())
    {
        SB3dTexture& texture = textures_.emplace_back();
        core::stringc name = readString();
        // Paths are stored with forward slashes, which the later lookups and the joining with "/"
        // expect.
        for (u32 i = 0; i < name.size(); ++i)
            if (name[i] == '\\')
                name[i] = '/';
        texture.name = name;
        texture.flags = in_.s32le();
        texture.blend = in_.s32le();
        for (f32* field : {&texture.positionU, &texture.positionV, &texture.scaleU, &texture.scaleV, &texture.rotation})
            *field = in_.f32le();
    }
    return leaveChunk();
}

bool Reader::readBrushesChunk()
{
    // Texture slots per brush, the same for the whole chunk. With 6 slots the first 4 are used and
    // 2 more are read past in each record.
    const u32 count = in_.u32le();
    const u32 used = std::min(count, 4u);
    const u32 excess = count - used;
    while (inChunk())
    {
        SB3dBrush& brush = brushes_.emplace_back();
        // The brush's name is read to get past it; meshes refer to brushes by number.
        readString();
        for (f32* field : {&brush.red, &brush.green, &brush.blue, &brush.alpha, &brush.shininess})
            *field = in_.f32le();
        brush.blend = in_.s32le();
        brush.effects = in_.s32le();
        for (u32 slot = 0; slot < used; ++slot)
        {
            const u32 number = in_.u32le();
            // An empty slot is stored as -1, which is 4294967295 unsigned and fails the same test
            // as a number that is too large.
            brush.textures[slot] = number < textures_.size() ? s32(number) : None;
        }
        // Checked before the loop, so that a huge slot count fails at once instead of running
        // through billions of reads.
        if (!in_.holds(excess, 4))
            return truncated();
        for (u32 k = 0; k < excess; ++k)
            if (in_.s32le() != None && showWarning_)
            {
                Logging::log("Too many textures used in one material", file_.getFileName(), LOG_WARNING);
                showWarning_ = false;
            }
        deriveMaterial(brush);
    }
    return leaveChunk();
}

void Reader::deriveMaterial(SB3dBrush& brush)
{
    std::array<s32, 4>& slots = brush.textures;
    // Flag 65536 sends the first texture to the second place. If no other texture is there, the
    // partition below brings it back to the front.
    if (slots[0] != None && (textures_[u32(slots[0])].flags & 65536) != 0)
        std::swap(slots[0], slots[1]);
    // Closes gaps and keeps the order: {None, 3, None, 5} becomes {3, 5, None, None}. From here on
    // a set second slot means at least two textures.
    std::stable_partition(slots.begin(), slots.end(), [](s32 slot) { return slot != None; });

    video::SMaterial& material = brush.material;
    const s32 flags = slots[0] != None ? textures_[u32(slots[0])].flags : 0;
    // Writing depth is switched off together with the blending type. It is used for a brush alpha
    // other than 1 and for effect 32.
    auto translucent = [&material]
    {
        material.MaterialType = video::MATERIAL_TRANSPARENT_VERTEX_ALPHA;
        material.ZWriteEnable = false;
    };
    // The first case that fits wins: two textures, then the first texture's flags 2, 4 and 64 or
    // 128, then the brush's alpha. An opaque brush with two textures becomes a lightmap without
    // lighting, and blend 5 on the second picks the doubled form.
    if (slots[1] != None)
    {
        if (brush.alpha == 1.0f)
        {
            material.MaterialType =
                textures_[u32(slots[1])].blend == 5 ? video::MATERIAL_LIGHTMAP_M2 : video::MATERIAL_LIGHTMAP;
            material.Lighting = false;
        }
        else
            translucent();
    }
    else if (slots[0] != None && (flags & 2) != 0)
    {
        material.MaterialType = video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL;
        material.ZWriteEnable = false;
    }
    else if (slots[0] != None && (flags & 4) != 0)
        material.MaterialType = video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL_REF;
    else if (slots[0] != None && (flags & (64 | 128)) != 0)
        material.MaterialType = video::MATERIAL_SPHERE_MAP;
    else if (brush.alpha == 1.0f)
        material.MaterialType = video::MATERIAL_SOLID;
    else
        translucent();

    // Also the vertex colour that `appendVertex` gives when the file has none of its own.
    material.DiffuseColor = video::SColorf(brush.red, brush.green, brush.blue, brush.alpha).toSColor();
    material.ColorMaterial = video::COLOR_MATERIAL_NONE;
    if ((brush.effects & 1) != 0)
    {
        material.AmbientColor = video::SColor(0xFFFFFFFF);
        material.Lighting = false;
    }
    else
        material.AmbientColor = material.DiffuseColor;
    if ((brush.effects & 2) != 0)
        material.ColorMaterial = video::COLOR_MATERIAL_DIFFUSE_AND_AMBIENT;
    if ((brush.effects & 4) != 0)
        material.GouraudShading = false;
    if ((brush.effects & 16) != 0)
        material.BackfaceCulling = false;
    // Stands after the choice of type because it overrides it, even for a lightmap or sphere map.
    if ((brush.effects & 32) != 0)
        translucent();
    material.Shininess = brush.shininess;
}

io::path Reader::texturePath(const io::path& name) const
{
    if (!fileSystem_)
        return name;
    // The search runs from the configured directory to the name as stored, then to the bare file
    // name beside the mesh. If none exists, the bare name is returned unchecked and the driver is
    // left to try it.
    const core::stringc directory = parameters_ ? parameters_->getString("B3D_TexturePath") : core::stringc();
    if (!directory.empty())
    {
        io::path candidate = io::path(directory) + "/" + name;
        if (fileSystem_->fileExists(candidate))
            return candidate;
    }
    if (fileSystem_->fileExists(name))
        return name;
    io::path baseName = fileSystem_->getBaseName(name);
    io::path besideMesh = fileSystem_->getDirectoryPart(file_.getFileName()) + "/" + baseName;
    if (fileSystem_->fileExists(besideMesh))
        return besideMesh;
    return baseName;
}

void Reader::loadBrushTextures(SB3dBrush& brush)
{
    if (!driver_)
        return;
    // The read borrows the driver's creation flags and gives every one of them back, also when memory runs out.
    const levels::TextureFlagsGuard flags(
        *driver_, {video::TEXTURE_ALWAYS_16_BIT, video::TEXTURE_ALWAYS_32_BIT, video::TEXTURE_OPTIMIZED_FOR_QUALITY,
                   video::TEXTURE_OPTIMIZED_FOR_SPEED, video::TEXTURE_CREATE_MIP_MAPS});
    driver_->setTextureCreationFlag(video::TEXTURE_ALWAYS_32_BIT, true);
    // With this parameter set, the mip map flag stays as the driver had it; otherwise flag 8 of
    // the texture decides.
    const bool keepMipMapSetting = parameters_ && parameters_->getBool("B3D_IgnoreMipmapFlag");
    for (u32 slot = 0; slot < 4; ++slot)
    {
        if (brush.textures[slot] == None)
            continue;
        const SB3dTexture& texture = textures_[u32(brush.textures[slot])];
        video::SMaterialLayer& layer = brush.material.TextureLayer[slot];
        // A brush comes here for every mesh and triangle list that uses it, and a layer filled
        // earlier is left alone. Brushes that nothing uses load no textures.
        if (texture.name.empty() || layer.Texture)
            continue;
        if (!keepMipMapSetting)
            driver_->setTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS, (texture.flags & 8) != 0);
        layer.Texture = driver_->getTexture(texturePath(texture.name));
        // Flags 16 and 32 clamp the two directions separately; without them the layer keeps its
        // wrap mode.
        if ((texture.flags & 16) != 0)
            layer.TextureWrapU = video::TEXTURE_CLAMP_CLAMP;
        if ((texture.flags & 32) != 0)
            layer.TextureWrapV = video::TEXTURE_CLAMP_CLAMP;
    }
}

bool Reader::readNodeChunk(SSkinJoint* parent, std::optional<u32> enclosingMesh, u32 depth)
{
    // The root nodes have depth 0, so 256 levels pass and the next one is refused before the
    // recursion can exhaust the stack.
    if (depth >= MaxNodeDepth)
        return fail("B3dMeshLoader: Nodes nested too deeply. Loading failed");
    SSkinJoint* joint = mesh_.addJoint(parent);
    joint->name = readString();
    // The braces matter: they make the reads run from left to right, which the arguments of an
    // ordinary call do not promise.
    const core::vector3df position{in_.f32le(), in_.f32le(), in_.f32le()};
    const core::vector3df scale{in_.f32le(), in_.f32le(), in_.f32le()};
    // The file puts w first, while the quaternion's constructor takes it last.
    const f32 w = in_.f32le(), x = in_.f32le(), y = in_.f32le(), z = in_.f32le();
    joint->animatedPosition = position;
    joint->animatedScale = scale;
    joint->animatedRotation = core::quaternion(x, y, z, w);

    // Translation × rotation × scale, the rotation in the joint matrix's transposed form.
    core::matrix4& local = joint->localMatrix;
    local = joint->animatedRotation.getMatrix().getTransposed();
    const f32 columns[3] = {scale.X, scale.Y, scale.Z};
    // Elements 0 to 2 are multiplied by the X scale, 4 to 6 by Y and 8 to 10 by Z, which scales
    // along the joint's own axes before the rotation applies.
    for (u32 c = 0; c < 3; ++c)
        for (u32 r = 0; r < 3; ++r)
            local[4 * c + r] *= columns[c];
    local[3] = local[7] = local[11] = 0;
    local.setTranslation(position);
    local[15] = 1;
    // The parent's matrix is complete here, as a node's own transformation is read before its
    // children.
    joint->globalMatrix = parent ? parent->globalMatrix * local : local;

    // Bone vertex numbers count from the mesh of the nearest node that has one.
    std::optional<u32> nodeMesh = enclosingMesh;
    while (inChunk())
    {
        if (!enterChunk())
            return false;
        const std::string_view name = chunks_.back().name;
        bool going = true;
        if (name == "NODE")
            going = readNodeChunk(joint, nodeMesh, depth + 1);
        else if (name == "MESH")
        {
            // Has to be set before the mesh is read, since its vertices are appended from this
            // number on. Bones and child nodes later in this node then count from it; a bone with
            // no mesh at or above its node falls back to the mesh read last.
            verticesStart_ = u32(baseVertices_.size());
            nodeMesh = verticesStart_;
            going = readMeshChunk(joint);
        }
        else if (name == "BONE")
            going = readBoneChunk(joint, nodeMesh.value_or(verticesStart_));
        else if (name == "KEYS")
            going = readKeysChunk(joint);
        else if (name == "ANIM")
            going = readAnimationChunk();
        else
            going = skipChunk("Unknown chunk found in node chunk - skipping");
        if (!going)
            return false;
    }
    return leaveChunk();
}

bool Reader::readMeshChunk(SSkinJoint* joint)
{
    normalsInFile_ = false;
    hasVertexColors_ = false;
    const s32 brushNumber = in_.s32le();
    // A brush number of -1 is out of range as unsigned and means no brush. The pointer stays good
    // because brushes are added only at the top level, not inside a mesh.
    SB3dBrush* brush = u32(brushNumber) < brushes_.size() ? &brushes_[u32(brushNumber)] : nullptr;
    while (inChunk())
    {
        if (!enterChunk())
            return false;
        const std::string_view name = chunks_.back().name;
        if (name == "VRTS")
        {
            if (!readVerticesChunk(joint))
                return false;
        }
        else if (name == "TRIS")
        {
            // A list starts a new buffer and may append more when it is long, so the normals below
            // are computed from this one to the last.
            const u32 first = mesh_.getMeshBuffers().size();
            mesh_.addMeshBuffer();
            sources_.emplace_back();
            if (brush)
            {
                // The mesh's brush supplies the material first; a valid brush of the triangle list
                // replaces it.
                loadBrushTextures(*brush);
                mesh_.getMeshBuffers()[first]->getMaterial() = brush->material;
            }
            if (!readTrianglesChunk(first, verticesStart_))
                return false;
            if (!normalsInFile_)
                for (u32 b = first; b < mesh_.getMeshBuffers().size(); ++b)
                    computeNormals(b);
        }
        else if (!skipChunk("Unknown chunk found in mesh - skipping"))
            return false;
    }
    return leaveChunk();
}

bool Reader::readVerticesChunk(SSkinJoint* joint)
{
    const s32 flags = in_.s32le(), sets = in_.s32le(), setSize = in_.s32le();
    if (!in_.ok())
        return truncated();
    // The limits keep the record size small and positive and the reads within the three
    // coordinates below.
    if (sets < 0 || setSize < 0 || sets > 2 || setSize > 3)
        return fail("tex_coord_sets or tex_coord_set_size too big");
    normalsInFile_ = (flags & 1) != 0;
    hasVertexColors_ = (flags & 2) != 0;
    // With normals, no colours and one set of two coordinates, this is 4 * (3 + 3 + 0 + 2) = 32
    // bytes. It is at least 12, so the division is sound.
    const u32 recordSize = 4 * (3 + (normalsInFile_ ? 3 : 0) + (hasVertexColors_ ? 4 : 0) + u32(sets * setSize));
    // An estimate for reserving, bounded by the bytes present. The position is limited first so
    // that the subtraction cannot wrap.
    const size_t expected = (chunks_.back().end - std::min(in_.position(), chunks_.back().end)) / recordSize;
    for (auto* table : {&vertexLinks_, &bufferLinks_})
        table->reserve(table->size() + expected);
    baseVertices_.reserve(baseVertices_.size() + expected);
    firstCopy_.reserve(firstCopy_.size() + expected);
    const core::matrix4& g = joint->globalMatrix;
    while (inChunk())
    {
        video::SVertexTwoCoords vertex;
        const core::vector3df p{in_.f32le(), in_.f32le(), in_.f32le()};
        // Vertices are stored already moved by the joint's global matrix, so buffers of different
        // nodes share one space.
        g.transformVect(vertex.position, p);
        if (normalsInFile_)
        {
            const core::vector3df n{in_.f32le(), in_.f32le(), in_.f32le()};
            // The same matrix without its translation, as a normal is a direction. The result is
            // not brought back to unit length.
            vertex.normal = {g[0] * n.X + g[4] * n.Y + g[8] * n.Z, g[1] * n.X + g[5] * n.Y + g[9] * n.Z,
                             g[2] * n.X + g[6] * n.Y + g[10] * n.Z};
        }
        vertex.color = video::SColor(0xFFFFFFFF);
        if (hasVertexColors_)
        {
            const f32 r = in_.f32le(), gr = in_.f32le(), b = in_.f32le(), a = in_.f32le();
            vertex.color = video::SColorf(r, gr, b, a).toSColor();
        }
        for (s32 set = 0; set < sets; ++set)
        {
            f32 coordinates[3] = {};
            for (s32 k = 0; k < setSize; ++k)
                coordinates[k] = in_.f32le();
            // Coordinates are read in full to keep the position right, but sets of one value are
            // dropped, and so is a third value.
            if (setSize >= 2)
                (set == 0 ? vertex.texCoords : vertex.texCoords2) = {coordinates[0], coordinates[1]};
        }
        // The four tables grow together, because one base vertex number indexes them all.
        baseVertices_.push_back(vertex);
        vertexLinks_.push_back(None);
        bufferLinks_.push_back(None);
        firstCopy_.push_back(NoCopy);
    }
    return leaveChunk();
}

u32 Reader::continueBuffer(u32 full)
{
    const video::SMaterial material = mesh_.getMeshBuffers()[full]->getMaterial();
    const video::EVertexType type = mesh_.getMeshBuffers()[full]->vertexType;
    CSkinMeshBuffer* buffer = mesh_.addMeshBuffer();
    buffer->getMaterial() = material;
    // The new buffer takes over the vertex type, so the reservation that follows goes to the array
    // that will be filled.
    if (type == video::VERTEX_TWO_COORDS)
        buffer->convertTo2TCoords();
    // Grows with the mesh's buffers, as `sources_` is indexed by buffer number.
    sources_.emplace_back();
    return mesh_.getMeshBuffers().size() - 1;
}

u32 Reader::appendVertex(u32 base, u32 bufferNumber, const SB3dBrush* colouring)
{
    CSkinMeshBuffer& buffer = *mesh_.getMeshBuffers()[bufferNumber];
    video::SVertexTwoCoords vertex = baseVertices_[base];
    // A second coordinate pair other than zero turns the buffer into the two-coordinate type. This
    // has to happen before the type is asked below.
    if (!core::equals(vertex.texCoords2.X, 0.0f, core::ROUNDING_ERROR_f32) ||
        !core::equals(vertex.texCoords2.Y, 0.0f, core::ROUNDING_ERROR_f32))
        buffer.convertTo2TCoords();
    if (colouring)
    {
        // Without colours in the file the vertex takes the brush's colour. With them, an opaque
        // vertex takes the brush's alpha, and one that is already translucent keeps its own.
        if (!hasVertexColors_)
            vertex.color = colouring->material.DiffuseColor;
        else if (vertex.color.getAlpha() == 255)
            vertex.color.setAlpha(video::SColorf(0, 0, 0, colouring->alpha).toSColor().getAlpha());
        if (colouring->textures[0] != None)
        {
            const SB3dTexture& texture = textures_[u32(colouring->textures[0])];
            // The scale is applied to the copy alone, so the base vertex stays unscaled for lists
            // with another brush.
            vertex.texCoords.X *= texture.scaleU;
            vertex.texCoords.Y *= texture.scaleV;
        }
    }
    u32 index;
    if (buffer.vertexType == video::VERTEX_TWO_COORDS)
    {
        index = buffer.vertices2TCoords.size();
        buffer.vertices2TCoords.push_back(vertex);
    }
    else
    {
        index = buffer.verticesStandard.size();
        buffer.verticesStandard.push_back(vertex);
    }
    sources_[bufferNumber].push_back(base);
    // The new copy goes to the head of the chain. A vertex used in buffer 0 and then in buffer 2
    // yields the copy in 2 first, then the one in 0.
    copies_.push_back({bufferNumber, index, firstCopy_[base]});
    firstCopy_[base] = u32(copies_.size() - 1);
    // The links name the newest copy alone. That is enough to share vertices within a buffer,
    // because lists move on to new buffers and do not return to old ones.
    vertexLinks_[base] = s32(index);
    bufferLinks_[base] = s32(bufferNumber);
    return index;
}

// Room for the rest of the list at once: at most three new vertices per triangle, no more than the mesh has, and
// no more than a buffer takes.
void Reader::reserveForTriangles(u32 bufferNumber, u32 verticesStart)
{
    // A triangle takes 12 bytes, so 1200 bytes left mean 100 triangles and up to 300 vertices, or
    // 80 if the mesh has no more than that.
    const size_t expected = (chunks_.back().end - std::min(in_.position(), chunks_.back().end)) / 12;
    const u32 vertices = u32(
        std::min<size_t>({expected * 3, baseVertices_.size() - std::min<size_t>(verticesStart, baseVertices_.size()),
                          MaxBufferVertices}));
    CSkinMeshBuffer& buffer = *mesh_.getMeshBuffers()[bufferNumber];
    buffer.indices.reallocate(u32(std::min<size_t>(expected * 3, MaxBufferVertices * 3)));
    (buffer.vertexType == video::VERTEX_TWO_COORDS ? buffer.vertices2TCoords.reallocate(vertices)
                                                   : buffer.verticesStandard.reallocate(vertices));
    sources_[bufferNumber].reserve(vertices);
    copies_.reserve(copies_.size() + vertices);
}

bool Reader::readTrianglesChunk(u32 bufferNumber, u32 verticesStart)
{
    const s32 brushNumber = in_.s32le();
    // Stays null without a valid brush; the copied vertices then keep their colour and coordinates
    // as read.
    const SB3dBrush* colouring = nullptr;
    if (u32(brushNumber) < brushes_.size())
    {
        SB3dBrush& brush = brushes_[u32(brushNumber)];
        loadBrushTextures(brush);
        mesh_.getMeshBuffers()[bufferNumber]->getMaterial() = brush.material;
        colouring = &brush;
    }
    reserveForTriangles(bufferNumber, verticesStart);
    while (inChunk())
    {
        u32 corners[3];
        for (u32& corner : corners)
            corner = in_.u32le() + verticesStart;
        if (!in_.ok())
            return truncated();
        u32 added = 0;
        for (u32 corner : corners)
        {
            // Checked before the link tables are touched. An index that is too large ends the
            // whole load.
            if (corner >= vertexLinks_.size())
                return fail("Illegal vertex index found");
            // Counts corners that would need a new vertex. A corner named twice counts twice,
            // which can at worst start a further buffer slightly early.
            added += bufferLinks_[corner] != s32(bufferNumber) ? 1 : 0;
        }
        // A triangle stays whole in one buffer: a full one is continued in a further buffer.
        if (mesh_.getMeshBuffers()[bufferNumber]->getVertexCount() + added > MaxBufferVertices)
        {
            bufferNumber = continueBuffer(bufferNumber);
            reserveForTriangles(bufferNumber, verticesStart);
        }
        u16 indices[3];
        for (u32 k = 0; k < 3; ++k)
        {
            const u32 corner = corners[k];
            // The limit above keeps vertex numbers at 65535 or less, so the narrowing loses
            // nothing.
            indices[k] = u16(bufferLinks_[corner] == s32(bufferNumber) ? u32(vertexLinks_[corner])
                                                                       : appendVertex(corner, bufferNumber, colouring));
        }
        for (u16 index : indices)
            mesh_.getMeshBuffers()[bufferNumber]->indices.push_back(index);
    }
    return leaveChunk();
}

void Reader::computeNormals(u32 bufferNumber)
{
    CSkinMeshBuffer& buffer = *mesh_.getMeshBuffers()[bufferNumber];
    const u32 count = buffer.getVertexCount();
    // Face normals add to what the vertices hold: zero, or what an earlier list gave their base vertex.
    std::vector<core::vector3df> normals(count);
    for (u32 k = 0; k < count; ++k)
        normals[k] = buffer.getNormal(k);
    const core::array<u16>& indices = buffer.indices;
    for (u32 i = 0; i + 2 < indices.size(); i += 3)
    {
        const core::vector3df p0 = buffer.getPosition(indices[i]), p1 = buffer.getPosition(indices[i + 1]),
                              p2 = buffer.getPosition(indices[i + 2]);
        // Made unit length before it is added, so a large face weighs no more than a small one. A
        // face without area has no direction and adds nothing.
        core::vector3df n = (p1 - p0).crossProduct(p2 - p0);
        if (n.getLength() != 0.0f)
            n.normalize();
        for (u32 k = 0; k < 3; ++k)
            normals[indices[i + k]] += n;
    }
    for (u32 k = 0; k < count; ++k)
    {
        core::vector3df n = normals[k];
        if (n.getLength() != 0.0f)
            n.normalize();
        buffer.getVertex(k)->normal = n;
        // Handed back to the base vertex, from which a later list of the same mesh copies it and
        // goes on adding its own faces.
        baseVertices_[sources_[bufferNumber][k]].normal = n;
    }
}

bool Reader::readBoneChunk(SSkinJoint* joint, u32 verticesStart)
{
    while (inChunk())
    {
        const u32 number = in_.u32le() + verticesStart;
        const f32 strength = in_.f32le();
        // Leaves the loop and lets `leaveChunk` report the truncation.
        if (!in_.ok())
            break;
        // A vertex that no triangle has used so far has no copy to weight. It is logged and passed
        // over, and the load goes on; triangle lists must therefore come before the bones.
        if (number >= firstCopy_.size() || firstCopy_[number] == NoCopy)
        {
            Logging::log("B3dMeshLoader: Weight has bad vertex id (no link to meshbuffer index found)",
                         LOG_INFORMATION);
            continue;
        }
        // Written as a negation so that a value that is not a number is dropped along with zero
        // and negative strengths.
        if (!(strength > 0.0f))
            continue;
        for (u32 c = firstCopy_[number]; c != NoCopy; c = copies_[c].next)
        {
            // Weights name buffers by 16-bit numbers.
            if (copies_[c].buffer > 0xFFFF)
                continue;
            SSkinWeight* weight = mesh_.addWeight(joint);
            weight->bufferIndex = u16(copies_[c].buffer);
            weight->vertexIndex = copies_[c].vertex;
            weight->strength = strength;
        }
    }
    return leaveChunk();
}

bool Reader::readKeysChunk(SSkinJoint* joint)
{
    const s32 flags = in_.s32le();
    // The runs begin afresh with this chunk, so its first key is added whatever an earlier chunk
    // of the same joint ended with.
    KeyRun<core::vector3df> positions, scales;
    KeyRun<core::quaternion> rotations;
    auto sameRotation = [](const core::quaternion& a, const core::quaternion& b) { return a == b; };
    auto keepVector = [](const core::vector3df& v) { return v; };
    // Takes a copy, so the value that goes into the key is not normalized by this.
    auto keepRotation = [](core::quaternion q) { return q.normalize(); };
    while (inChunk())
    {
        // Frames count from 1 in the file and from 0 in the mesh. The subtraction is done in 64
        // bits because the smallest 32-bit value would overflow.
        const f32 frame = f32(s64(in_.s32le()) - 1);
        // A record holds the flagged channels in the order position, scale, rotation. Flags 5 mean
        // three floats of position and four of rotation after the frame number.
        if ((flags & 1) != 0)
        {
            const core::vector3df value{in_.f32le(), in_.f32le(), in_.f32le()};
            positions.take(joint->positionKeys, frame, value, sameWithin, keepVector,
                           [&](f32 f, const core::vector3df& v)
                           {
                               SPositionKeyframe* key = mesh_.addPositionKey(joint);
                               key->frame = f;
                               key->position = v;
                           });
        }
        if ((flags & 2) != 0)
        {
            const core::vector3df value{in_.f32le(), in_.f32le(), in_.f32le()};
            scales.take(joint->scaleKeys, frame, value, sameWithin, keepVector,
                        [&](f32 f, const core::vector3df& v)
                        {
                            SScaleKeyframe* key = mesh_.addScaleKey(joint);
                            key->frame = f;
                            key->scale = v;
                        });
        }
        if ((flags & 4) != 0)
        {
            const f32 w = in_.f32le(), x = in_.f32le(), y = in_.f32le(), z = in_.f32le();
            rotations.take(joint->rotationKeys, frame, core::quaternion(x, y, z, w), sameRotation, keepRotation,
                           [&](f32 f, const core::quaternion& q)
                           {
                               SRotationKeyframe* key = mesh_.addRotationKey(joint);
                               key->frame = f;
                               key->rotation = q;
                           });
        }
    }
    return leaveChunk();
}

bool Reader::readAnimationChunk()
{
    // Two integers are read to reach the speed and are not used.
    in_.s32le();
    in_.s32le();
    const f32 framesPerSecond = in_.f32le();
    c8 text[64];
    core::formatFixed(framesPerSecond, text, sizeof(text), 6);
    Logging::log("FPS", text, LOG_DEBUG);
    // Zero, negative and non-numeric speeds leave the mesh at the one it had.
    if (framesPerSecond > 0.0f)
        mesh_.setAnimationSpeed(framesPerSecond);
    return leaveChunk();
}

} // namespace

bool CB3dMeshLoader::isLoadableExtension(const io::path& fileName) const
{
    return io::matchFileExtension(fileName, "b3d");
}

IAnimatedMesh* CB3dMeshLoader::createMesh(io::IReadFile* file)
{
    if (!file)
        return nullptr;
    const std::optional<ISceneManager*> manager = managerForLoad(manager_, file);
    if (!manager)
        return nullptr;
    auto mesh = makeRef<CSkinnedMesh>();
    // On failure the partly filled mesh goes with its reference, so the caller gets a complete
    // mesh or null.
    if (!Reader(*mesh, *file, *manager).read())
        return nullptr;
    // Comes after the whole tree is read, when no more joints, weights or keys are added.
    mesh->finalize();
    return mesh.release();
}

} // namespace kel::scene
