#include "scene/formats/ply/CPLYMeshLoader.h"

#include "io/FileBytes.h"
#include "kel/core/ByteReader.h"
#include "kel/core/Logging.h"
#include "kel/core/math.h"
#include "kel/core/numbers.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CDynamicMeshBuffer.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/IMeshTools.h"
#include "scene/formats/common/FileExtension.h"
#include "scene/formats/common/Polygons.h"
#include "scene/formats/common/StaticMesh.h"
#include "scene/formats/common/managerForLoad.h"
#include "scene/formats/ply/PlyHeader.h"

#include <algorithm>
#include <vector>

namespace kel::scene
{
namespace
{

using namespace ply;

/// Reads the values of the body in file order, from the words of ASCII lines or from binary bytes. Running
/// out of lines or bytes marks it failed; a missing word within a line reads 0.
class BodyReader
{
public:
    BodyReader(const SPlyHeader& header, std::string_view text)
        : binary_(header.binary),
          littleEndian_(header.littleEndian),
          lines_(text),
          bytes_(text.data(), text.size())
    {
        lines_.setPosition(header.bodyStart);
        bytes_.seek(header.bodyStart);
    }

    bool ok() const { return ok_ && bytes_.ok(); }
    bool binary() const { return binary_; }
    /// What is left: an upper bound on the items still to come.
    size_t remaining() const { return binary_ ? bytes_.remaining() : lines_.text().size() - lines_.position(); }

    /// Starts the next item: in ASCII, its line.
    void beginItem()
    {
        if (binary_)
            return;
        const std::optional<std::string_view> line = lines_.next();
        ok_ = ok_ && line.has_value();
        words_ = PlyWords(line.value_or(std::string_view()));
    }
    /// In ASCII, whether the current line still holds a word (so that no list reads past its line).
    bool lineHasMore() { return binary_ || !words_.done(); }

    f32 floatValue(SPlyType type)
    {
        if (!binary_)
        {
            const std::string_view word = words_.next();
            if (type.kind == PVT_FLOAT || type.kind == PVT_DOUBLE)
                return core::parseFloat(word);
            return type.kind == PVT_LIST || type.kind == PVT_UNKNOWN ? 0.0f : f32(core::parseInt(word));
        }
        switch (type.kind)
        {
        case PVT_BYTE:
            return type.isSigned ? f32(bytes_.signedByte()) : f32(bytes_.byte());
        case PVT_SHORT:
            return type.isSigned ? f32(s16(u16Value())) : f32(u16Value());
        case PVT_INT:
            return type.isSigned ? f32(s32(u32Value())) : f32(u32Value());
        case PVT_FLOAT:
            return std::bit_cast<f32>(u32Value());
        case PVT_DOUBLE:
            return f32(std::bit_cast<f64>(littleEndian_ ? bytes_.u64le() : bytes_.u64be()));
        default:
            return 0;
        }
    }
    /// An integer value's bits; a float is cut toward zero, a negative one taken as its two's complement.
    u32 intValue(SPlyType type)
    {
        if (type.kind == PVT_FLOAT || type.kind == PVT_DOUBLE)
            return u32(core::saturatingCast<s64>(floatValue(type)));
        if (!binary_)
            return type.kind == PVT_LIST || type.kind == PVT_UNKNOWN ? (words_.next(), 0u)
                                                                     : u32(core::parseInt(words_.next()));
        switch (type.kind)
        {
        case PVT_BYTE:
            return type.isSigned ? u32(s32(bytes_.signedByte())) : bytes_.byte();
        case PVT_SHORT:
            return type.isSigned ? u32(s32(s16(u16Value()))) : u16Value();
        case PVT_INT:
            return u32Value();
        default:
            return 0;
        }
    }

    /// Passes over one value of the property, a whole list for a list.
    void skipValue(const SPlyPropertyDef& property)
    {
        if (property.type.kind != PVT_LIST)
        {
            if (binary_)
                bytes_.skip(valueSize(property.type.kind));
            else
                words_.next();
            return;
        }
        const s32 count = s32(intValue(property.countType));
        if (count <= 0)
            return;
        if (binary_)
        {
            if (!bytes_.holds(u64(count), valueSize(property.itemType.kind)))
                bytes_.fail();
            bytes_.skip(size_t(count) * valueSize(property.itemType.kind));
            return;
        }
        for (s32 i = 0; i < count && lineHasMore(); ++i)
            words_.next();
    }
    /// Passes over one item of an element that is not read.
    void skipItem(const SPlyElementDef& element)
    {
        if (!binary_)
            beginItem();
        else if (element.fixedWidth)
            bytes_.skip(element.itemSize);
        else
            for (const SPlyPropertyDef& property : element.properties)
                skipValue(property);
    }

private:
    u16 u16Value() { return littleEndian_ ? bytes_.u16le() : bytes_.u16be(); }
    u32 u32Value() { return littleEndian_ ? bytes_.u32le() : bytes_.u32be(); }

    bool binary_, littleEndian_;
    bool ok_ = true;
    PlyLines lines_;
    PlyWords words_;
    core::ByteReader bytes_;
};

// A float channel 0..1 becomes 0..255, cut toward zero and clamped; an integer channel keeps its low 8 bits.
u32 colourChannel(BodyReader& in, SPlyType type)
{
    if (type.kind == PVT_FLOAT || type.kind == PVT_DOUBLE)
        return u32(std::clamp(core::saturatingCast<s32>(in.floatValue(type) * 255.0f), 0, 255));
    return in.intValue(type) & 0xFF;
}

// The file's y and z are exchanged; returns whether the item had a normal.
bool readVertex(BodyReader& in, const SPlyElementDef& element, IVertexBuffer& vertices)
{
    in.beginItem();
    video::SVertex vertex({0, 0, 0}, {0, 1, 0}, video::SColor(0xFFFFFFFF), {0, 0});
    bool hasNormal = false;
    u32 red = 255, green = 255, blue = 255, alpha = 255;
    for (const SPlyPropertyDef& property : element.properties)
    {
        const std::string_view name = property.name.view();
        // A list is skipped whatever its name, as is any property that is not a vertex field.
        if (property.type.kind == PVT_LIST)
            in.skipValue(property); // NOLINT(bugprone-branch-clone)
        else if (name == "x")
            vertex.position.X = in.floatValue(property.type);
        else if (name == "y")
            vertex.position.Z = in.floatValue(property.type);
        else if (name == "z")
            vertex.position.Y = in.floatValue(property.type);
        else if (name == "nx" || name == "ny" || name == "nz")
        {
            const f32 value = in.floatValue(property.type);
            (name == "nx" ? vertex.normal.X : name == "ny" ? vertex.normal.Z : vertex.normal.Y) = value;
            hasNormal = true;
        }
        else if (name == "u")
            vertex.texCoords.X = in.floatValue(property.type);
        else if (name == "v")
            vertex.texCoords.Y = in.floatValue(property.type);
        else if (name == "red")
            red = colourChannel(in, property.type);
        else if (name == "green")
            green = colourChannel(in, property.type);
        else if (name == "blue")
            blue = colourChannel(in, property.type);
        else if (name == "alpha")
            alpha = colourChannel(in, property.type);
        else
            in.skipValue(property);
    }
    vertex.color = video::SColor(alpha, red, green, blue);
    vertices.push_back(vertex);
    return hasNormal;
}

// Each polygon becomes the fan around its first corner with the file's winding reversed.
void readFace(BodyReader& in, const SPlyElementDef& element, std::vector<u32>& triangles)
{
    in.beginItem();
    for (const SPlyPropertyDef& property : element.properties)
    {
        const std::string_view name = property.name.view();
        if (property.type.kind != PVT_LIST || (name != "vertex_indices" && name != "vertex_index"))
        {
            in.skipValue(property);
            continue;
        }
        const s32 count = s32(in.intValue(property.countType));
        if (count <= 0)
            continue;
        if (in.binary() && !in.ok())
            return;
        std::vector<u32> corners;
        for (s32 i = 0; i < count && in.lineHasMore() && in.ok(); ++i)
            corners.push_back(in.intValue(property.itemType));
        triangulateFan(u32(corners.size()),
                       [&](u32 a, u32 b, u32 c) {
                           triangles.insert(triangles.end(), {corners[a], corners[c], corners[b]});
                       });
    }
}

} // namespace

bool CPLYMeshLoader::isLoadableExtension(const io::path& fileName) const { return hasExtension(fileName, "ply"); }

IAnimatedMesh* CPLYMeshLoader::createMesh(io::IReadFile* file)
{
    if (!file)
        return nullptr;
    const std::optional<ISceneManager*> manager = managerForLoad(manager_, file);
    if (!manager)
        return nullptr;
    std::vector<u8> storage;
    const std::optional<std::span<const u8>> bytes = io::viewRest(*file, storage);
    if (!bytes)
        return refuseMesh("Could not read PLY file", *file);
    const std::string_view text(reinterpret_cast<const c8*>(bytes->data()), bytes->size());
    PlyLines lines(text);
    const std::optional<SPlyHeader> header = readHeader(lines, file->getFileName());
    if (!header)
        return nullptr;

    BodyReader in(*header, text);
    // Several vertex elements fill one buffer, so their counts together decide the index width.
    u64 vertexCount = 0;
    for (const SPlyElementDef& element : header->elements)
        if (element.name == "vertex")
            vertexCount += element.count;
    // Every item takes at least one byte (binary) or one line (ASCII), so a count beyond that cannot be met.
    for (const SPlyElementDef& element : header->elements)
        if (element.count > in.remaining() &&
            !(header->binary && element.fixedWidth && element.itemSize == 0 && element.name != "vertex"))
            return refuseMesh("PLY body is shorter than its header says", *file);

    auto buffer = makeRef<CDynamicMeshBuffer>(video::VERTEX_STANDARD,
                                              vertexCount > 65535 ? video::INDEX_32_BIT : video::INDEX_16_BIT);
    buffer->getVertexBuffer().reallocate(u32(std::min<u64>(vertexCount, in.remaining())));
    buffer->setHardwareMappingHint(HARDWARE_MAPPING_STATIC, BUFFER_VERTEX_AND_INDEX);
    std::vector<u32> triangles;
    bool allNormals = true;
    for (const SPlyElementDef& element : header->elements)
    {
        const bool isVertex = element.name == "vertex", isFace = element.name == "face";
        // A binary item of no bytes holds nothing to read.
        if (header->binary && element.fixedWidth && element.itemSize == 0 && !isVertex)
            continue;
        for (u32 item = 0; item < element.count && in.ok(); ++item)
            if (isVertex)
                allNormals = readVertex(in, element, buffer->getVertexBuffer()) && allNormals;
            else if (isFace)
                readFace(in, element, triangles);
            else
                in.skipItem(element);
        if (!in.ok())
            return refuseMesh("PLY body is shorter than its header says", *file);
    }

    const u32 vertices = buffer->getVertexCount();
    IIndexBuffer& indices = buffer->getIndexBuffer();
    indices.reallocate(u32(triangles.size()));
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        if (triangles[t] < vertices && triangles[t + 1] < vertices && triangles[t + 2] < vertices)
            for (size_t c = 0; c < 3; ++c)
                indices.push_back(triangles[t + c]);
    buffer->recalculateBoundingBox();
    if (!allNormals && *manager && (*manager)->getMeshTools())
        (*manager)->getMeshTools()->recalculateNormals(buffer.get(), false, false);

    auto mesh = makeRef<CMesh>();
    mesh->addMeshBuffer(buffer.get());
    mesh->recalculateBoundingBox();
    return wrapStaticMesh(*mesh, ANIMATED_MESH_UNKNOWN);
}

} // namespace kel::scene
