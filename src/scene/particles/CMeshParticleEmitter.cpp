/*
 * Emits particles from the vertices of a given mesh: the constructor hands the emission settings
 * to the base class and the mesh to setMesh, which can also swap it later.
 */
#include "kel/scene/CMeshParticleEmitter.h"

namespace kel::scene
{

CMeshParticleEmitter::CMeshParticleEmitter(IMesh* mesh, bool useVertexNormals, const core::vector3df& direction,
                                           f32 normalDivisor, s32 meshBufferIndex, bool emitFromEveryVertex,
                                           u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                           video::SColor minStartColor, video::SColor maxStartColor, u32 minLifeTime,
                                           u32 maxLifeTime, s32 maxAngleDegrees, const core::dimension2df& minStartSize,
                                           const core::dimension2df& maxStartSize)
    : CMeshParticleEmitterBase(useVertexNormals, direction, normalDivisor, meshBufferIndex, emitFromEveryVertex,
                               KEL_PARTICLE_EMITTER_COMMON_ARGUMENTS)
{
    setMesh(mesh);
}

void CMeshParticleEmitter::setMesh(IMesh* mesh)
{
    SourceMesh = mesh;
    // Counted once, when the mesh is set: the base draws its random buffer from this number. A
    // null mesh gives 0, so no buffer is drawn.
    MeshBufferCount = mesh ? mesh->getMeshBufferCount() : 0;
}

} // namespace kel::scene
