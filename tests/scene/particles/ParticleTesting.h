#pragma once

// Small helpers for the particle tests: meshes with given vertices and a run of emitter calls.

#include "kel/core/RefPtr.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/IParticleEmitter.h"
#include "kel/video/SVertex.h"

#include <vector>

namespace kel::test
{

/// A mesh with one buffer per entry, each of that many vertices at (buffer, vertex, 0) with normal (0, 1, 0).
inline RefPtr<scene::CMesh> meshWithBuffers(const std::vector<u32>& vertexCounts)
{
    auto mesh = makeRef<scene::CMesh>();
    for (u32 b = 0; b < vertexCounts.size(); ++b)
    {
        auto buffer = makeRef<scene::CMeshBuffer<video::SVertex>>();
        for (u32 v = 0; v < vertexCounts[b]; ++v)
            buffer->vertices.push_back(video::SVertex(f32(b), f32(v), 0, 0, 1, 0, video::SColor(0xFFFFFFFF), 0, 0));
        mesh->addMeshBuffer(buffer.get());
    }
    return mesh;
}

/// The particles of one `emit` call, copied.
inline std::vector<scene::SParticle> emitted(scene::IParticleEmitter& emitter, u32 now, u32 since)
{
    scene::SParticle* out = nullptr;
    const u32 count = emitter.emit(now, since, out);
    return count && out ? std::vector<scene::SParticle>(out, out + count) : std::vector<scene::SParticle>();
}

} // namespace kel::test
