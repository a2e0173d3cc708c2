#pragma once

#include "kel/core/EKeyCode.h"
#include "kel/core/array.h"
#include "kel/scene/ISceneNodeAnimator.h"

namespace kel::scene
{

/// What a key does to a first-person camera.
enum ECameraKeyAction : s32
{
    CAMERA_ACTION_MOVE_FORWARD = 0,
    CAMERA_ACTION_MOVE_BACKWARD = 1,
    CAMERA_ACTION_STRAFE_LEFT = 2,
    CAMERA_ACTION_STRAFE_RIGHT = 3,
    /// Makes the camera's collision response animators jump.
    CAMERA_ACTION_JUMP = 4,
    /// Tracked, without effect.
    CAMERA_ACTION_SPARE = 5,
    /// The number of actions; bindings of this action or above are ignored.
    CAMERA_ACTION_COUNT = 6,
};

/// One key of a first-person camera's key map.
struct SCameraKeyBinding
{
    ECameraKeyAction Action = CAMERA_ACTION_MOVE_FORWARD;
    EKeyCode KeyCode = KEY_UP;

    friend bool operator==(const SCameraKeyBinding&, const SCameraKeyBinding&) = default;
};

/// The first-person camera control: the mouse turns the view, keys move the camera at a fixed speed, a jump key
/// makes the camera's collision response animators jump. It acts on the active camera only, while its input
/// is enabled.
class ICameraFPSAnimator : public ISceneNodeAnimator
{
public:
    /// World units per millisecond.
    virtual f32 getMoveSpeed() const = 0;
    virtual void setMoveSpeed(f32 unitsPerMs) = 0;
    /// Degrees per window width (or height) of pointer travel.
    virtual f32 getRotateSpeed() const = 0;
    virtual void setRotateSpeed(f32 degrees) = 0;
    /// Replaces the key map by the `count` bindings (null: none).
    virtual void setKeyMap(const SCameraKeyBinding* bindings, u32 count) = 0;
    virtual void setKeyMap(const core::array<SCameraKeyBinding>& keyMap) = 0;
    virtual const core::array<SCameraKeyBinding>& getKeyMap() const = 0;
    /// Whether moving forward may change the height.
    virtual void setVerticalMovement(bool allow) = 0;
    /// Inverts the vertical mouse direction.
    virtual void setInvertMouse(bool invert) = 0;
};

} // namespace kel::scene
