/*
 * Emits particles from random places inside an axis-aligned box. The base decides how many are due
 * and calls back for each position, while the box itself is saved and restored as half its size.
 */
#include "kel/scene/CBoxParticleEmitter.h"

#include "kel/core/SystemRandom.h"
#include "kel/io/IAttributes.h"

namespace kel::scene
{

CBoxParticleEmitter::CBoxParticleEmitter(const core::box3df& box, const core::vector3df& direction,
                                         u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                         video::SColor minStartColor, video::SColor maxStartColor, u32 minLifeTime,
                                         u32 maxLifeTime, s32 maxAngleDegrees, const core::dimension2df& minStartSize,
                                         const core::dimension2df& maxStartSize)
    : CParticleEmitterBase(direction, KEL_PARTICLE_EMITTER_COMMON_ARGUMENTS),
      Box(box)
{
}

u32 CBoxParticleEmitter::emit(u32 nowMs, u32 sinceLastCallMs, SParticle*& out)
{
    const core::vector3df extent = Box.MaxEdge - Box.MinEdge;
    return emitAt(nowMs, sinceLastCallMs, out,
                  [&]
                  {
                      // Separate statements fix the order of the random draws as x, y, z. As
                      // constructor arguments they could be evaluated in any order, and the same
                      // seed could give different positions.
                      const f32 x = Box.MinEdge.X + SystemRandom::frand() * extent.X;
                      const f32 y = Box.MinEdge.Y + SystemRandom::frand() * extent.Y;
                      const f32 z = Box.MinEdge.Z + SystemRandom::frand() * extent.Z;
                      return core::vector3df(x, y, z);
                  });
}

void CBoxParticleEmitter::writeOwnAttributes(io::IAttributes& out, AttributePlace place) const
{
    if (place == AttributePlace::Leading)
        out.addVector3d("Box", (Box.MaxEdge - Box.MinEdge) * 0.5f);
}

// Only the half size is stored, so the box read back is centred on the origin: half sizes of 5
// give -5 to 5.
void CBoxParticleEmitter::readOwnAttributes(io::IAttributes& in, AttributePlace place)
{
    if (place != AttributePlace::Leading)
        return;
    core::vector3df half = in.getVector3d("Box");
    // An axis of zero or negative size becomes 1, which keeps the minimum edge below the maximum.
    for (f32 core::vector3df::*axis : core::vector3df::fields())
        if (half.*axis <= 0)
            half.*axis = 1;
    Box = core::box3df(-half, half);
}

} // namespace kel::scene
