#pragma once

#include "kel/core/string.h"
#include "scene/formats/common/MeshBuilder.h"
#include "scene/formats/obj/VertexDictionary.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kel::io
{
class IFileSystem;
} // namespace kel::io

namespace kel::scene
{

class ISceneManager;

namespace obj
{

/// One pair of material and group: a slot of the builder, and the corners already stored in its current
/// buffer.
struct SObjMaterialEntry
{
    core::stringc materialName;
    core::stringc groupName;
    u32 slot = 0;
    /// The vertices of the current buffer, and the colour of the corners that its triples were read with.
    VertexDictionary vertices;
    video::SColor cornerColour;
    /// A "map_Kd" line set layer 0, which other colour maps then leave alone.
    bool hasDiffuseMap = false;
};

/// The state of one load: the entries in creation order, found by (material, group) and by material alone.
class ObjLoad
{
public:
    ObjLoad(ISceneManager* manager, io::IFileSystem& fileSystem) : manager_(manager), fileSystem_(fileSystem) {}

    MeshBuilder<video::SVertex> builder;
    std::vector<SObjMaterialEntry> entries;

    /// A new entry with the reader's default material, appended; returns its number.
    u32 addEntry(std::string_view materialName, std::string_view groupName);
    /// A new entry with a copy of another's material under the given group.
    u32 copyEntry(u32 from, std::string_view groupName);
    /// The entry for the pair: the first that has both names; else a copy under that group of the last that
    /// has the material; else, for a named group, a copy of the first entry; else nothing (-1).
    s32 findOrCreateEntry(std::string_view materialName, std::string_view groupName);

    /// Reads a material library named in the file, trying it as named, beside the file, and by its base name.
    void readMaterialLibrary(std::string_view fileName, const io::path& meshDirectory);

private:
    void remember(u32 entry);
    void readTextureMapLine(std::string_view line, u32 entry, const io::path& meshDirectory);

    ISceneManager* manager_;
    io::IFileSystem& fileSystem_;
    std::unordered_map<std::string, u32> byPair_;
    std::unordered_map<std::string, u32> byMaterial_;
};

} // namespace obj
} // namespace kel::scene
