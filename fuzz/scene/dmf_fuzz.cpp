// Loads untrusted bytes as a lightmapped DMF level, then walks every buffer: each index names a vertex of its
// buffer, and every vertex can be read.
#include "FuzzChecks.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/ISceneManager.h"
#include "scene/formats/dmf/CDMFMeshLoader.h"
#include "video/CNullVideoDriver.h"

#include "MeshWalk.h"

using namespace kel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    static RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    static RefPtr<scene::ISceneManager> scene = adopt(scene::createSceneManager(driver.get(), fileSystem.get()));
    static RefPtr<scene::CDMFMeshLoader> loader = makeRef<scene::CDMFMeshLoader>(scene.get(), fileSystem.get());

    auto file = adopt(io::createMemoryReadFile(data, s32(size), "fuzz.dmf", false));
    auto mesh = adopt(loader->createMesh(file.get()));
    if (mesh)
        fuzz::walkMesh(mesh->getMesh(0));
    driver->removeAllTextures();
    return 0;
}
