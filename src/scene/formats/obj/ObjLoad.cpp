/*
 * Builds the materials of an object file and keeps one entry for each pairing of material and
 * group that is asked for. A "newmtl" line in a library appends an entry with a default material,
 * and the lines after it change that material in the builder through the entry's slot. Callers
 * then ask for entries by pair, and a missing pair is met by copying an existing entry, so
 * libraries have to be read before the faces that use them: a copy does not see later changes.
 * Entries are named by index throughout, since the vector may move its elements as it grows.
 */
#include "scene/formats/obj/ObjLoad.h"

#include "kel/core/Logging.h"
#include "kel/core/TextScanner.h"
#include "kel/core/math.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/common/TextSource.h"
#include "scene/formats/common/TextureSearch.h"
#include "scene/formats/obj/ObjText.h"

#include <algorithm>

namespace kel::scene::obj
{
namespace
{

// The zero character keeps pairs apart that would otherwise join to the same text: ("ab", "c") and
// ("a", "bc") both give "abc" without it.
std::string pairKey(std::string_view material, std::string_view group)
{
    std::string key(material);
    key += '\0';
    key += group;
    return key;
}

// What a material keeps for the lines its library leaves out. The greys match what colour lines
// would give: 0xCC is 204, the result of "Kd 0.8 0.8 0.8", and 0x33 is 51, that of 0.2.
video::SMaterial defaultMaterial()
{
    video::SMaterial material;
    material.AmbientColor = video::SColor(0xFF333333);
    material.DiffuseColor = video::SColor(0xFFCCCCCC);
    material.EmissiveColor = video::SColor(0x00000000);
    material.SpecularColor = video::SColor(0xFFFFFFFF);
    material.Shininess = 0.0f;
    return material;
}

// A channel 0..1 as 0..255: the small lift keeps k / 255 from coming back as k - 1; outside values clamp.
u32 colourChannel(std::string_view word)
{
    return u32(std::clamp(core::saturatingCast<s32>(core::parseFloat(word) * 255.0f + 0.001f), 0, 255));
}

u32 alphaFrom(f32 opacity) { return u32(std::clamp(core::saturatingCast<s32>(opacity * 255.0f), 0, 255)); }

// Ka, Ks and Ke are opaque; Kd keeps the alpha that "d" or "Tf" gave.
void readColorLine(core::TextScanner& words, video::SColor& colour, bool keepAlpha)
{
    // Separate declarators are evaluated from left to right, which ties the words to red, green
    // and blue. As arguments of one call they could be read in any order.
    const u32 red = colourChannel(words.wordInLine()), green = colourChannel(words.wordInLine()),
              blue = colourChannel(words.wordInLine());
    colour = video::SColor(keepAlpha ? colour.getAlpha() : 255, red, green, blue);
}

void setOpacity(video::SMaterial& material, f32 opacity)
{
    material.DiffuseColor.setAlpha(alphaFrom(opacity));
    // At 1 or above just the alpha changes, and the material type stays as it was.
    if (opacity < 1.0f)
        material.MaterialType = video::MATERIAL_TRANSPARENT_VERTEX_ALPHA;
}

// Decides what a texture does to the material once it is found. An Ignored line is left before its
// options are read, so its "-clamp" has no effect either.
enum class EMapKind
{
    Diffuse,
    OtherColour,
    Bump,
    Opacity,
    Reflection,
    Ignored,
};

EMapKind mapKind(std::string_view keyword)
{
    if (keyword.starts_with("map_bump") || keyword.starts_with("map_Bump") || keyword.starts_with("bump"))
        return EMapKind::Bump;
    // The exact "map_d" must be tested before the "map_d" prefix below, which would otherwise
    // ignore opacity maps.
    if (keyword == "map_d" || keyword.starts_with("map_opacity"))
        return EMapKind::Opacity;
    if (keyword.starts_with("map_refl"))
        return EMapKind::Reflection;
    if (keyword == "map_Kd")
        return EMapKind::Diffuse;
    if (keyword.starts_with("map_disp") || keyword.starts_with("map_d"))
        return EMapKind::Ignored;
    // What remains, such as "map_Ka" or "map_Ks", competes for layer 0 with the diffuse map.
    return EMapKind::OtherColour;
}

bool startsWithDigit(std::string_view word) { return !word.empty() && core::TextScanner::isDigit(word[0]); }

// A value of an option: a number, which may be negative ("-0.5", ".5", "+2").
bool startsANumber(std::string_view word)
{
    // At most one sign and then one point are skipped before the digit: "-.5" passes, while "-"
    // and "..5" do not.
    if (!word.empty() && (word[0] == '-' || word[0] == '+'))
        word.remove_prefix(1);
    if (!word.empty() && word[0] == '.')
        word.remove_prefix(1);
    return startsWithDigit(word);
}

} // namespace

void ObjLoad::remember(u32 entry)
{
    // Reads the names back from `entries`, so the entry must have been appended already.
    const SObjMaterialEntry& e = entries[entry];
    // try_emplace keeps the first entry of a pair, while the assignment below moves the material
    // on to the newest. With "newmtl a" twice, giving entries 0 and 1, ("a", "") finds 0 but ("a",
    // "door") copies 1.
    byPair_.try_emplace(pairKey(e.materialName.view(), e.groupName.view()), entry);
    byMaterial_[std::string(e.materialName.view())] = entry;
}

u32 ObjLoad::addEntry(std::string_view materialName, std::string_view groupName)
{
    SObjMaterialEntry entry;
    entry.materialName = core::stringc(materialName);
    entry.groupName = core::stringc(groupName);
    entry.slot = builder.addSlot(defaultMaterial());
    entries.push_back(std::move(entry));
    remember(u32(entries.size() - 1));
    return u32(entries.size() - 1);
}

u32 ObjLoad::copyEntry(u32 from, std::string_view groupName)
{
    // The vertex dictionary is not copied: the new slot has no vertices yet, so numbers from the
    // other entry would be wrong here.
    SObjMaterialEntry entry;
    entry.materialName = entries[from].materialName;
    entry.groupName = core::stringc(groupName);
    entry.hasDiffuseMap = entries[from].hasDiffuseMap;
    // Taken by value, so that addSlot is not handed a reference into the builder it is changing.
    const video::SMaterial material = builder.material(entries[from].slot);
    entry.slot = builder.addSlot(material);
    entries.push_back(std::move(entry));
    remember(u32(entries.size() - 1));
    return u32(entries.size() - 1);
}

s32 ObjLoad::findOrCreateEntry(std::string_view materialName, std::string_view groupName)
{
    if (const auto pair = byPair_.find(pairKey(materialName, groupName)); pair != byPair_.end())
        return s32(pair->second);
    if (const auto material = byMaterial_.find(std::string(materialName)); material != byMaterial_.end())
        return s32(copyEntry(material->second, groupName));
    // Entry 0 must exist here, so the caller has to add a first entry before asking for named
    // groups.
    if (!groupName.empty())
        return s32(copyEntry(0, groupName));
    return -1;
}

void ObjLoad::readMaterialLibrary(std::string_view fileName, const io::path& meshDirectory)
{
    const io::path name{fileName};
    const io::path baseName = fileSystem_.getBaseName(name, true);
    // Stays the choice when no candidate exists, and opening it then normally fails into the
    // warning below. The directory is joined without a separator, so it must be empty or end with
    // one.
    io::path chosen = meshDirectory + baseName;
    for (const io::path& candidate : {name, meshDirectory + name, baseName})
        if (fileSystem_.fileExists(candidate))
        {
            chosen = candidate;
            break;
        }
    const RefPtr<io::IReadFile> file = adopt(fileSystem_.openFile(chosen));
    if (!file)
    {
        Logging::log("Could not open material file", name, LOG_WARNING);
        return;
    }
    if (file->getSize() == 0)
    {
        Logging::log("Skipping empty material file", name, LOG_WARNING);
        return;
    }
    // Must outlive `text`, which is a view that may point into it.
    std::vector<u8> storage;
    const std::optional<std::string_view> text = readText(*file, storage);
    if (!text)
    {
        Logging::log("Could not open material file", name, LOG_WARNING);
        return;
    }

    // Lines before the first "newmtl" have no material to change and are dropped.
    s32 current = -1;
    forEachLine(*text,
                [&](std::string_view line)
                {
                    core::TextScanner words(line);
                    const std::string_view keyword = words.wordInLine();
                    if (keyword == "newmtl")
                    {
                        current = s32(addEntry(words.wordInLine(), ""));
                        return;
                    }
                    if (current < 0)
                        return;
                    // Fetched again for each line, because a "newmtl" in between adds a slot to
                    // the builder.
                    video::SMaterial& material = builder.material(entries[u32(current)].slot);
                    // Two characters decide for most keywords. The test of keyword[0] further down
                    // relies on forEachLine passing on only lines that begin with a non-blank
                    // character.
                    const std::string_view two = keyword.substr(0, 2);
                    if (two == "Ka")
                        readColorLine(words, material.AmbientColor, false);
                    else if (two == "Kd")
                        readColorLine(words, material.DiffuseColor, true);
                    else if (two == "Ks")
                        readColorLine(words, material.SpecularColor, false);
                    else if (two == "Ke")
                        readColorLine(words, material.EmissiveColor, false);
                    else if (two == "Ns")
                        material.Shininess = core::parseFloat(words.wordInLine()) * 0.128f;
                    else if (keyword == "d")
                        setOpacity(material, core::parseFloat(words.wordInLine()));
                    else if (two == "Tf")
                    {
                        // The mean of the three serves as opacity: "Tf 0.25 0.5 0.75" sums to 1.5
                        // and gives 0.5, which makes the material transparent.
                        const f32 r = core::parseFloat(words.wordInLine()), g = core::parseFloat(words.wordInLine()),
                                  b = core::parseFloat(words.wordInLine());
                        setOpacity(material, f32((r + g + b) / 3.0));
                    }
                    else if (keyword[0] == 'b' || keyword[0] == 'm')
                        readTextureMapLine(line, u32(current), meshDirectory);
                });
}

// Takes the whole line instead of the caller's scanner, because the texture name is cut out of the
// line itself.
void ObjLoad::readTextureMapLine(std::string_view line, u32 entry, const io::path& meshDirectory)
{
    video::SMaterial& material = builder.material(entries[entry].slot);
    core::TextScanner words(line);
    const EMapKind kind = mapKind(words.wordInLine());
    if (kind == EMapKind::Ignored)
        return;

    bool clamp = false;
    std::string_view word = words.wordInLine();
    while (word.starts_with('-'))
    {
        // Options match by prefix, so the order of the tests counts: "-texres" and "-type" must
        // come before "-t", which would match them too and read their values differently.
        const auto is = [&](std::string_view option) { return word.starts_with(option); };
        if (is("-bm"))
            material.MaterialTypeParam = core::parseFloat(words.wordInLine());
        else if (is("-clamp"))
            clamp = words.wordInLine() != "off";
        else if (is("-blendu") || is("-blendv") || is("-cc") || is("-texres") || is("-type"))
            words.wordInLine();
        else if (is("-mm"))
        {
            words.wordInLine();
            words.wordInLine();
        }
        else if (is("-o") || is("-s") || is("-t"))
        {
            // One to three values: the second and third only when they begin with a digit.
            words.wordInLine();
            word = words.wordInLine();
            // A sign or a point may also start a value. In "-o 0.5 -0.25 wood.png" the first value
            // is taken unseen, "-0.25" counts as the second instead of as an option, and
            // "wood.png" ends the values.
            if (startsANumber(word))
            {
                word = words.wordInLine();
                if (startsANumber(word))
                    word = words.wordInLine();
            }
            // `word` already holds the first word after the values; the read at the end of the
            // loop would lose it.
            continue;
        }
        // An unknown option is skipped alone, so the word after it is taken as the next option or
        // the name.
        word = words.wordInLine();
    }
    if (kind == EMapKind::Bump && startsWithDigit(word))
    {
        material.MaterialTypeParam = core::parseFloat(word);
        word = words.wordInLine();
    }
    // Applies to all layers of the material, and holds even when no texture is found below.
    if (clamp)
        for (video::SMaterialLayer& layer : material.TextureLayer)
            layer.TextureWrapU = layer.TextureWrapV = video::TEXTURE_CLAMP_CLAMP;
    // Has to come before the pointer subtraction, which needs `word` to point into `line`.
    if (word.empty())
        return;
    // The name is the rest of the line after the options, blanks inside it kept ("oak grain.png").
    std::string_view rest = line.substr(size_t(word.data() - line.data()));
    while (!rest.empty() && core::TextScanner::isSpace(rest.back()))
        rest.remove_suffix(1);
    std::string nameText(rest);
    std::replace(nameText.begin(), nameText.end(), '\\', '/');
    const io::path name(nameText);

    video::IVideoDriver* driver = manager_ ? manager_->getVideoDriver() : nullptr;
    if (!driver)
        return;
    const io::path userDirectory = manager_->getParameters()->getString("OBJ_TexturePath");
    // In order of preference: the user's directory, the name as given, then beside the mesh. The
    // first stays empty when no directory is set.
    io::path candidates[3];
    if (!userDirectory.empty())
        candidates[0] = userDirectory + "/" + name;
    candidates[1] = name;
    candidates[2] = meshDirectory + name;
    const STextureFound found = findFirstTexture(*driver, fileSystem_, candidates);
    if (!found.texture)
        return;
    switch (kind)
    {
    case EMapKind::Diffuse:
        material.TextureLayer[0].Texture = found.texture;
        entries[entry].hasDiffuseMap = true;
        break;
    // A diffuse map wins in either order: it replaces an earlier colour map, and its flag holds
    // off later ones.
    case EMapKind::OtherColour:
        if (!entries[entry].hasDiffuseMap)
            material.TextureLayer[0].Texture = found.texture;
        break;
    case EMapKind::Bump:
        // A texture loaded earlier may already be a normal map, and converting it again would take
        // its normals for heights.
        if (found.loadedNow)
            driver->convertToNormalMap(found.texture, 6.0f);
        material.TextureLayer[1].Texture = found.texture;
        // Replaces a transparent type set by an earlier line, as a later one can replace this.
        material.MaterialType = video::MATERIAL_PARALLAX_MAP_SOLID;
        material.MaterialTypeParam = 0.035f;
        break;
    case EMapKind::Opacity:
        material.TextureLayer[0].Texture = found.texture;
        material.MaterialType = video::MATERIAL_TRANSPARENT_ADD;
        break;
    default:
        break;
    }
    // White keeps the "Kd" colour read so far from tinting the texture, while the alpha from "d"
    // or "Tf" is kept. Without a texture this point is not reached and the colour stays.
    material.DiffuseColor = video::SColor(material.DiffuseColor.getAlpha(), 255, 255, 255);
}

} // namespace kel::scene::obj
