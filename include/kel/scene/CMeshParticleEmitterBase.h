#pragma once

#include "kel/scene/CParticleEmitterBase.h"

namespace kel::scene
{

class IMesh;
class IMeshBuffer;

/// What the mesh and animated mesh emitters share: particles start on the vertices of a mesh, moving along
/// the vertex normals (divided by `NormalDivisor`) or along the direction. Neither kind is saved in a scene
/// file: both attribute calls do nothing.
class CMeshParticleEmitterBase : public CParticleEmitterBase
{
public:
    CMeshParticleEmitterBase(bool useVertexNormals, const core::vector3df& direction, f32 normalDivisor,
                             s32 meshBufferIndex, bool emitFromEveryVertex, u32 minParticlesPerSecond,
                             u32 maxParticlesPerSecond, video::SColor minStartColor, video::SColor maxStartColor,
                             u32 minLifeTime, u32 maxLifeTime, s32 maxAngleDegrees,
                             const core::dimension2df& minStartSize, const core::dimension2df& maxStartSize);

    void serializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions* = nullptr) const override {}
    void deserializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions* = nullptr) override {}

    /// True: start vectors are the vertex normals divided by the divisor; false: the direction.
    void setUseVertexNormals(bool useVertexNormals) { UseVertexNormals = useVertexNormals; }
    /// A divisor of 0 gives particles that do not move.
    void setNormalDivisor(f32 normalDivisor) { NormalDivisor = normalDivisor; }
    /// True: each particle that is due starts one on every vertex of every buffer.
    void setEmitFromEveryVertex(bool emitFromEveryVertex) { EmitFromEveryVertex = emitFromEveryVertex; }
    bool getUseVertexNormals() const { return UseVertexNormals; }
    f32 getNormalDivisor() const { return NormalDivisor; }
    bool getEmitFromEveryVertex() const { return EmitFromEveryVertex; }

protected:
    /// The mesh to emit from now, or null; asked once per emission that is due.
    virtual IMesh* currentMesh() = 0;

    /// The common emission over the vertices of `currentMesh`. Without a mesh, with a buffer index past the
    /// mesh's buffers, or without buffers to choose from, nothing is made but the gathered time still goes.
    u32 emitFromMesh(u32 nowMs, u32 sinceLastCallMs, SParticle*& out);

    /// Counted when the mesh or node is set.
    u32 MeshBufferCount = 0;
    /// Negative: a random buffer for every particle.
    s32 MeshBufferIndex;
    f32 NormalDivisor;
    bool EmitFromEveryVertex;
    bool UseVertexNormals;

private:
    void startAtVertex(u32 nowMs, const IMeshBuffer& buffer, u32 vertex);
};

} // namespace kel::scene
