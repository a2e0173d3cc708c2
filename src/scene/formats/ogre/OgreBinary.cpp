/*
 * Decodes Ogre's chunked binary mesh and skeleton files into plain records. Fields wraps a shared
 * ByteReader and gives the reading functions values in the file's byte order, mirrored in x where
 * needed. For a mesh, readOgreMeshHeader must come first, as it finds the byte order and leaves
 * the reader at the first chunk; readOgreMeshChunks then descends from mesh to submesh, geometry
 * and vertex buffer. A nested reader peeks at the next id before taking it, so it can leave a
 * chunk to its caller. Failure is held in the reader and tested with ok() rather than returned by
 * the nested functions.
 */
#include "scene/formats/ogre/OgreBinary.h"

#include "kel/core/Logging.h"

#include <string_view>

namespace kel::scene::ogre
{
namespace
{

// Ids of mesh files. CHUNK_HEADER also opens skeleton files, where byteOrder tests it.
enum EChunk : u16
{
    CHUNK_HEADER = 0x1000,
    CHUNK_MESH = 0x3000,
    CHUNK_SUBMESH = 0x4000,
    CHUNK_SUBMESH_OPERATION = 0x4010,
    CHUNK_SUBMESH_BONE_ASSIGNMENT = 0x4100,
    CHUNK_SUBMESH_TEXTURE_ALIAS = 0x4200,
    CHUNK_GEOMETRY = 0x5000,
    CHUNK_VERTEX_DECLARATION = 0x5100,
    CHUNK_VERTEX_ELEMENT = 0x5110,
    CHUNK_VERTEX_BUFFER = 0x5200,
    CHUNK_VERTEX_BUFFER_DATA = 0x5210,
    CHUNK_SKELETON_LINK = 0x6000,
    CHUNK_MESH_BONE_ASSIGNMENT = 0x7000,
    CHUNK_MESH_BOUNDS = 0x9000,
};

// Kept apart from EChunk because the same numbers mean other things here: 0x3000 is a mesh there
// and a bone's parent here, 0x4100 a bone assignment there and a track here.
enum ESkeletonChunk : u16
{
    CHUNK_BONE = 0x2000,
    CHUNK_BONE_PARENT = 0x3000,
    CHUNK_ANIMATION = 0x4000,
    CHUNK_ANIMATION_TRACK = 0x4100,
    CHUNK_KEYFRAME = 0x4110,
};

// Two bytes of id and four of length.
constexpr size_t ChunkHeaderSize = 6;
constexpr u16 TriangleListOperation = 4;

struct Chunk
{
    u16 id = 0;
    u32 length = 0;
    // Position of the header, not of the body, so that readSince compares directly with length,
    // which counts the header too.
    size_t start = 0;
};

// The file's fields in its byte order. Vectors and the first three quaternion components are mirrored in x.
struct Fields
{
    core::ByteReader& in;
    bool bigEndian;

    u16 u16v() { return bigEndian ? in.u16be() : in.u16le(); }
    u32 u32v() { return bigEndian ? in.u32be() : in.u32le(); }
    f32 f32v() { return bigEndian ? in.f32be() : in.f32le(); }
    bool boolean() { return in.byte() != 0; }
    // Up to a line feed, which is consumed, or to the end of the data.
    core::stringc string()
    {
        const std::span<const u8> rest = in.bytes().subspan(in.position());
        const std::string_view text(reinterpret_cast<const c8*>(rest.data()), rest.size());
        // Without a line feed find gives npos, which the minimum turns into the whole rest; the
        // second minimum then keeps the skip from running one byte past the end. For abc and a
        // line feed, end is 3 and 4 bytes are skipped.
        const size_t end = std::min(text.find('\n'), text.size());
        in.skip(std::min(end + 1, text.size()));
        return core::stringc(text.substr(0, end));
    }
    core::vector3df vector()
    {
        const f32 x = f32v(), y = f32v(), z = f32v();
        return {-x, y, z};
    }
    // For scale factors, which have no side to mirror: a negated x would flip the bone itself.
    core::vector3df plainVector()
    {
        const f32 x = f32v(), y = f32v(), z = f32v();
        return {x, y, z};
    }
    core::quaternion quaternion()
    {
        const core::vector3df v = vector();
        const f32 w = f32v();
        return {v.X, v.Y, v.Z, w};
    }
    SOgreBoneAssignment assignment()
    {
        SOgreBoneAssignment a;
        a.vertexIndex = s32(u32v());
        a.boneHandle = u16v();
        a.weight = f32v();
        return a;
    }
    Chunk header()
    {
        Chunk chunk;
        chunk.start = in.position();
        chunk.id = u16v();
        chunk.length = u32v();
        return chunk;
    }
    // The next chunk's id, without moving; 0 when no header fits.
    u16 peekId() const
    {
        if (in.remaining() < ChunkHeaderSize)
            return 0;
        // Reading from a copy leaves the real reader at the header, so another function can still
        // take it.
        core::ByteReader copy = in;
        return bigEndian ? copy.u16be() : copy.u16le();
    }
    size_t readSince(const Chunk& chunk) const { return in.position() - chunk.start; }
    // Skips the body of a chunk by its stated length; false when the length cannot be a chunk's.
    bool skipBody(const Chunk& chunk)
    {
        // Expects the reader right after the header. A length of 4 would make the unsigned
        // subtraction below wrap to a huge count.
        if (chunk.length < ChunkHeaderSize)
        {
            in.fail();
            return false;
        }
        return in.skip(chunk.length - ChunkHeaderSize);
    }
};

// Only reports: the contents have been read by then, and the reader stays where they ended, not
// where the length says.
void checkLength(const Fields& f, const Chunk& chunk, const c8* message)
{
    if (f.readSince(chunk) != chunk.length)
        Logging::log(message, LOG_INFORMATION);
}

void readVertexDeclaration(Fields& f, const Chunk& declaration, SOgreGeometry& geometry)
{
    for (;;)
    {
        const u16 id = f.peekId();
        if (id == CHUNK_VERTEX_ELEMENT)
        {
            f.header();
            SOgreVertexElement element;
            element.source = f.u16v();
            f.u16v(); // type
            element.semantic = f.u16v();
            // Bytes to floats: an offset of 12 becomes the vertex's float number 3, counted from
            // 0. readVertexBuffer divides vertexSize alike, so both use the same unit.
            element.offset = u16(f.u16v() / 4);
            f.u16v(); // index
            geometry.elements.push_back(element);
        }
        else if (id != 0 && f.readSince(declaration) < declaration.length)
        {
            // Other chunks are skipped only while the declaration's stated length is not used up;
            // after that they are left to the caller.
            if (!f.skipBody(f.header()))
                return;
        }
        else
            break;
    }
    checkLength(f, declaration, "Incorrect vertex declaration length. File might be corrupted.");
}

void readVertexBuffer(Fields& f, const Chunk& chunk, SOgreGeometry& geometry)
{
    SOgreVertexBuffer buffer;
    buffer.bindIndex = f.u16v();
    buffer.vertexSize = u16(f.u16v() / 4);
    if (f.peekId() == CHUNK_VERTEX_BUFFER_DATA)
    {
        f.header();
        // Formed in 64 bits so that it cannot wrap before the check, which comes before the
        // allocation. With 32 bytes a vertex and 100 vertices it is 8 * 100 = 800 floats, so 3200
        // bytes must remain.
        const u64 count = u64(buffer.vertexSize) * geometry.vertexCount;
        if (!f.in.holds(count, 4))
        {
            f.in.fail();
            return;
        }
        buffer.data.setSize(u32(count));
        for (f32& value : buffer.data)
            value = f.f32v();
    }
    geometry.buffers.push_back(std::move(buffer));
    checkLength(f, chunk, "Incorrect vertex buffer length. File might be corrupted.");
}

void readGeometry(Fields& f, const Chunk& chunk, SOgreGeometry& geometry)
{
    // Needed before any buffer, since readVertexBuffer derives its amount of data from it.
    geometry.vertexCount = f.u32v();
    for (;;)
    {
        const u16 id = f.peekId();
        if (id == CHUNK_VERTEX_DECLARATION)
            readVertexDeclaration(f, f.header(), geometry);
        else if (id == CHUNK_VERTEX_BUFFER)
            readVertexBuffer(f, f.header(), geometry);
        else if (id != 0 && f.readSince(chunk) < chunk.length)
        {
            if (!f.skipBody(f.header()))
                return;
        }
        else
            break;
        if (!f.in.ok())
            return;
    }
    checkLength(f, chunk, "Incorrect geometry length. File might be corrupted.");
}

void readSubMesh(Fields& f, const Chunk& chunk, SOgreSubMesh& subMesh)
{
    subMesh.materialName = f.string();
    subMesh.usesSharedVertices = f.boolean();
    const u32 indexCount = f.u32v();
    const bool wide = f.boolean();
    // Checked before setSize, so that a false count cannot ask for more memory than the file could
    // fill.
    if (!f.in.holds(indexCount, wide ? 4 : 2))
    {
        f.in.fail();
        return;
    }
    subMesh.indices.setSize(indexCount);
    for (s32& index : subMesh.indices)
        index = wide ? s32(f.u32v()) : s32(f.u16v());
    // Tests only for too much, as the child chunks that the length may include are still unread.
    if (f.readSince(chunk) > chunk.length)
        Logging::log("Incorrect submesh length. File might be corrupted.", LOG_INFORMATION);

    // A chunk that cannot belong to a submesh ends it and is read again by the mesh.
    for (;;)
    {
        const u16 id = f.peekId();
        if (id == CHUNK_SUBMESH_TEXTURE_ALIAS)
        {
            f.header();
            f.string();
            f.string();
        }
        else if (id == CHUNK_GEOMETRY)
            readGeometry(f, f.header(), subMesh.geometry);
        else if (id == CHUNK_SUBMESH_OPERATION)
        {
            f.header();
            // Another primitive type is only reported; the indices stay as they were read.
            if (f.u16v() != TriangleListOperation)
                Logging::log("Primitive type != trilist not yet implemented", LOG_WARNING);
        }
        else if (id == CHUNK_SUBMESH_BONE_ASSIGNMENT)
        {
            f.header();
            subMesh.boneAssignments.push_back(f.assignment());
        }
        else
            return;
        if (!f.in.ok())
            return;
    }
}

void readMesh(Fields& f, SOgreMeshRecord& mesh, core::stringc& skeletonLink)
{
    f.boolean(); // skeletally animated: the skeleton file decides
    for (;;)
    {
        const u16 id = f.peekId();
        // An id of 0 also stands for fewer than six bytes left; another mesh chunk belongs to the
        // loop in readOgreMeshChunks.
        if (id == 0 || id == CHUNK_MESH)
            return;
        const Chunk chunk = f.header();
        switch (id)
        {
        case CHUNK_SUBMESH:
            // The record is added first and filled in place, so a failed read leaves a partial one
            // behind, and readOgreMeshChunks then returns false.
            readSubMesh(f, chunk, mesh.subMeshes.emplace_back());
            break;
        case CHUNK_GEOMETRY:
            readGeometry(f, chunk, mesh.geometry);
            break;
        case CHUNK_SKELETON_LINK:
            skeletonLink = f.string();
            break;
        case CHUNK_MESH_BONE_ASSIGNMENT:
            mesh.boneAssignments.push_back(f.assignment());
            break;
        case CHUNK_MESH_BOUNDS:
            // The bounds are not kept: seven values of four bytes are passed by their fixed size,
            // not by the stated length.
            f.in.skip(7 * 4);
            break;
        default:
            f.skipBody(chunk);
        }
        if (!f.in.ok())
            return;
    }
}

bool versionIs(Fields& f, std::initializer_list<std::string_view> accepted)
{
    // The text is consumed whether it matches or not; after a match the reader stands at the first
    // chunk.
    const core::stringc version = f.string();
    for (std::string_view text : accepted)
        if (version.view() == text)
            return true;
    return false;
}

// The byte order of a file from its first two bytes, 0x1000 in the file's order.
bool byteOrder(core::ByteReader& in, bool& bigEndian)
{
    // Read as little-endian, the bytes 00 10 give 0x1000 and the bytes 10 00 give 0x0010, which
    // marks a big-endian file. No length is read after this id; the version text comes next.
    const u16 id = in.u16le();
    bigEndian = id == 0x0010;
    return in.ok() && (id == CHUNK_HEADER || bigEndian);
}

// Writers count a bone's fixed fields but not always its name: the scale is there when either count leaves
// exactly its twelve bytes.
bool boneHasScale(const Chunk& chunk, size_t nameBytes)
{
    // The sum is 48. A name of five letters takes 6 bytes with its line feed, so a length of 48 or
    // 54 means that a scale follows, while 36 or 42 means none.
    constexpr u32 FixedWithScale = ChunkHeaderSize + 2 + 12 + 16 + 12;
    return chunk.length == FixedWithScale || chunk.length == FixedWithScale + nameBytes;
}

} // namespace

bool readOgreMeshHeader(core::ByteReader& in, bool& bigEndian)
{
    if (!byteOrder(in, bigEndian))
        return false;
    Fields f{in, bigEndian};
    return versionIs(f, {"[MeshSerializer_v1.30]", "[MeshSerializer_v1.40]", "[MeshSerializer_v1.41]"}) && in.ok();
}

bool readOgreMeshChunks(core::ByteReader in, bool bigEndian, SOgreMeshFile& file)
{
    Fields f{in, bigEndian};
    // A chunk of another kind at this level ends the reading without an error.
    while (f.peekId() == CHUNK_MESH)
    {
        f.header();
        // Both arrays grow by one per mesh chunk, so a link and its mesh share an index.
        readMesh(f, file.meshes.emplace_back(), file.skeletonLinks.emplace_back());
        if (!in.ok())
        {
            Logging::log("Ogre mesh: the file ends inside a chunk", LOG_ERROR);
            return false;
        }
    }
    return true;
}

bool readOgreSkeleton(std::span<const u8> bytes, SOgreSkeleton& skeleton)
{
    core::ByteReader in(bytes);
    bool bigEndian = false;
    if (!byteOrder(in, bigEndian))
        return false;
    Fields f{in, bigEndian};
    if (!versionIs(f, {"[Serializer_v1.10]"}))
        return false;

    // Filled on the side and appended at the end, so a file that breaks off leaves the caller's
    // skeleton untouched.
    SOgreSkeleton read;
    f32 timeOffset = 0;
    u16 currentBone = 0;
    // Nested chunks are read as one flat run: a known chunk consumes just its header and own
    // fields, so a track's keyframes are simply the chunks that come next. currentBone and the
    // last animation tell a keyframe where it belongs.
    while (in.remaining() >= ChunkHeaderSize)
    {
        const Chunk chunk = f.header();
        switch (chunk.id)
        {
        case CHUNK_BONE:
        {
            SOgreBoneRecord& bone = read.bones.emplace_back();
            const size_t nameStart = in.position();
            bone.name = f.string();
            const size_t nameBytes = in.position() - nameStart;
            bone.handle = f.u16v();
            bone.position = f.vector();
            bone.orientation = f.quaternion();
            if (boneHasScale(chunk, nameBytes))
                bone.scale = f.plainVector();
            break;
        }
        case CHUNK_BONE_PARENT:
        {
            const u16 child = f.u16v(), parent = f.u16v();
            // Handles serve as indices here, so both must be below the number of bones read so
            // far; otherwise no parent is set. Bones therefore have to come before their parent
            // chunks.
            for (SOgreBoneRecord& bone : read.bones)
                if (bone.handle == child && child < read.bones.size() && parent < read.bones.size())
                {
                    bone.parent = parent;
                    break;
                }
            break;
        }
        case CHUNK_ANIMATION:
            // Animations are laid end to end on one time line: with lengths 2 and 3, the keys of
            // the second are moved by 2 and those of a third by 5.
            if (!read.animations.empty())
                timeOffset += read.animations.getLast().length;
            f.string();
            read.animations.emplace_back().length = f.f32v();
            break;
        case CHUNK_ANIMATION_TRACK:
            currentBone = f.u16v();
            break;
        case CHUNK_KEYFRAME:
        {
            if (read.animations.empty())
            {
                // A keyframe ahead of the first animation has no record to join.
                f.skipBody(chunk);
                break;
            }
            SOgreKeyframe& key = read.animations.getLast().keyframes.emplace_back();
            key.time = f.f32v() + timeOffset;
            key.orientation = f.quaternion();
            key.position = f.vector();
            // Header, time, orientation and position take 6 + 4 + 16 + 12 = 38 bytes; a stated
            // length of 50 leaves the twelve bytes of a scale.
            if (f.readSince(chunk) < chunk.length)
                key.scale = f.plainVector();
            key.boneHandle = currentBone;
            break;
        }
        default:
            f.skipBody(chunk);
        }
        if (!in.ok())
            return false;
    }
    for (SOgreBoneRecord& bone : read.bones)
        skeleton.bones.push_back(std::move(bone));
    for (SOgreAnimationRecord& animation : read.animations)
        skeleton.animations.push_back(std::move(animation));
    return true;
}

} // namespace kel::scene::ogre
