/*
 * Keeps the table of material renderers, turns shader files into program texts, and converts an
 * SMaterial to and from named attributes. The overloads taking file names open the files and call
 * those taking open files, which read the texts into memory and pass them to addShaderMaterial or
 * addHighLevelShaderMaterial; in this class those two only log and return -1. A material's type is
 * an index into the renderer table, but it is stored by renderer name. Writing and reading share
 * that table and the settings in materialFields, so keys and names have to agree in both
 * directions.
 */
#include "video/CNullVideoDriver.h"

#include "io/RelativeFileNames.h"
#include "kel/core/Logging.h"
#include "kel/io/IAttributes.h"
#include "kel/io/SAttributeReadWriteOptions.h"
#include "video/MaterialFields.h"

#include <vector>

// The material renderer table, the shader-material entry points and the material's attribute form.
namespace kel::video
{
namespace
{

/// A program text read whole from the file's position, zero-terminated; empty for no file or an empty file.
std::vector<c8> readProgram(io::IReadFile* file)
{
    std::vector<c8> text;
    if (!file || file->getSize() <= 0)
        return text;
    // One byte more than the file's size, all set to 0 beforehand: a 10-byte file gives 11
    // characters. The text therefore ends properly even when the read delivers less, as it does
    // when the position is not at the start.
    text.assign(size_t(file->getSize()) + 1, 0);
    file->read(text.data(), u32(file->getSize()));
    return text;
}

// Gives null for a program that is absent, so the shader functions can tell it from a text. The
// pointer is into the vector and is valid only while that lives unchanged.
const c8* textOf(const std::vector<c8>& program) { return program.empty() ? nullptr : program.data(); }

/// Opens each named program file; an empty name gives none. False, with the warning, at the first that does not
/// open.
bool openPrograms(io::IFileSystem* fileSystem, std::initializer_list<std::pair<const io::path*, const c8*>> names,
                  RefPtr<io::IReadFile>* files)
{
    // `files` needs one slot for each name. After a failure the files opened so far stay in the
    // caller's array and are released with it.
    for (const auto& [name, failure] : names)
    {
        if (!name->empty())
        {
            *files = fileSystem ? adopt(fileSystem->openFile(*name)) : nullptr;
            if (!*files)
            {
                Logging::log(failure, *name, LOG_WARNING);
                return false;
            }
        }
        // Steps on for an empty name too and leaves its slot null, so that each program keeps its
        // fixed position in the array.
        ++files;
    }
    return true;
}

// Keys count layers from 1: "Texture" with layer 0 gives "Texture1", with layer 3 "Texture4". The
// number is a single character, so this holds for nine layers at most.
core::stringc keyOf(const c8* key, u32 layer)
{
    core::stringc numbered(key);
    numbered.append(c8('1' + layer));
    return numbered;
}

/// The value of a setting's attribute in the setting's own terms.
template <class Holder>
s32 readSetting(const materialFields::Setting<Holder>& setting, const io::IAttributes& attributes, const c8* key)
{
    // Has to choose by the same kinds as writeSetting, or a value would be read in another form
    // than it was written. Whatever is neither Bool nor Enum is an integer.
    switch (setting.kind)
    {
    case materialFields::Kind::Bool:
        return attributes.getBool(key) ? 1 : 0;
    case materialFields::Kind::Enum:
        return attributes.getEnumIndex(key, setting.literals);
    default:
        return attributes.getInt(key);
    }
}

// Counterpart of readSetting. The holder is the whole material or one of its layers; the setting
// brings the matching getter, so one function writes both.
template <class Holder>
void writeSetting(const materialFields::Setting<Holder>& setting, const Holder& holder, io::IAttributes& attributes,
                  const c8* key)
{
    const s32 value = setting.get(holder);
    switch (setting.kind)
    {
    case materialFields::Kind::Bool:
        attributes.addBool(key, value != 0);
        break;
    case materialFields::Kind::Enum:
        attributes.addEnumValue(key, value, setting.literals);
        break;
    default:
        attributes.addInt(key, value);
        break;
    }
}

} // namespace

// Returns the new renderer's index, or -1 for null. The table takes a reference of its own and the
// caller keeps the one it had.
s32 CNullVideoDriver::addMaterialRenderer(IMaterialRenderer* renderer, const c8* name)
{
    if (!renderer)
        return -1;
    // The size before the push is the index of the new entry, and so the number a material's
    // MaterialType uses to select it.
    const u32 index = materialRenderers_.size();
    SMaterialRendererEntry entry;
    // Without a name, the first MATERIAL_TYPE_COUNT entries take the built-in name at their index.
    // Built-in renderers added without names therefore have to come first and in the order of the
    // enum; later ones get an empty name.
    entry.Name = name ? name : (index < MATERIAL_TYPE_COUNT ? MaterialTypeNames[index] : "");
    entry.Renderer = renderer;
    materialRenderers_.push_back(std::move(entry));
    return s32(index);
}

// For callers that give their reference away: the table already holds its own, so the drop leaves
// the renderer alive. Null gives -1 and drops nothing.
s32 CNullVideoDriver::addAndDropMaterialRenderer(IMaterialRenderer* renderer)
{
    const s32 index = addMaterialRenderer(renderer, nullptr);
    if (renderer)
        renderer->drop();
    return index;
}

IMaterialRenderer* CNullVideoDriver::getMaterialRenderer(u32 index) const
{
    return index < materialRenderers_.size() ? materialRenderers_[index].Renderer.get() : nullptr;
}

// The pointer is into the entry's own string, so it should not be kept past a rename or a change
// of the table. An index past the end gives null, which materialToAttributes relies on.
const c8* CNullVideoDriver::getMaterialRendererName(u32 index) const
{
    return index < materialRenderers_.size() ? materialRenderers_[index].Name.chars() : nullptr;
}

// Ignores negative indices and those past the table. A new name also changes which stored
// materials find this renderer, since materialFromAttributes compares names.
void CNullVideoDriver::setMaterialRendererName(s32 index, const c8* name)
{
    // The names of the built-in types are fixed.
    if (index < MATERIAL_TYPE_COUNT || u32(index) >= materialRenderers_.size())
        return;
    materialRenderers_[u32(index)].Name = name ? name : "";
}

// Takes no reference and reads no argument; -1 means no material was made, and the functions
// reading from files return it unchanged.
s32 CNullVideoDriver::addShaderMaterial(const c8*, const c8*, IShaderConstantCallback*, s32, s32)
{
    Logging::log("Shader materials not implemented yet in this driver, sorry.", LOG_INFORMATION);
    return -1;
}

s32 CNullVideoDriver::addHighLevelShaderMaterial(const c8*, const c8*, s32, const c8*, const c8*, s32, const c8*,
                                                 const c8*, s32, EPrimitiveType, EPrimitiveType, u32,
                                                 IShaderConstantCallback*, s32, s32, s32)
{
    Logging::log("High level shader materials not available (yet) in this driver, sorry", LOG_INFORMATION);
    return -1;
}

s32 CNullVideoDriver::addShaderMaterialFromFiles(io::IReadFile* vertexShaderProgram, io::IReadFile* pixelShaderProgram,
                                                 IShaderConstantCallback* callback, s32 baseMaterial, s32 userData)
{
    // Both vectors have to live until the call below returns, because textOf gives pointers into
    // them.
    const std::vector<c8> vertex = readProgram(vertexShaderProgram);
    const std::vector<c8> pixel = readProgram(pixelShaderProgram);
    return addShaderMaterial(textOf(vertex), textOf(pixel), callback, baseMaterial, userData);
}

s32 CNullVideoDriver::addShaderMaterialFromFiles(const io::path& vertexShaderProgramFileName,
                                                 const io::path& pixelShaderProgramFileName,
                                                 IShaderConstantCallback* callback, s32 baseMaterial, s32 userData)
{
    const RefPtr<IVideoDriver> self(this);
    // The slots start out null. An empty name leaves its slot so, and readProgram then yields no
    // text, which reaches addShaderMaterial as a null program.
    RefPtr<io::IReadFile> files[2];
    if (!openPrograms(fileSystem_.get(),
                      {{&vertexShaderProgramFileName, "Could not open vertex shader program file"},
                       {&pixelShaderProgramFileName, "Could not open pixel shader program file"}},
                      files))
        return -1;
    return addShaderMaterialFromFiles(files[0].get(), files[1].get(), callback, baseMaterial, userData);
}

s32 CNullVideoDriver::addHighLevelShaderMaterialFromFiles(
    io::IReadFile* vertexShaderProgram, const c8* vertexShaderEntryPointName, s32 vertexShaderTarget,
    io::IReadFile* pixelShaderProgram, const c8* pixelShaderEntryPointName, s32 pixelShaderTarget,
    io::IReadFile* geometryShaderProgram, const c8* geometryShaderEntryPointName, s32 geometryShaderTarget,
    EPrimitiveType inputType, EPrimitiveType outputType, u32 verticesOut, IShaderConstantCallback* callback,
    s32 baseMaterial, s32 userData, s32 shadingLanguage)
{
    // One file may hold several programs: it is read again from its start for each.
    const std::vector<c8> vertex = readProgram(vertexShaderProgram);
    // Reading the vertex program left the position at the end, so without the seek a shared file
    // would give an empty pixel text. The null test comes first because two absent programs also
    // compare equal.
    if (pixelShaderProgram && pixelShaderProgram == vertexShaderProgram)
        pixelShaderProgram->seek(0);
    const std::vector<c8> pixel = readProgram(pixelShaderProgram);
    // The geometry program may share its file with either of the others. A file of its own is not
    // rewound and is read from where the caller left it.
    if (geometryShaderProgram &&
        (geometryShaderProgram == vertexShaderProgram || geometryShaderProgram == pixelShaderProgram))
        geometryShaderProgram->seek(0);
    const std::vector<c8> geometry = readProgram(geometryShaderProgram);
    return addHighLevelShaderMaterial(textOf(vertex), vertexShaderEntryPointName, vertexShaderTarget, textOf(pixel),
                                      pixelShaderEntryPointName, pixelShaderTarget, textOf(geometry),
                                      geometryShaderEntryPointName, geometryShaderTarget, inputType, outputType,
                                      verticesOut, callback, baseMaterial, userData, shadingLanguage);
}

s32 CNullVideoDriver::addHighLevelShaderMaterialFromFiles(
    const io::path& vertexShaderProgramFileName, const c8* vertexShaderEntryPointName, s32 vertexShaderTarget,
    const io::path& pixelShaderProgramFileName, const c8* pixelShaderEntryPointName, s32 pixelShaderTarget,
    const io::path& geometryShaderProgramFileName, const c8* geometryShaderEntryPointName, s32 geometryShaderTarget,
    EPrimitiveType inputType, EPrimitiveType outputType, u32 verticesOut, IShaderConstantCallback* callback,
    s32 baseMaterial, s32 userData, s32 shadingLanguage)
{
    const RefPtr<IVideoDriver> self(this);
    // A program that does not open fails the material, as for assembly programs, rather than leaving it out.
    RefPtr<io::IReadFile> files[3];
    // The order of this list fixes the slots used below: 0 is vertex, 1 pixel, 2 geometry. An
    // empty name is no failure, so a material without a geometry program passes.
    if (!openPrograms(fileSystem_.get(),
                      {{&vertexShaderProgramFileName, "Could not open vertex shader program file"},
                       {&pixelShaderProgramFileName, "Could not open pixel shader program file"},
                       {&geometryShaderProgramFileName, "Could not open geometry shader program file"}},
                      files))
        return -1;
    return addHighLevelShaderMaterialFromFiles(
        files[0].get(), vertexShaderEntryPointName, vertexShaderTarget, files[1].get(), pixelShaderEntryPointName,
        pixelShaderTarget, files[2].get(), geometryShaderEntryPointName, geometryShaderTarget, inputType, outputType,
        verticesOut, callback, baseMaterial, userData, shadingLanguage);
}

io::IAttributes* CNullVideoDriver::materialToAttributes(const SMaterial& material,
                                                        const io::SAttributeReadWriteOptions* options)
{
    auto attributes = adopt(io::createAttributes(this));

    // Types from 24 on are written by their renderer's name, which is how reading finds them.
    const c8* typeName = "";
    // The table is asked only for types outside the built-in range. A negative type, or one past
    // the table, leaves the name empty.
    if (material.MaterialType >= 0 && material.MaterialType < MATERIAL_TYPE_COUNT)
        typeName = MaterialTypeNames[material.MaterialType];
    else if (const c8* name =
                 material.MaterialType >= 0 ? getMaterialRendererName(u32(material.MaterialType)) : nullptr)
        typeName = name;
    attributes->addEnum("Type", typeName, MaterialTypeNames);

    // The keys here and below have to match those in materialFromAttributes letter for letter.
    attributes->addColor("Ambient", material.AmbientColor);
    attributes->addColor("Diffuse", material.DiffuseColor);
    attributes->addColor("Emissive", material.EmissiveColor);
    attributes->addColor("Specular", material.SpecularColor);
    attributes->addFloat("Shininess", material.Shininess);
    attributes->addFloat("Param1", material.MaterialTypeParam);
    attributes->addFloat("Param2", material.MaterialTypeParam2);

    for (u32 layer = 0; layer < MATERIAL_MAX_TEXTURES; ++layer)
    {
        // Disk files are named relative to the file being written when the options ask for it; a texture made
        // in memory or read from an archive keeps its name, which no absolute path would find again.
        ITexture* texture = material.TextureLayer[layer].Texture;
        // Without a texture or a file system the path stays empty; the attribute is still added,
        // so each layer has its entry.
        const io::path fileName =
            texture && fileSystem_ ? io::fileNameForWriting(*fileSystem_, texture->getName(), options) : io::path();
        attributes->addTexture(keyOf("Texture", layer).chars(), texture, fileName);
    }

    // A setting without a key is skipped here and in reading alike, so it is never stored and
    // never changed by a load.
    for (const auto& setting : materialFields::materialSettings())
        if (setting.key)
            writeSetting(setting, material, *attributes, setting.key);
    // The outer loop runs over settings, so the numbered keys of one setting for all layers are
    // added together before those of the next.
    for (const auto& setting : materialFields::layerSettings())
        for (u32 layer = 0; layer < MATERIAL_MAX_TEXTURES; ++layer)
            writeSetting(setting, material.TextureLayer[layer], *attributes, keyOf(setting.key, layer).chars());

    // Hands the reference to the caller, who has to drop it.
    return attributes.release();
}

// Null attributes leave the material as it was. Otherwise the type, colours, floats and textures
// are assigned without keeping earlier values; the material settings each follow their own rule
// for a missing key.
void CNullVideoDriver::materialFromAttributes(SMaterial& material, io::IAttributes* attributes)
{
    if (!attributes)
        return;
    const io::IAttributes& in = *attributes;

    // The type by the renderers' current names. Without a "Type" it stays 0; an empty one still finds a renderer
    // added with an empty name.
    material.MaterialType = MATERIAL_SOLID;
    if (in.hasAttribute("Type"))
    {
        const core::stringc typeName = in.getString("Type");
        // The first match wins and an unknown name leaves MATERIAL_SOLID. If renderers 26 and 30
        // share a name, a material written with type 30 reads back as 26.
        for (u32 i = 0; i < materialRenderers_.size(); ++i)
            if (materialRenderers_[i].Name == typeName)
            {
                material.MaterialType = s32(i);
                break;
            }
    }

    material.AmbientColor = in.getColor("Ambient");
    material.DiffuseColor = in.getColor("Diffuse");
    material.EmissiveColor = in.getColor("Emissive");
    material.SpecularColor = in.getColor("Specular");
    material.Shininess = in.getFloat("Shininess");
    material.MaterialTypeParam = in.getFloat("Param1");
    material.MaterialTypeParam2 = in.getFloat("Param2");
    for (u32 layer = 0; layer < MATERIAL_MAX_TEXTURES; ++layer)
        material.TextureLayer[layer].Texture = in.getTexture(keyOf("Texture", layer).chars());

    for (const auto& setting : materialFields::materialSettings())
    {
        if (!setting.key)
            continue;
        // Three outcomes for a missing key: WhenPresent keeps the material's value, OnWhenMissing
        // sets the setting's `on` value, and any other rule stores what the attributes answer for
        // an absent key.
        const bool present = in.hasAttribute(setting.key);
        if (setting.read == materialFields::Read::WhenPresent && !present)
            continue;
        if (setting.read == materialFields::Read::OnWhenMissing && !present)
            setting.set(material, setting.on);
        else
            setting.set(material, readSetting(setting, in, setting.key));
    }

    for (const auto& setting : materialFields::layerSettings())
    {
        // A shared key without the layer number sets all four layers at once.
        if (setting.sharedKey && in.hasAttribute(setting.key))
        {
            // The shared key is read as a bool whatever the setting's kind, and `on` and `off`
            // translate it into the setting's own values. The `continue` below makes it win over
            // numbered keys that are also there.
            const s32 value = in.getBool(setting.key) ? setting.on : setting.off;
            for (SMaterialLayer& layer : material.TextureLayer)
                setting.set(layer, value);
            continue;
        }
        // There is no presence test here: a layer whose key is missing takes what the attributes
        // answer for it, not its earlier value.
        for (u32 layer = 0; layer < MATERIAL_MAX_TEXTURES; ++layer)
            setting.set(material.TextureLayer[layer], readSetting(setting, in, keyOf(setting.key, layer).chars()));
    }

    // The shared wrap form gives both directions of a layer one mode. It is chosen by the key "TextureWrap", or by
    // numbered keys alone, which files without the unnumbered key hold.
    if (in.hasAttribute("TextureWrap") || (in.hasAttribute("TextureWrap1") && !in.hasAttribute("TextureWrapU1")))
    {
        // This has to follow the loop above, whose U and V values it replaces. With "TextureWrap1"
        // and "TextureWrapU1" both present but no "TextureWrap", this block is skipped and the
        // separate directions stand. The two indices tie this code to the order of the layer
        // settings table.
        const auto& wrapU = materialFields::layerSettings()[materialFields::WrapUSetting];
        const auto& wrapV = materialFields::layerSettings()[materialFields::WrapVSetting];
        for (u32 layer = 0; layer < MATERIAL_MAX_TEXTURES; ++layer)
        {
            // "TextureWrap2", for instance, sets both directions of layer 1.
            const s32 mode = in.getEnumIndex(keyOf("TextureWrap", layer).chars(), TextureClampNames);
            wrapU.set(material.TextureLayer[layer], mode);
            wrapV.set(material.TextureLayer[layer], mode);
        }
    }
}

} // namespace kel::video
