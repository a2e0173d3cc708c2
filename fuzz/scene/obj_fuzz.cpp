// Loads untrusted bytes as an OBJ file, then walks every buffer and index of the mesh. Material libraries are
// left unread, so that a name in the input opens nothing on the machine.
#include "MeshWalk.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/ISceneManager.h"
#include "scene/formats/obj/COBJMeshLoader.h"
#include "video/CNullVideoDriver.h"

using namespace kel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    static RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    static RefPtr<scene::ISceneManager> scene = adopt(scene::createSceneManager(driver.get(), fileSystem.get()));
    static RefPtr<scene::COBJMeshLoader> loader = makeRef<scene::COBJMeshLoader>(scene.get(), fileSystem.get());
    scene->getParameters()->setBool("OBJ_IgnoreMaterialFiles", true);
    auto file = adopt(io::createMemoryReadFile(data, s32(size), "fuzz.obj", false));
    auto mesh = adopt(loader->createMesh(file.get()));
    fuzz::walkMesh(mesh.get());
    return 0;
}
