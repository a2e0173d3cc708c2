#pragma once

#include "kel/scene/IParticleAffector.h"

namespace kel::scene
{

/// Turns particle positions about a pivot point, about X, then Y, then Z, at `speed` degrees per second per
/// axis. It measures its own time between calls: the first call only records the time.
class CRotationParticleAffector : public IParticleAffector
{
public:
    explicit CRotationParticleAffector(const core::vector3df& speed = core::vector3df(5, 5, 5),
                                       const core::vector3df& pivotPoint = core::vector3df(0, 0, 0))
        : PivotPoint(pivotPoint),
          Speed(speed)
    {
    }

    /// "PivotPoint", "Speed".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    void affect(u32 nowMs, SParticle* particles, u32 count) override;
    EParticleAffectorType getType() const override { return PARTICLE_AFFECTOR_ROTATE; }

    void setPivotPoint(const core::vector3df& point) { PivotPoint = point; }
    /// Degrees per second about X, Y and Z.
    void setSpeed(const core::vector3df& speed) { Speed = speed; }
    const core::vector3df& getPivotPoint() const { return PivotPoint; }
    const core::vector3df& getSpeed() const { return Speed; }

private:
    core::vector3df PivotPoint;
    core::vector3df Speed;
    u32 LastTime = 0;
};

} // namespace kel::scene
