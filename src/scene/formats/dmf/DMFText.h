#pragma once

#include "kel/core/SColor.h"
#include "kel/core/string.h"
#include "kel/core/vector2d.h"
#include "kel/core/vector3d.h"

#include <string_view>
#include <vector>

// The line-oriented level text: its lines, fields and numbers, and the readers that turn them into records.
namespace kel::scene::dmf
{

/// Views into the file text, one per line, each trimmed of blanks, tabs and line ends.
using Lines = std::vector<std::string_view>;

struct SDmfHeader
{
    f32 version = 0;
    video::SColor ambient{0};
    /// Percent.
    f32 shadow = 0;
    s32 objectCount = 0;
    s32 materialCount = 0;
    /// Corners and faces of all objects but water surfaces.
    s32 vertexCount = 0;
    s32 faceCount = 0;
};

struct SDmfMaterial
{
    /// Forward slashes, ending in '/'.
    core::stringc directory;
    /// 0: a texture file, 1: a colour (0xAARRGGBB in hexadecimal), other: none.
    s32 textureMode = 0;
    core::stringc textureFile;
    /// 4: the texture's alpha channel makes the material transparent.
    s32 textureBlend = 0;
    /// 0: a lightmap file, other: none.
    s32 lightmapMode = 1;
    core::stringc lightmapFile;
};

struct SDmfVertex
{
    core::vector3df position;
    core::vector2df texCoords;
    core::vector2df lightmapCoords;
};

struct SDmfFace
{
    u32 firstVertex = 0;
    u32 vertexCount = 0;
    u32 material = 0;
};

/// Cuts the text at each LF and trims every line; a CR before the LF goes with the trimming. The text after
/// the last LF is a last line when it is not empty.
Lines splitLines(std::string_view text);

/// The fields between `separator` characters, each trimmed; empty fields stay, a trailing separator adds none.
std::vector<std::string_view> splitFields(std::string_view text, c8 separator);

/// Reads the header lines and counts materials, faces and corners; false when the file is not a level of
/// version 0.91 or later, or when lines that its counts promise are missing.
bool readHeader(const Lines& lines, SDmfHeader& header);
/// Appends `count` material records read from the lines after the material count.
void readMaterials(const Lines& lines, std::vector<SDmfMaterial>& materials, s32 count);
/// Appends the faces and their corners of every object but water surfaces. A face that names a position the
/// object lacks, or has fewer fields than its corners need, is left out.
void readVerticesAndFaces(const Lines& lines, const SDmfHeader& header, std::vector<SDmfVertex>& vertices,
                          std::vector<SDmfFace>& faces);

/// The leading hexadecimal number, with or without "0x"; 0 when there is none.
u32 parseHex(std::string_view text);

} // namespace kel::scene::dmf
