#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/ICollisionResponseAnimator.h"
#include "kel/scene/ISceneNode.h"
#include "kel/scene/ITriangleSelector.h"

namespace kel::scene
{

/// The engine's collision response: each step it slides the node's ellipsoid along the way the node was moved
/// since the last step, through the world's triangles, adds gravity, and puts the node where the ellipsoid
/// came to rest. A camera's target moves along with the correction.
class CCollisionResponseAnimator : public ICollisionResponseAnimator
{
public:
    /// `world` is held; `node` and `manager` are not, and the animator lets go of each when it is destroyed.
    /// `gravity` is added to the falling velocity per second of each step.
    CCollisionResponseAnimator(ISceneManager* manager, ITriangleSelector* world, ISceneNode* node,
                               const core::vector3df& ellipsoidRadius, const core::vector3df& gravity,
                               const core::vector3df& ellipsoidTranslation, f32 slidingSpeed);

    void animateNode(ISceneNode* node, u32 timeMs) override;
    /// The copy keeps this animator's settings and callback; it moves `node` under `newManager` when given.
    ISceneNodeAnimator* createClone(ISceneNode* node, ISceneManager* newManager = nullptr) override;
    EAnimatorType getType() const override { return ANIMATOR_COLLISION_RESPONSE; }

    /// "Radius", "Gravity", "Translation", "AnimateCameraTarget".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    bool isFalling() const override { return Falling; }
    void setEllipsoidRadius(const core::vector3df& radius) override;
    core::vector3df getEllipsoidRadius() const override { return Radius; }
    void setGravity(const core::vector3df& gravity) override;
    core::vector3df getGravity() const override { return Gravity; }
    void jump(f32 jumpSpeed) override;
    void setAnimateTarget(bool enable) override;
    bool getAnimateTarget() const override { return AnimateCameraTarget; }
    void setEllipsoidTranslation(const core::vector3df& translation) override { Translation = translation; }
    core::vector3df getEllipsoidTranslation() const override { return Translation; }
    void setWorld(ITriangleSelector* world) override;
    ITriangleSelector* getWorld() const override { return World.get(); }
    void setTargetNode(ISceneNode* node) override;
    ISceneNode* getTargetNode() const override { return Object.get(); }
    bool collisionOccurred() const override { return CollisionOccurred; }
    const core::vector3df& getCollisionPoint() const override { return CollisionPoint; }
    const core::triangle3df& getCollisionTriangle() const override { return CollisionTriangle; }
    const core::vector3df& getCollisionResultPosition() const override { return CollisionResultPosition; }
    ISceneNode* getCollisionNode() const override { return CollisionNode.get(); }
    void setCollisionCallback(ICollisionCallback* callback) override { Callback = callback; }

private:
    core::vector3df Radius;
    core::vector3df Gravity;
    core::vector3df Translation;
    /// Handed to the query as its gravity motion: a displacement per step.
    core::vector3df FallingVelocity;
    core::vector3df LastPosition;
    core::triangle3df RefTriangle;
    RefPtr<ITriangleSelector> World;
    CSceneNodeLink Object;
    CSceneManagerLink SceneManager;
    u32 LastTime;
    f32 SlidingSpeed;
    core::vector3df CollisionPoint;
    core::triangle3df CollisionTriangle;
    core::vector3df CollisionResultPosition;
    CSceneNodeLink CollisionNode;
    RefPtr<ICollisionCallback> Callback;
    bool Falling = false;
    bool IsCamera = false;
    bool AnimateCameraTarget = true;
    bool CollisionOccurred = false;
    bool FirstUpdate = true;
};

} // namespace kel::scene
