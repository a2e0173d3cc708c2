// Loads untrusted bytes as a PLY file, then walks every buffer and index of the mesh.
#include "MeshWalk.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/ISceneManager.h"
#include "scene/formats/ply/CPLYMeshLoader.h"
#include "video/CNullVideoDriver.h"

using namespace kel;

// Wraps the input in a memory file, lets a PLY loader that lives across runs build a mesh from it,
// and hands that mesh to walkMesh.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // These four are built on the first run and reused, in dependency order: the loader needs the
    // scene manager, which needs the driver and file system.
    static RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    static RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    static RefPtr<scene::ISceneManager> scene = adopt(scene::createSceneManager(driver.get(), fileSystem.get()));
    static RefPtr<scene::CPLYMeshLoader> loader = makeRef<scene::CPLYMeshLoader>(scene.get());
    auto file = adopt(io::createMemoryReadFile(data, s32(size), "fuzz.ply", false));
    auto mesh = adopt(loader->createMesh(file.get()));
    fuzz::walkMesh(mesh.get());
    return 0;
}
