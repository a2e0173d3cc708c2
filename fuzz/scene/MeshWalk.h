#pragma once

#include "FuzzChecks.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshBuffer.h"

namespace kel::fuzz
{

/// Walks every buffer of a mesh (null is passed over): each index names a vertex, and every vertex can be read.
inline void walkMesh(const scene::IMesh* frame)
{
    if (!frame)
        return;
    for (u32 b = 0; b < frame->getMeshBufferCount(); ++b)
    {
        const scene::IMeshBuffer* buffer = frame->getMeshBuffer(b);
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

} // namespace kel::fuzz
