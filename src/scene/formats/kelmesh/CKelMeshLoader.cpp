/*
 * Turns a kelmesh XML document into a static mesh in one forward pass over the XML reader.
 * createMesh looks for an outermost mesh element and hands the reader, standing on it, to a Load
 * that lives for that one call. The reader's position is the state the steps share, so a step that
 * stops early or reads too far changes what the next one sees. Vertex and index lists arrive as
 * text, are narrowed to bytes and then scanned token by token, up to the count their element
 * declares.
 */
#include "scene/formats/kelmesh/CKelMeshLoader.h"

#include "kel/core/math.h"
#include "kel/core/numbers.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IXMLReader.h"
#include "kel/scene/CDynamicMeshBuffer.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/IIndexBuffer.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/IVertexBuffer.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/common/FileExtension.h"
#include "scene/formats/common/NumberList.h"
#include "scene/formats/common/StaticMesh.h"
#include "scene/formats/common/managerForLoad.h"
#include "scene/formats/kelmesh/KelMeshFormat.h"

#include <algorithm>
#include <optional>

namespace kel::scene
{
namespace
{

// Every name, layout and number of the format is ASCII: wide text is narrowed to its low bytes.
core::stringc narrow(const wchar* text)
{
    core::stringc out;
    for (; text && *text; ++text)
        out += c8(u8(*text));
    return out;
}

// Compares in place, cutting each wide character to its low byte as narrow does; a null name
// counts as an empty one. The length test at the end refuses a mere beginning: "mes" passes the
// loop against "mesh" but stops at 3 of 4.
bool named(const wchar* name, std::string_view ascii)
{
    size_t i = 0;
    for (; name && name[i]; ++i)
        if (i >= ascii.size() || c8(u8(name[i])) != ascii[i])
            return false;
    return i == ascii.size();
}

// Takes the values in the order in which the writer's vertexLine puts them. Tokens are checked for
// once per vertex, so a text that stops inside a vertex still adds that vertex. A zero or negative
// count adds nothing.
void readVertices(const core::stringc& text, s32 count, IVertexBuffer& vertices)
{
    NumberListScanner in(text.view());
    const video::EVertexType type = vertices.getType();
    for (s32 i = 0; i < count && in.hasToken(); ++i)
    {
        video::SVertexTangents v;
        for (f32* value : {&v.position.X, &v.position.Y, &v.position.Z, &v.normal.X, &v.normal.Y, &v.normal.Z})
            *value = in.number();
        v.color = in.color();
        v.texCoords.X = in.number();
        v.texCoords.Y = in.number();
        if (type == video::VERTEX_TWO_COORDS)
        {
            video::SVertexTwoCoords two(v, {});
            two.texCoords2.X = in.number();
            two.texCoords2.Y = in.number();
            vertices.push_back(two);
            continue;
        }
        if (type == video::VERTEX_TANGENTS)
        {
            for (f32* value : {&v.tangent.X, &v.tangent.Y, &v.tangent.Z, &v.binormal.X, &v.binormal.Y, &v.binormal.Z})
                *value = in.number();
            vertices.push_back(v);
        }
        else
            vertices.push_back(static_cast<const video::SVertex&>(v));
    }
}

// Reads the indices, keeping only triangles whose corners all name a vertex of the buffer. A token that starts
// no number reads as 0, and so would every index after it: the triangle it falls in is finished with zeros and
// the list ends there, as the all-zero triangles after it draw nothing (and a count of billions would take as
// long to read).
void readIndices(const core::stringc& text, s32 count, u32 vertexCount, IIndexBuffer& indices)
{
    NumberListScanner in(text.view());
    // An index is cut to the width of the buffer before it is compared with the vertex count, so
    // with 16-bit indices 65537 is tested and stored as 1.
    const u32 mask = indices.getType() == video::INDEX_16_BIT ? 0xFFFF : 0xFFFFFFFF;
    u32 triangle[3];
    u32 corners = 0;
    bool ended = false;
    // With a count of 9 and the text "0 1 2 3 x", the first triangle is 0 1 2; the x sets ended as
    // the second corner of the next one, a further zero completes it as 3 0 0, and the loop stops
    // with corners back at 0. If the tokens or the count run out without a bad token, an
    // unfinished triangle is dropped.
    for (s32 i = 0; i < count && (ended ? corners > 0 : in.hasToken()); ++i)
    {
        u32 index = 0;
        if (!ended)
            ended = !in.nextIndex(index);
        triangle[corners++] = index & mask;
        if (corners < 3)
            continue;
        corners = 0;
        // A triangle is kept or dropped whole, so the stored indices stay in groups of three.
        if (triangle[0] < vertexCount && triangle[1] < vertexCount && triangle[2] < vertexCount)
            for (u32 corner : triangle)
                indices.push_back(corner);
    }
}

// Skips the element just read with everything inside it.
void skipSection(io::IXMLReader& reader)
{
    // The depth starts at 1 for the element just read, which must not be an empty one: that has no
    // end tag, and the loop would run on into what follows. Empty elements inside leave the depth
    // alone for the same reason. The end of the document also ends the loop.
    for (u32 depth = 1; depth > 0 && reader.read();)
    {
        if (reader.getNodeType() == io::XML_NODE_ELEMENT && !reader.isEmptyElement())
            ++depth;
        else if (reader.getNodeType() == io::XML_NODE_ELEMENT_END)
            --depth;
    }
}

// The state of one load. The manager and the reader are only referred to, so both must outlive the
// object; the file size serves as an upper bound for memory reserved ahead of the lists.
class Load
{
public:
    Load(ISceneManager* manager, io::IXMLReader& reader, size_t fileSize)
        : manager_(manager),
          reader_(reader),
          fileSize_(fileSize)
    {
    }

    // Expects the reader on the start of the mesh element and reads to its end tag or the end of
    // the document. Buffers that come back null are left out, and a mesh without any is still
    // returned.
    IAnimatedMesh* readMesh()
    {
        auto mesh = makeRef<CMesh>();
        if (!reader_.isEmptyElement())
            while (reader_.read())
            {
                const io::EXMLNodeType node = reader_.getNodeType();
                if (node == io::XML_NODE_ELEMENT_END && named(reader_.getNodeName(), "mesh"))
                    break;
                if (node != io::XML_NODE_ELEMENT)
                    continue;
                if (named(reader_.getNodeName(), "buffer"))
                {
                    if (auto buffer = readMeshBuffer())
                        mesh->addMeshBuffer(buffer.get());
                }
                else if (!named(reader_.getNodeName(), "boundingBox") && !reader_.isEmptyElement())
                    skipSection(reader_);
            }
        // Stored boxes are not read: the mesh's box is worked out here, after readMeshBuffer has
        // done so for each buffer.
        mesh->recalculateBoundingBox();
        return wrapStaticMesh(*mesh, ANIMATED_MESH_UNKNOWN);
    }

private:
    // Returns null unless a vertices element names a known layout, since only that creates the
    // buffer. The pending flags tie a text node to the list it belongs to, and the first text node
    // of a list clears its flag.
    RefPtr<CDynamicMeshBuffer> readMeshBuffer()
    {
        if (reader_.isEmptyElement())
            return nullptr;
        video::SMaterial material;
        RefPtr<CDynamicMeshBuffer> buffer;
        s32 vertexCount = 0, indexCount = 0;
        bool verticesPending = false, indicesPending = false;
        while (reader_.read())
        {
            const io::EXMLNodeType node = reader_.getNodeType();
            const wchar* name = reader_.getNodeName();
            if (node == io::XML_NODE_ELEMENT_END)
            {
                if (named(name, "buffer"))
                    break;
                // A list without text ends at its end tag, so the next list's text is not taken for it.
                if (named(name, "vertices"))
                    verticesPending = false;
                else if (named(name, "indices"))
                    indicesPending = false;
            }
            else if (node == io::XML_NODE_ELEMENT)
            {
                if (named(name, "material"))
                    readMaterial(material);
                else if (named(name, "vertices"))
                {
                    const core::stringc type = narrow(reader_.getAttributeValue(L"type"));
                    vertexCount = reader_.getAttributeValueAsInt(L"vertexCount");
                    verticesPending = false;
                    for (const kelmesh::SLayout& layout : kelmesh::Layouts)
                        if (type.view() == layout.name)
                        {
                            // 65536 vertices still take 16-bit indices, as the highest index is
                            // then 65535; one vertex more switches to 32 bits. A further vertices
                            // element with a known layout replaces the buffer made before it.
                            buffer = makeRef<CDynamicMeshBuffer>(
                                layout.type, vertexCount > s32(kelmesh::Max16BitVertexCount) ? video::INDEX_32_BIT
                                                                                             : video::INDEX_16_BIT);
                            // Each vertex takes at least nine tokens of two characters.
                            buffer->getVertexBuffer().reallocate(u32(std::clamp<s64>(vertexCount, 0, fileSize_ / 18)));
                            // The material is copied now, so only a material element that comes
                            // before the vertices reaches the buffer.
                            buffer->getMaterial() = material;
                            verticesPending = !reader_.isEmptyElement();
                        }
                }
                else if (named(name, "indices"))
                {
                    indexCount = reader_.getAttributeValueAsInt(L"indexCount");
                    indicesPending = !reader_.isEmptyElement();
                }
            }
            else if (node == io::XML_NODE_TEXT && buffer)
            {
                // Indices are checked against the vertices already read, so the vertices have to
                // come first. Index text that arrives before there is a buffer is passed over.
                if (verticesPending)
                {
                    readVertices(narrow(reader_.getNodeData()), vertexCount, buffer->getVertexBuffer());
                    verticesPending = false;
                }
                else if (indicesPending)
                {
                    // The declared count alone could reserve far too much, so it is capped by the
                    // file size: an index takes at least a digit and a separator, and a file of
                    // 1000 bytes reserves 500 at most. A negative count reserves nothing.
                    buffer->getIndexBuffer().reallocate(u32(std::clamp<s64>(indexCount, 0, fileSize_ / 2)));
                    readIndices(narrow(reader_.getNodeData()), indexCount, buffer->getVertexBuffer().size(),
                                buffer->getIndexBuffer());
                    indicesPending = false;
                }
            }
        }
        if (buffer)
            buffer->recalculateBoundingBox();
        return buffer;
    }

    // An empty element holds no attribute and leaves the material as it is.
    void readMaterial(video::SMaterial& material)
    {
        if (reader_.isEmptyElement())
            return;
        video::IVideoDriver* driver = manager_->getVideoDriver();
        auto attributes = adopt(manager_->getFileSystem()->createAttributes(driver));
        if (!attributes || !attributes->read(&reader_, true, L"material"))
            return;
        // Without a driver the attributes have still been read from the document, but the material
        // keeps the values it had.
        if (driver)
            driver->materialFromAttributes(material, attributes.get());
    }

    ISceneManager* manager_;
    io::IXMLReader& reader_;
    size_t fileSize_;
};

} // namespace

CKelMeshLoader::CKelMeshLoader(ISceneManager* manager) : manager_(manager) {}

bool CKelMeshLoader::isLoadableExtension(const io::path& fileName) const
{
    return hasExtension(fileName, "xml", "kelmesh");
}

IAnimatedMesh* CKelMeshLoader::createMesh(io::IReadFile* file)
{
    ISceneManager* manager = file ? managerForLoad(manager_, file).value_or(nullptr) : nullptr;
    if (!manager)
        return nullptr;
    // A negative size becomes 0, which only makes the reservations empty; the lists are still read
    // in full.
    const size_t size = size_t(std::max(file->getSize(), 0));
    auto reader = adopt(manager->getFileSystem()->openXMLReaderFromFile(file));
    if (!reader)
        return nullptr;
    while (reader->read())
    {
        if (reader->getNodeType() != io::XML_NODE_ELEMENT)
            continue;
        if (named(reader->getNodeName(), "mesh"))
            return Load(manager, *reader, size).readMesh();
        // Other outermost elements are skipped with their content, so a mesh element nested in one
        // of them is not found.
        if (!reader->isEmptyElement())
            skipSection(*reader);
    }
    return nullptr;
}

} // namespace kel::scene
