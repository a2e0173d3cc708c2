/*
 * Starts particles at random points around Center, within a ball whose size follows Radius. emit
 * gives emitAt a function that picks an offset and then turns it in three planes, while emitAt
 * handles the timing and the rest of the particle. Center and Radius are written and read as
 * attributes under matching names.
 */
#include "kel/scene/CSphereParticleEmitter.h"

#include "kel/core/SystemRandom.h"
#include "kel/io/IAttributes.h"
#include "scene/particles/PlaneTurn.h"

namespace kel::scene
{

CSphereParticleEmitter::CSphereParticleEmitter(const core::vector3df& center, f32 radius,
                                               const core::vector3df& direction, u32 minParticlesPerSecond,
                                               u32 maxParticlesPerSecond, video::SColor minStartColor,
                                               video::SColor maxStartColor, u32 minLifeTime, u32 maxLifeTime,
                                               s32 maxAngleDegrees, const core::dimension2df& minStartSize,
                                               const core::dimension2df& maxStartSize)
    : CParticleEmitterBase(direction, KEL_PARTICLE_EMITTER_COMMON_ARGUMENTS),
      Center(center),
      Radius(radius)
{
}

u32 CSphereParticleEmitter::emit(u32 nowMs, u32 sinceLastCallMs, SParticle*& out)
{
    return emitAt(nowMs, sinceLastCallMs, out,
                  [&]
                  {
                      // d is used on all three axes, so the offset is d times the square root of 3
                      // long: d = 2 starts about 3.46 from Center.
                      const f32 d = SystemRandom::frand() * Radius;
                      core::vector3df p = Center + core::vector3df(d, d, d);
                      // The turns change the direction of the offset but keep its length, apart
                      // from rounding. Each works on the result of the one before, with its own
                      // random angle.
                      PlaneTurn::byDegrees(SystemRandom::frand() * 360.0f).applyAbout(p.X, p.Y, Center.X, Center.Y);
                      PlaneTurn::byDegrees(SystemRandom::frand() * 360.0f).applyAbout(p.Y, p.Z, Center.Y, Center.Z);
                      PlaneTurn::byDegrees(SystemRandom::frand() * 360.0f).applyAbout(p.X, p.Z, Center.X, Center.Z);
                      return p;
                  });
}

void CSphereParticleEmitter::writeOwnAttributes(io::IAttributes& out, AttributePlace place) const
{
    if (place != AttributePlace::Leading)
        return;
    out.addVector3d("Center", Center);
    out.addFloat("Radius", Radius);
}

void CSphereParticleEmitter::readOwnAttributes(io::IAttributes& in, AttributePlace place)
{
    // Values are read only at the place where writeOwnAttributes puts them; at any other place the
    // emitter stays unchanged.
    if (place != AttributePlace::Leading)
        return;
    Center = in.getVector3d("Center");
    Radius = in.getFloat("Radius");
}

} // namespace kel::scene
