#pragma once

#include "kel/core/ICursorControl.h"
#include "kel/core/RefPtr.h"
#include "kel/core/vector2d.h"
#include "kel/core/vector3d.h"
#include "kel/scene/ICameraFPSAnimator.h"

namespace kel::scene
{

/// The engine's first-person camera control. It keeps no orientation of its own: each frame it reads yaw and
/// pitch from the camera's target, turns them by how far the pointer left the window centre, moves by the keys
/// held, and writes position and target back.
class CCameraFPSAnimator : public ICameraFPSAnimator
{
public:
    /// `cursorControl` may be null (no mouse look) and is held. Without bindings (null or `bindingCount` 0)
    /// the arrow keys move and J jumps.
    CCameraFPSAnimator(ICursorControl* cursorControl, f32 rotateSpeed, f32 moveSpeed, f32 jumpSpeed,
                       const SCameraKeyBinding* bindings, u32 bindingCount, bool noVerticalMovement, bool invertMouse);

    void animateNode(ISceneNode* node, u32 timeMs) override;
    /// The copy's mouse direction, like its key map and speeds, is this animator's.
    ISceneNodeAnimator* createClone(ISceneNode* node, ISceneManager* newManager = nullptr) override;
    bool isEventReceiverEnabled() const override { return true; }
    bool OnEvent(const SEvent& event) override;
    EAnimatorType getType() const override { return ANIMATOR_CAMERA_FPS; }

    f32 getMoveSpeed() const override { return MoveSpeed; }
    void setMoveSpeed(f32 unitsPerMs) override { MoveSpeed = unitsPerMs; }
    f32 getRotateSpeed() const override { return RotateSpeed; }
    void setRotateSpeed(f32 degrees) override { RotateSpeed = degrees; }
    void setKeyMap(const SCameraKeyBinding* bindings, u32 count) override;
    void setKeyMap(const core::array<SCameraKeyBinding>& keyMap) override { KeyMap = keyMap; }
    const core::array<SCameraKeyBinding>& getKeyMap() const override { return KeyMap; }
    void setVerticalMovement(bool allow) override { NoVerticalMovement = !allow; }
    void setInvertMouse(bool invert) override { MouseYDirection = invert ? -1.0f : 1.0f; }

private:
    void recentre();

    RefPtr<ICursorControl> CursorControl;
    f32 MaxVerticalAngle = 88;
    f32 MoveSpeed;
    f32 RotateSpeed;
    f32 JumpSpeed;
    f32 MouseYDirection;
    u32 LastAnimationTime = 0;
    core::array<SCameraKeyBinding> KeyMap;
    core::vector2df CenterCursor;
    core::vector2df CursorPos;
    bool CursorKeys[CAMERA_ACTION_COUNT] = {};
    bool FirstUpdate = true;
    bool FirstInput = true;
    bool NoVerticalMovement;
};

} // namespace kel::scene
