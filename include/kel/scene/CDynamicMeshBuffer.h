#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/CMeshBufferBase.h"
#include "kel/scene/IIndexBuffer.h"
#include "kel/scene/IVertexBuffer.h"

namespace kel::scene
{

/// A mesh buffer whose vertex layout and index width are chosen at run time and may change later: it keeps
/// its records in a vertex buffer and its indices in an index buffer, holding one reference on each, and takes
/// hints and change ids from them. Creators fill it through `getVertexBuffer` and `getIndexBuffer`; it holds
/// more than 65,536 vertices when its indices are 32-bit.
///
/// `append` does nothing here.
class CDynamicMeshBuffer : public CMeshBufferBase
{
public:
    CDynamicMeshBuffer(video::EVertexType vertexType, video::EIndexType indexType);

    video::EVertexType getVertexType() const override { return vertices_->getType(); }
    const void* getVertices() const override { return vertices_->getData(); }
    void* getVertices() override { return vertices_->getData(); }
    u32 getVertexCount() const override { return vertices_->size(); }
    video::EIndexType getIndexType() const override { return indices_->getType(); }
    const void* getIndices() const override { return indices_->getData(); }
    void* getIndices() override { return indices_->getData(); }
    u32 getIndexCount() const override { return indices_->size(); }
    void recalculateBoundingBox() override;

    void append(const void*, u32, const u16*, u32) override {}
    using CMeshBufferBase::append;

    EHardwareMappingHint getHardwareMappingHintVertex() const override { return vertices_->getHardwareMappingHint(); }
    EHardwareMappingHint getHardwareMappingHintIndex() const override { return indices_->getHardwareMappingHint(); }
    void setHardwareMappingHint(EHardwareMappingHint hint, EBufferType buffer = BUFFER_VERTEX_AND_INDEX) override;
    void setDirty(EBufferType buffer = BUFFER_VERTEX_AND_INDEX) override;
    u32 getChangedIdVertex() const override { return vertices_->getChangedID(); }
    u32 getChangedIdIndex() const override { return indices_->getChangedID(); }

    /// No reference for the caller.
    IVertexBuffer& getVertexBuffer() const { return *vertices_; }
    IIndexBuffer& getIndexBuffer() const { return *indices_; }
    /// Holds `buffer` in place of the current one; null is ignored.
    void setVertexBuffer(IVertexBuffer* buffer);
    void setIndexBuffer(IIndexBuffer* buffer);

protected:
    video::SVertex& standardVertex(u32 i) override { return (*vertices_)[i]; }

private:
    RefPtr<IVertexBuffer> vertices_;
    RefPtr<IIndexBuffer> indices_;
};

} // namespace kel::scene
