// Loads an MD2 model from untrusted bytes, then shows every frame, plain and within each standard animation:
// the buffer's indices stay below its vertex count.
#include "FuzzChecks.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/IMD2AnimatedMesh.h"
#include "kel/scene/IMeshBuffer.h"
#include "scene/formats/md2/CMD2MeshLoader.h"

using namespace kel;
using fuzz::require;

namespace
{

void requireIndicesInRange(const scene::IMesh& mesh)
{
    require(mesh.getMeshBufferCount() == 1);
    const scene::IMeshBuffer* buffer = mesh.getMeshBuffer(0);
    // Indices are read as 16-bit values, so the buffer must store them that way.
    const u16* indices = static_cast<const u16*>(buffer->getIndices());
    for (u32 i = 0; i < buffer->getIndexCount(); ++i)
        require(indices[i] < buffer->getVertexCount());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto file = adopt(io::createMemoryReadFile(data, s32(size), "fuzz.md2", false));
    scene::CMD2MeshLoader loader;
    auto mesh = adopt(dynamic_cast<scene::IMD2AnimatedMesh*>(loader.createMesh(file.get())));
    if (!mesh)
        return 0;
    const s32 frames = s32(mesh->getFrameCount());
    // The bound is inclusive: a mesh of 10 frames is asked for 0 to 10, so the number one past the
    // last frame must also give a usable mesh.
    for (s32 frame = 0; frame <= frames; ++frame)
        requireIndicesInRange(*mesh->getMesh(frame));
    for (u32 type = 0; type <= scene::MD2_ANIMATION_BOOM; ++type)
    {
        // Starting from zero keeps the values defined even if the lookup leaves them unset.
        s32 first = 0, last = 0, fps = 0;
        mesh->getFrameLoop(scene::EMD2AnimationType(type), first, last, fps);
        // Asks for the last frame of the loop with the loop's own bounds, the place where blending
        // towards a following frame has to stay inside the range.
        requireIndicesInRange(*mesh->getMesh(last, 255, first, last));
    }
    // Names come from the input, yet each index below the count must give a non-null one.
    for (s32 i = 0; i < mesh->getAnimationCount(); ++i)
        require(mesh->getAnimationName(i) != nullptr);
    return 0;
}
