/*
 * Turns the bytes of a .bsp level into an SBSPFile and checks the indexes inside it. readBSPFile
 * reads the header and the lump directory, then hands each lump to readRecords, which cuts out its
 * bytes with lumpBytes and decodes them record by record through the matching Layout. Lightmaps
 * stay views into the input bytes, so those bytes must outlive them. Reading proves only that the
 * lumps lie inside the file; checkReferences is a separate step, to be run before following the
 * face, vertex or mesh vertex indexes it covers.
 */
#include "scene/formats/bsp/BSPFile.h"

#include "kel/core/ByteReader.h"

#include <bit>

namespace kel::scene::quake3
{
namespace
{

// Both identifiers are the four letters read as one little-endian word, so the first letter is the
// lowest byte: 0x49 is 'I' and 0x50 is 'P'.
constexpr u32 IDENTIFIER_IBSP = 0x50534249;
constexpr u32 IDENTIFIER_RBSP = 0x50534252;
// Only the directory entries up to the last lump read are needed: the last entries of real files are often
// missing or meaningless.
constexpr size_t DIRECTORY_ENTRIES = LUMP_LIGHTMAPS + 1;

// The multi-byte fields of the directory and the records, in the order the level parameters ask for.
class Fields
{
public:
    // Holds the reader by reference, so whoever created it sees the position move and can test
    // atEnd() and ok() on the same object.
    Fields(core::ByteReader& reader, bool littleEndian) : in(reader), little_(littleEndian) {}

    s32 word() { return little_ ? in.s32le() : in.s32be(); }
    f32 real() { return little_ ? in.f32le() : in.f32be(); }
    template <size_t N>
    void words(s32 (&target)[N])
    {
        for (s32& value : target)
            value = word();
    }
    template <size_t N>
    void reals(f32 (&target)[N])
    {
        for (f32& value : target)
            value = real();
    }

    core::ByteReader& in;

private:
    bool little_;
};

// Declared without a body, so reading a record type that has no specialization fails to compile.
// In each specialization, size is the length of the record in the file, and read() must consume
// exactly that many bytes; otherwise all later records of the lump shift.
template <class Record>
struct Layout;

template <>
struct Layout<SBSPTexture>
{
    static constexpr size_t size = 72;
    static SBSPTexture read(Fields& fields)
    {
        SBSPTexture texture{fields.in.fixedString(64)};
        fields.in.skip(8); // flags and contents
        return texture;
    }
};

template <>
struct Layout<SBSPVertex>
{
    static constexpr size_t size = 44;
    // Ten floats make 40 bytes and the colour adds 4, which gives the 44 of size. The colour is
    // read as single bytes, so byte order does not touch it.
    static SBSPVertex read(Fields& fields)
    {
        SBSPVertex vertex;
        fields.reals(vertex.position);
        fields.reals(vertex.surfaceCoords);
        fields.reals(vertex.lightmapCoords);
        fields.reals(vertex.normal);
        fields.in.read(vertex.color, 4);
        return vertex;
    }
};

template <>
struct Layout<SBSPFace>
{
    static constexpr size_t size = 104;
    // Eight words (32 bytes), 64 skipped bytes and the two words of the patch size add up to 104.
    static SBSPFace read(Fields& fields)
    {
        SBSPFace face;
        face.textureIndex = fields.word();
        face.fogIndex = fields.word();
        face.faceType = fields.word();
        face.firstVertex = fields.word();
        face.vertexCount = fields.word();
        face.firstMeshVertex = fields.word();
        face.meshVertexCount = fields.word();
        face.lightmapIndex = fields.word();
        // Lightmap placement, lightmap vectors and the face normal are not used.
        fields.in.skip(64);
        fields.words(face.patchSize);
        return face;
    }
};

template <>
struct Layout<SBSPModel>
{
    static constexpr size_t size = 40;
    // The two skips count towards the record as well: 24 + 8 + 8 = 40.
    static SBSPModel read(Fields& fields)
    {
        fields.in.skip(24); // the model's box
        SBSPModel model;
        model.firstFace = fields.word();
        model.faceCount = fields.word();
        fields.in.skip(8);
        return model;
    }
};

template <>
struct Layout<s32>
{
    static constexpr size_t size = 4;
    static s32 read(Fields& fields) { return fields.word(); }
};

template <>
struct Layout<SBSPFog>
{
    static constexpr size_t size = 72;
    static SBSPFog read(Fields& fields)
    {
        SBSPFog fog{fields.in.fixedString(64)};
        fields.in.skip(8); // brush and visible side
        return fog;
    }
};

template <>
struct Layout<std::span<const u8>>
{
    static constexpr size_t size = LIGHTMAP_BYTES;
    // Hands out a view of the file's bytes instead of copying the pixels.
    static std::span<const u8> read(Fields& fields) { return fields.in.span(LIGHTMAP_BYTES); }
};

// The bytes of a lump of whole records; a lump shorter than one record is empty wherever it points, and the
// bytes of a last partial record are ignored. A failed reader when the records lie outside the file.
core::ByteReader lumpBytes(const core::ByteReader& file, SBSPLump lump, size_t recordSize)
{
    // The sign is tested before the cast, since a negative length would turn into a huge size_t.
    if (lump.length < 0 || size_t(lump.length) < recordSize)
        return core::ByteReader();
    // Rounds down to whole records: 100 bytes of 44-byte records give 2 * 44 = 88.
    const size_t length = size_t(lump.length) / recordSize * recordSize;
    if (lump.offset < 0)
    {
        // Failed on purpose, to tell a bad offset from the empty reader above, which counts as a
        // valid lump without records.
        core::ByteReader outside;
        outside.fail();
        return outside;
    }
    return file.at(size_t(lump.offset), length);
}

// An empty lump succeeds and leaves the vector empty. The loop can rely on atEnd() because
// lumpBytes returns a whole number of records.
template <class Record>
bool readRecords(const core::ByteReader& file, SBSPLump lump, bool littleEndian, std::vector<Record>& records)
{
    core::ByteReader in = lumpBytes(file, lump, Layout<Record>::size);
    if (!in.ok())
        return false;
    Fields fields(in, littleEndian);
    // Reserved only after the check, so the amount follows from bytes really present and not from
    // a length merely claimed in the directory.
    records.reserve(in.size() / Layout<Record>::size);
    while (!in.atEnd())
        records.push_back(Layout<Record>::read(fields));
    return in.ok();
}

} // namespace

std::optional<SBSPFile> readBSPFile(std::span<const u8> bytes, bool littleEndian, core::stringc& error)
{
    core::ByteReader file(bytes);
    SBSPFile level;
    // Identifier and version are read as little-endian whatever the parameter says; the parameter
    // only affects the directory and the records.
    level.identifier = file.s32le();
    level.version = file.s32le();
    const bool known = (u32(level.identifier) == IDENTIFIER_IBSP && (level.version == 46 || level.version == 47)) ||
                       (u32(level.identifier) == IDENTIFIER_RBSP && level.version == 1);
    if (!file.ok() || !known)
    {
        error = "Could not load .bsp file, unknown header.";
        return std::nullopt;
    }

    // Big-endian reading needs both a false parameter and a big-endian host; on a little-endian
    // host the parameter changes nothing.
    const bool little = littleEndian || std::endian::native == std::endian::little;
    SBSPLump lumps[DIRECTORY_ENTRIES];
    Fields directory(file, little);
    for (SBSPLump& lump : lumps)
    {
        lump.offset = directory.word();
        lump.length = directory.word();
    }
    if (!file.ok())
    {
        error = "Could not load .bsp file, the lump directory is cut short.";
        return std::nullopt;
    }

    const SBSPLump entities = lumps[LUMP_ENTITIES];
    if (entities.length > 0)
    {
        // A record size of 1 keeps every byte of the text, as nothing is rounded off.
        const core::ByteReader text = lumpBytes(file, entities, 1);
        if (!text.ok())
        {
            error = "Could not load .bsp file, a lump lies outside the file.";
            return std::nullopt;
        }
        level.entities = std::string_view(reinterpret_cast<const c8*>(text.bytes().data()), text.size());
    }
    // The chain stops at the first lump that fails, and the partly filled level is then dropped.
    const bool read = readRecords(file, lumps[LUMP_TEXTURES], little, level.textures) &&
                      readRecords(file, lumps[LUMP_LIGHTMAPS], little, level.lightmaps) &&
                      readRecords(file, lumps[LUMP_VERTICES], little, level.vertices) &&
                      readRecords(file, lumps[LUMP_FACES], little, level.faces) &&
                      readRecords(file, lumps[LUMP_MODELS], little, level.models) &&
                      readRecords(file, lumps[LUMP_MESH_VERTICES], little, level.meshVertices) &&
                      readRecords(file, lumps[LUMP_FOGS], little, level.fogs);
    if (!read)
    {
        error = "Could not load .bsp file, a lump lies outside the file.";
        return std::nullopt;
    }
    return level;
}

namespace
{

// Whether first .. first + count - 1 lies inside 0 .. size - 1 (an empty range anywhere inside or at the end).
bool inside(s64 first, s64 count, size_t size) { return first >= 0 && count >= 0 && first + count <= s64(size); }

} // namespace

// Returns an empty string when all is well, otherwise the message for the first problem found.
// Only faces that belong to a model are examined, and face types other than patch, polygon and
// mesh pass without a check.
core::stringc checkReferences(const SBSPFile& file)
{
    if (file.models.empty())
        return "Could not load .bsp file, it holds no model.";
    for (const SBSPModel& model : file.models)
    {
        // Must come before the loop, which indexes the face lump without further tests.
        if (!inside(model.firstFace, model.faceCount, file.faces.size()))
            return "Could not load .bsp file, a model's faces lie outside the face lump.";
        for (s32 f = model.firstFace; f < model.firstFace + model.faceCount; ++f)
        {
            const SBSPFace& face = file.faces[size_t(f)];
            if (face.faceType == FACE_PATCH)
            {
                // Widened to s64 so that the product cannot overflow: 65536 * 65536 does not fit
                // in an s32. The signs are tested one by one because two negative sizes would give
                // a positive product.
                const s64 width = face.patchSize[0], height = face.patchSize[1];
                if (width < 0 || height < 0 || !inside(face.firstVertex, width * height, file.vertices.size()))
                    return "Could not load .bsp file, a patch's control points lie outside the vertex lump.";
            }
            else if (face.faceType == FACE_POLYGON || face.faceType == FACE_MESH)
            {
                if (!inside(face.firstVertex, face.vertexCount, file.vertices.size()))
                    return "Could not load .bsp file, a face's vertices lie outside the vertex lump.";
                if (!inside(face.firstMeshVertex, face.meshVertexCount, file.meshVertices.size()))
                    return "Could not load .bsp file, a face's mesh vertices lie outside their lump.";
                for (s32 j = 0; j < face.meshVertexCount; ++j)
                {
                    // NOLINTNEXTLINE(bugprone-misplaced-widening-cast): the range was checked against the lump
                    const s32 index = file.meshVertices[size_t(face.firstMeshVertex + j)];
                    // Mesh vertices count from the face's first vertex, not from the start of the
                    // vertex lump: a face with 4 vertices accepts 0 to 3. Together with the range
                    // check on its vertices, this keeps firstVertex + index inside the lump.
                    if (index < 0 || index >= face.vertexCount)
                        return "Could not load .bsp file, a mesh vertex lies outside its face.";
                }
            }
        }
    }
    return {};
}

} // namespace kel::scene::quake3
