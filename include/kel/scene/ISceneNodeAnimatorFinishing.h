#pragma once

#include "kel/scene/ISceneNodeAnimator.h"

namespace kel::scene
{

/// The base of the animators that come to an end (fly-straight, follow-spline, texture, deletion): they set
/// `HasFinished` themselves, and it stays set for the animator's life.
class ISceneNodeAnimatorFinishing : public ISceneNodeAnimator
{
public:
    explicit ISceneNodeAnimatorFinishing(u32 finishTime = 0) : FinishTime(finishTime) {}

    bool hasFinished() const override { return HasFinished; }

protected:
    /// Virtual milliseconds at which the animator ends, where the class uses it.
    u32 FinishTime;
    bool HasFinished = false;
};

} // namespace kel::scene
