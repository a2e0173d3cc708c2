// Loads untrusted bytes as a Quake 3 level, then walks every buffer of every part and brush model: each index
// names a vertex of its buffer, and every vertex can be read.
#include "MeshWalk.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/IBSPLevelMesh.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/quake3/SShader.h"
#include "scene/formats/bsp/CBSPMeshLoader.h"
#include "video/CNullVideoDriver.h"

using namespace kel;

using fuzz::walkMesh;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    static RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    static RefPtr<scene::ISceneManager> scene = adopt(scene::createSceneManager(driver.get(), fileSystem.get()));
    static RefPtr<scene::CBSPMeshLoader> loader = makeRef<scene::CBSPMeshLoader>(scene.get(), fileSystem.get());

    auto file = adopt(io::createMemoryReadFile(data, s32(size), "fuzz.bsp", false));
    auto mesh = adopt(dynamic_cast<scene::IBSPLevelMesh*>(loader->createMesh(file.get())));
    if (!mesh)
        return 0;
    for (s32 part = 0; part < s32(scene::quake3::EMP_COUNT); ++part)
        walkMesh(mesh->getMesh(part));
    for (s32 model = 1; mesh->getModelMesh(model); ++model)
        walkMesh(mesh->getModelMesh(model));
    for (const auto& entity : mesh->getEntities())
        walkMesh(mesh->getModelMesh(entity));
    driver->removeAllTextures();
    return 0;
}
