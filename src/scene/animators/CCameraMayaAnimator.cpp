/*
 * Orbits a camera around a target by mouse drags: left rotates, right pans, and middle or left
 * with right zooms. OnEvent stores button states and the pointer position, and animateNode works
 * out the drags from them once a frame. The stored angles, distance and target stay fixed during a
 * drag, and the shown values are computed afresh from its start, so nothing accumulates between
 * frames. Position, target and up vector are then rebuilt from these values.
 */
#include "scene/animators/CCameraMayaAnimator.h"

#include "kel/core/math.h"
#include "scene/animators/AnimatorHelpers.h"

#include <cmath>

namespace kel::scene
{

CCameraMayaAnimator::CCameraMayaAnimator(ICursorControl* cursorControl, f32 rotateSpeed, f32 zoomSpeed,
                                         f32 translateSpeed, f32 distance)
    : CursorControl(cursorControl),
      ZoomSpeed(zoomSpeed),
      RotateSpeed(rotateSpeed),
      TranslateSpeed(translateSpeed),
      CurrentZoom(distance)
{
    if (CursorControl)
        MousePos = CursorControl->getRelativePosition();
}

// A drag begins in the first animateNode call that sees the button down, not here, so a press and
// release between two frames has no effect.
bool CCameraMayaAnimator::OnEvent(const SEvent& event)
{
    if (event.EventType != EVENT_MOUSE_INPUT)
        return false;
    switch (event.MouseInput.Event)
    {
    case MOUSE_LEFT_PRESSED:
        MouseKeys[BUTTON_LEFT] = true;
        return true;
    case MOUSE_RIGHT_PRESSED:
        MouseKeys[BUTTON_RIGHT] = true;
        return true;
    case MOUSE_MIDDLE_PRESSED:
        MouseKeys[BUTTON_MIDDLE] = true;
        return true;
    case MOUSE_LEFT_RELEASED:
        MouseKeys[BUTTON_LEFT] = false;
        return true;
    case MOUSE_RIGHT_RELEASED:
        MouseKeys[BUTTON_RIGHT] = false;
        return true;
    case MOUSE_MIDDLE_RELEASED:
        MouseKeys[BUTTON_MIDDLE] = false;
        return true;
    case MOUSE_MOVED:
        if (CursorControl)
            MousePos = CursorControl->getRelativePosition();
        return true;
    default:
        return false;
    }
}

void CCameraMayaAnimator::animateNode(ISceneNode* node, u32)
{
    ICameraSceneNode* camera = asCamera(node);
    if (!camera || !camera->isInputEnabled() || !isActiveCamera(*camera))
        return;

    // Follow target changes that others made since the last frame.
    if (OldCamera == camera)
        OldTarget += camera->getTarget() - LastCameraTarget;
    else
    {
        // A camera not seen in the last step starts from its own target, without a difference
        // carried over from another camera.
        OldTarget = LastCameraTarget = camera->getTarget();
        OldCamera = camera;
    }

    f32 rx = RotX;
    f32 ry = RotY;
    f32 dist = CurrentZoom;

    // Zoom is settled first because rotating and panning below test Zoom.Active. When the second
    // button joins, a running rotation or pan is stored and ended; when one button is let go, the
    // other begins a new drag from the current pointer, so the view does not jump.
    if ((MouseKeys[BUTTON_LEFT] && MouseKeys[BUTTON_RIGHT]) || MouseKeys[BUTTON_MIDDLE])
    {
        if (!Zoom.Active)
        {
            Zoom.Start = MousePos;
            Zoom.Active = true;
        }
        else
            dist = std::max(0.1f, CurrentZoom + (Zoom.Start.X - MousePos.X) * ZoomSpeed);
    }
    else if (Zoom.Active)
    {
        // With a distance of 100 and a ZoomSpeed of 200, dragging from 0.5 to 0.25 stores 150. A
        // negative result is dropped and the old distance kept, while the live view above stops at
        // 0.1.
        const f32 zoomed = CurrentZoom + (Zoom.Start.X - MousePos.X) * ZoomSpeed;
        if (zoomed >= 0)
            CurrentZoom = zoomed;
        dist = CurrentZoom;
        Zoom.Active = false;
    }

    const core::vector3df up = camera->getUpVector();
    const core::vector3df position = camera->getPosition();
    const core::vector3df target = camera->getTarget();
    core::vector3df horizontal = (position - target).crossProduct(up);
    horizontal.normalize();
    const SViewFrustum& frustum = camera->getViewFrustum();
    // Swapping the operands when the up vector points down flips the sign of the vertical pan
    // axis.
    const core::vector3df along = up.Y > 0 ? position - target : target - position;
    core::vector3df vertical = (frustum.getFarBottomLeft() - frustum.getFarBottomRight()).crossProduct(along);
    vertical.normalize();
    // Shared by the live view and the release, so letting go stores just the shift last computed
    // from the pointer.
    auto translation = [&]
    {
        return horizontal * ((Translate.Start.X - MousePos.X) * TranslateSpeed) +
               vertical * ((Translate.Start.Y - MousePos.Y) * TranslateSpeed);
    };

    // OldTarget is the target without the pan in progress, which is added to this copy until the
    // button is released.
    core::vector3df viewTarget = OldTarget;
    if (MouseKeys[BUTTON_RIGHT] && !Zoom.Active)
    {
        if (!Translate.Active)
        {
            Translate.Start = MousePos;
            Translate.Active = true;
        }
        else
            viewTarget = OldTarget + translation();
    }
    else if (Translate.Active)
    {
        OldTarget += translation();
        Translate.Active = false;
        viewTarget = OldTarget;
    }

    if (MouseKeys[BUTTON_LEFT] && !Zoom.Active)
    {
        if (!Rotate.Active)
        {
            Rotate.Start = MousePos;
            Rotate.Active = true;
        }
        else
        {
            // Counted from the drag's start in degrees: with a RotateSpeed of 200, moving from 0.5
            // to 0.25 turns by 50.
            rx = RotX + (Rotate.Start.X - MousePos.X) * RotateSpeed;
            ry = RotY + (Rotate.Start.Y - MousePos.Y) * RotateSpeed;
        }
    }
    else if (Rotate.Active)
    {
        RotX += (Rotate.Start.X - MousePos.X) * RotateSpeed;
        RotY += (Rotate.Start.Y - MousePos.Y) * RotateSpeed;
        Rotate.Active = false;
        rx = RotX;
        ry = RotY;
    }

    const f64 rxRad = f64(rx) * core::DEGTORAD64;
    const f64 ryRad = f64(ry) * core::DEGTORAD64;
    const f64 cx = std::cos(rxRad), sx = std::sin(rxRad), cy = std::cos(ryRad), sy = std::sin(ryRad);
    // RotX turns around the vertical axis and RotY lifts. At a distance of 10, angles 0 and 0 give
    // (10, 0, 0), 90 and 0 give (0, 0, -10), and 0 and 90 give (0, 10, 0).
    const core::vector3df offset(f32(dist * cx * cy), f32(dist * sy), f32(-dist * sx * cy));
    camera->setPosition(viewTarget + offset);
    camera->setTarget(viewTarget);
    // This is the direction in which the camera moves as RotY grows, so it stays at right angles
    // to the view. At RotY 90 it is (-1, 0, 0) for RotX 0, which lets the orbit pass over the top.
    camera->setUpVector(core::vector3df(f32(-cx * sy), f32(cy), f32(sx * sy)));
    // Taken after the target was set, so the difference in the next frame holds what others
    // changed and not this animator's own pan.
    LastCameraTarget = camera->getTarget();
}

ISceneNodeAnimator* CCameraMayaAnimator::createClone(ISceneNode*, ISceneManager*)
{
    // Only stored values are copied; a drag in progress stays with the original.
    auto* copy = new CCameraMayaAnimator(CursorControl.get(), RotateSpeed, ZoomSpeed, TranslateSpeed, CurrentZoom);
    copy->RotX = RotX;
    copy->RotY = RotY;
    return copy;
}

} // namespace kel::scene
