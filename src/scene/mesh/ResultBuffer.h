#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/CDynamicMeshBuffer.h"
#include "kel/scene/CMeshBuffer.h"

#include <algorithm>

namespace kel::scene
{

/// The buffer that the mesh tools build from `vertices` and `indices`: a `CMeshBuffer<V>` while every index
/// fits 16 bits, else a `CDynamicMeshBuffer` with 32-bit indices, so that no triangle is lost. It has a copy of
/// `material`; its box is left to the caller.
template <class V>
RefPtr<IMeshBuffer> makeResultBuffer(core::array<V>&& vertices, const core::array<u32>& indices,
                                     const video::SMaterial& material)
{
    const bool narrow = std::all_of(indices.begin(), indices.end(), [](u32 index) { return index <= 0xFFFF; });
    if (narrow)
    {
        RefPtr<CMeshBuffer<V>> buffer = makeRef<CMeshBuffer<V>>();
        buffer->getMaterial() = material;
        buffer->vertices = std::move(vertices);
        buffer->indices.reallocate(indices.size());
        for (u32 index : indices)
            buffer->indices.push_back(u16(index));
        return buffer;
    }
    RefPtr<CDynamicMeshBuffer> buffer = makeRef<CDynamicMeshBuffer>(video::vertexTypeOf<V>, video::INDEX_32_BIT);
    buffer->getMaterial() = material;
    IVertexBuffer& vertexBuffer = buffer->getVertexBuffer();
    vertexBuffer.reallocate(vertices.size());
    for (const V& vertex : vertices)
        vertexBuffer.push_back(vertex);
    IIndexBuffer& indexBuffer = buffer->getIndexBuffer();
    indexBuffer.reallocate(indices.size());
    for (u32 index : indices)
        indexBuffer.push_back(index);
    return buffer;
}

} // namespace kel::scene
