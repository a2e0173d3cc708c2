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
    /// `manager` is not held and must outlive the animator.
    CDeletionAnimator(ISceneManager* manager, u32 finishTime)
        : ISceneNodeAnimatorFinishing(finishTime),
          SceneManager(manager)
    {
    }

    void animateNode(ISceneNode* node, u32 timeMs) override;
    /// The copy queues with `newManager` when given, else with this animator's manager.
    ISceneNodeAnimator* createClone(ISceneNode* node, ISceneManager* newManager = nullptr) override;
    EAnimatorType getType() const override { return ANIMATOR_DELETION; }

private:
    CSceneManagerLink SceneManager;
};

} // namespace kel::scene
