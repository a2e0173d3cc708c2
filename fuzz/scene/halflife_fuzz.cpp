// Loads a Half-Life model from untrusted bytes through a null driver (so the atlas is drawn), then poses and
// skins it at a few frames and fractions, moves its controllers, and walks what a driver would read: every
// index names a vertex of its buffer and no buffer passes what 16-bit indices reach. The debug drawing and the
// header dump read every record.
#include "MeshWalk.h"
#include "NullScene.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/ISceneManager.h"
#include "scene/formats/halflife/CMDLAnimatedMesh.h"

#include <algorithm>

using namespace kel;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::NullScene scene;
    {
        auto file = adopt(io::createMemoryReadFile(data, s32(size), "fuzz.mdl", false));
        auto mesh = makeRef<scene::CMDLAnimatedMesh>();
        if (mesh->readModel(file.get(), scene.manager.get()))
        {
            const s32 frames = s32(std::min<u32>(mesh->getFrameCount(), 1u << 30));
            for (s32 slot = 0; slot < 6; ++slot)
                mesh->setBoneController(slot, f32(slot * 97 % 400) - 100);
            for (const s32 frame : {0, frames / 3, frames / 2, frames - 1, frames, -1})
                for (const s32 detail : {0, 500})
                {
                    const scene::IMesh* shown = mesh->getMesh(frame, detail);
                    require(shown && shown->getMeshBufferCount() == mesh->getMeshBufferCount());
                    for (u32 b = 0; b < shown->getMeshBufferCount(); ++b)
                        require(shown->getMeshBuffer(b)->getVertexCount() <= 65536);
                    fuzz::walkMesh(shown);
                }
            mesh->renderDebugData(nullptr, scene.driver.get());
            require(!mesh->headerText(true).empty());
        }
    }
    // The atlas textures would pile up in the driver's cache from one input to the next.
    scene.driver->removeAllTextures();
    return 0;
}
