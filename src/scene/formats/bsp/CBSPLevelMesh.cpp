/*
 * Loads a level, a shader script or a configuration file into one mesh object and answers lookups
 * on the result. Construction fills the shader table first, because loading a level resolves its
 * fog shaders through it. loadFile then decodes and checks the file before it replaces entities
 * and fogs, and passes one shared build record through the texture, mesh, cleaning and bounding
 * box steps. The part accessors depend on hasParts_ and give an empty box or null while it is
 * false.
 */
#include "scene/formats/bsp/CBSPLevelMesh.h"

#include "core/LoadBoundary.h"
#include "io/FileBytes.h"
#include "kel/core/Logging.h"
#include "kel/io/IFileEntryList.h"
#include "kel/scene/ISceneManager.h"
#include "scene/formats/bsp/LevelBuild.h"
#include "scene/formats/quake3/ScriptParser.h"

#include <charconv>
#include <new>

namespace kel::scene
{

// loadParam_ is declared before shaders_ and so is initialised first, which the table's
// constructor arguments rely on. Without a scene manager the driver stays null.
CBSPLevelMesh::CBSPLevelMesh(io::IFileSystem* fileSystem, ISceneManager* sceneManager,
                             const quake3::SLevelParameters& parameters)
    : loadParam_(parameters),
      fileSystem_(fileSystem),
      driver_(sceneManager ? sceneManager->getVideoDriver() : nullptr),
      shaders_(fileSystem, loadParam_.scriptDir, loadParam_.verbose)
{
    initShaders();
}

void CBSPLevelMesh::initShaders()
{
    // The placeholder "noshader" goes in straight after the clear, ahead of any script, and is
    // there even when no scripts are to be read.
    shaders_.clear();
    auto noShader = makeRef<quake3::SGroupList>();
    noShader->groups.push_back(quake3::SKeyValueGroup{{quake3::SKeyValue{"noshader", ""}}});
    noShader->groups.push_back(quake3::SKeyValueGroup());
    shaders_.add("noshader", noShader);
    if (!loadParam_.loadAllShaders || !fileSystem_)
        return;
    io::IFileSystem& files = *fileSystem_;
    // The file system's list mode and working folder come back however the reading ends.
    const io::EFileListMode mode = files.setFileListMode(io::FILE_LIST_VIRTUAL);
    const core::OnScopeExit listMode([&] { files.setFileListMode(mode); });
    const io::path workingDirectory = files.getWorkingDirectory();
    // Guards run in reverse order, so the folder is restored while the virtual list mode is still
    // set, and the mode after it.
    const core::OnScopeExit folder(
        [&]
        {
            try
            {
                files.changeWorkingDirectory(workingDirectory);
            }
            catch (const std::bad_alloc&) // memory that runs out again on the way out leaves the scripts' folder
            {
            }
        });
    files.changeWorkingDirectory(io::path("/") + loadParam_.scriptDir + "/");
    const auto list = adopt(files.createFileList());
    for (u32 i = 0; list && i < list->getFileCount(); ++i)
    {
        const io::path& name = list->getFullFileName(i);
        if (name.find(".shader") < 0)
            continue;
        if (!loadParam_.loadSkyShader && name.find("sky.shader") >= 0)
            continue;
        getShader(name, true);
    }
}

bool CBSPLevelMesh::loadFile(io::IReadFile* file)
{
    if (!file)
        return false;
    levelName_ = file->getFileName();
    std::vector<u8> storage;
    const auto bytes = io::viewRest(*file, storage);
    // This text stands only if the bytes cannot be read. On success checkReferences overwrites it
    // with an empty string, which the test below needs to let the level through.
    core::stringc error = "Could not load .bsp file, reading failed.";
    std::optional<quake3::SBSPFile> level;
    if (bytes)
        level = quake3::readBSPFile(*bytes, loadParam_.swapLumps != 0, error);
    if (level)
        error = quake3::checkReferences(*level);
    if (!level || !error.empty())
    {
        Logging::log(error.chars(), levelName_, LOG_ERROR);
        return false;
    }

    // From here on the old contents are replaced; a file rejected above leaves entities and fogs
    // as they were.
    entities_.clear();
    quake3::parseEntityText(level->entities, entities_);
    fogs_.clear();
    for (const quake3::SBSPFog& fog : level->fogs)
    {
        const quake3::SShader* shader = getShader(fog.shaderName, true);
        fogs_.push_back({nullptr, shader ? shader->id : -1});
    }

    // The build refers to `level`, whose texts and lightmaps point into the file's bytes, so both
    // must outlive the steps below.
    SBuild build{*level, {}, {}, {}, {}};
    loadTextures(build);
    constructMesh(build);
    if (loadParam_.cleanMeshes)
        cleanMeshes();
    // Comes after the cleaning, so that the boxes are worked out from the meshes that remain.
    calcBoundingBoxes(build);
    return true;
}

void CBSPLevelMesh::parseShaderFile(io::IReadFile* file)
{
    if (file)
        shaders_.parseShaderFile(*file);
}

void CBSPLevelMesh::parseConfigurationFile(io::IReadFile* file)
{
    if (!file)
        return;
    std::vector<u8> storage;
    const auto bytes = io::viewRest(*file, storage);
    if (!bytes)
        return;
    quake3::parseConfigurationText(std::string_view(reinterpret_cast<const c8*>(bytes->data()), bytes->size()),
                                   entities_);
    if (!entities_.empty())
        entities_.getLast().name = file->getFileName();
}

const core::box3df& CBSPLevelMesh::getBoundingBox() const
{
    // Static because the method returns a reference, which must stay valid after the call.
    static const core::box3df none(core::vector3df(0, 0, 0));
    return hasParts_ ? parts_[quake3::EMP_GEOMETRY]->getBoundingBox() : none;
}

void CBSPLevelMesh::setBoundingBox(const core::box3df& box)
{
    if (hasParts_)
        parts_[quake3::EMP_GEOMETRY]->setBoundingBox(box);
}

IMesh* CBSPLevelMesh::getMesh(s32 frame, s32, s32, s32)
{
    return hasParts_ && frame >= 0 && frame < s32(quake3::EMP_COUNT) ? parts_[size_t(frame)].get() : nullptr;
}

const quake3::SShader* CBSPLevelMesh::getShader(const core::stringc& name, bool fileLoad)
{
    return core::guardLoad(name, [&] { return shaders_.getShader(name, fileLoad); });
}

// Only the low 16 bits count: 0x10005 looks up 5, and -1 passed as u32 looks up 65535.
const quake3::SShader* CBSPLevelMesh::getShader(u32 index) { return shaders_.get(index & 0xFFFF); }

IMesh* CBSPLevelMesh::getModelMesh(s32 index) const
{
    // The test for above 0 also keeps negative numbers from becoming huge in the size_t cast.
    return index > 0 && size_t(index) < modelMeshes_.size() ? modelMeshes_[size_t(index)].get() : nullptr;
}

// Reads the number from the entity's "model" key: "*12" loses its first character and gives model
// 12. A value such as "models/a.md3" has no digits after its first character, so it gives null, as
// does a number too large for s32.
IMesh* CBSPLevelMesh::getModelMesh(const quake3::SShader& entity) const
{
    const quake3::SKeyValueGroup* keys = entity.getGroup(1);
    if (!keys || !keys->hasKey("model"))
        return nullptr;
    // A brush model is named by "*" and its number.
    std::string_view number = keys->getContent("model").view();
    if (number.empty())
        return nullptr;
    number.remove_prefix(1);
    // from_chars accepts a minus sign but no plus sign, so "*+3" needs the plus removed to give 3.
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    s32 index = 0;
    const auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), index);
    if (failure != std::errc() || end == number.data())
        return nullptr;
    return getModelMesh(index);
}

} // namespace kel::scene
