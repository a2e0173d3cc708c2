/*
 * Extends the common particle emitter with a centre and a radius, which the constructor and plain
 * setters supply and the two attribute overrides carry to and from a container.
 */
#pragma once

#include "kel/scene/CParticleEmitterBase.h"

namespace kel::scene
{

/// Makes its particles about `Center`, up to `Radius` times the square root of 3 from it.
class CSphereParticleEmitter : public CParticleEmitterBase
{
public:
    // With the default radius of 10, particles can start up to about 17.3 units from the centre.
    explicit CSphereParticleEmitter(const core::vector3df& center = core::vector3df(0, 0, 0), f32 radius = 10.0f,
                                    const core::vector3df& direction = core::vector3df(0.0f, 0.03f, 0.0f),
                                    KEL_PARTICLE_EMITTER_COMMON_PARAMETERS);

    u32 emit(u32 nowMs, u32 sinceLastCallMs, SParticle*& out) override;
    EParticleEmitterType getType() const override { return PARTICLE_EMITTER_SPHERE; }

    void setCenter(const core::vector3df& center) { Center = center; }
    // Stored as given, without clamping.
    void setRadius(f32 radius) { Radius = radius; }
    // The reference is to the member itself: it shows later `setCenter` calls and is valid only
    // while the emitter lives.
    const core::vector3df& getCenter() const { return Center; }
    f32 getRadius() const { return Radius; }

protected:
    void writeOwnAttributes(io::IAttributes& out, AttributePlace place) const override;
    void readOwnAttributes(io::IAttributes& in, AttributePlace place) override;

private:
    core::vector3df Center;
    f32 Radius;
};

} // namespace kel::scene
