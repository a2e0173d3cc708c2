#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/CMeshParticleEmitterBase.h"
#include "kel/scene/IMesh.h"

namespace kel::scene
{

/// Makes its particles on the vertices of a static mesh, as the mesh's buffers store them (no node's
/// transformation is applied). The emitter holds the mesh.
class CMeshParticleEmitter : public CMeshParticleEmitterBase
{
public:
    explicit CMeshParticleEmitter(IMesh* mesh = nullptr, bool useVertexNormals = true,
                                  const core::vector3df& direction = core::vector3df(0.0f, 0.03f, 0.0f),
                                  f32 normalDivisor = 100.0f, s32 meshBufferIndex = -1,
                                  bool emitFromEveryVertex = false, KEL_PARTICLE_EMITTER_COMMON_PARAMETERS);

    u32 emit(u32 nowMs, u32 sinceLastCallMs, SParticle*& out) override
    {
        return emitFromMesh(nowMs, sinceLastCallMs, out);
    }
    EParticleEmitterType getType() const override { return PARTICLE_EMITTER_MESH; }

    /// Holds `mesh` (null: none) and counts its buffers; later changes to the buffers are not counted.
    void setMesh(IMesh* mesh);
    const IMesh* getMesh() const { return SourceMesh.get(); }

protected:
    IMesh* currentMesh() override { return SourceMesh.get(); }

private:
    RefPtr<IMesh> SourceMesh;
};

} // namespace kel::scene
