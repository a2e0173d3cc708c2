#pragma once

#include "kel/scene/CSceneManagerLink.h"
#include "kel/scene/ISceneNodeAnimatorFinishing.h"

namespace kel::scene
{

/// Queues its node for deletion once the finish time has passed, unless the scene parameter "KEL_Editor" is
/// true. It has no attributes.
class CDeletionAnimator : public ISceneNodeAnimatorFinishing
{
public:
    /// Deletes its node once more than `delay` ms have passed since `startTime`. `manager` is not held and must
    /// outlive the animator.
    CDeletionAnimator(ISceneManager* manager, u32 startTime, u32 delay)
        : ISceneNodeAnimatorFinishing(startTime + delay),
          SceneManager(manager),
          StartTime(startTime),
          Delay(delay)
    {
    }

    void animateNode(ISceneNode* node, u32 timeMs) override;
    /// The copy queues with `newManager` when given, else with this animator's manager.
    ISceneNodeAnimator* createClone(ISceneNode* node, ISceneManager* newManager = nullptr) override;
    EAnimatorType getType() const override { return ANIMATOR_DELETION; }

private:
    CSceneManagerLink SceneManager;
    /// The finish time as the time of creation and the span after it, which stay comparable across the
    /// clock's wrap.
    u32 StartTime;
    u32 Delay;
};

} // namespace kel::scene
