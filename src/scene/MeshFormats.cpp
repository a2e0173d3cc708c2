#include "scene/MeshFormats.h"

#include "kel/core/RefPtr.h"
#include "kel/scene/ISceneManager.h"
#include "scene/formats/bsp/CBSPMeshLoader.h"
#include "scene/formats/csm/CCSMLoader.h"
#include "scene/formats/dmf/CDMFMeshLoader.h"
#include "scene/formats/lmts/CLMTSMeshLoader.h"
#include "scene/formats/md2/CMD2MeshLoader.h"
#include "scene/formats/md3/CMD3MeshLoader.h"
#include "scene/formats/my3d/CMY3DMeshLoader.h"

namespace kel::scene
{

// Each format adds its line here, in the order of the list in the header.
void registerBuiltInMeshLoaders(ISceneManager& manager)
{
    manager.addMeshLoader(makeRef<CCSMLoader>(&manager, manager.getFileSystem()).get());
    manager.addMeshLoader(
        makeRef<CLMTSMeshLoader>(manager.getFileSystem(), manager.getVideoDriver(), manager.getParameters()).get());
    manager.addMeshLoader(makeRef<CMY3DMeshLoader>(&manager, manager.getFileSystem()).get());
    manager.addMeshLoader(makeRef<CDMFMeshLoader>(&manager, manager.getFileSystem()).get());
    manager.addMeshLoader(adopt<IMeshLoader>(new CMD3MeshLoader(&manager)).get());
    manager.addMeshLoader(adopt<IMeshLoader>(new CMD2MeshLoader).get());
    manager.addMeshLoader(makeRef<CBSPMeshLoader>(&manager, manager.getFileSystem()).get());
}

IMeshWriter* createBuiltInMeshWriter(ISceneManager&, EMeshWriterType type)
{
    switch (type)
    {
    default:
        return nullptr;
    }
}

} // namespace kel::scene
