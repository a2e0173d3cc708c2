/*
 * Joins one vertex buffer and one index buffer, either of which can be exchanged later, and passes
 * hint and dirty calls to the one or both that the caller selects. Exchanging a buffer or marking
 * it dirty does not touch the box, so recalculateBoundingBox has to follow any change of
 * positions.
 */
#include "kel/scene/CDynamicMeshBuffer.h"

#include "scene/mesh/CIndexBuffer.h"
#include "scene/mesh/CVertexBuffer.h"

namespace kel::scene
{

CDynamicMeshBuffer::CDynamicMeshBuffer(video::EVertexType vertexType, video::EIndexType indexType)
    : vertices_(makeRef<CVertexBuffer>(vertexType)),
      indices_(makeRef<CIndexBuffer>(indexType))
{
}

void CDynamicMeshBuffer::recalculateBoundingBox()
{
    const u32 count = vertices_->size();
    if (count == 0)
    {
        boundingBox_ = core::box3df(core::vector3df(0, 0, 0));
        return;
    }
    const IVertexBuffer& vertices = *vertices_;
    // Starting from the first vertex, not from the origin, keeps the origin out of the box of
    // geometry that lies away from it.
    boundingBox_.reset(vertices[0].position);
    for (u32 i = 1; i < count; ++i)
        boundingBox_.addInternalPoint(vertices[i].position);
}

void CDynamicMeshBuffer::setHardwareMappingHint(EHardwareMappingHint hint, EBufferType buffer)
{
    if (buffer == BUFFER_VERTEX || buffer == BUFFER_VERTEX_AND_INDEX)
        vertices_->setHardwareMappingHint(hint);
    if (buffer == BUFFER_INDEX || buffer == BUFFER_VERTEX_AND_INDEX)
        indices_->setHardwareMappingHint(hint);
}

void CDynamicMeshBuffer::setDirty(EBufferType buffer)
{
    if (buffer == BUFFER_VERTEX || buffer == BUFFER_VERTEX_AND_INDEX)
        vertices_->setDirty();
    if (buffer == BUFFER_INDEX || buffer == BUFFER_VERTEX_AND_INDEX)
        indices_->setDirty();
}

void CDynamicMeshBuffer::setVertexBuffer(IVertexBuffer* buffer)
{
    // Null is ignored and the current buffer stays, so the unchecked dereferences in the other
    // methods still hold.
    if (buffer)
        vertices_ = buffer;
}

void CDynamicMeshBuffer::setIndexBuffer(IIndexBuffer* buffer)
{
    if (buffer)
        indices_ = buffer;
}

} // namespace kel::scene
