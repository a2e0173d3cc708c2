#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/scene/SParticle.h"

namespace kel::io
{
class IAttributes;
struct SAttributeReadWriteOptions;
} // namespace kel::io

namespace kel::scene
{

/// The kinds of particle affector; a value indexes `ParticleAffectorTypeNames`.
enum EParticleAffectorType : u32
{
    PARTICLE_AFFECTOR_NONE = 0,
    PARTICLE_AFFECTOR_ATTRACT,
    PARTICLE_AFFECTOR_FADE_OUT,
    PARTICLE_AFFECTOR_GRAVITY,
    PARTICLE_AFFECTOR_ROTATE,
    PARTICLE_AFFECTOR_SCALE,
    PARTICLE_AFFECTOR_COUNT
};

/// The names of the affector kinds as scene files store them, ended by null.
inline constexpr const c8* ParticleAffectorTypeNames[] = {"None",   "Attract", "FadeOut", "Gravity",
                                                          "Rotate", "Scale",   nullptr};

/// Changes the live particles of a particle system at each of its updates, in place.
class IParticleAffector : public virtual IReferenceCounted
{
public:
    /// Writes the affector's settings (the node writes its "Affector" entry before them).
    virtual void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const = 0;
    /// Reads them back by name.
    virtual void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) = 0;

    /// Changes `count` particles from `particles` on at the update's clock time `nowMs`. A disabled affector
    /// is still called; each kind decides what that means.
    virtual void affect(u32 nowMs, SParticle* particles, u32 count) = 0;

    /// True after construction.
    virtual void setEnabled(bool enabled) { Enabled = enabled; }
    virtual bool getEnabled() const { return Enabled; }

    virtual EParticleAffectorType getType() const = 0;

protected:
    bool Enabled = true;
};

} // namespace kel::scene
