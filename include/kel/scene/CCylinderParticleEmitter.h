#pragma once

#include "kel/scene/CParticleEmitterBase.h"

namespace kel::scene
{

/// Makes its particles on or in a circle in the XZ plane about `Center`, shifted along `Normal` by up to
/// `Length` times its length. A particle lies up to `Radius` times the square root of 2 from the axis.
class CCylinderParticleEmitter : public CParticleEmitterBase
{
public:
    explicit CCylinderParticleEmitter(const core::vector3df& center = core::vector3df(0, 0, 0), f32 radius = 10.0f,
                                      const core::vector3df& normal = core::vector3df(0, 1, 0), f32 length = 10.0f,
                                      bool outlineOnly = false,
                                      const core::vector3df& direction = core::vector3df(0.0f, 0.5f, 0.0f),
                                      KEL_PARTICLE_EMITTER_COMMON_PARAMETERS);

    u32 emit(u32 nowMs, u32 sinceLastCallMs, SParticle*& out) override;
    EParticleEmitterType getType() const override { return PARTICLE_EMITTER_CYLINDER; }

    void setCenter(const core::vector3df& center) { Center = center; }
    /// The axis; it is not normalised.
    void setNormal(const core::vector3df& normal) { Normal = normal; }
    void setRadius(f32 radius) { Radius = radius; }
    void setLength(f32 length) { Length = length; }
    /// True: every particle starts on the circle's edge.
    void setOutlineOnly(bool outlineOnly) { OutlineOnly = outlineOnly; }
    const core::vector3df& getCenter() const { return Center; }
    const core::vector3df& getNormal() const { return Normal; }
    f32 getRadius() const { return Radius; }
    f32 getLength() const { return Length; }
    bool getOutlineOnly() const { return OutlineOnly; }

protected:
    void writeOwnAttributes(io::IAttributes& out, AttributePlace place) const override;
    void readOwnAttributes(io::IAttributes& in, AttributePlace place) override;

private:
    core::vector3df Center;
    core::vector3df Normal;
    f32 Radius;
    f32 Length;
    bool OutlineOnly;
};

} // namespace kel::scene
