#pragma once

#include "kel/core/SEvent.h"
#include "kel/scene/ISceneNode.h"
#include "kel/scene/SViewFrustum.h"

namespace kel::scene
{

/// The node through which the scene is seen: a look-at target, an up vector and a left-handed perspective
/// projection (depth 0 at the near value, 1 at the far value). Only the scene manager's active camera takes
/// part in drawing: at each render it builds its view matrix and frustum and hands view and projection to the
/// driver. It passes input events to those of its animators that take events.
class ICameraSceneNode : public ISceneNode, public IEventReceiver
{
public:
    using ISceneNode::ISceneNode;

    /// Replaces the projection; nothing else is rebuilt. `orthogonal` only records what the matrix is.
    virtual void setProjectionMatrix(const core::matrix4& projection, bool orthogonal = false) = 0;
    virtual const core::matrix4& getProjectionMatrix() const = 0;
    virtual const core::matrix4& getViewMatrix() const = 0;
    /// A matrix applied to points before the view transformation, from the next render on.
    virtual void setViewMatrixModifier(const core::matrix4& modifier) = 0;
    virtual const core::matrix4& getViewMatrixModifier() const = 0;

    /// Offers the event to the animators that take events, in order; true when one used it up. False while
    /// input is disabled.
    bool OnEvent(const SEvent& event) override = 0;

    /// The look-at point in world coordinates; with the target-rotation binding on it also turns the node.
    virtual void setTarget(const core::vector3df& position) = 0;
    virtual const core::vector3df& getTarget() const = 0;
    virtual void setUpVector(const core::vector3df& up) = 0;
    virtual const core::vector3df& getUpVector() const = 0;

    virtual f32 getNearValue() const = 0;
    virtual f32 getFarValue() const = 0;
    /// Width over height.
    virtual f32 getAspectRatio() const = 0;
    /// The vertical field of view in radians.
    virtual f32 getFOV() const = 0;
    /// The four setters rebuild the projection at once; the frustum follows at the next render.
    virtual void setNearValue(f32 zNear) = 0;
    virtual void setFarValue(f32 zFar) = 0;
    virtual void setAspectRatio(f32 aspect) = 0;
    /// Radians.
    virtual void setFOV(f32 fovy) = 0;

    /// The frustum of the last render (or of the construction).
    virtual const SViewFrustum& getViewFrustum() const = 0;

    virtual void setInputEnabled(bool enabled) = 0;
    virtual bool isInputEnabled() const = 0;

    /// Whether the projection was set as an orthogonal one.
    virtual bool isOrthogonal() const { return IsOrthogonal; }

    /// With the binding on, `setTarget` turns the node towards the target and `setRotation` moves the target
    /// one unit ahead along the new direction.
    virtual void setTargetRotationBinding(bool bound) = 0;
    virtual bool getTargetRotationBinding() const = 0;

    /// The base node's attributes and "IsOrthogonal".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Reads the base node's attributes, and "IsOrthogonal" when the container has it.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

protected:
    bool IsOrthogonal = false;
};

} // namespace kel::scene
