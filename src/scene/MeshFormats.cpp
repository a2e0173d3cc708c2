#include "scene/MeshFormats.h"

#include "kel/scene/ISceneManager.h"

namespace kel::scene
{

// Each format adds its line here, in the order of the list in the header.
void registerBuiltInMeshLoaders(ISceneManager&) {}

IMeshWriter* createBuiltInMeshWriter(ISceneManager&, EMeshWriterType type)
{
    switch (type)
    {
    default:
        return nullptr;
    }
}

ISkinnedMesh* createBuiltInSkinnedMesh() { return nullptr; }

} // namespace kel::scene
