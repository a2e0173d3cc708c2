// Loads a .x file, text or binary, from untrusted bytes, then poses and skins it at a few frames: every buffer
// keeps at most 65,536 vertices, every index names one of them, and every weight a vertex of its buffer.
#include "FuzzChecks.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/IMeshBuffer.h"
#include "scene/formats/x/CXMeshLoader.h"
#include "scene/mesh/CSkinnedMesh.h"

#include <algorithm>

using namespace kel;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto file = adopt(io::createMemoryReadFile(data, s32(size), "fuzz.x", false));
    auto loader = makeRef<scene::CXMeshLoader>(nullptr, nullptr);
    auto mesh = adopt(static_cast<scene::CSkinnedMesh*>(loader->createMesh(file.get())));
    if (!mesh)
        return 0;
    for (const scene::SSkinJoint* joint : mesh->getAllJoints())
        for (const scene::SSkinWeight& weight : joint->weights)
            require(weight.bufferIndex < mesh->getMeshBufferCount() &&
                    weight.vertexIndex < mesh->getMeshBuffer(weight.bufferIndex)->getVertexCount());
    const s32 frames = s32(std::min<u32>(mesh->getFrameCount(), 1u << 30));
    for (const s32 frame : {0, frames / 3, frames / 2, frames})
    {
        const scene::IMesh* shown = mesh->getMesh(frame);
        for (u32 b = 0; b < shown->getMeshBufferCount(); ++b)
        {
            const scene::IMeshBuffer* buffer = shown->getMeshBuffer(b);
            require(buffer->getVertexCount() <= 65536);
            const u16* indices = static_cast<const u16*>(buffer->getIndices());
            for (u32 i = 0; i < buffer->getIndexCount(); ++i)
                require(indices[i] < buffer->getVertexCount());
        }
    }
    return 0;
}
