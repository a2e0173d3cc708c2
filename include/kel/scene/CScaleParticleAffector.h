#pragma once

#include "kel/scene/IParticleAffector.h"

namespace kel::scene
{

/// Grows each particle's size from its start size by `scaleTo` times the part of its life that has passed.
class CScaleParticleAffector : public IParticleAffector
{
public:
    explicit CScaleParticleAffector(const core::dimension2df& scaleTo = core::dimension2df(1.0f, 1.0f))
        : ScaleTo(scaleTo)
    {
    }

    /// "ScaleToWidth", "ScaleToHeight".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    /// Nothing while disabled; a particle without life time keeps its start size.
    void affect(u32 nowMs, SParticle* particles, u32 count) override;
    EParticleAffectorType getType() const override { return PARTICLE_AFFECTOR_SCALE; }

private:
    core::dimension2df ScaleTo;
};

} // namespace kel::scene
