#pragma once

#include "kel/core/vector3d.h"
#include "kel/scene/ISceneNodeAnimator.h"

namespace kel::scene
{

/// Moves its node around a circle or an ellipse, its position a function of the time alone.
class CFlyCircleAnimator : public ISceneNodeAnimator
{
public:
    /// `speed` in radians per millisecond; the angle is 0 at `startTime`. `radiusEllipsoid` 0 means `radius`.
    CFlyCircleAnimator(u32 startTime, const core::vector3df& center, const core::vector3df& direction, f32 radius,
                       f32 speed, f32 radiusEllipsoid);

    void animateNode(ISceneNode* node, u32 timeMs) override;
    ISceneNodeAnimator* createClone(ISceneNode* node, ISceneManager* newManager = nullptr) override;
    EAnimatorType getType() const override { return ANIMATOR_FLY_CIRCLE; }

    /// "Center", "Radius", "Speed", "Direction", "RadiusEllipsoid".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Reading counts the phase from time 0 again; a zero "Direction" becomes (0, 1, 0).
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    void init();

    core::vector3df Center;
    core::vector3df Direction;
    core::vector3df VecU;
    core::vector3df VecV;
    f32 Radius;
    f32 RadiusEllipsoid;
    f32 Speed;
    u32 StartTime;
};

} // namespace kel::scene
