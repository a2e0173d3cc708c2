/*
 * Turns each particle's velocity from its startVector to Gravity over the first TimeForceLost
 * milliseconds of its life, computed afresh from the start values at each call.
 */
#include "kel/scene/CGravityParticleAffector.h"

#include "kel/io/IAttributes.h"

#include <algorithm>

namespace kel::scene
{

void CGravityParticleAffector::affect(u32 nowMs, SParticle* particles, u32 count)
{
    if (!Enabled)
        return;
    for (u32 i = 0; i < count; ++i)
    {
        SParticle& particle = particles[i];
        const f32 age = f32(nowMs - particle.startTime);
        // At age 250 of 1000, d is 0.25: three quarters startVector, one quarter Gravity. A
        // TimeForceLost of 0 means full Gravity at once and avoids the division by zero.
        const f32 d = TimeForceLost == 0 ? 1.0f : std::clamp(age / TimeForceLost, 0.0f, 1.0f);
        const f32 kept = 1.0f - d;
        particle.vector = particle.startVector * kept + Gravity * (1.0f - kept);
    }
}

void CGravityParticleAffector::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addVector3d("Gravity", Gravity);
    out->addFloat("TimeForceLost", TimeForceLost);
}

void CGravityParticleAffector::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    Gravity = in->getVector3d("Gravity");
    TimeForceLost = in->getFloat("TimeForceLost");
}

} // namespace kel::scene
