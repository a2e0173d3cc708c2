#pragma once

#include "kel/scene/IParticleAffector.h"

namespace kel::scene
{

/// Blends each particle's velocity from its start vector to the gravity vector over its first
/// `timeForceLost` milliseconds; later it moves with the gravity vector alone.
class CGravityParticleAffector : public IParticleAffector
{
public:
    explicit CGravityParticleAffector(const core::vector3df& gravity = core::vector3df(0.0f, -0.03f, 0.0f),
                                      u32 timeForceLostMs = 1000)
        : TimeForceLost(f32(timeForceLostMs)),
          Gravity(gravity)
    {
    }

    /// "Gravity", "TimeForceLost".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    /// A time force lost of 0 gives the gravity vector at once.
    void affect(u32 nowMs, SParticle* particles, u32 count) override;
    EParticleAffectorType getType() const override { return PARTICLE_AFFECTOR_GRAVITY; }

    /// Milliseconds.
    void setTimeForceLost(f32 timeForceLostMs) { TimeForceLost = timeForceLostMs; }
    /// Units per millisecond.
    void setGravity(const core::vector3df& gravity) { Gravity = gravity; }
    f32 getTimeForceLost() const { return TimeForceLost; }
    const core::vector3df& getGravity() const { return Gravity; }

private:
    f32 TimeForceLost;
    core::vector3df Gravity;
};

} // namespace kel::scene
