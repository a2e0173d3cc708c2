#include "scene/MeshFormats.h"

#include "kel/core/RefPtr.h"
#include "kel/scene/ISceneManager.h"
#include "scene/formats/bsp/CBSPMeshLoader.h"

namespace kel::scene
{

// Each format adds its line here, in the order of the list in the header.
void registerBuiltInMeshLoaders(ISceneManager& manager)
{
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
