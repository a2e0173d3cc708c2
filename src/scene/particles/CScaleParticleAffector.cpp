/*
 * Grows or shrinks particles in proportion to the share of their life that has passed. Each size
 * is worked out afresh from startSize, so repeated calls do not add up.
 */
#include "kel/scene/CScaleParticleAffector.h"

#include "kel/io/IAttributes.h"

namespace kel::scene
{

void CScaleParticleAffector::affect(u32 nowMs, SParticle* particles, u32 count)
{
    if (!Enabled)
        return;
    for (u32 i = 0; i < count; ++i)
    {
        SParticle& particle = particles[i];
        const u32 life = particle.endTime - particle.startTime;
        const f32 f = life == 0 ? 0.0f : f32(nowMs - particle.startTime) / f32(life);
        // ScaleTo is the amount added over a full life, not the final size: a start width of 10
        // with ScaleTo.Width 20 gives 20 at half life and 30 at the end.
        particle.size = core::dimension2df(particle.startSize.Width + ScaleTo.Width * f,
                                           particle.startSize.Height + ScaleTo.Height * f);
    }
}

void CScaleParticleAffector::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addFloat("ScaleToWidth", ScaleTo.Width);
    out->addFloat("ScaleToHeight", ScaleTo.Height);
}

void CScaleParticleAffector::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    ScaleTo = core::dimension2df(in->getFloat("ScaleToWidth"), in->getFloat("ScaleToHeight"));
}

} // namespace kel::scene
