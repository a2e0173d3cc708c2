#pragma once

#include "kel/scene/CParticleEmitterBase.h"

namespace kel::scene
{

/// Makes its particles at the node's origin, at most one per update however much time has passed.
class CPointParticleEmitter : public CParticleEmitterBase
{
public:
    explicit CPointParticleEmitter(const core::vector3df& direction = core::vector3df(0.0f, 0.03f, 0.0f),
                                   KEL_PARTICLE_EMITTER_COMMON_PARAMETERS);

    /// One particle, in storage of the emitter, when any is due.
    u32 emit(u32 nowMs, u32 sinceLastCallMs, SParticle*& out) override;
    EParticleEmitterType getType() const override { return PARTICLE_EMITTER_POINT; }

private:
    SParticle Particle;
};

} // namespace kel::scene
