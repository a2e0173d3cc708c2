/*
 * Blends each particle's colour towards TargetColor during the last FadeOutTime milliseconds of
 * its life. The colour is computed afresh from startColor at each call, so repeated calls do not
 * add up.
 */
#include "kel/scene/CFadeOutParticleAffector.h"

#include "kel/io/IAttributes.h"

#include <algorithm>

namespace kel::scene
{

void CFadeOutParticleAffector::affect(u32 nowMs, SParticle* particles, u32 count)
{
    if (!Enabled)
        return;
    for (u32 i = 0; i < count; ++i)
    {
        SParticle& particle = particles[i];
        // A particle past its end has a huge remainder and is left alone until it is removed.
        const f32 remaining = f32(particle.endTime - nowMs);
        // The ratio falls from 1 to 0: with 250 ms left of 1000 it is 0.25. A FadeOutTime of 0
        // never passes this test, which also keeps it out of the division.
        if (remaining < FadeOutTime)
            particle.color =
                particle.startColor.getInterpolated(TargetColor, std::clamp(remaining / FadeOutTime, 0.0f, 1.0f));
    }
}

void CFadeOutParticleAffector::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addColor("TargetColor", TargetColor);
    out->addFloat("FadeOutTime", FadeOutTime);
}

void CFadeOutParticleAffector::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    TargetColor = in->getColor("TargetColor");
    FadeOutTime = in->getFloat("FadeOutTime");
}

} // namespace kel::scene
