/*
 * Writes a static mesh as a kelmesh XML document, straight into the XML writer as it goes through
 * the buffers. writeMesh puts down the header, the root element and the box of the mesh, then has
 * a Writer add each buffer: box, material, vertices, indices. The helpers above it build the ASCII
 * text of numbers and vertices, which is widened just before it is handed on. Order and layout
 * names have to match what the kelmesh loader reads, and the material has to come before the
 * vertices, because the loader copies it when it meets them.
 */
#include "scene/formats/kelmesh/CKelMeshWriter.h"

#include "kel/core/Logging.h"
#include "kel/core/numbers.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IWriteFile.h"
#include "kel/io/IXMLWriter.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/kelmesh/KelMeshFormat.h"

namespace kel::scene
{
namespace
{

core::stringw wide(const core::stringc& text) { return core::stringw(text); }

// NaN and the infinities are written as the words "nan", "inf" and "-inf", which the reader takes for them.
void appendNumber(core::stringc& out, f32 value)
{
    // The largest float has 39 digits before the point; with a sign, the point, six decimals and
    // the terminator that makes 48 characters, well inside the buffer.
    c8 buffer[400];
    core::formatFixed(value, buffer, sizeof(buffer), 6);
    out += buffer;
}

void appendVector(core::stringc& out, const core::vector3df& v)
{
    appendNumber(out, v.X);
    out += ' ';
    appendNumber(out, v.Y);
    out += ' ';
    appendNumber(out, v.Z);
}

void appendVector(core::stringc& out, const core::vector2df& v)
{
    appendNumber(out, v.X);
    out += ' ';
    appendNumber(out, v.Y);
}

core::stringc vectorText(const core::vector3df& v)
{
    core::stringc text;
    appendVector(text, v);
    return text;
}

// The high half comes first and bits above the low eight are ignored: 0xA5 gives 10 and 5, written
// as "a5".
void appendHexByte(core::stringc& out, u32 value)
{
    static constexpr c8 Digits[] = "0123456789abcdef";
    out += Digits[(value >> 4) & 15];
    out += Digits[value & 15];
}

// One vertex line: position, normal, colour, texture coordinates and what the layout adds.
core::stringc vertexLine(const video::SVertex& v, const video::SVertex* record, video::EVertexType type)
{
    // v and record are the same vertex. The type must be the one the record was stored with,
    // because the casts below read the extra fields that lie behind the common part.
    core::stringc line;
    appendVector(line, v.position);
    line += ' ';
    appendVector(line, v.normal);
    line += ' ';
    // Alpha leads, so opaque red is written as "ffff0000", a single token for the loader.
    for (u32 channel : {v.color.getAlpha(), v.color.getRed(), v.color.getGreen(), v.color.getBlue()})
        appendHexByte(line, channel);
    line += ' ';
    appendVector(line, v.texCoords);
    if (type == video::VERTEX_TWO_COORDS)
    {
        line += ' ';
        appendVector(line, static_cast<const video::SVertexTwoCoords*>(record)->texCoords2);
    }
    else if (type == video::VERTEX_TANGENTS)
    {
        const auto* t = static_cast<const video::SVertexTangents*>(record);
        line += ' ';
        appendVector(line, t->tangent);
        line += ' ';
        appendVector(line, t->binormal);
    }
    return line;
}

// Writes the parts of the document below the root. The XML writer and the driver are only borrowed
// for the duration of one writeMesh call, and the driver may be null.
class Writer
{
public:
    Writer(io::IXMLWriter& xml, video::IVideoDriver* driver) : xml_(xml), driver_(driver) {}

    // The loader computes its boxes from the vertices, so this element does not affect what it
    // builds.
    void boundingBox(const core::box3df& box)
    {
        xml_.writeElement(L"boundingBox", true, L"minEdge", wide(vectorText(box.MinEdge)).chars(), L"maxEdge",
                          wide(vectorText(box.MaxEdge)).chars());
    }

    void buffer(const IMeshBuffer& buffer)
    {
        xml_.writeElement(L"buffer");
        xml_.writeLineBreak();
        boundingBox(buffer.getBoundingBox());
        xml_.writeLineBreak();
        // Without a driver, or when it gives no attributes, the buffer has no material element and
        // the loader leaves the default material on it.
        if (driver_)
            if (auto attributes = adopt(driver_->materialToAttributes(buffer.getMaterial(), nullptr)))
                attributes->write(&xml_, false, L"material");

        const video::EVertexType type = buffer.getVertexType();
        // The type doubles as an index into the layout table, which is why the table has to keep
        // the order of the enumeration. For a type beyond the table no vertex lines are written.
        const u32 layout = u32(type);
        const core::stringw layoutName =
            layout < std::size(kelmesh::Layouts) ? wide(core::stringc(kelmesh::Layouts[layout].name)) : L"";
        xml_.writeElement(L"vertices", false, L"type", layoutName.chars(), L"vertexCount",
                          wide(core::stringc(buffer.getVertexCount())).chars());
        xml_.writeLineBreak();
        if (layout < std::size(kelmesh::Layouts))
        {
            const u8* records = static_cast<const u8*>(buffer.getVertices());
            const u32 stride = video::getVertexPitch(type);
            for (u32 i = 0; i < buffer.getVertexCount(); ++i)
            {
                // Records differ in size by layout, so the step is the pitch of the type and not
                // the size of SVertex. The offset is multiplied as size_t, which keeps it from
                // wrapping at 32 bits on a 64-bit platform.
                const auto* record = reinterpret_cast<const video::SVertex*>(records + size_t(i) * stride);
                xml_.writeText(wide(vertexLine(*record, record, type)).chars());
                xml_.writeLineBreak();
            }
        }
        xml_.writeClosingTag(L"vertices");
        xml_.writeLineBreak();

        const u32 count = buffer.getIndexCount();
        xml_.writeElement(L"indices", false, L"indexCount", wide(core::stringc(count)).chars());
        xml_.writeLineBreak();
        const bool wideIndices = buffer.getIndexType() == video::INDEX_32_BIT;
        for (u32 k = 0; k < count; ++k)
        {
            // The index array is untyped, so the index type decides whether it is stepped through
            // in 32-bit or 16-bit units.
            const core::stringc digits = wideIndices
                                             ? core::stringc(s32(static_cast<const u32*>(buffer.getIndices())[k]))
                                             : core::stringc(u32(static_cast<const u16*>(buffer.getIndices())[k]));
            xml_.writeText(wide(digits).chars());
            // With 25 indices to a line, k = 24 ends the first line and k = 25 begins the second.
            if (k % kelmesh::IndicesPerLine == kelmesh::IndicesPerLine - 1)
                xml_.writeLineBreak();
            else
                xml_.writeText(L" ");
        }
        // Closes a line that the loop left open. For 25 indices 24 % 25 is 24 and the break is
        // already there; for 26 the rest is 0 and one is added. An empty list gives -1 in signed
        // arithmetic, so it gets a break too.
        if ((s64(count) - 1) % kelmesh::IndicesPerLine != kelmesh::IndicesPerLine - 1)
            xml_.writeLineBreak();
        xml_.writeClosingTag(L"indices");
        xml_.writeLineBreak();
        xml_.writeClosingTag(L"buffer");
    }

private:
    io::IXMLWriter& xml_;
    video::IVideoDriver* driver_;
};

} // namespace

CKelMeshWriter::CKelMeshWriter(video::IVideoDriver* driver, io::IFileSystem* fileSystem)
    : driver_(driver),
      fileSystem_(fileSystem)
{
}

bool CKelMeshWriter::writeMesh(io::IWriteFile* file, IMesh* mesh, s32)
{
    if (!file || !mesh)
        return false;
    auto xml = adopt(fileSystem_->openXMLWriterFromFile(file));
    if (!xml)
    {
        Logging::log("Could not write file", file->getFileName(), LOG_INFORMATION);
        return false;
    }
    Logging::log("Writing mesh", file->getFileName(), LOG_INFORMATION);
    xml->writeXMLHeader();
    xml->writeElement(L"mesh", false, L"xmlns", wide(core::stringc(kelmesh::Namespace)).chars(), L"version", L"1.0");
    xml->writeLineBreak();
    // This counts the buffer slots of the mesh; a null one is included in the comment's number but
    // passed over in the loop.
    const u32 count = mesh->getMeshBufferCount();
    core::stringc comment = " This file contains a static mesh in the Keldrith Engine format with ";
    comment += core::stringc(count);
    comment += " materials.";
    xml->writeComment(wide(comment).chars());
    xml->writeLineBreak();
    Writer writer(*xml, driver_.get());
    writer.boundingBox(mesh->getBoundingBox());
    xml->writeLineBreak();
    for (u32 i = 0; i < count; ++i)
        if (const IMeshBuffer* buffer = mesh->getMeshBuffer(i))
        {
            writer.buffer(*buffer);
            xml->writeLineBreak();
        }
    xml->writeClosingTag(L"mesh");
    // Failed writes do not stop the work on the way; they are asked about once, after the closing
    // tag.
    return !xml->hasWriteFailed();
}

} // namespace kel::scene
