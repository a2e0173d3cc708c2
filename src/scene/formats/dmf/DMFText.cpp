/*
 * Cuts the text of a level into trimmed line views and reads header, material, vertex and face
 * records from them by position. Blank lines keep their place in the list, because records are
 * found by counting lines from the top. readHeader has to come first: it checks that the lines
 * promised by the counts exist, and its material and object counts then steer the other two
 * readers. The views own nothing, so the file text must outlive them.
 */
#include "scene/formats/dmf/DMFText.h"

#include "kel/core/numbers.h"

#include <algorithm>
#include <charconv>

namespace kel::scene::dmf
{
namespace
{

constexpr std::string_view BLANKS = " \t\n\r";

std::string_view trim(std::string_view text)
{
    // Text of blanks alone has to leave here, since substr throws when its start lies past the
    // end.
    const size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

// A missing line or field reads as empty text.
std::string_view at(const std::vector<std::string_view>& items, u64 index)
{
    return index < items.size() ? items[size_t(index)] : std::string_view();
}

core::stringc withSlashes(std::string_view text)
{
    core::stringc result(text);
    result.replace('\\', '/');
    return result;
}

// The first field, cut at '_', must begin with exactly "water", and the third field must be "0":
// "water_2;x;0" is a water surface, "waterfall;x;0" is not.
bool isWater(std::string_view objectLine)
{
    const auto fields = splitFields(objectLine, ';');
    return at(splitFields(at(fields, 0), '_'), 0) == "water" && at(fields, 2) == "0";
}

// As the C library's atof, narrowed to single precision, but in no locale.
f32 parseRuntimeFloat(std::string_view text)
{
    // std::from_chars, unlike atof, accepts neither leading blanks nor a plus sign, so both are
    // removed first. For blanks alone the min turns npos into the text's length, which leaves an
    // empty view.
    text = text.substr(std::min(text.find_first_not_of(BLANKS), text.size()));
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    // Stays 0 when no number is found, because from_chars leaves it untouched on failure.
    f64 value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return f32(value);
}

} // namespace

Lines splitLines(std::string_view text)
{
    Lines lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos)
            stop = text.size();
        lines.push_back(trim(text.substr(start, stop - start)));
        start = stop + 1;
    }
    return lines;
}

std::vector<std::string_view> splitFields(std::string_view text, c8 separator)
{
    std::vector<std::string_view> fields;
    size_t position = 0;
    while (position < text.size())
    {
        size_t stop = text.find(separator, position);
        if (stop == std::string_view::npos)
            stop = text.size();
        fields.push_back(trim(text.substr(position, stop - position)));
        position = stop + 1;
    }
    return fields;
}

u32 parseHex(std::string_view text)
{
    text = text.substr(std::min(text.find_first_not_of(BLANKS), text.size()));
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    u64 value = 0;
    for (c8 c : text)
    {
        const u32 digit = c >= '0' && c <= '9'   ? u32(c - '0')
                          : c >= 'a' && c <= 'f' ? u32(c - 'a' + 10)
                          : c >= 'A' && c <= 'F' ? u32(c - 'A' + 10)
                                                 : 16;
        if (digit == 16)
            break;
        // Capping at each digit makes longer numbers stop at 0xFFFFFFFF and keeps the next
        // multiplication within 64 bits.
        value = std::min<u64>(value * 16 + digit, 0xFFFFFFFFu);
    }
    return u32(value);
}

bool readHeader(const Lines& lines, SDmfHeader& header)
{
    header = SDmfHeader();
    std::vector<core::stringc> pieces;
    core::stringc(at(lines, 0)).split(pieces, ';');
    if (pieces.empty() || pieces[0] != "DeleD Map File")
        return false;
    header.version = parseRuntimeFloat(at(splitFields(at(splitFields(at(lines, 1), ' '), 1), ';'), 0));
    // 0.91 narrowed to single precision is about 0.91000003, so a file of exactly this version
    // passes.
    if (f64(header.version) < 0.91)
        return false;
    const auto level = splitFields(at(lines, 2), ';');
    header.ambient = video::SColor(parseHex(at(level, 1)));
    header.shadow = parseRuntimeFloat(at(level, 2));

    header.materialCount = core::parseInt(at(lines, 3));
    if (header.materialCount < 0 || u64(header.materialCount) + 4 >= lines.size())
        return false;
    header.objectCount = core::parseInt(lines[size_t(header.materialCount) + 4]);
    u64 object = u64(header.materialCount) + 5;
    s64 vertices = 0, faces = 0;
    for (s32 i = 0; i < header.objectCount; ++i)
    {
        const u64 vertexCount = core::parseUnsigned(at(lines, object + 1));
        const u64 faceLine = object + 2 + vertexCount;
        if (faceLine >= lines.size())
            return false;
        const u64 faceCount = core::parseUnsigned(lines[size_t(faceLine)]);
        if (faceLine + faceCount >= lines.size())
            return false;
        // A water surface adds nothing to the totals, but its lines still have to be stepped over
        // to find the next object.
        if (!isWater(lines[size_t(object)]))
        {
            faces += s64(faceCount);
            for (u64 f = 1; f <= faceCount; ++f)
                vertices += core::parseInt(lines[size_t(faceLine + f)]);
        }
        object = faceLine + faceCount + 1;
    }
    header.vertexCount = s32(std::clamp<s64>(vertices, 0, 0x7FFFFFFF));
    header.faceCount = s32(std::min<s64>(faces, 0x7FFFFFFF));
    return true;
}

void readMaterials(const Lines& lines, std::vector<SDmfMaterial>& materials, s32 count)
{
    materials.reserve(materials.size() + size_t(std::max(count, 0)));
    for (s32 i = 0; i < count; ++i)
    {
        const auto fields = splitFields(at(lines, u64(i) + 4), ';');
        SDmfMaterial& material = materials.emplace_back();
        material.directory = withSlashes(at(fields, 2)) + "/";
        const auto texture = splitFields(at(fields, 5), ',');
        material.textureMode = core::parseInt(at(texture, 0));
        material.textureFile = withSlashes(at(texture, 1));
        material.textureBlend = core::parseInt(at(texture, 2));
        // The lightmap is the last field, wherever that falls, and counts only in a line of nine
        // or more fields. Shorter lines keep the default mode 1, which means no lightmap.
        if (fields.size() > 8)
        {
            const auto lightmap = splitFields(fields.back(), ',');
            material.lightmapMode = core::parseInt(at(lightmap, 0));
            material.lightmapFile = withSlashes(at(lightmap, 1));
        }
    }
}

void readVerticesAndFaces(const Lines& lines, const SDmfHeader& header, std::vector<SDmfVertex>& vertices,
                          std::vector<SDmfFace>& faces)
{
    // The face count is bounded by the lines that exist; the corner count only by what the face lines claim.
    faces.reserve(size_t(header.faceCount));
    u64 object = u64(std::max(header.materialCount, 0)) + 5;
    std::vector<core::vector3df> positions;
    for (s32 i = 0; i < header.objectCount && object < lines.size(); ++i)
    {
        const bool water = isWater(lines[size_t(object)]);
        const u32 vertexCount = core::parseUnsigned(at(lines, object + 1));
        // Face lines index the vertices of their own object, so the list starts afresh for each
        // one.
        positions.clear();
        for (u64 k = 0; k < vertexCount && object + 2 + k < lines.size(); ++k)
        {
            const auto fields = splitFields(lines[size_t(object + 2 + k)], ';');
            positions.emplace_back(core::parseFloat(at(fields, 0)), core::parseFloat(at(fields, 1)),
                                   -core::parseFloat(at(fields, 2)));
        }
        const u64 faceLine = object + 2 + u64(vertexCount);
        const u32 faceCount = core::parseUnsigned(at(lines, faceLine));
        for (u64 f = 1; !water && f <= faceCount && faceLine + f < lines.size(); ++f)
        {
            const auto fields = splitFields(lines[size_t(faceLine + f)], ';');
            const u64 n = core::parseUnsigned(at(fields, 0)), count = fields.size();
            if (count < 2 + n)
                continue;
            bool known = true;
            for (u64 k = 0; k < n && known; ++k)
                known = core::parseUnsigned(fields[size_t(2 + k)]) < positions.size();
            if (!known)
                continue;
            // firstVertex is taken before the corners are appended. Each corner gets a vertex of
            // its own, even where faces share a position.
            faces.push_back({u32(vertices.size()), u32(n), core::parseUnsigned(fields[1])});
            for (u64 k = 0; k < n; ++k)
            {
                SDmfVertex& vertex = vertices.emplace_back();
                vertex.position = positions[core::parseUnsigned(fields[size_t(2 + k)])];
                // With n = 3, fields 2 to 4 are position indices and 5 to 10 the texture pairs. In
                // a line of 17 fields the lightmap pairs are 11 to 16; in one of 11 fields they
                // coincide with the texture pairs.
                vertex.texCoords = {core::parseFloat(at(fields, 2 + n + 2 * k)),
                                    core::parseFloat(at(fields, 3 + n + 2 * k))};
                // The lightmap pair is the last 2n fields; a shorter line has none there.
                const u64 lightmap = count >= 2 * n ? count - 2 * n + 2 * k : u64(-1) / 2;
                vertex.lightmapCoords = {core::parseFloat(at(fields, lightmap)),
                                         core::parseFloat(at(fields, lightmap + 1))};
            }
        }
        object = faceLine + faceCount + 1;
    }
}

} // namespace kel::scene::dmf
