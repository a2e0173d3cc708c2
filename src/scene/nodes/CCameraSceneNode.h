#pragma once

#include "kel/scene/ICameraSceneNode.h"

namespace kel::scene
{

/// The camera: a look-at target, an up vector and a left-handed perspective projection. Type code 'cam_'.
class CCameraSceneNode : public ICameraSceneNode
{
public:
    /// Under `parent` at `position` looking at `lookAt`; the aspect ratio is the driver's render target's (4/3
    /// without one).
    CCameraSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id,
                     const core::vector3df& position = core::vector3df(0, 0, 0),
                     const core::vector3df& lookAt = core::vector3df(0, 0, 100));

    void setProjectionMatrix(const core::matrix4& projection, bool orthogonal = false) override;
    const core::matrix4& getProjectionMatrix() const override { return ViewArea.projectionMatrix; }
    const core::matrix4& getViewMatrix() const override { return ViewArea.viewMatrix; }
    void setViewMatrixModifier(const core::matrix4& modifier) override { ViewModifier = modifier; }
    const core::matrix4& getViewMatrixModifier() const override { return ViewModifier; }
    bool OnEvent(const SEvent& event) override;

    void setTarget(const core::vector3df& position) override;
    const core::vector3df& getTarget() const override { return Target; }
    void setRotation(const core::vector3df& rotation) override;
    void setUpVector(const core::vector3df& up) override { UpVector = up; }
    const core::vector3df& getUpVector() const override { return UpVector; }

    f32 getNearValue() const override { return ZNear; }
    f32 getFarValue() const override { return ZFar; }
    f32 getAspectRatio() const override { return Aspect; }
    f32 getFOV() const override { return Fovy; }
    void setNearValue(f32 zNear) override;
    void setFarValue(f32 zFar) override;
    void setAspectRatio(f32 aspect) override;
    void setFOV(f32 fovy) override;

    const SViewFrustum& getViewFrustum() const override { return ViewArea; }
    void setInputEnabled(bool enabled) override { InputEnabled = enabled; }
    bool isInputEnabled() const override { return InputEnabled; }
    void setTargetRotationBinding(bool bound) override { TargetBound = bound; }
    bool getTargetRotationBinding() const override { return TargetBound; }

    /// Registers for the camera pass when it is the active camera, even while invisible.
    void registerForRendering() override;
    /// Builds the view matrix and the frustum and hands view and projection to the driver.
    void render() override;
    /// The frustum's box.
    const core::box3df& getBoundingBox() const override { return ViewArea.getBoundingBox(); }
    ESceneNodeType getType() const override { return SCENE_NODE_CAMERA; }
    ISceneNode* clone(ISceneNode* newParent = nullptr, ISceneManager* newManager = nullptr) override;

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Reads them back and builds the projection, the view and the frustum from them.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    void updateProjectionMatrix();
    /// The look-at matrix from the absolute position towards the target, then the view-matrix modifier.
    void updateViewMatrix();
    void updateViewFrustum();

    core::vector3df Target;
    core::vector3df UpVector{0, 1, 0};
    /// The vertical field of view in radians.
    f32 Fovy = core::PI / 2.5f;
    f32 Aspect = 4.0f / 3.0f;
    f32 ZNear = 1.0f;
    f32 ZFar = 3000.0f;
    SViewFrustum ViewArea;
    core::matrix4 ViewModifier;
    bool InputEnabled = true;
    bool TargetBound = false;
};

} // namespace kel::scene
