/*
 * Turns particles about PivotPoint at Speed degrees per second around each axis. Each call
 * measures its own time step from LastTime and moves the positions in place, so the rotation
 * builds up from call to call.
 */
#include "kel/scene/CRotationParticleAffector.h"

#include "kel/io/IAttributes.h"
#include "scene/particles/PlaneTurn.h"
#include "scene/particles/TimeStep.h"

namespace kel::scene
{

void CRotationParticleAffector::affect(u32 nowMs, SParticle* particles, u32 count)
{
    f32 seconds = 0;
    // The time step is taken before Enabled and count are tested, so LastTime keeps up while
    // nothing is turned. Otherwise the first call after a pause would turn by the whole pause at
    // once.
    if (!takeTimeStep(LastTime, nowMs, seconds) || !Enabled || count == 0)
        return;
    // One turn per axis for the whole call.
    const PlaneTurn aboutX = PlaneTurn::byDegrees(Speed.X * seconds);
    // For example, a Speed.Y of 90 and a step of 500 ms give a turn of 45 degrees.
    const PlaneTurn aboutY = PlaneTurn::byDegrees(Speed.Y * seconds);
    const PlaneTurn aboutZ = PlaneTurn::byDegrees(Speed.Z * seconds);
    const core::vector3df& c = PivotPoint;
    for (u32 i = 0; i < count; ++i)
    {
        core::vector3df& p = particles[i].position;
        if (Speed.X != 0)
            aboutX.applyAbout(p.Y, p.Z, c.Y, c.Z);
        if (Speed.Y != 0)
            aboutY.applyAbout(p.X, p.Z, c.X, c.Z);
        if (Speed.Z != 0)
            aboutZ.applyAbout(p.X, p.Y, c.X, c.Y);
    }
}

void CRotationParticleAffector::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addVector3d("PivotPoint", PivotPoint);
    out->addVector3d("Speed", Speed);
}

void CRotationParticleAffector::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    PivotPoint = in->getVector3d("PivotPoint");
    Speed = in->getVector3d("Speed");
}

} // namespace kel::scene
