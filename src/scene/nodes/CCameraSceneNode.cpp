/*
 * Maintains the view, projection and frustum held in `ViewArea` and hands the two matrices to the
 * driver. The lens setters rebuild the projection at once, while changes of position, target or up
 * vector reach the view and frustum only in `render`. The frustum is derived from both matrices,
 * so it has to be updated last. When the target is bound, `setTarget` and `setRotation` each
 * adjust the other's value.
 */
#include "scene/nodes/CCameraSceneNode.h"

#include "kel/core/math.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"

#include <cmath>

namespace kel::scene
{

void ICameraSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    ISceneNode::serializeAttributes(out, options);
    out->addBool("IsOrthogonal", IsOrthogonal);
}

void ICameraSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    ISceneNode::deserializeAttributes(in, options);
    // Attributes without this entry leave the current setting.
    if (in->hasAttribute("IsOrthogonal"))
        IsOrthogonal = in->getBool("IsOrthogonal");
}

CCameraSceneNode::CCameraSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id, const core::vector3df& position,
                                   const core::vector3df& lookAt)
    : ICameraSceneNode(parent, manager, id, position),
      Target(lookAt)
{
    if (video::IVideoDriver* driver = manager ? manager->getVideoDriver() : nullptr)
    {
        // A target without height (a window shrunk to nothing) keeps the usual ratio rather than none.
        const core::dimension2du size = driver->getCurrentRenderTargetSize();
        // Converted before dividing: 800 by 600 gives 1.333, where integer division would give 1.
        if (size.Height > 0)
            Aspect = f32(size.Width) / f32(size.Height);
    }
    updateProjectionMatrix();
    updateViewMatrix();
    updateViewFrustum();
}

// Holds until one of the lens setters or `deserializeAttributes` runs, each of which builds a
// perspective matrix over it. The frustum follows at the next `render`.
void CCameraSceneNode::setProjectionMatrix(const core::matrix4& projection, bool orthogonal)
{
    IsOrthogonal = orthogonal;
    ViewArea.projectionMatrix = projection;
}

bool CCameraSceneNode::OnEvent(const SEvent& event) { return InputEnabled && postEventToAnimators(event); }

void CCameraSceneNode::setTarget(const core::vector3df& position)
{
    Target = position;
    // Writes the field directly. Going through `setRotation` would put the target back to one unit
    // from the camera and lose the point just given.
    if (TargetBound)
        RelativeRotation = (Target - getAbsolutePosition()).getHorizontalAngle();
}

void CCameraSceneNode::setRotation(const core::vector3df& rotation)
{
    if (TargetBound)
    {
        // The image of +Z under the rotation, one unit ahead of the camera.
        const f64 a = rotation.X * core::DEGTORAD64, b = rotation.Y * core::DEGTORAD64,
                  c = rotation.Z * core::DEGTORAD64;
        // A rotation of (0, 90, 0) gives (1, 0, 0), a look along +X; (90, 0, 0) gives (0, -1, 0),
        // straight down.
        const core::vector3df ahead(f32(std::cos(a) * std::sin(b) * std::cos(c) + std::sin(a) * std::sin(c)),
                                    f32(std::cos(a) * std::sin(b) * std::sin(c) - std::sin(a) * std::cos(c)),
                                    f32(std::cos(a) * std::cos(b)));
        // Only the direction is kept; the distance to the former target is replaced by 1.
        Target = getAbsolutePosition() + ahead;
    }
    ISceneNode::setRotation(rotation);
}

void CCameraSceneNode::setNearValue(f32 zNear)
{
    ZNear = zNear;
    updateProjectionMatrix();
}

void CCameraSceneNode::setFarValue(f32 zFar)
{
    ZFar = zFar;
    updateProjectionMatrix();
}

void CCameraSceneNode::setAspectRatio(f32 aspect)
{
    Aspect = aspect;
    updateProjectionMatrix();
}

void CCameraSceneNode::setFOV(f32 fovy)
{
    Fovy = fovy;
    updateProjectionMatrix();
}

void CCameraSceneNode::registerForRendering()
{
    // Other cameras stay out of the camera pass, as their `render` would overwrite the active
    // camera's matrices in the driver.
    if (SceneManager && SceneManager->getActiveCamera() == this)
        SceneManager->registerForRenderPass(this, RENDER_PASS_CAMERA);
    ISceneNode::registerForRendering();
}

void CCameraSceneNode::render()
{
    // Must precede the frustum, which is computed from the new view matrix.
    updateViewMatrix();
    updateViewFrustum();

    if (video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr)
    {
        driver->setTransform(video::TRANSFORM_PROJECTION, ViewArea.projectionMatrix);
        driver->setTransform(video::TRANSFORM_VIEW, ViewArea.viewMatrix);
    }
}

void CCameraSceneNode::updateViewMatrix()
{
    const core::vector3df position = getAbsolutePosition();
    core::vector3df direction = Target - position;
    direction.normalize();
    core::vector3df up = UpVector;
    up.normalize();
    // The absolute value also catches opposite directions. `candidate` is a copy, so normalizing
    // it leaves `up` unchanged.
    auto parallel = [&direction](core::vector3df candidate)
    { return core::equals(std::fabs(direction.dotProduct(candidate.normalize())), 1.0f, 1e-6f); };
    // An up vector along the line of sight leaves the camera's roll undefined. Looking straight
    // down with up (0, 1, 0), the dot product is -1; up becomes (0.5, 1, 0), whose normalized
    // product is about -0.89, and the second test leaves it alone. With both along X, the first
    // shift gives (1.5, 0, 0), still parallel, and the second (1.5, 0.5, 0).
    if (parallel(up))
    {
        up.X += 0.5f;
        // Looking along X the shifted vector is still parallel; another axis gives a usable up.
        if (parallel(up))
            up.Y += 0.5f;
    }
    ViewArea.viewMatrix.buildCameraLookAtMatrixLH(position, Target, up);
    // Applied to a freshly built matrix each time, so the modifier does not accumulate from frame
    // to frame.
    ViewArea.viewMatrix *= ViewModifier;
}

ISceneNode* CCameraSceneNode::clone(ISceneNode* newParent, ISceneManager* newManager)
{
    return cloneWith<CCameraSceneNode>(
        newParent, newManager,
        [this](ISceneNode* parent, ISceneManager* manager)
        { return new CCameraSceneNode(parent, manager, Id, RelativePosition, Target); },
        [this](CCameraSceneNode& copy)
        {
            copy.IsOrthogonal = IsOrthogonal;
            copy.Target = Target;
            copy.UpVector = UpVector;
            copy.Fovy = Fovy;
            copy.Aspect = Aspect;
            copy.ZNear = ZNear;
            copy.ZFar = ZFar;
            // Replaces the matrices the copy's constructor computed, so a projection given through
            // `setProjectionMatrix` carries over.
            copy.ViewArea = ViewArea;
            copy.ViewModifier = ViewModifier;
            copy.InputEnabled = InputEnabled;
            copy.TargetBound = TargetBound;
        });
}

void CCameraSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    ICameraSceneNode::serializeAttributes(out, options);
    out->addVector3d("Target", Target);
    out->addVector3d("UpVector", UpVector);
    out->addFloat("Fovy", Fovy);
    out->addFloat("Aspect", Aspect);
    out->addFloat("ZNear", ZNear);
    out->addFloat("ZFar", ZFar);
    out->addBool("Binding", TargetBound);
    out->addBool("ReceiveInput", InputEnabled);
}

void CCameraSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    ICameraSceneNode::deserializeAttributes(in, options);
    // Assigned directly rather than through `setTarget`, so no rotation is recomputed from the
    // target while the other values are still being read.
    Target = in->getVector3d("Target");
    UpVector = in->getVector3d("UpVector");
    Fovy = in->getFloat("Fovy");
    Aspect = in->getFloat("Aspect");
    ZNear = in->getFloat("ZNear");
    ZFar = in->getFloat("ZFar");
    TargetBound = in->getBool("Binding");
    if (in->hasAttribute("ReceiveInput"))
        InputEnabled = in->getBool("ReceiveInput");
    // The view is built from what was read, so that rays and culling are right before the first render.
    updateProjectionMatrix();
    updateViewMatrix();
    updateViewFrustum();
}

void CCameraSceneNode::updateProjectionMatrix()
{
    ViewArea.projectionMatrix.buildProjectionMatrixPerspectiveFovLH(Fovy, Aspect, ZNear, ZFar);
}

void CCameraSceneNode::updateViewFrustum()
{
    ViewArea.cameraPosition = getAbsolutePosition();
    // Needs both matrices current. Their product takes world space to clip space, so the frustum
    // planes taken from it are in world space.
    ViewArea.setFromMatrix(ViewArea.projectionMatrix * ViewArea.viewMatrix);
}

} // namespace kel::scene
