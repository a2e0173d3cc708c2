/*
 * Emits particles from a cylinder given by centre, radius, normal and length. Each position starts
 * as an offset from the centre, is turned by a random angle about it and is then shifted along the
 * normal. The attributes are written and read in three groups, chosen by the place the caller
 * passes.
 */
#include "kel/scene/CCylinderParticleEmitter.h"

#include "kel/core/SystemRandom.h"
#include "kel/io/IAttributes.h"
#include "scene/particles/PlaneTurn.h"

namespace kel::scene
{

CCylinderParticleEmitter::CCylinderParticleEmitter(const core::vector3df& center, f32 radius,
                                                   const core::vector3df& normal, f32 length, bool outlineOnly,
                                                   const core::vector3df& direction, u32 minParticlesPerSecond,
                                                   u32 maxParticlesPerSecond, video::SColor minStartColor,
                                                   video::SColor maxStartColor, u32 minLifeTime, u32 maxLifeTime,
                                                   s32 maxAngleDegrees, const core::dimension2df& minStartSize,
                                                   const core::dimension2df& maxStartSize)
    : CParticleEmitterBase(direction, KEL_PARTICLE_EMITTER_COMMON_ARGUMENTS),
      Center(center),
      Normal(normal),
      Radius(radius),
      Length(length),
      OutlineOnly(outlineOnly)
{
}

u32 CCylinderParticleEmitter::emit(u32 nowMs, u32 sinceLastCallMs, SParticle*& out)
{
    return emitAt(nowMs, sinceLastCallMs, out,
                  [&]
                  {
                      // Drawn evenly over the distance and not over the area, so particles lie
                      // denser towards the middle. With the outline only, no random number is used
                      // up here.
                      const f32 d = OutlineOnly ? Radius : SystemRandom::frand() * Radius;
                      core::vector3df p = Center + core::vector3df(d, 0, d);
                      // The turn changes X and Z alone, so the circle stays level whatever the
                      // normal is.
                      PlaneTurn::byDegrees(SystemRandom::frand() * 360.0f).applyAbout(p.X, p.Z, Center.X, Center.Z);
                      // The normal is used at its own length: (0, 2, 0) with a `Length` of 5
                      // shifts by up to 10.
                      return p + Normal * (SystemRandom::frand() * Length);
                  });
}

// The names and places must match those in `readOwnAttributes`, which takes each group back at the
// same place.
void CCylinderParticleEmitter::writeOwnAttributes(io::IAttributes& out, AttributePlace place) const
{
    switch (place)
    {
    case AttributePlace::Leading:
        out.addVector3d("Center", Center);
        out.addVector3d("Normal", Normal);
        break;
    case AttributePlace::BeforeMaxAngle:
        out.addFloat("Radius", Radius);
        out.addFloat("Length", Length);
        break;
    case AttributePlace::Trailing:
        out.addBool("OutlineOnly", OutlineOnly);
        break;
    }
}

void CCylinderParticleEmitter::readOwnAttributes(io::IAttributes& in, AttributePlace place)
{
    switch (place)
    {
    case AttributePlace::Leading:
        Center = in.getVector3d("Center");
        Normal = in.getVector3d("Normal");
        // A zero normal would flatten the cylinder to a disc, as every shift along it would be
        // zero; straight up takes its place.
        if (Normal.getLength() == 0)
            Normal = core::vector3df(0, 1, 0);
        break;
    case AttributePlace::BeforeMaxAngle:
        Radius = in.getFloat("Radius");
        Length = in.getFloat("Length");
        break;
    case AttributePlace::Trailing:
        OutlineOnly = in.getBool("OutlineOnly");
        break;
    }
}

} // namespace kel::scene
