#include "scene/formats/collada/ColladaDocumentWriter.h"

#include "core/Utf8.h"
#include "kel/core/numbers.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/ISceneNode.h"
#include "kel/video/ITexture.h"
#include "scene/formats/collada/ColladaDocument.h"
#include "scene/formats/common/Polygons.h"

#include <cmath>
#include <string_view>

namespace kel::scene
{
namespace
{

constexpr const wchar* XyzParams[] = {L"X", L"Y", L"Z"};
constexpr const wchar* UvParams[] = {L"U", L"V"};

// Both texture coordinate sets are written with V running upwards, as the reader turns them back.
void appendUV(core::stringw& out, const core::vector2df& uv) { appendFixed(out, {uv.X, 1.0f - uv.Y}); }

void appendVector3(core::stringw& out, const core::vector3df& v) { appendFixed(out, {v.X, v.Y, v.Z}); }

void positionText(core::stringw& out, const void* vertex)
{
    appendVector3(out, static_cast<const video::SVertex*>(vertex)->position);
}
void normalText(core::stringw& out, const void* vertex)
{
    appendVector3(out, static_cast<const video::SVertex*>(vertex)->normal);
}
void firstCoordsText(core::stringw& out, const void* vertex)
{
    appendUV(out, static_cast<const video::SVertex*>(vertex)->texCoords);
}
void secondCoordsText(core::stringw& out, const void* vertex)
{
    appendUV(out, static_cast<const video::SVertexTwoCoords*>(vertex)->texCoords2);
}

void appendColor(core::stringw& out, const video::SColorf& color, bool withAlpha)
{
    if (withAlpha)
        appendFixed(out, {color.r, color.g, color.b, color.a});
    else
        appendFixed(out, {color.r, color.g, color.b});
}

core::stringw numberText(u32 value) { return core::stringw(value); }

// A relative file name gets "./" before it; absolute ones, drive names and "./" names stay as they are.
core::stringw makeFileUri(const io::path& name)
{
    const bool relative =
        name.size() >= 2 && name[0] != '/' && name[0] != '\\' && name[1] != ':' && !name.startsWith("./");
    // A URI path (RFC 3986): a byte that may not stand in it, every byte of a character beyond ASCII
    // included, is written as '%' and two hexadecimal digits. Readers undo the escapes, so a '%' is escaped
    // itself.
    constexpr std::string_view Kept = "-._~!$&'()*+,;=:@/";
    core::stringw uri(relative ? L"./" : L"");
    for (const c8 c : name.view())
    {
        const u8 byte = u8(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            (byte < 0x80 && Kept.find(c) != std::string_view::npos))
            uri.append(wchar(byte));
        else
            uri.append(L'%').append(wchar("0123456789ABCDEF"[byte >> 4])).append(wchar("0123456789ABCDEF"[byte & 0xF]));
    }
    return uri;
}

bool hasSecondTexCoords(video::EVertexType type) { return type == video::VERTEX_TWO_COORDS; }

} // namespace

void appendFixed(core::stringw& out, f64 value)
{
    c8 text[400];
    const u32 length = core::formatFixed(value, text, sizeof(text), 6);
    for (u32 i = 0; i < length; ++i)
        out.append(wchar(text[i]));
}

void appendFixed(core::stringw& out, std::initializer_list<f32> values)
{
    for (const f32* value = values.begin(); value != values.end(); ++value)
    {
        if (value != values.begin())
            out.append(L' ');
        appendFixed(out, *value);
    }
}

ColladaDocumentWriter::ColladaDocumentWriter(CColladaMeshWriter& writer, io::IXMLWriter& xml, io::path outputDirectory)
    : writer_(writer),
      xml_(xml),
      outputDirectory_(std::move(outputDirectory))
{
}

void ColladaDocumentWriter::open(const wchar* name, const wchar* attribute1, const wchar* value1,
                                 const wchar* attribute2, const wchar* value2, const wchar* attribute3,
                                 const wchar* value3)
{
    xml_.writeElement(name, false, attribute1, value1, attribute2, value2, attribute3, value3);
    xml_.writeLineBreak();
}

void ColladaDocumentWriter::close(const wchar* name)
{
    xml_.writeClosingTag(name);
    xml_.writeLineBreak();
}

void ColladaDocumentWriter::empty(const wchar* name, const wchar* attribute1, const wchar* value1,
                                  const wchar* attribute2, const wchar* value2, const wchar* attribute3,
                                  const wchar* value3, const wchar* attribute4, const wchar* value4)
{
    xml_.writeElement(name, true, attribute1, value1, attribute2, value2, attribute3, value3, attribute4, value4);
    xml_.writeLineBreak();
}

void ColladaDocumentWriter::textElement(const wchar* name, const core::stringw& text)
{
    xml_.writeElement(name);
    xml_.writeText(text.chars());
    close(name);
}

void ColladaDocumentWriter::numberElement(const wchar* name, f32 value)
{
    core::stringw text;
    appendFixed(text, value);
    textElement(name, text);
}

void ColladaDocumentWriter::writeColorElement(const video::SColorf& color, bool withAlpha)
{
    core::stringw text;
    appendColor(text, color, withAlpha);
    textElement(L"color", text);
}

void ColladaDocumentWriter::writeHeader()
{
    xml_.writeXMLHeader();
    open(L"COLLADA", L"xmlns", L"http://www.collada.org/2005/11/COLLADASchema", L"version", L"1.4.1");
    writeAsset();
}

void ColladaDocumentWriter::writeAsset()
{
    open(L"asset");
    open(L"contributor");
    // The reader knows the engine's own documents by this text.
    textElement(L"authoring_tool", core::fromUtf8(core::stringc(EngineAuthoringTool)));
    close(L"contributor");
    // Fixed dates keep the documents of one scene equal.
    textElement(L"created", L"2008-01-31T00:00:00Z");
    textElement(L"modified", L"2008-01-31T00:00:00Z");
    textElement(L"revision", L"1.0");
    close(L"asset");
}

void ColladaDocumentWriter::writeMeshLibrariesAndScene(IMesh& mesh)
{
    open(L"library_materials");
    writeMeshMaterials(mesh, nullptr);
    close(L"library_materials");
    open(L"library_effects");
    writeMeshEffects(mesh);
    close(L"library_effects");
    writeImageLibrary();
    open(L"library_geometries");
    const core::stringw name = meshNameOf(&mesh, 0);
    writeGeometry(name, mesh);
    close(L"library_geometries");
    if (!writer_.getExportMeshScene())
        return;
    open(L"library_visual_scenes");
    open(L"visual_scene", L"id", L"default_scene");
    open(L"node");
    writeGeometryInstance(name, mesh, nullptr);
    close(L"node");
    close(L"visual_scene");
    close(L"library_visual_scenes");
    open(L"scene");
    empty(L"instance_visual_scene", L"url", L"#default_scene");
    close(L"scene");
}

const core::stringw& ColladaDocumentWriter::imageId(video::ITexture* texture)
{
    auto found = imageIds_.find(texture);
    if (found != imageIds_.end())
        return found->second;
    const io::path relative = writer_.fileSystem_->getRelativePath(texture->getName(), outputDirectory_);
    const core::stringw base = writer_.makeNCName(core::fromUtf8(relative), L"_NC_");
    core::stringw id = base;
    // Two names can make one id ('a/b.png' and 'a-b.png'): the later texture gets a number.
    for (u32 k = 2; usedImageIds_.contains(id); ++k)
        id = base + L"-" + numberText(k);
    usedImageIds_.insert(id);
    return imageIds_.emplace(texture, std::move(id)).first->second;
}

void ColladaDocumentWriter::writeImageLibrary()
{
    if (!writer_.getExportTextures() || imageTextures_.empty())
        return;
    open(L"library_images");
    for (video::ITexture* texture : imageTextures_)
    {
        const core::stringw& id = imageId(texture);
        const io::path relative = writer_.fileSystem_->getRelativePath(texture->getName(), outputDirectory_);
        open(L"image", L"id", id.chars(), L"name", id.chars());
        textElement(L"init_from", makeFileUri(relative));
        close(L"image");
    }
    close(L"library_images");
}

core::stringw ColladaDocumentWriter::meshNameOf(const IMesh* mesh, s32 instance)
{
    IColladaNameGenerator* generator = writer_.getNameGenerator();
    return generator ? generator->makeMeshName(mesh, instance) : core::stringw(L"missing_name_generator");
}

core::stringw ColladaDocumentWriter::nodeNameOf(const ISceneNode* node)
{
    IColladaNameGenerator* generator = writer_.getNameGenerator();
    return generator ? generator->makeNodeName(node) : core::stringw(L"missing_name_generator");
}

core::stringw ColladaDocumentWriter::getMaterialName(const video::SMaterial& material, s32 index, const IMesh* mesh,
                                                     const ISceneNode* node)
{
    const bool share = writer_.getShareMaterialNames();
    if (share)
        for (const SColladaSharedMaterial& shared : sharedMaterials_)
            if (shared.Material == material)
                return shared.MaterialName;
    IColladaNameGenerator* generator = writer_.getNameGenerator();
    core::stringw name =
        generator ? generator->makeMaterialName(material, index, mesh, node) : core::stringw(L"missing_name_generator");
    if (share)
        sharedMaterials_.push_back({material, name});
    return name;
}

void ColladaDocumentWriter::writeMeshMaterials(IMesh& mesh, std::vector<core::stringw>* names)
{
    for (u32 i = 0; i < mesh.getMeshBufferCount(); ++i)
        if (const IMeshBuffer* buffer = mesh.getMeshBuffer(i))
        {
            const core::stringw name = getMaterialName(buffer->getMaterial(), s32(i), &mesh, nullptr);
            writeMaterial(name);
            if (names)
                names->push_back(name);
        }
}

void ColladaDocumentWriter::writeMeshEffects(IMesh& mesh)
{
    for (u32 i = 0; i < mesh.getMeshBufferCount(); ++i)
        if (const IMeshBuffer* buffer = mesh.getMeshBuffer(i))
            writeEffect(getMaterialName(buffer->getMaterial(), s32(i), &mesh, nullptr) + L"-fx", buffer->getMaterial());
}

template <class Bind>
void ColladaDocumentWriter::forEachBinding(IMesh& mesh, ISceneNode* node, Bind bind)
{
    const u32 count = mesh.getMeshBufferCount();
    const bool nodeMaterials = node && node->getMaterialCount() == count;
    for (u32 i = 0; i < count; ++i)
    {
        IMeshBuffer* buffer = mesh.getMeshBuffer(i);
        if (!buffer)
            continue;
        const video::SMaterial& material = nodeMaterials ? node->getMaterial(i) : buffer->getMaterial();
        bind(i, material, getMaterialName(material, s32(i), &mesh, node));
    }
}

void ColladaDocumentWriter::writeBoundMaterials(IMesh& mesh, ISceneNode* node)
{
    forEachBinding(mesh, node, [&](u32, const video::SMaterial&, const core::stringw& name) { writeMaterial(name); });
}

void ColladaDocumentWriter::writeBoundEffects(IMesh& mesh, ISceneNode* node)
{
    forEachBinding(mesh, node,
                   [&](u32, const video::SMaterial& material, const core::stringw& name)
                   { writeEffect(name + L"-fx", material); });
}

void ColladaDocumentWriter::writeMaterial(const core::stringw& name)
{
    if (!writtenMaterials_.insert(name).second)
        return;
    open(L"material", L"id", name.chars(), L"name", name.chars());
    empty(L"instance_effect", L"url", (L"#" + name + L"-fx").chars());
    close(L"material");
}

core::stringw ColladaDocumentWriter::materialSymbol(const IMesh& mesh, u32 buffer)
{
    return L"mat_symb_" + numberText(writer_.getObjectNumber(&mesh)) + L"_" + numberText(buffer);
}

void ColladaDocumentWriter::writeSource(const core::stringw& id, u32 count, const wchar* const* params, u32 width,
                                        IMesh& mesh, bool secondSetOnly,
                                        void (*text)(core::stringw&, const void* vertex))
{
    const core::stringw arrayId = id + L"-array";
    open(L"source", L"id", id.chars());
    open(L"float_array", L"id", arrayId.chars(), L"count", numberText(count * width).chars());
    core::stringw line;
    for (u32 b = 0; b < mesh.getMeshBufferCount(); ++b)
    {
        const IMeshBuffer* buffer = mesh.getMeshBuffer(b);
        if (!buffer || (secondSetOnly && !hasSecondTexCoords(buffer->getVertexType())))
            continue;
        const u8* vertices = static_cast<const u8*>(buffer->getVertices());
        const u32 stride = video::getVertexPitch(buffer->getVertexType());
        for (u32 v = 0; v < buffer->getVertexCount(); ++v)
        {
            line.clear();
            text(line, vertices + size_t(v) * stride);
            xml_.writeText(line.chars());
            xml_.writeLineBreak();
        }
    }
    close(L"float_array");
    open(L"technique_common");
    open(L"accessor", L"source", (L"#" + arrayId).chars(), L"count", numberText(count).chars(), L"stride",
         numberText(width).chars());
    for (u32 i = 0; i < width; ++i)
        empty(L"param", L"name", params[i], L"type", L"float");
    close(L"accessor");
    close(L"technique_common");
    close(L"source");
}

void ColladaDocumentWriter::writeGeometry(const core::stringw& id, IMesh& mesh)
{
    open(L"geometry", L"id", id.chars(), L"name", id.chars());
    open(L"mesh");
    u32 total = 0, totalSecond = 0;
    for (u32 b = 0; b < mesh.getMeshBufferCount(); ++b)
        if (const IMeshBuffer* buffer = mesh.getMeshBuffer(b))
        {
            total += buffer->getVertexCount();
            if (hasSecondTexCoords(buffer->getVertexType()))
                totalSecond += buffer->getVertexCount();
        }
    writeSource(id + L"-Pos", total, XyzParams, 3, mesh, false, positionText);
    writeSource(id + L"-TexCoord0", total, UvParams, 2, mesh, false, firstCoordsText);
    writeSource(id + L"-Normal", total, XyzParams, 3, mesh, false, normalText);
    if (totalSecond != 0)
        writeSource(id + L"-TexCoord1", totalSecond, UvParams, 2, mesh, true, secondCoordsText);

    const core::stringw vertices = L"#" + id + L"-Vtx";
    open(L"vertices", L"id", vertices.chars() + 1);
    empty(L"input", L"semantic", L"POSITION", L"source", (L"#" + id + L"-Pos").chars());
    close(L"vertices");

    const core::stringw firstCoords = L"#" + id + L"-TexCoord0", normals = L"#" + id + L"-Normal",
                        secondCoords = L"#" + id + L"-TexCoord1";
    // Every buffer adds all its vertices to the position, normal and first coordinate sources, so one offset
    // serves those three; the second set counts only the buffers that have one.
    u32 first = 0, firstSecond = 0;
    core::stringw triangle;
    for (u32 b = 0; b < mesh.getMeshBufferCount(); ++b)
    {
        const IMeshBuffer* buffer = mesh.getMeshBuffer(b);
        if (!buffer)
            continue;
        const bool two = hasSecondTexCoords(buffer->getVertexType());
        // A triangle that names a vertex the buffer lacks is left out, so that every entry has its values.
        u32 triangles = 0;
        forEachTriangle(*buffer, [&](u32, u32, u32) { ++triangles; });
        open(L"triangles", L"count", numberText(triangles).chars(), L"material", materialSymbol(mesh, b).chars());
        empty(L"input", L"semantic", L"VERTEX", L"source", vertices.chars(), L"offset", L"0");
        empty(L"input", L"semantic", L"TEXCOORD", L"source", firstCoords.chars(), L"offset", L"1", L"set", L"0");
        empty(L"input", L"semantic", L"NORMAL", L"source", normals.chars(), L"offset", L"2");
        if (two)
            empty(L"input", L"semantic", L"TEXCOORD", L"source", secondCoords.chars(), L"offset", L"3", L"set", L"1");
        xml_.writeElement(L"p");
        triangle.reserve(100);
        forEachTriangle(*buffer,
                        [&](u32 corner0, u32 corner1, u32 corner2)
                        {
                            triangle.clear();
                            for (const u32 index : {corner0, corner1, corner2})
                            {
                                const core::stringw entry = numberText(index + first);
                                for (u32 input = 0; input < 3; ++input)
                                    triangle.append(entry).append(L' ');
                                if (two)
                                    triangle.appendUnsigned(u64(index) + firstSecond).append(L' ');
                            }
                            xml_.writeText(triangle.chars());
                        });
        close(L"p");
        close(L"triangles");
        first += buffer->getVertexCount();
        if (two)
            firstSecond += buffer->getVertexCount();
    }
    close(L"mesh");
    close(L"geometry");
}

void ColladaDocumentWriter::writeGeometryInstance(const core::stringw& name, IMesh& mesh, ISceneNode* node)
{
    open(L"instance_geometry", L"url", (L"#" + name).chars());
    open(L"bind_material");
    open(L"technique_common");
    forEachBinding(mesh, node,
                   [&](u32 i, const video::SMaterial&, const core::stringw& material)
                   {
                       open(L"instance_material", L"symbol", materialSymbol(mesh, i).chars(), L"target",
                            (L"#" + material).chars());
                       empty(L"bind_vertex_input", L"semantic", L"uv", L"input_semantic", L"TEXCOORD", L"input_set",
                             L"0");
                       close(L"instance_material");
                   });
    close(L"technique_common");
    close(L"bind_material");
    close(L"instance_geometry");
}

} // namespace kel::scene
