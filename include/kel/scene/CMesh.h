#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/array.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshBuffer.h"

namespace kel::scene
{

/// The plain static mesh: a list of mesh buffers, each held by one reference, and one box. A buffer may sit
/// in several meshes or several times in one.
///
/// A new mesh has no buffers and the box (-1, -1, -1) to (1, 1, 1); creators call `recalculateBoundingBox`
/// once the buffers are in, since the box does not follow them by itself.
class CMesh : public IMesh
{
public:
    u32 getMeshBufferCount() const override { return buffers_.size(); }
    IMeshBuffer* getMeshBuffer(u32 index) const override;
    /// The buffer added last among those whose material equals `material`, or null.
    IMeshBuffer* getMeshBuffer(const video::SMaterial& material) const override;
    const core::box3df& getBoundingBox() const override { return boundingBox_; }
    void setBoundingBox(const core::box3df& box) override { boundingBox_ = box; }
    void setMaterialFlag(video::EMaterialFlag flag, bool on) override;
    void setHardwareMappingHint(EHardwareMappingHint hint, EBufferType buffer = BUFFER_VERTEX_AND_INDEX) override;
    void setDirty(EBufferType buffer = BUFFER_VERTEX_AND_INDEX) override;

    /// Drops every buffer; the box becomes (0, 0, 0) to (0, 0, 0).
    void clear();
    /// Appends and holds the buffer; null is ignored. The box is left as it is.
    void addMeshBuffer(IMeshBuffer* buffer);
    /// The union of the buffers' boxes, taken in list order; (0, 0, 0) to (0, 0, 0) without buffers.
    void recalculateBoundingBox();

private:
    core::array<RefPtr<IMeshBuffer>> buffers_;
    core::box3df boundingBox_{-1, -1, -1, 1, 1, 1};
};

} // namespace kel::scene
