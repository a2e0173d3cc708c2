#pragma once

#include "kel/core/ICursorControl.h"
#include "kel/core/RefPtr.h"
#include "kel/core/vector2d.h"
#include "kel/core/vector3d.h"
#include "kel/scene/ICameraMayaAnimator.h"

namespace kel::scene
{

class ICameraSceneNode;

/// The engine's orbit camera control. Each drag is applied to the stored distance, angles or target when its
/// button is released and shown live while it is held; movement does not depend on the elapsed time.
class CCameraMayaAnimator : public ICameraMayaAnimator
{
public:
    /// `cursorControl` may be null (then drags have no effect) and is held.
    CCameraMayaAnimator(ICursorControl* cursorControl, f32 rotateSpeed, f32 zoomSpeed, f32 translateSpeed,
                        f32 distance);

    void animateNode(ISceneNode* node, u32 timeMs) override;
    /// The copy orbits at this animator's distance and angles.
    ISceneNodeAnimator* createClone(ISceneNode* node, ISceneManager* newManager = nullptr) override;
    bool isEventReceiverEnabled() const override { return true; }
    bool OnEvent(const SEvent& event) override;
    EAnimatorType getType() const override { return ANIMATOR_CAMERA_MAYA; }

    f32 getMoveSpeed() const override { return TranslateSpeed; }
    void setMoveSpeed(f32 speed) override { TranslateSpeed = speed; }
    f32 getRotateSpeed() const override { return RotateSpeed; }
    void setRotateSpeed(f32 speed) override { RotateSpeed = speed; }
    f32 getZoomSpeed() const override { return ZoomSpeed; }
    void setZoomSpeed(f32 speed) override { ZoomSpeed = speed; }
    f32 getDistance() const override { return CurrentZoom; }
    void setDistance(f32 distance) override { CurrentZoom = distance; }

private:
    /// One drag: where the pointer was when it began, and whether it runs.
    struct SDrag
    {
        core::vector2df Start;
        bool Active = false;
    };

    enum EButton
    {
        BUTTON_LEFT,
        BUTTON_MIDDLE,
        BUTTON_RIGHT,
        BUTTON_COUNT
    };

    bool MouseKeys[BUTTON_COUNT] = {};
    RefPtr<ICursorControl> CursorControl;
    /// Compared only, never used: not held.
    const ICameraSceneNode* OldCamera = nullptr;
    core::vector3df OldTarget;
    core::vector3df LastCameraTarget;
    SDrag Rotate;
    SDrag Zoom;
    SDrag Translate;
    core::vector2df MousePos{0.5f, 0.5f};
    f32 ZoomSpeed;
    f32 RotateSpeed;
    f32 TranslateSpeed;
    f32 CurrentZoom;
    f32 RotX = 0;
    f32 RotY = 0;
};

} // namespace kel::scene
