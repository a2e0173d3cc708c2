#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/IMD3AnimatedMesh.h"

namespace kel::scene
{

/// The mesh of an MD3 model: the file's content and an interpolated mesh (one `SVertexTwoCoords` buffer per
/// surface) with an interpolated tag list, both rewritten by each `getMesh` with new arguments and so shared by
/// every user of the mesh. After `readModel` it shows frame 0; a new mesh plays at 25 frames per second.
class CMD3AnimatedMesh : public IMD3AnimatedMesh
{
public:
    CMD3AnimatedMesh();

    u32 getMeshBufferCount() const override { return interpolatedMesh_->getMeshBufferCount(); }
    IMeshBuffer* getMeshBuffer(u32 index) const override { return interpolatedMesh_->getMeshBuffer(index); }
    IMeshBuffer* getMeshBuffer(const video::SMaterial& material) const override
    {
        return interpolatedMesh_->getMeshBuffer(material);
    }
    const core::box3df& getBoundingBox() const override { return interpolatedMesh_->getBoundingBox(); }
    void setBoundingBox(const core::box3df& box) override { interpolatedMesh_->setBoundingBox(box); }
    void setMaterialFlag(video::EMaterialFlag flag, bool on) override { interpolatedMesh_->setMaterialFlag(flag, on); }
    void setHardwareMappingHint(EHardwareMappingHint hint, EBufferType buffer = BUFFER_VERTEX_AND_INDEX) override
    {
        interpolatedMesh_->setHardwareMappingHint(hint, buffer);
    }
    void setDirty(EBufferType buffer = BUFFER_VERTEX_AND_INDEX) override { interpolatedMesh_->setDirty(buffer); }

    /// The file's frames times 2^shift, the shift being limited so that the count fits 31 bits.
    u32 getFrameCount() const override;
    f32 getAnimationSpeed() const override { return framesPerSecond_; }
    void setAnimationSpeed(f32 framesPerSecond) override { framesPerSecond_ = framesPerSecond; }
    /// Blends the two file frames around `frame` into the interpolated mesh and tags and returns the mesh;
    /// the same arguments as last time cost nothing. The detail level is ignored, and the file frames shown
    /// always lie within the model's.
    IMesh* getMesh(s32 frame, s32 detailLevel = 255, s32 startFrameLoop = -1, s32 endFrameLoop = -1) override;
    EAnimatedMeshType getMeshType() const override { return ANIMATED_MESH_MD3; }

    /// Shifts outside 0 to 30 are limited to it. The next `getMesh` computes anew.
    void setSubFrameShift(s32 shift, s32 loopMode) override;
    SMD3TagList* getTagList(s32 frame, s32 detailLevel, s32 startFrameLoop, s32 endFrameLoop) override;
    SMD3Mesh* getModelData() override { return modelData_.get(); }
    bool readModel(s32 modelIndex, io::IReadFile* file, io::IFileSystem* fileSystem,
                   video::IVideoDriver* driver) override;

private:
    void buildMesh(io::IFileSystem* fileSystem, video::IVideoDriver* driver);
    s32 shift() const;

    RefPtr<SMD3Mesh> modelData_;
    s32 subFrameShift_ = 0;
    s32 loopMode_ = 0;
    s32 lastFrame_ = -1;
    s32 lastStartFrame_ = -1;
    s32 lastEndFrame_ = -1;
    RefPtr<CMesh> interpolatedMesh_;
    SMD3TagList interpolatedTags_;
    f32 framesPerSecond_ = 25.0f;
};

} // namespace kel::scene
