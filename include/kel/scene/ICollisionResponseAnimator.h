#pragma once

#include "kel/core/triangle3d.h"
#include "kel/core/vector3d.h"
#include "kel/scene/ISceneNodeAnimator.h"

namespace kel::scene
{

class ICollisionResponseAnimator;
class ITriangleSelector;

/// An application's answer to a collision of a collision response animator.
class ICollisionCallback : public virtual IReferenceCounted
{
public:
    /// Called after a step that hit a triangle; true consumes the collision: the node is not moved that step.
    virtual bool onCollision(const ICollisionResponseAnimator& animator) = 0;
};

/// An animator that moves its node's ellipsoid through a world of triangles with sliding and gravity. An
/// animator whose `getType` is `ANIMATOR_COLLISION_RESPONSE` is one of these.
class ICollisionResponseAnimator : public ISceneNodeAnimator
{
public:
    /// Whether the node is in the air (falling or jumping).
    virtual bool isFalling() const = 0;
    /// Radii of the ellipsoid on X, Y and Z; the next step starts afresh.
    virtual void setEllipsoidRadius(const core::vector3df& radius) = 0;
    virtual core::vector3df getEllipsoidRadius() const = 0;
    /// Each step adds gravity times the step's seconds to the falling velocity, and moves the node by that whole
    /// velocity: a displacement per step, not per second, so a fall depends on the frame rate (with (0, -100, 0)
    /// a node falls 5,050 units in one second of 10 ms frames, 1,050 of 50 ms frames). The next step starts
    /// afresh.
    virtual void setGravity(const core::vector3df& gravity) = 0;
    virtual core::vector3df getGravity() const = 0;
    /// Starts a jump against the direction of gravity.
    virtual void jump(f32 jumpSpeed) = 0;
    /// Off, the animator runs no collision query at all ("AnimateCameraTarget" in scene files).
    virtual void setAnimateTarget(bool enable) = 0;
    virtual bool getAnimateTarget() const = 0;
    /// Offset from the ellipsoid's centre to the node's position.
    virtual void setEllipsoidTranslation(const core::vector3df& translation) = 0;
    virtual core::vector3df getEllipsoidTranslation() const = 0;
    /// The world's triangles (null: none, and the animator does nothing); held.
    virtual void setWorld(ITriangleSelector* world) = 0;
    virtual ITriangleSelector* getWorld() const = 0;
    /// The node to move; not held: once it is destroyed the animator has none.
    virtual void setTargetNode(ISceneNode* node) = 0;
    virtual ISceneNode* getTargetNode() const = 0;
    /// Whether the last step hit a triangle.
    virtual bool collisionOccurred() const = 0;
    virtual const core::vector3df& getCollisionPoint() const = 0;
    virtual const core::triangle3df& getCollisionTriangle() const = 0;
    /// Where the last step's query put the node.
    virtual const core::vector3df& getCollisionResultPosition() const = 0;
    /// The node whose triangle the last step hit, or null (also once it is destroyed); no reference.
    virtual ISceneNode* getCollisionNode() const = 0;
    /// Held; null removes the callback. A callback that sets another target node, or none, ends that step: neither
    /// node is moved by it.
    virtual void setCollisionCallback(ICollisionCallback* callback) = 0;
};

} // namespace kel::scene
