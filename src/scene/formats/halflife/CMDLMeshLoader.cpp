/*
 * Accepts files with the extension "mdl" and turns one into a mesh by letting a new
 * CMDLAnimatedMesh read it; the caller receives the reference on success, and a failed mesh is
 * dropped with its RefPtr.
 */
#include "scene/formats/halflife/CMDLMeshLoader.h"

#include "scene/formats/common/FileExtension.h"
#include "scene/formats/common/managerForLoad.h"
#include "scene/formats/halflife/CMDLAnimatedMesh.h"

namespace kel::scene
{

bool CMDLMeshLoader::isLoadableExtension(const io::path& fileName) const { return hasExtension(fileName, "mdl"); }

IAnimatedMesh* CMDLMeshLoader::createMesh(io::IReadFile* file)
{
    if (!file)
        return nullptr;
    const std::optional<ISceneManager*> manager = managerForLoad(SceneManager, file);
    if (!manager)
        return nullptr;
    auto mesh = makeRef<CMDLAnimatedMesh>();
    return mesh->readModel(file, *manager) ? mesh.release() : nullptr;
}

} // namespace kel::scene
