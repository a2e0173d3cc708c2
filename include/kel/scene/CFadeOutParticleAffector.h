#pragma once

#include "kel/scene/IParticleAffector.h"

namespace kel::scene
{

/// Blends each particle's colour from its start colour to the target colour over the last `fadeOutTime`
/// milliseconds of its life.
class CFadeOutParticleAffector : public IParticleAffector
{
public:
    /// A fade-out time of 0 is taken as 1 ms.
    explicit CFadeOutParticleAffector(video::SColor targetColor = video::SColor(0), u32 fadeOutTimeMs = 1000)
        : TargetColor(targetColor)
    {
        setFadeOutTime(fadeOutTimeMs);
    }

    /// "TargetColor", "FadeOutTime".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// A read "FadeOutTime" of 0 fades nothing.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    void affect(u32 nowMs, SParticle* particles, u32 count) override;
    EParticleAffectorType getType() const override { return PARTICLE_AFFECTOR_FADE_OUT; }

    void setTargetColor(const video::SColor& color) { TargetColor = color; }
    /// Milliseconds; 0 is taken as 1.
    void setFadeOutTime(u32 fadeOutTimeMs) { FadeOutTime = fadeOutTimeMs ? f32(fadeOutTimeMs) : 1.0f; }
    const video::SColor& getTargetColor() const { return TargetColor; }
    /// Milliseconds, truncated.
    u32 getFadeOutTime() const { return core::saturatingCast<u32>(FadeOutTime); }

private:
    video::SColor TargetColor;
    f32 FadeOutTime = 1.0f;
};

} // namespace kel::scene
