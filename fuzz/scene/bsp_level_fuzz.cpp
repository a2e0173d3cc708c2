// Loads untrusted bytes as a Quake 3 level, then walks every buffer of every part and brush model: each index
// names a vertex of its buffer, and every vertex can be read.
#include "FuzzChecks.h"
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
using fuzz::require;

namespace
{

void walk(const scene::IMesh* mesh)
{
    if (!mesh)
        return;
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
    {
        const scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
        require(buffer->getIndexType() == video::INDEX_16_BIT);
        const u16* indices = static_cast<const u16*>(buffer->getIndices());
        for (u32 i = 0; i < buffer->getIndexCount(); ++i)
            require(indices[i] < buffer->getVertexCount());
        f32 sum = 0;
        for (u32 v = 0; v < buffer->getVertexCount(); ++v)
            sum += buffer->getPosition(v).X + buffer->getNormal(v).Y + buffer->getTCoords(v).X;
        volatile f32 sink = sum;
        (void)sink;
    }
}

} // namespace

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
        walk(mesh->getMesh(part));
    for (s32 model = 1; mesh->getModelMesh(model); ++model)
        walk(mesh->getModelMesh(model));
    for (const auto& entity : mesh->getEntities())
        walk(mesh->getModelMesh(entity));
    driver->removeAllTextures();
    return 0;
}
