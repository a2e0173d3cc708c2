/*
 * Moves particles straight towards a point, or away from it, at a constant speed. Each call turns
 * the time since the last one into a distance and shifts the positions directly, leaving the
 * particles' velocities alone.
 */
#include "kel/scene/CAttractionParticleAffector.h"

#include "kel/core/math.h"
#include "kel/io/IAttributes.h"
#include "scene/particles/TimeStep.h"

namespace kel::scene
{

void CAttractionParticleAffector::affect(u32 nowMs, SParticle* particles, u32 count)
{
    f32 seconds = 0;
    // The time step comes first in the condition, so it is taken even while the affector is
    // disabled.
    if (!takeTimeStep(LastTime, nowMs, seconds) || !Enabled || count == 0)
        return;
    // A speed of 10 over 0.05 seconds gives 0.5 units, however far away the point is.
    const f32 step = Speed * seconds;
    for (u32 i = 0; i < count; ++i)
    {
        SParticle& particle = particles[i];
        core::vector3df d = Point - particle.position;
        const f32 lengthSquared = d.getLengthSQ();
        // A particle exactly on the point has no direction; its zero vector is kept, which avoids
        // dividing by zero.
        if (lengthSquared != 0)
            d *= f32(core::reciprocalSquareRoot(f64(lengthSquared)));
        d *= step;
        if (!Attract)
            d = -d;
        if (AffectX)
            particle.position.X += d.X;
        if (AffectY)
            particle.position.Y += d.Y;
        if (AffectZ)
            particle.position.Z += d.Z;
    }
}

void CAttractionParticleAffector::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addVector3d("Point", Point);
    out->addFloat("Speed", Speed);
    out->addBool("AffectX", AffectX);
    out->addBool("AffectY", AffectY);
    out->addBool("AffectZ", AffectZ);
    out->addBool("Attract", Attract);
}

void CAttractionParticleAffector::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    Point = in->getVector3d("Point");
    Speed = in->getFloat("Speed");
    AffectX = in->getBool("AffectX");
    AffectY = in->getBool("AffectY");
    AffectZ = in->getBool("AffectZ");
    Attract = in->getBool("Attract");
}

} // namespace kel::scene
