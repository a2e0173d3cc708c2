// Loads an MD3 model from untrusted bytes, then walks its frames with sub-frames, looping and not: every
// buffer's indices stay below its vertex count, and the tag list keeps the file's tag count. A header may
// count billions of frames without data for them, so the walk takes the first ones and the last.
#include "FuzzChecks.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/IMeshBuffer.h"
#include "scene/formats/md3/CMD3AnimatedMesh.h"

#include <algorithm>

using namespace kel;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto file = adopt(io::createMemoryReadFile(data, s32(size), "fuzz.md3", false));
    auto mesh = makeRef<scene::CMD3AnimatedMesh>();
    if (!mesh->readModel(0, file.get(), nullptr, nullptr))
        return 0;
    const u32 tagCount = u32(mesh->getModelData()->header.numTags);
    for (s32 loop = 0; loop < 2; ++loop)
    {
        mesh->setSubFrameShift(1, loop);
        const s32 frames = s32(mesh->getFrameCount());
        for (s32 step = 0; step <= std::min(frames, 1024); ++step)
        {
            const s32 frame = step < 1024 ? step : frames;
            const scene::IMesh* shown = mesh->getMesh(frame, 255, 0, frames - 1);
            require(mesh->getTagList(frame, 255, 0, frames - 1)->tags.size() == tagCount);
            for (u32 b = 0; b < shown->getMeshBufferCount(); ++b)
            {
                const scene::IMeshBuffer* buffer = shown->getMeshBuffer(b);
                const u16* indices = static_cast<const u16*>(buffer->getIndices());
                for (u32 i = 0; i < buffer->getIndexCount(); ++i)
                    require(indices[i] < buffer->getVertexCount());
            }
        }
    }
    return 0;
}
