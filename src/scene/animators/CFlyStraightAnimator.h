#pragma once

#include "kel/core/vector3d.h"
#include "kel/scene/ISceneNodeAnimatorFinishing.h"

namespace kel::scene
{

/// Moves its node from a start point to an end point in a given time: once, repeatedly or back and forth.
class CFlyStraightAnimator : public ISceneNodeAnimatorFinishing
{
public:
    /// `timeForWay` in milliseconds for one way; 0 puts the node at its final point at once.
    CFlyStraightAnimator(const core::vector3df& start, const core::vector3df& end, u32 timeForWay, bool loop,
                         u32 startTime, bool pingPong);

    void animateNode(ISceneNode* node, u32 timeMs) override;
    ISceneNodeAnimator* createClone(ISceneNode* node, ISceneManager* newManager = nullptr) override;
    EAnimatorType getType() const override { return ANIMATOR_FLY_STRAIGHT; }

    /// "Start", "End", "TimeForWay", "Loop", "PingPong".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// A negative "TimeForWay" counts as 0. The start and finish times stay.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    void recalculateIntermediateValues();

    core::vector3df Start;
    core::vector3df End;
    core::vector3df Vector;
    f32 TimeFactor = 0;
    u32 StartTime;
    u32 TimeForWay;
    bool Loop;
    bool PingPong;
};

} // namespace kel::scene
