#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/array.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/IMD2AnimatedMesh.h"

namespace kel::scene
{

/// A compressed MD2 vertex: byte positions in engine axis order (file X, Z, Y) and an index into the normal
/// table.
struct SMD2Vertex
{
    u8 position[3] = {0, 0, 0};
    u8 normalIndex = 0;
};

/// How the byte positions of one key frame become positions, in engine axis order.
struct SMD2FrameTransform
{
    core::vector3df scale;
    core::vector3df translate;
};

/// A run of key frames that share a name in the file.
struct SMD2AnimationEntry
{
    core::stringc name;
    /// First and last key frame.
    s32 begin = 0;
    s32 end = 0;
    /// Key frames per second.
    s32 fps = 0;
};

/// The mesh of an MD2 model. Key frames stay compressed; one buffer of its own shows the frame last asked for,
/// blended from two key frames, so every user of the mesh shares that buffer.
class CMD2AnimatedMesh : public IMD2AnimatedMesh
{
public:
    CMD2AnimatedMesh();

    u32 getMeshBufferCount() const override { return 1; }
    IMeshBuffer* getMeshBuffer(u32 index) const override;
    IMeshBuffer* getMeshBuffer(const video::SMaterial& material) const override;
    const core::box3df& getBoundingBox() const override { return interpolationBuffer_->getBoundingBox(); }
    void setBoundingBox(const core::box3df& box) override { interpolationBuffer_->setBoundingBox(box); }
    void setMaterialFlag(video::EMaterialFlag flag, bool on) override
    {
        interpolationBuffer_->getMaterial().setFlag(flag, on);
    }
    void setHardwareMappingHint(EHardwareMappingHint hint, EBufferType buffer = BUFFER_VERTEX_AND_INDEX) override
    {
        interpolationBuffer_->setHardwareMappingHint(hint, buffer);
    }
    void setDirty(EBufferType buffer = BUFFER_VERTEX_AND_INDEX) override { interpolationBuffer_->setDirty(buffer); }

    /// Four frames per key frame.
    u32 getFrameCount() const override { return keyFrameCount_ * 4; }
    f32 getAnimationSpeed() const override { return framesPerSecond_; }
    void setAnimationSpeed(f32 framesPerSecond) override { framesPerSecond_ = framesPerSecond; }
    /// Blends the frame into the buffer and returns the mesh itself; the detail level is ignored. Frames past
    /// the frame count wrap, and the key frames shown always lie within the model's.
    IMesh* getMesh(s32 frame, s32 detailLevel = 255, s32 startFrameLoop = -1, s32 endFrameLoop = -1) override;
    EAnimatedMeshType getMeshType() const override { return ANIMATED_MESH_MD2; }

    void getFrameLoop(EMD2AnimationType type, s32& firstFrame, s32& lastFrame, s32& framesPerSecond) const override;
    bool getFrameLoop(const c8* name, s32& firstFrame, s32& lastFrame, s32& framesPerSecond) const override;
    s32 getAnimationCount() const override { return s32(animations_.size()); }
    const c8* getAnimationName(s32 index) const override;

private:
    friend class CMD2MeshLoader;

    /// The box of each key frame, over the vertices that triangles use.
    void computeFrameBoxes();
    void interpolate(s32 frame, s32 start, s32 end);

    RefPtr<CMeshBuffer<video::SVertex>> interpolationBuffer_;
    core::array<SMD2FrameTransform> frameTransforms_;
    /// `vertexCount_` vertices per key frame, in the file's order.
    core::array<SMD2Vertex> frames_;
    /// For each buffer vertex (three per triangle) the key frame vertex it shows.
    core::array<u16> corners_;
    core::array<core::box3df> frameBoxes_;
    core::array<SMD2AnimationEntry> animations_;
    u32 keyFrameCount_ = 0;
    u32 vertexCount_ = 0;
    f32 framesPerSecond_ = 36.0f;
};

} // namespace kel::scene
