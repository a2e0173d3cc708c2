/*
 * Turns key and pointer events into first-person camera movement. Events only record state: which
 * actions are held and where the pointer is. The next animateNode call turns that state into a new
 * position and target, then puts the pointer back in the window centre, so each frame measures
 * fresh motion. A camera that is inactive or has its input disabled is not moved, though events
 * are still recorded for it.
 */
#include "scene/animators/CCameraFPSAnimator.h"

#include "kel/scene/ICollisionResponseAnimator.h"
#include "kel/video/IVideoDriver.h"
#include "scene/animators/AnimatorHelpers.h"

#include <cmath>

namespace kel::scene
{

CCameraFPSAnimator::CCameraFPSAnimator(ICursorControl* cursorControl, f32 rotateSpeed, f32 moveSpeed, f32 jumpSpeed,
                                       const SCameraKeyBinding* bindings, u32 bindingCount, bool noVerticalMovement,
                                       bool invertMouse)
    : CursorControl(cursorControl),
      MoveSpeed(moveSpeed),
      RotateSpeed(rotateSpeed),
      JumpSpeed(jumpSpeed),
      MouseYDirection(invertMouse ? -1.0f : 1.0f),
      NoVerticalMovement(noVerticalMovement)
{
    if (bindings && bindingCount)
        setKeyMap(bindings, bindingCount);
    else
        KeyMap = {{CAMERA_ACTION_MOVE_FORWARD, KEY_UP},
                  {CAMERA_ACTION_MOVE_BACKWARD, KEY_DOWN},
                  {CAMERA_ACTION_STRAFE_LEFT, KEY_LEFT},
                  {CAMERA_ACTION_STRAFE_RIGHT, KEY_RIGHT},
                  {CAMERA_ACTION_JUMP, KEY_J}};
}

// The old map is dropped before the null test, so a null pointer leaves no bindings at all and no
// key moves the camera. The default keys come from the constructor only.
void CCameraFPSAnimator::setKeyMap(const SCameraKeyBinding* bindings, u32 count)
{
    KeyMap.clear();
    if (!bindings)
        return;
    KeyMap.reallocate(count);
    for (u32 i = 0; i < count; ++i)
        KeyMap.push_back(bindings[i]);
}

bool CCameraFPSAnimator::OnEvent(const SEvent& event)
{
    if (event.EventType == EVENT_KEY_INPUT)
    {
        // The first binding with this key wins, so a key bound to two actions triggers just the
        // earlier one. Two keys bound to one action share a flag, and releasing either clears it.
        // The range test keeps a bad action code from indexing outside CursorKeys.
        for (const SCameraKeyBinding& binding : KeyMap)
            if (u32(binding.Action) < CAMERA_ACTION_COUNT && binding.KeyCode == event.KeyInput.Key)
            {
                CursorKeys[binding.Action] = event.KeyInput.PressedDown;
                return true;
            }
        return false;
    }
    if (event.EventType == EVENT_MOUSE_INPUT && event.MouseInput.Event == MOUSE_MOVED)
    {
        if (CursorControl)
            CursorPos = CursorControl->getRelativePosition();
        return true;
    }
    return false;
}

// Needs a cursor control, which the callers check. The centre is read back instead of taken as
// 0.5, so that any rounding in the reported position does not look like mouse motion in the next
// frame.
void CCameraFPSAnimator::recentre()
{
    CursorControl->setPosition(0.5f, 0.5f);
    CenterCursor = CursorControl->getRelativePosition();
    CursorPos = CenterCursor;
}

void CCameraFPSAnimator::animateNode(ISceneNode* node, u32 timeMs)
{
    ICameraSceneNode* camera = asCamera(node);
    if (!camera)
        return;
    if (FirstUpdate)
    {
        // The aim below is computed from the absolute position, which must be up to date before
        // its first use.
        camera->updateAbsoluteTransformation();
        if (CursorControl)
            recentre();
        LastAnimationTime = timeMs;
        FirstUpdate = false;
    }
    if (!camera->isInputEnabled())
    {
        FirstInput = true;
        return;
    }
    if (FirstInput)
    {
        // Forgets keys recorded before or during the disabled time. With no key held, the long
        // time step that follows the pause moves nothing either.
        for (bool& key : CursorKeys)
            key = false;
        FirstInput = false;
    }
    // An inactive camera keeps its time stamp: its first active frame covers the pause.
    if (!isActiveCamera(*camera))
        return;

    // Unsigned subtraction gives the right step even when the millisecond counter wraps past zero
    // between two frames.
    const f32 dt = f32(timeMs - LastAnimationTime);
    LastAnimationTime = timeMs;

    core::vector3df pos = camera->getPosition();
    const core::vector3df angles = (camera->getTarget() - camera->getAbsolutePosition()).getHorizontalAngle();
    f32 pitch = angles.X;
    f32 yaw = angles.Y;

    if (CursorControl)
    {
        if (!CursorPos.equals(CenterCursor, 1e-6f))
        {
            // The offset from the centre is a fraction of the window: with a RotateSpeed of 100, a
            // pointer at 0.75 adds 25 degrees of yaw.
            yaw += (CursorPos.X - 0.5f) * RotateSpeed;
            pitch += (CursorPos.Y - 0.5f) * RotateSpeed * MouseYDirection;
            const f32 m = MaxVerticalAngle;
            // Pitch counts downwards from 0, and upwards from 360 backwards. With a limit of 88, a
            // pitch of 100 becomes 88 and one of 250 becomes 272, which is 88 degrees up. This
            // keeps the view off the vertical, where the cross product with an upright up vector
            // would vanish.
            if (pitch > 2 * m && pitch < 360 - m)
                pitch = 360 - m;
            else if (pitch > m && pitch < 360 - m)
                pitch = m;
            recentre();
        }
        if (ISceneManager* manager = camera->getSceneManager())
            if (const video::IVideoDriver* driver = manager->getVideoDriver())
            {
                const core::vector2di& p = CursorControl->getPosition();
                const core::dimension2du& s = driver->getScreenSize();
                // A negative coordinate turns into a huge unsigned number, so one comparison for
                // each axis catches both sides of the window.
                if (u32(p.X) > s.Width || u32(p.Y) > s.Height)
                    recentre();
            }
    }

    // At least 1, so that the target stays apart from the camera even at the origin.
    const f32 length = std::max(1.0f, pos.getLength());
    const f32 a = pitch * core::DEGTORAD;
    const f32 b = yaw * core::DEGTORAD;
    const core::vector3df target =
        core::vector3df(std::cos(a) * std::sin(b), -std::sin(a), std::cos(a) * std::cos(b)) * length;

    // Without vertical movement the direction comes from yaw alone, so looking up or down does not
    // slow the walk.
    core::vector3df move = NoVerticalMovement ? core::vector3df(std::sin(b), 0, std::cos(b)) * length : target;
    move.normalize();
    if (CursorKeys[CAMERA_ACTION_MOVE_FORWARD])
        pos += move * (dt * MoveSpeed);
    if (CursorKeys[CAMERA_ACTION_MOVE_BACKWARD])
        pos -= move * (dt * MoveSpeed);

    // This points to the left: a view along +Z with up +Y gives -X. Hence left adds it and right
    // subtracts it.
    core::vector3df strafe = target.crossProduct(camera->getUpVector());
    if (NoVerticalMovement)
        strafe.Y = 0;
    strafe.normalize();
    if (CursorKeys[CAMERA_ACTION_STRAFE_LEFT])
        pos += strafe * (dt * MoveSpeed);
    if (CursorKeys[CAMERA_ACTION_STRAFE_RIGHT])
        pos -= strafe * (dt * MoveSpeed);

    // jump marks the collision animator as falling, so holding the key does not add a second jump
    // in mid-air.
    if (CursorKeys[CAMERA_ACTION_JUMP])
        for (const RefPtr<ISceneNodeAnimator>& animator : camera->getAnimators())
            if (animator->getType() == ANIMATOR_COLLISION_RESPONSE)
                if (auto* collision = dynamic_cast<ICollisionResponseAnimator*>(animator.get()))
                    if (!collision->isFalling())
                        collision->jump(JumpSpeed);

    camera->setPosition(pos);
    // The target is a world position: aim from where the camera now stands in the world, also under a moved
    // parent.
    camera->updateAbsoluteTransformation();
    camera->setTarget(camera->getAbsolutePosition() + target);
}

ISceneNodeAnimator* CCameraFPSAnimator::createClone(ISceneNode*, ISceneManager*)
{
    // Null bindings give the copy the default keys for a moment; the real map is assigned
    // afterwards, so that an empty map stays empty.
    auto* copy = new CCameraFPSAnimator(CursorControl.get(), RotateSpeed, MoveSpeed, JumpSpeed, nullptr, 0,
                                        NoVerticalMovement, MouseYDirection < 0);
    copy->setKeyMap(KeyMap);
    return copy;
}

} // namespace kel::scene
