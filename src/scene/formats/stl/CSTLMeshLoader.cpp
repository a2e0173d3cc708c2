#include "scene/formats/stl/CSTLMeshLoader.h"

#include "io/FileBytes.h"
#include "kel/core/ByteReader.h"
#include "kel/core/Logging.h"
#include "kel/core/TextScanner.h"
#include "kel/core/math.h"
#include "kel/io/IReadFile.h"
#include "scene/formats/common/FileExtension.h"
#include "scene/formats/common/MeshBuilder.h"
#include "scene/formats/common/Polygons.h"
#include "scene/formats/common/StaticMesh.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace kel::scene
{
namespace
{

constexpr size_t HeaderSize = 84;
constexpr size_t RecordSize = 50;
constexpr video::SColor White(0xFFFFFFFF);
// Tab, line feed, vertical tab, form feed, carriage return and space.
constexpr std::string_view StlWhitespace = "\t\n\v\f\r ";

// Bit 15 marks a colour of three 5-bit channels, red highest; each widens to 8 bits by repeating its top bits.
video::SColor attributeColour(u16 attribute)
{
    if (!(attribute & 0x8000))
        return White;
    const auto widen = [](u32 v) { return (v << 3) | (v >> 2); };
    return video::SColor(255, widen((attribute >> 10) & 31), widen((attribute >> 5) & 31), widen(attribute & 31));
}

// Adds a facet as read (x already negated): corners reversed, the facet normal computed when the file's is zero.
void addFacet(MeshBuilder<video::SVertex>& builder, core::vector3df normal, const core::vector3df (&p)[3],
              video::SColor colour)
{
    constexpr f32 Zero = 0.000001f;
    if (core::iszero(normal.X, Zero) && core::iszero(normal.Y, Zero) && core::iszero(normal.Z, Zero))
        normal = faceNormal(p[2], p[1], p[0]);
    const auto corner = [&](const core::vector3df& position)
    { return video::SVertex(position, normal, colour, core::vector2df(0, 0)); };
    builder.addTriangle(0, corner(p[2]), corner(p[1]), corner(p[0]));
}

core::vector3df readBinaryVector(core::ByteReader& in)
{
    const f32 x = in.f32le(), y = in.f32le(), z = in.f32le();
    return {-x, y, z};
}

// Whole records only: a partial last record is dropped.
void readBinary(core::ByteReader in, MeshBuilder<video::SVertex>& builder)
{
    in.seek(HeaderSize);
    while (in.remaining() >= RecordSize)
    {
        const core::vector3df normal = readBinaryVector(in);
        const core::vector3df p[3] = {readBinaryVector(in), readBinaryVector(in), readBinaryVector(in)};
        addFacet(builder, normal, p, attributeColour(in.u16le()));
    }
}

core::vector3df readTextVector(core::TextScanner& in)
{
    const f32 x = core::parseFloat(in.word()), y = core::parseFloat(in.word()), z = core::parseFloat(in.word());
    return {-x, y, z};
}

// A keyword in any case, as CAD programs write "FACET NORMAL"; `keyword` is given in lower case.
bool isKeyword(std::string_view word, std::string_view keyword)
{
    return word.size() == keyword.size() &&
           std::equal(word.begin(), word.end(), keyword.begin(),
                      [](c8 a, c8 b) { return (a >= 'A' && a <= 'Z' ? c8(a + ('a' - 'A')) : a) == b; });
}

// Each facet is the same fixed run of keywords; "endsolid" or the end of the text ends the solid.
bool readText(core::TextScanner& in, MeshBuilder<video::SVertex>& builder)
{
    in.line(); // the rest of the "solid" line: the solid's name
    for (;;)
    {
        const std::string_view start = in.word();
        if (isKeyword(start, "endsolid") || (start.empty() && in.atEnd()))
            return true;
        if (!isKeyword(start, "facet") || !isKeyword(in.word(), "normal"))
            return false;
        const core::vector3df normal = readTextVector(in);
        if (!isKeyword(in.word(), "outer") || !isKeyword(in.word(), "loop"))
            return false;
        core::vector3df p[3];
        for (core::vector3df& corner : p)
        {
            if (!isKeyword(in.word(), "vertex"))
                return false;
            corner = readTextVector(in);
        }
        if (!isKeyword(in.word(), "endloop") || !isKeyword(in.word(), "endfacet"))
            return false;
        addFacet(builder, normal, p, White);
    }
}

} // namespace

bool CSTLMeshLoader::isLoadableExtension(const io::path& fileName) const { return hasExtension(fileName, "stl"); }

IAnimatedMesh* CSTLMeshLoader::createMesh(io::IReadFile* file)
{
    if (!file)
        return nullptr;
    std::vector<u8> storage;
    const std::optional<std::span<const u8>> bytes = io::viewRest(*file, storage);
    if (!bytes)
        return refuseMesh("Could not read STL file", *file);
    if (bytes->size() < 6)
        return refuseMesh("STL file too short", *file);

    const core::ByteReader whole(*bytes);
    const std::string_view text(reinterpret_cast<const c8*>(bytes->data()), bytes->size());
    // A binary file's size follows from its count, whatever its header says: it may begin with "solid" too.
    const bool sizeFitsCount = bytes->size() >= HeaderSize &&
                               (bytes->size() - HeaderSize) / RecordSize == whole.at(80, 4).u32le() &&
                               (bytes->size() - HeaderSize) % RecordSize == 0;
    // The first word, white space before it passed over, is "solid" alone: the word ends at white space or
    // at the end of the file.
    const size_t first = std::min(text.find_first_not_of(StlWhitespace), text.size());
    const std::string_view start = text.substr(first);
    const bool ascii = !sizeFitsCount && isKeyword(start.substr(0, 5), "solid") &&
                       (start.size() == 5 || StlWhitespace.find(start[5]) != std::string_view::npos);

    MeshBuilder<video::SVertex> builder;
    builder.addSlot();
    builder.bufferFor(0, 0); // an empty solid still gives its one empty buffer
    if (ascii)
    {
        core::TextScanner in(start.substr(5));
        if (!readText(in, builder))
            return refuseMesh("STL file: broken facet", *file);
    }
    else if (bytes->size() < HeaderSize)
        return refuseMesh("STL file too short", *file);
    else
        readBinary(whole, builder);

    RefPtr<CMesh> mesh = builder.takeMesh(true);
    return wrapStaticMesh(*mesh, ANIMATED_MESH_OBJ);
}

} // namespace kel::scene
