#pragma once

#include "kel/core/vector3d.h"
#include "kel/scene/ISceneNodeAnimator.h"

namespace kel::scene
{

/// Turns its node steadily: `Rotation` degrees per 10 ms about each axis. Angles above 360 wrap; angles below
/// 0 do not.
class CRotationAnimator : public ISceneNodeAnimator
{
public:
    CRotationAnimator(u32 startTime, const core::vector3df& rotation) : Rotation(rotation), StartTime(startTime) {}

    void animateNode(ISceneNode* node, u32 timeMs) override;
    ISceneNodeAnimator* createClone(ISceneNode* node, ISceneManager* newManager = nullptr) override;
    EAnimatorType getType() const override { return ANIMATOR_ROTATION; }

    /// "Rotation".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    core::vector3df Rotation;
    /// Time of the previous step.
    u32 StartTime;
};

} // namespace kel::scene
