/*
 * Emits at most one particle per call, and only once isDue finds that enough time has gathered.
 * The particle lives in the emitter itself, so emission fills that one object and hands out its
 * address.
 */
#include "kel/scene/CPointParticleEmitter.h"

namespace kel::scene
{

CPointParticleEmitter::CPointParticleEmitter(const core::vector3df& direction, u32 minParticlesPerSecond,
                                             u32 maxParticlesPerSecond, video::SColor minStartColor,
                                             video::SColor maxStartColor, u32 minLifeTime, u32 maxLifeTime,
                                             s32 maxAngleDegrees, const core::dimension2df& minStartSize,
                                             const core::dimension2df& maxStartSize)
    : CParticleEmitterBase(direction, KEL_PARTICLE_EMITTER_COMMON_ARGUMENTS)
{
}

u32 CPointParticleEmitter::emit(u32 nowMs, u32 sinceLastCallMs, SParticle*& out)
{
    if (!isDue(sinceLastCallMs))
        return 0;
    // One particle whatever the time that gathered; the rest of it is dropped.
    ElapsedTime = 0;
    startParticle(Particle, nowMs, Direction);
    // This points at the emitter's own Particle, which the next due call overwrites. When nothing
    // is due, out is left as it was.
    out = &Particle;
    return 1;
}

} // namespace kel::scene
