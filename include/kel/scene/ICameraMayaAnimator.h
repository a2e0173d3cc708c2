#pragma once

#include "kel/scene/ISceneNodeAnimator.h"

namespace kel::scene
{

/// The orbit camera control: a left drag turns the camera about its target, a right drag moves the target
/// across the view, a middle drag (or left and right together) changes the distance. Drags are measured in
/// relative window coordinates from where the button went down.
class ICameraMayaAnimator : public ISceneNodeAnimator
{
public:
    /// The translate speed.
    virtual f32 getMoveSpeed() const = 0;
    virtual void setMoveSpeed(f32 speed) = 0;
    virtual f32 getRotateSpeed() const = 0;
    virtual void setRotateSpeed(f32 speed) = 0;
    virtual f32 getZoomSpeed() const = 0;
    virtual void setZoomSpeed(f32 speed) = 0;
    /// The orbit distance in world units.
    virtual f32 getDistance() const = 0;
    /// Takes effect from the next frame.
    virtual void setDistance(f32 distance) = 0;
};

} // namespace kel::scene
