#pragma once

#include "kel/core/array.h"
#include "kel/scene/IParticleEmitter.h"

namespace kel::scene
{

/// What every emitter kind shares: the common settings with their accessors, the due count, the start values of
/// a particle and the common attributes. A kind adds only where its particles start and its own settings.
class CParticleEmitterBase : public IParticleEmitter
{
public:
    CParticleEmitterBase(const core::vector3df& direction, u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                         video::SColor minStartColor, video::SColor maxStartColor, u32 minLifeTime, u32 maxLifeTime,
                         s32 maxAngleDegrees, const core::dimension2df& minStartSize,
                         const core::dimension2df& maxStartSize);

    /// The kind's leading attributes, the common ones ("Direction" ... "MaxAngleDegrees") and its trailing ones.
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Reads what `serializeAttributes` writes; rates end within 1 to 200 with the minimum at most the
    /// maximum, a zero direction becomes (0, 0.01, 0), missing sizes stay.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    void setDirection(const core::vector3df& direction) override { Direction = direction; }
    void setMinParticlesPerSecond(u32 rate) override { MinParticlesPerSecond = rate; }
    void setMaxParticlesPerSecond(u32 rate) override { MaxParticlesPerSecond = rate; }
    void setMinStartColor(const video::SColor& color) override { MinStartColor = color; }
    void setMaxStartColor(const video::SColor& color) override { MaxStartColor = color; }
    void setMaxStartSize(const core::dimension2df& size) override { MaxStartSize = size; }
    void setMinStartSize(const core::dimension2df& size) override { MinStartSize = size; }
    void setMinLifeTime(u32 lifeMs) override { MinLifeTime = lifeMs; }
    void setMaxLifeTime(u32 lifeMs) override { MaxLifeTime = lifeMs; }
    void setMaxAngleDegrees(s32 degrees) override { MaxAngleDegrees = degrees; }

    const core::vector3df& getDirection() const override { return Direction; }
    u32 getMinParticlesPerSecond() const override { return MinParticlesPerSecond; }
    u32 getMaxParticlesPerSecond() const override { return MaxParticlesPerSecond; }
    const video::SColor& getMinStartColor() const override { return MinStartColor; }
    const video::SColor& getMaxStartColor() const override { return MaxStartColor; }
    const core::dimension2df& getMaxStartSize() const override { return MaxStartSize; }
    const core::dimension2df& getMinStartSize() const override { return MinStartSize; }
    u32 getMinLifeTime() const override { return MinLifeTime; }
    u32 getMaxLifeTime() const override { return MaxLifeTime; }
    s32 getMaxAngleDegrees() const override { return MaxAngleDegrees; }

protected:
    /// Where a kind's own attributes stand among the common ones.
    enum class AttributePlace
    {
        Leading,
        BeforeMaxAngle,
        Trailing
    };
    virtual void writeOwnAttributes(io::IAttributes&, AttributePlace) const {}
    virtual void readOwnAttributes(io::IAttributes&, AttributePlace) {}

    /// Gathers the time and draws the rate; true when the gathered time exceeds the interval.
    bool isDue(u32 sinceLastCallMs);
    /// The size of a due batch (at most twice the highest rate); empties `Particles` and the gathered time.
    u32 startBatch();
    /// Gives `particle` the start values of a particle born at `nowMs` moving by `vector` before the spread.
    void startParticle(SParticle& particle, u32 nowMs, const core::vector3df& vector) const;
    /// The common emission for kinds whose particles start at `position()`, drawn before the start values.
    template <class Position>
    u32 emitAt(u32 nowMs, u32 sinceLastCallMs, SParticle*& out, Position position)
    {
        if (!isDue(sinceLastCallMs))
            return 0;
        const u32 amount = startBatch();
        for (u32 i = 0; i < amount; ++i)
        {
            SParticle particle;
            particle.position = position();
            startParticle(particle, nowMs, Direction);
            Particles.push_back(particle);
        }
        return finishBatch(out);
    }
    /// Points `out` at the batch and returns its size.
    u32 finishBatch(SParticle*& out)
    {
        out = Particles.pointer();
        return Particles.size();
    }

    core::array<SParticle> Particles;
    core::vector3df Direction;
    core::dimension2df MinStartSize;
    core::dimension2df MaxStartSize;
    u32 MinParticlesPerSecond;
    u32 MaxParticlesPerSecond;
    video::SColor MinStartColor;
    video::SColor MaxStartColor;
    u32 MinLifeTime;
    u32 MaxLifeTime;
    s32 MaxAngleDegrees;
    u32 ElapsedTime = 0;

private:
    /// Milliseconds between particles at the rate drawn by the latest `isDue`.
    f32 Interval = 0;
};

/// The common settings of an emitter in the order of the creating calls, with the defaults of a new node.
#define KEL_PARTICLE_EMITTER_COMMON_PARAMETERS                                                                         \
    u32 minParticlesPerSecond = 5, u32 maxParticlesPerSecond = 10,                                                     \
        video::SColor minStartColor = video::SColor(0xFF000000),                                                       \
        video::SColor maxStartColor = video::SColor(0xFFFFFFFF), u32 minLifeTime = 2000, u32 maxLifeTime = 4000,       \
        s32 maxAngleDegrees = 0, const core::dimension2df &minStartSize = core::dimension2df(5.0f, 5.0f),              \
        const core::dimension2df &maxStartSize = core::dimension2df(5.0f, 5.0f)

/// The common settings passed on by name.
#define KEL_PARTICLE_EMITTER_COMMON_ARGUMENTS                                                                          \
    minParticlesPerSecond, maxParticlesPerSecond, minStartColor, maxStartColor, minLifeTime, maxLifeTime,              \
        maxAngleDegrees, minStartSize, maxStartSize

} // namespace kel::scene
