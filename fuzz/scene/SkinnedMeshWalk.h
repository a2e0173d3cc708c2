#pragma once

// Loads a skinned mesh from untrusted bytes, poses and skins it at a few frames and checks what a driver would
// read: every weight names a vertex of its buffer, buffers stay within what 16-bit indices reach, and every
// index names a vertex of its buffer.
#include "FuzzChecks.h"
#include "MeshWalk.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/scene/IMeshLoader.h"
#include "scene/mesh/CSkinnedMesh.h"

#include <algorithm>

namespace kel::fuzz
{

inline void animateAndWalk(scene::CSkinnedMesh& mesh)
{
    for (const scene::SSkinJoint* joint : mesh.getAllJoints())
        for (const scene::SSkinWeight& weight : joint->weights)
            require(weight.bufferIndex < mesh.getMeshBufferCount() &&
                    weight.vertexIndex < mesh.getMeshBuffer(weight.bufferIndex)->getVertexCount());
    const s32 frames = s32(std::min<u32>(mesh.getFrameCount(), 1u << 20));
    for (const s32 frame : {0, frames / 3, frames / 2, frames})
    {
        const scene::IMesh* shown = mesh.getMesh(frame);
        require(shown == &mesh);
        for (u32 b = 0; b < shown->getMeshBufferCount(); ++b)
            require(shown->getMeshBuffer(b)->getVertexCount() <= 65536);
        walkMesh(shown);
    }
}

inline void loadAndWalk(scene::IMeshLoader& loader, const u8* data, size_t size, const c8* name)
{
    auto file = adopt(io::createMemoryReadFile(data, s32(size), name, false));
    auto mesh = adopt(loader.createMesh(file.get()));
    if (mesh)
        animateAndWalk(*static_cast<scene::CSkinnedMesh*>(mesh.get()));
}

} // namespace kel::fuzz
