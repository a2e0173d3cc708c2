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

/// The kinds of particle emitter; a value indexes `ParticleEmitterTypeNames`.
enum EParticleEmitterType : u32
{
    PARTICLE_EMITTER_POINT = 0,
    PARTICLE_EMITTER_ANIMATED_MESH,
    PARTICLE_EMITTER_BOX,
    PARTICLE_EMITTER_CYLINDER,
    PARTICLE_EMITTER_MESH,
    PARTICLE_EMITTER_RING,
    PARTICLE_EMITTER_SPHERE,
    PARTICLE_EMITTER_COUNT
};

/// The names of the emitter kinds as scene files store them, ended by null.
inline constexpr const c8* ParticleEmitterTypeNames[] = {"Point", "AnimatedMesh", "Box",    "Cylinder",
                                                         "Mesh",  "Ring",         "Sphere", nullptr};

/// What makes the particles of a particle system: it decides how many are due from a random rate and the time
/// that passed, where each starts and the start values all kinds share. Random numbers come from
/// `SystemRandom` in a fixed order, so a fixed seed gives a fixed stream of particles.
class IParticleEmitter : public virtual IReferenceCounted
{
public:
    /// Writes the emitter's settings; the mesh kinds write nothing.
    virtual void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const = 0;
    /// Reads them back with their corrections (rates 1 to 200, a zero direction becomes (0, 0.01, 0)); the mesh
    /// kinds read nothing.
    virtual void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) = 0;

    /// The particles born at `nowMs`, `sinceLastCallMs` after the previous call. When the count is not 0,
    /// `out` points at them, in storage the emitter owns until its next `emit`; when nothing is due, `out` is
    /// left as it was. Positions and vectors are in the emitter's own (the node's) coordinates.
    virtual u32 emit(u32 nowMs, u32 sinceLastCallMs, SParticle*& out) = 0;

    /// Units per millisecond.
    virtual void setDirection(const core::vector3df& direction) = 0;
    virtual void setMinParticlesPerSecond(u32 rate) = 0;
    virtual void setMaxParticlesPerSecond(u32 rate) = 0;
    virtual void setMinStartColor(const video::SColor& color) = 0;
    virtual void setMaxStartColor(const video::SColor& color) = 0;
    virtual void setMaxStartSize(const core::dimension2df& size) = 0;
    virtual void setMinStartSize(const core::dimension2df& size) = 0;
    /// Milliseconds.
    virtual void setMinLifeTime(u32 lifeMs) = 0;
    /// Milliseconds; lives last up to one less than this when it differs from the minimum.
    virtual void setMaxLifeTime(u32 lifeMs) = 0;
    /// Degrees; 0 gives every particle the direction exactly.
    virtual void setMaxAngleDegrees(s32 degrees) = 0;

    virtual const core::vector3df& getDirection() const = 0;
    virtual u32 getMinParticlesPerSecond() const = 0;
    virtual u32 getMaxParticlesPerSecond() const = 0;
    virtual const video::SColor& getMinStartColor() const = 0;
    virtual const video::SColor& getMaxStartColor() const = 0;
    virtual const core::dimension2df& getMaxStartSize() const = 0;
    virtual const core::dimension2df& getMinStartSize() const = 0;
    virtual u32 getMinLifeTime() const = 0;
    virtual u32 getMaxLifeTime() const = 0;
    virtual s32 getMaxAngleDegrees() const = 0;

    virtual EParticleEmitterType getType() const = 0;
};

} // namespace kel::scene
