#pragma once

#include "kel/scene/IParticleAffector.h"

namespace kel::scene
{

/// Moves particles towards a point, or away from it, at `speed` units per second along the chosen axes. It
/// measures its own time between calls: the first call only records the time.
class CAttractionParticleAffector : public IParticleAffector
{
public:
    explicit CAttractionParticleAffector(const core::vector3df& point = core::vector3df(0, 0, 0), f32 speed = 1.0f,
                                         bool attract = true, bool affectX = true, bool affectY = true,
                                         bool affectZ = true)
        : Point(point),
          Speed(speed),
          AffectX(affectX),
          AffectY(affectY),
          AffectZ(affectZ),
          Attract(attract)
    {
    }

    /// "Point", "Speed", "AffectX", "AffectY", "AffectZ", "Attract".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    void affect(u32 nowMs, SParticle* particles, u32 count) override;
    EParticleAffectorType getType() const override { return PARTICLE_AFFECTOR_ATTRACT; }

    void setPoint(const core::vector3df& point) { Point = point; }
    /// False: particles are pushed away.
    void setAttract(bool attract) { Attract = attract; }
    void setAffectX(bool affect) { AffectX = affect; }
    void setAffectY(bool affect) { AffectY = affect; }
    void setAffectZ(bool affect) { AffectZ = affect; }
    const core::vector3df& getPoint() const { return Point; }
    bool getAttract() const { return Attract; }
    bool getAffectX() const { return AffectX; }
    bool getAffectY() const { return AffectY; }
    bool getAffectZ() const { return AffectZ; }
    /// Units per second.
    void setSpeed(f32 speed) { Speed = speed; }
    f32 getSpeed() const { return Speed; }

private:
    core::vector3df Point;
    f32 Speed;
    bool AffectX;
    bool AffectY;
    bool AffectZ;
    bool Attract;
    u32 LastTime = 0;
};

} // namespace kel::scene
