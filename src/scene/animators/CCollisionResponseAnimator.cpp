/*
 * Keeps a node from passing through the world's triangles and lets gravity pull it. Other code
 * moves the node freely; each step then takes the way from the last accepted position to the
 * present one, adds the fall, and has the collision manager sweep an ellipsoid along it. The node
 * is put at the result unless a callback consumed the collision. Setters that change the
 * conditions raise FirstUpdate, which makes the next step start afresh from where the node stands.
 */
#include "scene/animators/CCollisionResponseAnimator.h"

#include "kel/core/SystemClock.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/ICollisionManager.h"
#include "scene/animators/AnimatorHelpers.h"

#include <cmath>

namespace kel::scene
{

// RefTriangle, with all corners at zero, is the mark for no hit: CollisionTriangle starts as its
// copy and is compared with it after each sweep.
CCollisionResponseAnimator::CCollisionResponseAnimator(ISceneManager* manager, ITriangleSelector* world,
                                                       ISceneNode* node, const core::vector3df& ellipsoidRadius,
                                                       const core::vector3df& gravity,
                                                       const core::vector3df& ellipsoidTranslation, f32 slidingSpeed)
    : Radius(ellipsoidRadius),
      Gravity(gravity),
      Translation(ellipsoidTranslation),
      RefTriangle(core::vector3df(0, 0, 0), core::vector3df(0, 0, 0), core::vector3df(0, 0, 0)),
      World(world),
      Object(node),
      SceneManager(manager),
      LastTime(SystemClock::getTime()),
      SlidingSpeed(slidingSpeed),
      CollisionTriangle(RefTriangle)
{
    if (node)
    {
        LastPosition = node->getPosition();
        IsCamera = node->getType() == SCENE_NODE_CAMERA;
    }
}

void CCollisionResponseAnimator::setEllipsoidRadius(const core::vector3df& radius)
{
    // The restart drops the fall speed and the pending movement, so a sweep does not mix old and
    // new conditions.
    Radius = radius;
    FirstUpdate = true;
}

void CCollisionResponseAnimator::setGravity(const core::vector3df& gravity)
{
    Gravity = gravity;
    FirstUpdate = true;
}

void CCollisionResponseAnimator::setAnimateTarget(bool enable)
{
    AnimateCameraTarget = enable;
    FirstUpdate = true;
}

void CCollisionResponseAnimator::setWorld(ITriangleSelector* world)
{
    World = world;
    FirstUpdate = true;
}

void CCollisionResponseAnimator::setTargetNode(ISceneNode* node)
{
    Object.reset(node);
    if (node)
    {
        // Without this, the way from the old node's position to the new one's would count as
        // movement.
        LastPosition = node->getPosition();
        IsCamera = node->getType() == SCENE_NODE_CAMERA;
    }
    LastTime = SystemClock::getTime();
}

// Adds speed against gravity: with gravity (0, -10, 0) and a jumpSpeed of 3, Y grows by 3. It does
// not test for a fall in progress, so the caller has to. A pending FirstUpdate discards the jump.
void CCollisionResponseAnimator::jump(f32 jumpSpeed)
{
    core::vector3df direction = Gravity;
    direction.normalize();
    FallingVelocity.X = std::fma(-jumpSpeed, direction.X, FallingVelocity.X);
    FallingVelocity.Y = std::fma(-jumpSpeed, direction.Y, FallingVelocity.Y);
    FallingVelocity.Z = std::fma(-jumpSpeed, direction.Z, FallingVelocity.Z);
    Falling = true;
}

void CCollisionResponseAnimator::animateNode(ISceneNode* node, u32 timeMs)
{
    // Cleared ahead of the early returns, so a step that does nothing does not report an old
    // collision.
    CollisionOccurred = false;
    if (node != Object.get())
        setTargetNode(node);
    if (!Object.get() || !World)
        return;

    // Time 0 asks for a restart; the last known time stands in for it, so the next step does not
    // measure from zero.
    if (timeMs == 0)
    {
        FirstUpdate = true;
        timeMs = LastTime;
    }
    u32 elapsed = 0;
    if (FirstUpdate)
    {
        // With the last position equal to the present one, this step has no movement and accepts
        // where the node was placed, even far away.
        LastPosition = Object.get()->getPosition();
        FallingVelocity = core::vector3df(0, 0, 0);
        Falling = false;
        FirstUpdate = false;
        LastTime = timeMs;
    }
    else
    {
        elapsed = timeMs - LastTime;
        LastTime = timeMs;
    }

    const core::vector3df movement = Object.get()->getPosition() - LastPosition;
    // This holds milliseconds; the factor 0.001 below converts them. After 20 ms, gravity of -10
    // adds -0.2.
    const f32 seconds = f32(elapsed);
    FallingVelocity.X += seconds * Gravity.X * 0.001f;
    FallingVelocity.Y += seconds * Gravity.Y * 0.001f;
    FallingVelocity.Z += seconds * Gravity.Z * 0.001f;

    CollisionTriangle = RefTriangle;
    CollisionPoint = core::vector3df(0, 0, 0);
    CollisionResultPosition = core::vector3df(0, 0, 0);
    CollisionNode.reset(nullptr);

    // Switched off, the animator leaves the node alone altogether.
    ICollisionManager* collision = SceneManager ? SceneManager->getCollisionManager() : nullptr;
    if (!AnimateCameraTarget || !collision)
    {
        // Following the node while switched off keeps the way it covers meanwhile from being swept
        // later. The fall speed gathered above is cleared by the restart that setAnimateTarget
        // requests.
        LastPosition = Object.get()->getPosition();
        return;
    }

    bool falling = false;
    ISceneNode* hit = nullptr;
    // The sweep works on the ellipsoid's centre: with a Translation of (0, -30, 0), a node at
    // height 50 has its centre at 80. Adding the Translation again leads back to the node.
    CollisionResultPosition =
        collision->collideEllipsoid(World.get(), LastPosition - Translation, Radius, movement, CollisionTriangle,
                                    CollisionPoint, falling, hit, SlidingSpeed, FallingVelocity) +
        Translation;
    CollisionNode.reset(hit);

    auto differs = [](const core::vector3df& a, const core::vector3df& b) { return !a.equals(b, 1e-6f); };
    // The sweep reports a hit by overwriting the triangle, so any corner that moved away from zero
    // counts as a collision.
    CollisionOccurred = differs(CollisionTriangle.A, RefTriangle.A) || differs(CollisionTriangle.B, RefTriangle.B) ||
                        differs(CollisionTriangle.C, RefTriangle.C);

    // On the ground the speed is reset, or gravity would keep building up while the node stands.
    Falling = falling;
    if (!Falling)
        FallingVelocity = core::vector3df(0, 0, 0);

    // The callback may drop the last reference to the node's animators, this one among them, and to itself.
    const RefPtr<ISceneNodeAnimator> self(this);
    const RefPtr<ICollisionCallback> callback = Callback;
    // The callback is asked only after a collision; when it returns true, the node stays where the
    // callback left it.
    const bool consumed = CollisionOccurred && callback && callback->onCollision(*this);
    // A callback that gave the animator another node, or none, or destroyed the node, ends the step: its result
    // was for the node that is gone.
    if (Object.get() != node)
        return;
    if (!consumed)
        node->setPosition(CollisionResultPosition);

    // The target is expected to have followed the movement already, so only the correction is
    // added. If the camera wanted to go 10 and was stopped at 7, the target moves back by 3 and
    // the view direction is kept.
    if (IsCamera)
        if (ICameraSceneNode* camera = asCamera(node))
            camera->setTarget(camera->getTarget() + (node->getPosition() - LastPosition) - movement);
    // Read from the node and not from the result, so a position set by the callback is the start
    // of the next sweep.
    LastPosition = node->getPosition();
}

ISceneNodeAnimator* CCollisionResponseAnimator::createClone(ISceneNode* node, ISceneManager* newManager)
{
    // A null manager or node means the original's; the fall in progress is not passed on.
    auto* copy = new CCollisionResponseAnimator(newManager ? newManager : SceneManager.get(), World.get(),
                                                node ? node : Object.get(), Radius, Gravity, Translation, SlidingSpeed);
    copy->AnimateCameraTarget = AnimateCameraTarget;
    copy->Callback = Callback;
    return copy;
}

void CCollisionResponseAnimator::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    // The sliding speed, the world and the callback are not written, so they have to be supplied
    // when the animator is created again.
    out->addVector3d("Radius", Radius);
    out->addVector3d("Gravity", Gravity);
    out->addVector3d("Translation", Translation);
    out->addBool("AnimateCameraTarget", AnimateCameraTarget);
}

void CCollisionResponseAnimator::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    // The fields are set directly, without the restart that the setters request, so the last
    // position and the fall speed carry on.
    Radius = in->getVector3d("Radius");
    Gravity = in->getVector3d("Gravity");
    Translation = in->getVector3d("Translation");
    AnimateCameraTarget = in->getBool("AnimateCameraTarget");
}

} // namespace kel::scene
