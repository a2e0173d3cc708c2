#pragma once

#include "kel/core/Logging.h"
#include "kel/core/array.h"
#include "kel/scene/CMeshBufferBase.h"

#include <algorithm>

namespace kel::scene
{

/// The plain mesh buffer: an array of records of one layout `T` (`video::SVertex`, `video::SVertexTwoCoords`
/// or `video::SVertexTangents`) and an array of 16-bit indices, so at most 65,536 vertices.
///
/// Creators fill `vertices` and `indices` directly or through `append`, then usually call
/// `recalculateBoundingBox`: the box does not follow the vertices by itself.
template <class T>
class CMeshBuffer : public CMeshBufferBase
{
public:
    core::array<T> vertices;
    core::array<u16> indices;

    video::EVertexType getVertexType() const override { return video::vertexTypeOf<T>; }
    const void* getVertices() const override { return vertices.pointer(); }
    void* getVertices() override { return vertices.pointer(); }
    u32 getVertexCount() const override { return vertices.size(); }
    video::EIndexType getIndexType() const override { return video::INDEX_16_BIT; }
    const void* getIndices() const override { return indices.pointer(); }
    void* getIndices() override { return indices.pointer(); }
    u32 getIndexCount() const override { return indices.size(); }

    void recalculateBoundingBox() override { boundingBox_ = boxAround(vertices.pointer(), vertices.size()); }

    /// Appends the records and the indices shifted by the vertex count before, widening the box by the new
    /// positions (never resetting it). Nothing is appended when `newVertices` is this buffer's own array, or
    /// when a shifted index would pass 65535, which is logged.
    void append(const void* newVertices, u32 vertexCount, const u16* newIndices, u32 indexCount) override
    {
        if (newVertices == getVertices())
            return;
        const u32 first = getVertexCount();
        for (u32 i = 0; i < indexCount; ++i)
            if (u64(first) + newIndices[i] > 0xFFFF)
            {
                Logging::log("Mesh buffer: appended indices would pass 65535, nothing appended", LOG_WARNING);
                return;
            }
        const T* records = static_cast<const T*>(newVertices);
        reserveFor(vertices, first + vertexCount);
        for (u32 i = 0; i < vertexCount; ++i)
        {
            vertices.push_back(records[i]);
            boundingBox_.addInternalPoint(records[i].position);
        }
        reserveFor(indices, getIndexCount() + indexCount);
        for (u32 i = 0; i < indexCount; ++i)
            indices.push_back(u16(newIndices[i] + first));
    }
    using CMeshBufferBase::append;

protected:
    video::SVertex& standardVertex(u32 i) override { return vertices[i]; }

private:
    // Room for `count` at once, growing geometrically so that many small appends stay linear.
    template <class E>
    static void reserveFor(core::array<E>& elements, u32 count)
    {
        if (count > elements.capacity())
        {
            const u64 grown = u64(elements.capacity()) * 3 / 2;
            elements.reallocate(u32(std::min<u64>(std::max<u64>(count, grown), 0xFFFFFFFFu)));
        }
    }
};

} // namespace kel::scene
