#include "scene/formats/bsp/CBSPMeshLoader.h"

#include "core/LoadBoundary.h"
#include "io/PathOperations.h"
#include "kel/io/IReadFile.h"
#include "kel/io/matchFileExtension.h"
#include "scene/formats/bsp/CBSPLevelMesh.h"
#include "scene/formats/common/managerForLoad.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kel::scene
{
namespace
{

constexpr size_t PARAMETER_WORDS = 14;
constexpr size_t PARAMETER_BYTES = PARAMETER_WORDS * 4 + 64;

// The parameter record as the raw image "levelparameter.cfg" holds, in the running machine's byte order.
s32* words(quake3::SLevelParameters& parameters)
{
    static_assert(offsetof(quake3::SLevelParameters, scriptDir) == PARAMETER_WORDS * 4);
    static_assert(sizeof(quake3::SLevelParameters) == PARAMETER_BYTES);
    return &parameters.lightmapMaterialType;
}

} // namespace

CBSPMeshLoader::CBSPMeshLoader(ISceneManager* sceneManager, io::IFileSystem* fileSystem)
    : fileSystem_(fileSystem),
      sceneManager_(sceneManager)
{
}

bool CBSPMeshLoader::isLoadableExtension(const io::path& fileName) const
{
    return io::matchFileExtension(fileName, "bsp", "shader", "cfg");
}

void CBSPMeshLoader::readParameters(io::IReadFile& file)
{
    // A shorter file replaces only the bytes it holds.
    u8 image[PARAMETER_BYTES];
    std::memcpy(image, words(loadParam_), PARAMETER_WORDS * 4);
    std::memcpy(image + PARAMETER_WORDS * 4, loadParam_.scriptDir, 64);
    const s32 got = file.read(image, u32(PARAMETER_BYTES));
    if (got <= 0)
        return;
    std::memcpy(words(loadParam_), image, PARAMETER_WORDS * 4);
    std::memcpy(loadParam_.scriptDir, image + PARAMETER_WORDS * 4, 64);
    loadParam_.scriptDir[63] = 0;
    // One sub-patch then always fits 16-bit indices.
    loadParam_.tessellation = std::clamp(loadParam_.tessellation, 1, 255);
}

IAnimatedMesh* CBSPMeshLoader::createMesh(io::IReadFile* file)
{
    if (!file)
        return nullptr;
    const io::path& name = file->getFileName();
    // The parameter file is known by its own name: a disk file reports its absolute name, and an archive
    // entry or a memory file may lie in a folder.
    if (io::paths::getBaseName(name, true) == "levelparameter.cfg")
    {
        readParameters(*file);
        return nullptr;
    }
    if (!isLoadableExtension(name))
        return nullptr;
    const std::optional<ISceneManager*> manager = managerForLoad(sceneManager_, file);
    if (!manager)
        return nullptr;

    const core::RunOutWatch scripts;
    auto mesh = adopt(new CBSPLevelMesh(fileSystem_.get(), *manager, loadParam_));
    if (io::matchFileExtension(name, "shader"))
        mesh->parseShaderFile(file);
    else if (io::matchFileExtension(name, "cfg"))
        mesh->parseConfigurationFile(file);
    else
    {
        if (!loadParam_.loadAllShaders)
            for (const c8* script : {"scripts/common.shader", "scripts/sfx.shader", "scripts/gfx.shader",
                                     "scripts/liquid.shader", "scripts/models.shader", "scripts/walls.shader"})
                mesh->getShader(script, true);
        // Without the shaders of a script that memory could not hold, their faces would go to other parts.
        if (scripts.ranOut())
            throw std::bad_alloc();
        if (!mesh->loadFile(file))
            return nullptr;
    }
    return mesh.release();
}

} // namespace kel::scene
