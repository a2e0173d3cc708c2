// Node picking: one walk over the scene graph below a root, filtering nodes by visibility, the debug-object
// flag and an id mask, and testing each by its box or by its triangles. Every accepted node shortens the ray,
// so farther nodes fail their box test early.

#include "scene/collision/CCollisionManager.h"

#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ISceneNode.h"

#include <cmath>
#include <utility>

namespace kel::scene
{

struct CCollisionManager::SPick
{
    enum EKind : u8
    {
        PICK_BY_BOX,
        PICK_BY_TRIANGLES,
    };

    SPick(EKind pickKind, const core::line3df& pickRay, s32 mask, bool noDebug)
        : kind(pickKind),
          ray(pickRay),
          idBitMask(mask),
          noDebugObjects(noDebug)
    {
    }

    EKind kind;
    core::line3df ray;
    s32 idBitMask;
    bool noDebugObjects;
    f32 best = 3.4028235e38f;
    ISceneNode* node = nullptr;
    core::vector3df point;
    core::triangle3df triangle;

    /// Makes `found` the best node at squared world distance `distanceSQ` and ends the ray there.
    void accept(ISceneNode* found, f32 distanceSQ)
    {
        best = distanceSQ;
        node = found;
        core::vector3df direction = ray.getVector();
        direction.normalize();
        ray.end = ray.start + direction * std::sqrt(distanceSQ);
    }
};

namespace
{

/// Where the line start + s·(end − start) enters and leaves the box, as s; false when it misses the box.
bool slabs(const core::line3df& line, const core::box3df& box, f32& enter, f32& leave)
{
    const core::vector3df direction = line.getVector();
    enter = -3.4028235e38f;
    leave = 3.4028235e38f;
    for (auto axis : core::vector3df::fields())
    {
        const f32 from = line.start.*axis, along = direction.*axis;
        if (along == 0)
        {
            if (from < box.MinEdge.*axis || from > box.MaxEdge.*axis)
                return false;
            continue;
        }
        f32 a = (box.MinEdge.*axis - from) / along;
        f32 b = (box.MaxEdge.*axis - from) / along;
        if (a > b)
            std::swap(a, b);
        enter = a > enter ? a : enter;
        leave = b < leave ? b : leave;
    }
    return enter <= leave;
}

} // namespace

void CCollisionManager::pickByBox(ISceneNode& node, const core::line3df& objectRay, const core::box3df& box,
                                  SPick& pick)
{
    // The line parameter is the same in both spaces, so the entry point (or, from inside the box, the exit
    // point) is taken along the world ray and its distance is a world distance.
    f32 enter, leave;
    if (!slabs(objectRay, box, enter, leave) || leave < 0)
        return;
    const bool inside = box.isPointInside(objectRay.start);
    if (!inside && enter > 1)
        return;
    const f32 distanceSQ = (pick.ray.getVector() * (inside ? leave : enter)).getLengthSQ();
    if (distanceSQ < pick.best)
        pick.accept(&node, distanceSQ);
}

void CCollisionManager::pickByTriangles(ISceneNode& node, ITriangleSelector& selector, SPick& pick)
{
    core::vector3df point;
    core::triangle3df triangle;
    ISceneNode* ignored = nullptr;
    if (!getCollisionPoint(pick.ray, &selector, point, triangle, ignored))
        return;
    const f32 distanceSQ = point.getDistanceFromSQ(pick.ray.start);
    if (distanceSQ >= pick.best)
        return;
    pick.accept(&node, distanceSQ);
    pick.point = point;
    pick.triangle = triangle;
}

void CCollisionManager::pick(ISceneNode& parent, SPick& pick)
{
    for (ISceneNode* child : parent.getChildren())
    {
        const bool visible = child->isVisible();
        if (!visible && pick.kind == SPick::PICK_BY_BOX)
            continue;
        const bool excluded = (pick.noDebugObjects && child->isDebugObject()) ||
                              (pick.idBitMask != 0 && (child->getId() & pick.idBitMask) == 0);
        ITriangleSelector* selector = child->getTriangleSelector();
        const bool tested = !excluded && (pick.kind == SPick::PICK_BY_BOX || (selector && visible));
        if (tested)
        {
            // A terrain's box is in world units already; every other box is in the node's own space.
            core::matrix4 worldToObject;
            if (child->getType() != SCENE_NODE_TERRAIN && !child->getAbsoluteTransformation().getInverse(worldToObject))
                continue;
            core::line3df objectRay = pick.ray;
            worldToObject.transformVect(objectRay.start);
            worldToObject.transformVect(objectRay.end);
            const core::box3df& box = child->getBoundingBox();
            if (pick.kind == SPick::PICK_BY_BOX)
                pickByBox(*child, objectRay, box, pick);
            else if (box.intersectsWithLine(objectRay))
                pickByTriangles(*child, *selector, pick);
        }
        this->pick(*child, pick);
    }
}

ISceneNode* CCollisionManager::getNodeFromRayByBox(const core::line3df& ray, s32 idBitMask, bool noDebugObjects,
                                                   ISceneNode* root)
{
    if (!root && SceneManager)
        root = SceneManager->getRootSceneNode();
    if (!root)
        return nullptr;
    SPick pick(SPick::PICK_BY_BOX, ray, idBitMask, noDebugObjects);
    this->pick(*root, pick);
    return pick.node;
}

ISceneNode* CCollisionManager::getNodeFromScreenByBox(const core::vector2d<s32>& pos, s32 idBitMask,
                                                      bool noDebugObjects, ISceneNode* root)
{
    const core::line3df ray = getRayFromScreenCoordinates(pos, nullptr);
    if (ray.start.equals(ray.end, 1e-6f))
        return nullptr;
    return getNodeFromRayByBox(ray, idBitMask, noDebugObjects, root);
}

ISceneNode* CCollisionManager::getNodeFromCameraByBox(ICameraSceneNode* camera, s32 idBitMask, bool noDebugObjects)
{
    if (!camera)
        return nullptr;
    const core::vector3df start = camera->getAbsolutePosition();
    core::vector3df direction = camera->getTarget() - start;
    direction.normalize();
    return getNodeFromRayByBox(core::line3df(start, start + direction * camera->getFarValue()), idBitMask,
                               noDebugObjects);
}

ISceneNode* CCollisionManager::getNodeAndCollisionPointFromRay(core::line3df& ray, core::vector3df& outCollisionPoint,
                                                               core::triangle3df& outTriangle, s32 idBitMask,
                                                               ISceneNode* root, bool noDebugObjects)
{
    if (!root && SceneManager)
        root = SceneManager->getRootSceneNode();
    if (!root)
        return nullptr;
    SPick pick(SPick::PICK_BY_TRIANGLES, ray, idBitMask, noDebugObjects);
    this->pick(*root, pick);
    if (!pick.node)
        return nullptr;
    ray = pick.ray;
    outCollisionPoint = pick.point;
    outTriangle = pick.triangle;
    return pick.node;
}

} // namespace kel::scene
