/*
 * Holds what the particle emitters share: when to emit, how many, and the random start values of
 * each particle. An emitter first asks isDue, which gathers time and sets Interval, then calls
 * startBatch, which relies on that Interval, and then startParticle for each particle it has
 * placed. The attribute methods store the settings by name, and reading them back also brings the
 * rates and life times into range.
 */
#include "kel/scene/CParticleEmitterBase.h"

#include "kel/core/SystemRandom.h"
#include "kel/io/IAttributes.h"
#include "scene/particles/PlaneTurn.h"

#include <algorithm>
#include <cmath>

namespace kel::scene
{

CParticleEmitterBase::CParticleEmitterBase(const core::vector3df& direction, u32 minParticlesPerSecond,
                                           u32 maxParticlesPerSecond, video::SColor minStartColor,
                                           video::SColor maxStartColor, u32 minLifeTime, u32 maxLifeTime,
                                           s32 maxAngleDegrees, const core::dimension2df& minStartSize,
                                           const core::dimension2df& maxStartSize)
    : Direction(direction),
      MinStartSize(minStartSize),
      MaxStartSize(maxStartSize),
      MinParticlesPerSecond(minParticlesPerSecond),
      MaxParticlesPerSecond(maxParticlesPerSecond),
      MinStartColor(minStartColor),
      MaxStartColor(maxStartColor),
      MinLifeTime(minLifeTime),
      MaxLifeTime(maxLifeTime),
      MaxAngleDegrees(maxAngleDegrees)
{
}

// Adds the time to ElapsedTime even when the answer is no, so short frames add up. The rate is
// drawn anew at each call. At 10 per second Interval is 100 ms: 100 ms gathered is not yet due,
// 101 is.
bool CParticleEmitterBase::isDue(u32 sinceLastCallMs)
{
    ElapsedTime += sinceLastCallMs;
    // A maximum below the minimum counts as the minimum: no range, no draw.
    f32 perSecond = f32(MinParticlesPerSecond);
    if (MaxParticlesPerSecond > MinParticlesPerSecond)
        perSecond += SystemRandom::frand() * f32(MaxParticlesPerSecond - MinParticlesPerSecond);
    Interval = 1000.0f / perSecond;
    return f32(ElapsedTime) > Interval;
}

// Call it after isDue has returned true, as it uses that call's Interval. With 250 ms gathered and
// an Interval of 100, 2.5 plus the half gives 3 particles. The cap is twice the maximum rate, so a
// long pause cannot release a flood.
u32 CParticleEmitterBase::startBatch()
{
    // Limited while still a float, so that a huge rate cannot overflow the conversion.
    const f32 amount = std::min(f32(ElapsedTime) / Interval + 0.5f, 2.0f * f32(MaxParticlesPerSecond));
    // Drops the previous batch, so a pointer handed out for it must not be used any longer.
    Particles.setSize(0);
    ElapsedTime = 0;
    return core::saturatingCast<u32>(amount);
}

// Fills in all but the position, which is left to the caller.
void CParticleEmitterBase::startParticle(SParticle& particle, u32 nowMs, const core::vector3df& vector) const
{
    particle.startTime = nowMs;
    particle.vector = vector;
    if (MaxAngleDegrees != 0)
    {
        // Three turns, in the XY, YZ and XZ planes, each by its own random share of
        // MaxAngleDegrees. Each works on the result of the one before, so their order matters.
        const f32 range = f32(MaxAngleDegrees);
        const PlaneTurn a = PlaneTurn::byDegrees(range * SystemRandom::frand());
        a.apply(particle.vector.X, particle.vector.Y);
        const PlaneTurn b = PlaneTurn::byDegrees(range * SystemRandom::frand());
        b.apply(particle.vector.Y, particle.vector.Z);
        const PlaneTurn c = PlaneTurn::byDegrees(range * SystemRandom::frand());
        c.apply(particle.vector.X, particle.vector.Z);
    }

    particle.endTime = nowMs + MinLifeTime;
    // The maximum itself is not reached: 1000 and 2000 give lives of 1000 to 1999 ms. A maximum at
    // or below the minimum gives exactly the minimum and avoids a remainder by zero.
    if (MaxLifeTime > MinLifeTime)
        particle.endTime += u32(SystemRandom::rand()) % (MaxLifeTime - MinLifeTime);

    if (MinStartColor == MaxStartColor)
        particle.color = MinStartColor;
    else
        particle.color = MinStartColor.getInterpolated(MaxStartColor, std::clamp(SystemRandom::frand(), 0.0f, 1.0f));
    // Copied once colour and vector are final, since affectors compute from these start values at
    // each update.
    particle.startColor = particle.color;
    particle.startVector = particle.vector;

    if (std::fabs(MaxStartSize.Width - MinStartSize.Width) <= 1e-6f &&
        std::fabs(MaxStartSize.Height - MinStartSize.Height) <= 1e-6f)
        particle.startSize = MinStartSize;
    else
    {
        // One draw serves both sides, so they vary together. Widths 2 to 6 with f at 0.25 give 6 *
        // 0.75 + 2 * 0.25 = 5; f at 0 gives the maximum size.
        const f32 f = SystemRandom::frand();
        particle.startSize = core::dimension2df(MaxStartSize.Width * (1.0f - f) + MinStartSize.Width * f,
                                                MaxStartSize.Height * (1.0f - f) + MinStartSize.Height * f);
    }
    particle.size = particle.startSize;
}

void CParticleEmitterBase::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    // An emitter's own attributes can go in at three places, and deserializeAttributes visits the
    // same three in the same order.
    writeOwnAttributes(*out, AttributePlace::Leading);
    out->addVector3d("Direction", Direction);
    out->addFloat("MinStartSizeWidth", MinStartSize.Width);
    out->addFloat("MinStartSizeHeight", MinStartSize.Height);
    out->addFloat("MaxStartSizeWidth", MaxStartSize.Width);
    out->addFloat("MaxStartSizeHeight", MaxStartSize.Height);
    out->addInt("MinParticlesPerSecond", s32(MinParticlesPerSecond));
    out->addInt("MaxParticlesPerSecond", s32(MaxParticlesPerSecond));
    out->addColor("MinStartColor", MinStartColor);
    out->addColor("MaxStartColor", MaxStartColor);
    out->addInt("MinLifeTime", s32(MinLifeTime));
    out->addInt("MaxLifeTime", s32(MaxLifeTime));
    writeOwnAttributes(*out, AttributePlace::BeforeMaxAngle);
    out->addInt("MaxAngleDegrees", MaxAngleDegrees);
    writeOwnAttributes(*out, AttributePlace::Trailing);
}

void CParticleEmitterBase::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    readOwnAttributes(*in, AttributePlace::Leading);
    Direction = in->getVector3d("Direction");
    // A zero vector has no direction to turn or move along, so a slow upward one takes its place.
    if (Direction.getLength() == 0)
        Direction = core::vector3df(0.0f, 0.01f, 0.0f);

    // A size missing from the attributes leaves the field as it was.
    auto readSize = [in](const c8* name, f32& field)
    {
        const s32 index = in->findAttributeIndex(name);
        if (index >= 0)
            field = in->getFloatByIndex(index);
    };
    readSize("MinStartSizeWidth", MinStartSize.Width);
    readSize("MinStartSizeHeight", MinStartSize.Height);
    readSize("MaxStartSizeWidth", MaxStartSize.Width);
    readSize("MaxStartSizeHeight", MaxStartSize.Height);

    MinParticlesPerSecond = u32(in->getInt("MinParticlesPerSecond"));
    MaxParticlesPerSecond = u32(in->getInt("MaxParticlesPerSecond"));
    // Brings the rates to 1 <= minimum <= maximum <= 200. Stored values of 300 and 500 both become
    // 200, and 5 with a maximum of 0 becomes 1 and 1. A negative number has become a huge unsigned
    // one and is cut down the same way.
    MinParticlesPerSecond = std::max(1u, MinParticlesPerSecond);
    if (MaxParticlesPerSecond == 0)
        MinParticlesPerSecond = MaxParticlesPerSecond = 1;
    else
    {
        MaxParticlesPerSecond = std::min(MaxParticlesPerSecond, 200u);
        MinParticlesPerSecond = std::min(MinParticlesPerSecond, MaxParticlesPerSecond);
    }

    MinStartColor = in->getColor("MinStartColor");
    MaxStartColor = in->getColor("MaxStartColor");
    MinLifeTime = u32(in->getInt("MinLifeTime"));
    MaxLifeTime = u32(in->getInt("MaxLifeTime"));
    readOwnAttributes(*in, AttributePlace::BeforeMaxAngle);
    MaxAngleDegrees = in->getInt("MaxAngleDegrees");
    // Stored lives of 500 and 200 become 500 and 500.
    if (MinLifeTime != 0 && MaxLifeTime < MinLifeTime)
        MaxLifeTime = MinLifeTime;
    readOwnAttributes(*in, AttributePlace::Trailing);
}

} // namespace kel::scene
