/*
 * Starts particles in a flat ring around Center, in the plane of X and Z. emit hands emitAt a
 * function that makes one random start position, and leaves timing and the other particle values
 * to it. The attribute methods store and restore the ring's three values under the same names,
 * which must stay in step.
 */
#include "kel/scene/CRingParticleEmitter.h"

#include "kel/core/SystemRandom.h"
#include "kel/io/IAttributes.h"
#include "scene/particles/PlaneTurn.h"

namespace kel::scene
{

CRingParticleEmitter::CRingParticleEmitter(const core::vector3df& center, f32 radius, f32 ringThickness,
                                           const core::vector3df& direction, u32 minParticlesPerSecond,
                                           u32 maxParticlesPerSecond, video::SColor minStartColor,
                                           video::SColor maxStartColor, u32 minLifeTime, u32 maxLifeTime,
                                           s32 maxAngleDegrees, const core::dimension2df& minStartSize,
                                           const core::dimension2df& maxStartSize)
    : CParticleEmitterBase(direction, KEL_PARTICLE_EMITTER_COMMON_ARGUMENTS),
      Center(center),
      Radius(radius),
      RingThickness(ringThickness)
{
}

u32 CRingParticleEmitter::emit(u32 nowMs, u32 sinceLastCallMs, SParticle*& out)
{
    return emitAt(nowMs, sinceLastCallMs, out,
                  [&]
                  {
                      const f32 t = SystemRandom::frand() * RingThickness * 0.5f;
                      // The coin toss picks the inner or the outer half of the band. With Radius
                      // 10, RingThickness 4 and t = 1, d is -9 or 11. It goes to both X and Z, so
                      // it is an offset per axis.
                      const f32 d = SystemRandom::rand() % 2 ? t - Radius : t + Radius;
                      core::vector3df p = Center + core::vector3df(d, 0, d);
                      // Turning about Center spreads the points around the ring; without it they
                      // would all lie on one diagonal. Y stays at Center.Y.
                      PlaneTurn::byDegrees(SystemRandom::frand() * 360.0f).applyAbout(p.X, p.Z, Center.X, Center.Z);
                      return p;
                  });
}

void CRingParticleEmitter::writeOwnAttributes(io::IAttributes& out, AttributePlace place) const
{
    if (place != AttributePlace::Leading)
        return;
    out.addVector3d("Center", Center);
    out.addFloat("Radius", Radius);
    out.addFloat("RingThickness", RingThickness);
}

void CRingParticleEmitter::readOwnAttributes(io::IAttributes& in, AttributePlace place)
{
    if (place != AttributePlace::Leading)
        return;
    Center = in.getVector3d("Center");
    Radius = in.getFloat("Radius");
    RingThickness = in.getFloat("RingThickness");
}

} // namespace kel::scene
