#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/array.h"
#include "kel/scene/IAnimatedMesh.h"

namespace kel::scene
{

/// An animated mesh made of one mesh per frame, each held by one reference: what the readers of static
/// formats and the generated-mesh calls return (one frame). The buffer queries answer for frame 0.
///
/// A new one plays at 25 frames per second; its box is that of its frames (recalculated at construction).
class CFrameListMesh : public IAnimatedMesh
{
public:
    /// With `mesh` (may be null) as its only frame.
    explicit CFrameListMesh(IMesh* mesh = nullptr, EAnimatedMeshType type = ANIMATED_MESH_UNKNOWN);

    u32 getMeshBufferCount() const override;
    IMeshBuffer* getMeshBuffer(u32 index) const override;
    IMeshBuffer* getMeshBuffer(const video::SMaterial& material) const override;
    const core::box3df& getBoundingBox() const override { return boundingBox_; }
    void setBoundingBox(const core::box3df& box) override { boundingBox_ = box; }
    /// These three reach the mesh of every frame, in order.
    void setMaterialFlag(video::EMaterialFlag flag, bool on) override;
    void setHardwareMappingHint(EHardwareMappingHint hint, EBufferType buffer = BUFFER_VERTEX_AND_INDEX) override;
    void setDirty(EBufferType buffer = BUFFER_VERTEX_AND_INDEX) override;

    u32 getFrameCount() const override { return meshes_.size(); }
    f32 getAnimationSpeed() const override { return framesPerSecond_; }
    void setAnimationSpeed(f32 framesPerSecond) override { framesPerSecond_ = framesPerSecond; }
    /// The mesh of `frame`, or null past the last frame; the other arguments are ignored.
    IMesh* getMesh(s32 frame, s32 detailLevel = 255, s32 startFrameLoop = -1, s32 endFrameLoop = -1) override;
    EAnimatedMeshType getMeshType() const override { return type_; }
    void setMeshType(EAnimatedMeshType type) { type_ = type; }

    /// Appends and holds `mesh` as the next frame; null is ignored, and so is, with a logged warning, this
    /// mesh or a frame list that holds it among its frames at any depth. The box is left as it is.
    void addMesh(IMesh* mesh);
    /// The union of the frames' boxes, taken in order; (0, 0, 0) to (0, 0, 0) without frames.
    void recalculateBoundingBox();

private:
    core::array<RefPtr<IMesh>> meshes_;
    core::box3df boundingBox_{-1, -1, -1, 1, 1, 1};
    f32 framesPerSecond_ = 25.0f;
    EAnimatedMeshType type_;
};

} // namespace kel::scene
