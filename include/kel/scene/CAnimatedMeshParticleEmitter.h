#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/CMeshParticleEmitterBase.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IAnimatedMeshSceneNode.h"

namespace kel::scene
{

/// Makes its particles on the vertices of the current frame of an animated mesh node, so that they follow the
/// animation. The emitter holds the node's animated mesh but not the node, which is often the particle
/// system's parent: the caller keeps the node alive while the emitter uses it, or sets another.
class CAnimatedMeshParticleEmitter : public CMeshParticleEmitterBase
{
public:
    explicit CAnimatedMeshParticleEmitter(IAnimatedMeshSceneNode* node = nullptr, bool useVertexNormals = true,
                                          const core::vector3df& direction = core::vector3df(0.0f, 0.03f, 0.0f),
                                          f32 normalDivisor = 100.0f, s32 meshBufferIndex = -1,
                                          bool emitFromEveryVertex = false, KEL_PARTICLE_EMITTER_COMMON_PARAMETERS);

    u32 emit(u32 nowMs, u32 sinceLastCallMs, SParticle*& out) override
    {
        return emitFromMesh(nowMs, sinceLastCallMs, out);
    }
    EParticleEmitterType getType() const override { return PARTICLE_EMITTER_ANIMATED_MESH; }

    /// Takes the node (null: none) and holds its animated mesh as it is now; the buffers are counted on frame 0.
    void setAnimatedMeshNode(IAnimatedMeshSceneNode* node);
    const IAnimatedMeshSceneNode* getAnimatedMeshNode() const { return SourceNode; }

protected:
    /// The mesh of the node's current whole frame, within the node's loop.
    IMesh* currentMesh() override;

private:
    IAnimatedMeshSceneNode* SourceNode = nullptr;
    RefPtr<IAnimatedMesh> SourceAnimatedMesh;
};

} // namespace kel::scene
