/*
 * Builds an engine mesh from an open Ogre mesh file and the script, skeleton and textures around
 * it. createMesh checks the header first, then sets meshDirectory_ and the pass maps, and only
 * then reads chunks and skeletons into plain records. buildOgreMesh gets those records with two
 * callbacks into this object, so the directory and the passes must be in place before it runs.
 * Passes outlive one call, so a later mesh can still find the materials of earlier scripts.
 */
#include "scene/formats/ogre/COgreMeshLoader.h"

#include "io/FileBytes.h"
#include "kel/core/Logging.h"
#include "kel/io/matchFileExtension.h"
#include "scene/formats/ogre/OgreBinary.h"
#include "scene/formats/ogre/OgreMaterialScript.h"
#include "scene/formats/ogre/OgreMeshBuild.h"

namespace kel::scene
{

COgreMeshLoader::COgreMeshLoader(io::IFileSystem* fileSystem, video::IVideoDriver* driver)
    : fileSystem_(fileSystem),
      driver_(driver)
{
}

bool COgreMeshLoader::isLoadableExtension(const io::path& fileName) const
{
    return io::matchFileExtension(fileName, "mesh");
}

IAnimatedMesh* COgreMeshLoader::createMesh(io::IReadFile* file)
{
    if (!file)
        return nullptr;
    // Must outlive bytes and in, since the view may point into it.
    std::vector<u8> storage;
    const std::optional<std::span<const u8>> bytes = io::viewRest(*file, storage);
    if (!bytes)
        return nullptr;
    core::ByteReader in(*bytes);
    bool bigEndian = false;
    // Nothing in the loader has changed yet, so a foreign header leaves the directory and
    // materials of the last mesh as they were.
    if (!ogre::readOgreMeshHeader(in, bigEndian))
        return nullptr;

    const io::path& name = file->getFileName();
    meshDirectory_ = fileSystem_ ? fileSystem_->getDirectoryPart(name) : io::path(".");
    loadMaterialScript(name);

    ogre::SOgreMeshFile records;
    if (!ogre::readOgreMeshChunks(in, bigEndian, records))
        return nullptr;
    // Reading succeeds without a record when no mesh chunk follows the header, so this case needs
    // its own test.
    if (records.meshes.empty())
    {
        Logging::log("Ogre mesh: the file holds no mesh", name, LOG_ERROR);
        return nullptr;
    }

    ogre::SOgreSkeleton skeleton;
    // The links all append to one skeleton, and a failed one is ignored, so the mesh is still
    // built without it.
    for (const core::stringc& link : records.skeletonLinks)
        loadSkeleton(name, link.empty() ? (fileSystem_ ? fileSystem_->getBaseName(name, false) : io::path()) : link,
                     skeleton);

    ogre::SOgreBuildServices services;
    services.findPass = [this](const core::stringc& material) { return findPass(material); };
    services.texture = [this](const core::stringc& textureName) { return texture(textureName); };
    return ogre::buildOgreMesh(records, skeleton, services);
}

void COgreMeshLoader::loadMaterialScript(const io::path& meshName)
{
    // The previous file's materials join the earlier ones, where an older one of the same name still wins.
    for (auto& [materialName, pass] : currentPasses_)
        earlierPasses_.emplace(materialName, std::move(pass));
    // Runs even when no script can be read, so the last mesh's materials lose their priority in
    // findPass.
    currentPasses_.clear();
    if (!fileSystem_)
        return;
    // For models/hero.mesh this tries hero.material first, then models/hero.material.
    const io::path scriptName = fileSystem_->getBaseName(meshName, false) + ".material";
    RefPtr<io::IReadFile> script;
    if (fileSystem_->fileExists(scriptName))
        script = adopt(fileSystem_->openFile(scriptName));
    else
        script = adopt(fileSystem_->openFile(meshDirectory_ + "/" + scriptName));
    std::optional<std::vector<u8>> text = script ? io::readRest(*script) : std::nullopt;
    if (!text)
    {
        Logging::log("Could not load OGRE material", scriptName, LOG_INFORMATION);
        return;
    }
    core::array<ogre::SOgreMaterialRecord> materials;
    ogre::readOgreMaterialScript(std::string_view(reinterpret_cast<const c8*>(text->data()), text->size()), materials);
    // A record of the name without technique or pass is passed over for a later one.
    for (const ogre::SOgreMaterialRecord& material : materials)
        if (!material.techniques.empty() && !material.techniques[0].passes.empty())
            currentPasses_.emplace(std::string(material.name.view()), material.techniques[0].passes[0]);
}

// With models/hero.mesh and the link rig.skeleton, the order is rig.skeleton, models/rig.skeleton,
// hero.skeleton, models/hero.skeleton. The first that parses wins; a failed parse appends nothing,
// so the next candidate starts from the same records.
bool COgreMeshLoader::loadSkeleton(const io::path& meshName, const io::path& name, ogre::SOgreSkeleton& skeleton)
{
    if (!fileSystem_)
        return false;
    const io::path named = fileSystem_->getBaseName(meshName, false) + ".skeleton";
    const struct
    {
        io::path name;
        // The last candidate is opened without asking; a null file then counts as no match.
        bool askFirst;
    } candidates[] = {
        {name, true},
        {meshDirectory_ + "/" + name, true},
        {named, true},
        {meshDirectory_ + "/" + named, false},
    };
    // A file that is there but is no skeleton of a known version gives way to the next candidate.
    for (const auto& candidate : candidates)
    {
        if (candidate.askFirst && !fileSystem_->fileExists(candidate.name))
            continue;
        auto file = adopt(fileSystem_->openFile(candidate.name));
        std::optional<std::vector<u8>> bytes = file ? io::readRest(*file) : std::nullopt;
        if (bytes && ogre::readOgreSkeleton(*bytes, skeleton))
            return true;
    }
    Logging::log("Could not load matching skeleton", name, LOG_INFORMATION);
    return false;
}

// The result points into a map of this object and must not be kept past the next
// loadMaterialScript, which moves and clears the passes.
const ogre::SOgrePassRecord* COgreMeshLoader::findPass(const core::stringc& name) const
{
    const std::string key(name.view());
    if (const auto found = currentPasses_.find(key); found != currentPasses_.end())
        return &found->second;
    const auto found = earlierPasses_.find(key);
    return found == earlierPasses_.end() ? nullptr : &found->second;
}

video::ITexture* COgreMeshLoader::texture(const core::stringc& name)
{
    if (!driver_)
        return nullptr;
    // A name found as written is used as is; otherwise its own directory is dropped, so
    // art/skin.png for models/hero.mesh becomes models/skin.png.
    if (fileSystem_ && fileSystem_->fileExists(name))
        return driver_->getTexture(name);
    const io::path base = fileSystem_ ? fileSystem_->getBaseName(name) : name;
    return driver_->getTexture(meshDirectory_ + "/" + base);
}

} // namespace kel::scene
