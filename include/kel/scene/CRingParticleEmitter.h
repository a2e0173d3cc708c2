#pragma once

#include "kel/scene/CParticleEmitterBase.h"

namespace kel::scene
{

/// Makes its particles on a band about `Center` in its XZ plane: up to half the thickness inside or outside
/// the radius, the whole at the square root of 2 times that distance from the axis.
class CRingParticleEmitter : public CParticleEmitterBase
{
public:
    explicit CRingParticleEmitter(const core::vector3df& center = core::vector3df(0, 0, 0), f32 radius = 10.0f,
                                  f32 ringThickness = 10.0f,
                                  const core::vector3df& direction = core::vector3df(0.0f, 0.03f, 0.0f),
                                  KEL_PARTICLE_EMITTER_COMMON_PARAMETERS);

    u32 emit(u32 nowMs, u32 sinceLastCallMs, SParticle*& out) override;
    EParticleEmitterType getType() const override { return PARTICLE_EMITTER_RING; }

    void setCenter(const core::vector3df& center) { Center = center; }
    void setRadius(f32 radius) { Radius = radius; }
    /// The band's full width.
    void setRingThickness(f32 ringThickness) { RingThickness = ringThickness; }
    const core::vector3df& getCenter() const { return Center; }
    f32 getRadius() const { return Radius; }
    f32 getRingThickness() const { return RingThickness; }

protected:
    void writeOwnAttributes(io::IAttributes& out, AttributePlace place) const override;
    void readOwnAttributes(io::IAttributes& in, AttributePlace place) override;

private:
    core::vector3df Center;
    f32 Radius;
    f32 RingThickness;
};

} // namespace kel::scene
