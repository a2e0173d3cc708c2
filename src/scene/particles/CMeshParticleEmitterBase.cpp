/*
 * Starts particles at the vertices of a mesh. A due call to emitFromMesh opens a batch, asks
 * currentMesh for the mesh, and lets startAtVertex add particles to the shared Particles list
 * before finishBatch hands them out. Timing, batch size and the random start values come from
 * CParticleEmitterBase.
 */
#include "kel/scene/CMeshParticleEmitterBase.h"

#include "kel/core/SystemRandom.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshBuffer.h"

namespace kel::scene
{

CMeshParticleEmitterBase::CMeshParticleEmitterBase(bool useVertexNormals, const core::vector3df& direction,
                                                   f32 normalDivisor, s32 meshBufferIndex, bool emitFromEveryVertex,
                                                   u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                                   video::SColor minStartColor, video::SColor maxStartColor,
                                                   u32 minLifeTime, u32 maxLifeTime, s32 maxAngleDegrees,
                                                   const core::dimension2df& minStartSize,
                                                   const core::dimension2df& maxStartSize)
    : CParticleEmitterBase(direction, KEL_PARTICLE_EMITTER_COMMON_ARGUMENTS),
      MeshBufferIndex(meshBufferIndex),
      NormalDivisor(normalDivisor),
      EmitFromEveryVertex(emitFromEveryVertex),
      UseVertexNormals(useVertexNormals)
{
}

void CMeshParticleEmitterBase::startAtVertex(u32 nowMs, const IMeshBuffer& buffer, u32 vertex)
{
    SParticle particle;
    particle.position = buffer.getPosition(vertex);
    core::vector3df vector = Direction;
    // With normals in use, Direction is ignored. A divisor of 100 turns a unit normal into a speed
    // of 0.01; a divisor of 0 gives a particle at rest.
    if (UseVertexNormals)
        vector = NormalDivisor == 0 ? core::vector3df(0, 0, 0) : buffer.getNormal(vertex) * (1.0f / NormalDivisor);
    startParticle(particle, nowMs, vector);
    Particles.push_back(particle);
}

u32 CMeshParticleEmitterBase::emitFromMesh(u32 nowMs, u32 sinceLastCallMs, SParticle*& out)
{
    if (!isDue(sinceLastCallMs))
        return 0;
    const u32 amount = startBatch();
    const IMesh* mesh = currentMesh();
    // The batch is already open and its waiting time spent, so a missing mesh or an index past its
    // buffers ends in an empty batch.
    if (!mesh || (MeshBufferIndex >= 0 && u32(MeshBufferIndex) >= mesh->getMeshBufferCount()))
        return finishBatch(out);

    for (u32 repetition = 0; repetition < amount; ++repetition)
    {
        // Here the amount counts passes over the whole mesh: 3 passes over 100 vertices start 300
        // particles.
        if (EmitFromEveryVertex)
        {
            // The counts are asked again at each step, as the mesh hands them out.
            for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
                if (const IMeshBuffer* buffer = mesh->getMeshBuffer(b))
                    for (u32 v = 0; v < buffer->getVertexCount(); ++v)
                        startAtVertex(nowMs, *buffer, v);
            continue;
        }
        // Keeps the random draw below from taking a remainder by zero.
        if (MeshBufferIndex < 0 && MeshBufferCount == 0)
            break;
        const u32 b = MeshBufferIndex >= 0 ? u32(MeshBufferIndex) : u32(SystemRandom::rand()) % MeshBufferCount;
        // MeshBufferCount was stored earlier and may differ from what the mesh reports now, so the
        // index is checked again.
        const IMeshBuffer* buffer = b < mesh->getMeshBufferCount() ? mesh->getMeshBuffer(b) : nullptr;
        const u32 vertices = buffer ? buffer->getVertexCount() : 0;
        // An empty buffer uses up its repetition without a particle.
        if (vertices == 0)
            continue;
        startAtVertex(nowMs, *buffer, u32(SystemRandom::rand()) % vertices);
    }
    return finishBatch(out);
}

} // namespace kel::scene
