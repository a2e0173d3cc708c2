// Loads a COLLADA document from untrusted bytes, with scene instances on (or off, when the document starts with
// a blank), then walks the returned mesh, every mesh it cached and every mesh node it placed.
#include "StaticMeshWalk.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/IMeshCache.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/ISceneNode.h"
#include "scene/formats/collada/CColladaMeshLoader.h"

using namespace kel;

namespace
{

void walkNodes(scene::ISceneNode* node, u32 depth)
{
    fuzz::require(depth < 10000);
    if (node->getType() == scene::SCENE_NODE_MESH)
        fuzz::walkMesh(static_cast<const scene::IMesh*>(static_cast<scene::IMeshSceneNode*>(node)->getMesh()));
    node->updateAbsoluteTransformation();
    for (scene::ISceneNode* child : node->getChildren())
        walkNodes(child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StaticMeshScene scene;
    scene.manager->getParameters()->setBool("COLLADA_CreateSceneInstances", !(size > 0 && data[0] == ' '));
    auto loader = makeRef<scene::CColladaMeshLoader>(scene.manager.get(), scene.fileSystem.get());
    auto file = adopt(io::createMemoryReadFile(data, s32(size), "fuzz.dae", false));
    auto mesh = adopt(loader->createMesh(file.get()));
    if (mesh && mesh->getFrameCount() > 0)
        fuzz::walkMesh(mesh.get());
    scene::IMeshCache& cache = *scene.manager->getMeshCache();
    for (u32 i = 0; i < cache.getMeshCount(); ++i)
        fuzz::walkMesh(cache.getMeshByIndex(i));
    walkNodes(scene.manager->getRootSceneNode(), 0);
    return 0;
}
