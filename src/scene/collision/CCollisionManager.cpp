#include "scene/collision/CCollisionManager.h"

#include "kel/core/math.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ITriangleSelector.h"

#include <cmath>

namespace kel::scene
{

namespace
{

/// Calls `visit(selector)` for each simple selector below `selector`, in member order. Composites are walked
/// through `getSelector`; a simple selector is its own selector 0.
template <class Visit>
void forEachSimpleSelector(ITriangleSelector* selector, Visit& visit, u32 depth = 0)
{
    // A composite that holds itself, directly or not, would otherwise be walked for ever.
    constexpr u32 deepestNesting = 64;
    if (!selector || depth > deepestNesting)
        return;
    if (selector->getSelector(0) == selector)
    {
        visit(*selector);
        return;
    }
    for (u32 i = 0; i < selector->getSelectorCount(); ++i)
        forEachSimpleSelector(selector->getSelector(i), visit, depth + 1);
}

} // namespace

CCollisionManager::CCollisionManager(ISceneManager* manager, video::IVideoDriver* driver)
    : SceneManager(manager),
      Driver(driver)
{
}

u32 CCollisionManager::fetch(ITriangleSelector* selector, const core::line3df* line, const core::box3df* box,
                             const core::matrix4* transform)
{
    u32 used = 0;
    Runs.setSize(0);
    auto visit = [&](ITriangleSelector& leaf)
    {
        const s32 count = leaf.getTriangleCount();
        if (count <= 0)
            return;
        if (Triangles.size() < used + u32(count))
            Triangles.setSize(used + u32(count));
        s32 written = 0;
        if (line)
            leaf.getTriangles(Triangles.pointer() + used, count, written, *line, transform);
        else
            leaf.getTriangles(Triangles.pointer() + used, count, written, *box, transform);
        used += u32(written);
        Runs.push_back({used, &leaf});
    };
    forEachSimpleSelector(selector, visit);
    return used;
}

ISceneNode* CCollisionManager::nodeOfFetched(u32 index) const
{
    for (const auto& [end, leaf] : Runs)
        if (index < end)
            return leaf->getSceneNodeForTriangle(0);
    return nullptr;
}

bool CCollisionManager::getCollisionPoint(const core::line3df& ray, ITriangleSelector* selector,
                                          core::vector3df& outCollisionPoint, core::triangle3df& outTriangle,
                                          ISceneNode*& outNode)
{
    if (!selector || selector->getTriangleCount() <= 0)
        return false;
    const u32 count = fetch(selector, &ray, nullptr, nullptr);

    core::vector3df direction = ray.getVector();
    direction.normalize();
    const f32 lengthSQ = ray.getLengthSQ();
    core::box3df segmentBox(ray.start);
    segmentBox.addInternalPoint(ray.end);

    f32 best = 3.4028235e38f;
    bool found = false;
    for (u32 i = 0; i < count; ++i)
    {
        const core::triangle3df& triangle = Triangles[i];
        if (triangle.isTotalOutsideBox(segmentBox))
            continue;
        core::vector3df hit;
        if (!triangle.getIntersectionWithLine(ray.start, direction, hit))
            continue;
        const f32 toStart = hit.getDistanceFromSQ(ray.start);
        const f32 toEnd = hit.getDistanceFromSQ(ray.end);
        // Only points strictly between the two ends count; of equally near ones the first stays.
        if (toStart < lengthSQ && toEnd < lengthSQ && toStart < best)
        {
            best = toStart;
            outTriangle = triangle;
            outCollisionPoint = hit;
            outNode = nodeOfFetched(i);
            found = true;
        }
    }
    return found;
}

ICameraSceneNode* CCollisionManager::cameraOr(ICameraSceneNode* camera) const
{
    if (camera)
        return camera;
    return SceneManager ? SceneManager->getActiveCamera() : nullptr;
}

core::line3df CCollisionManager::getRayFromScreenCoordinates(const core::vector2d<s32>& pos, ICameraSceneNode* camera)
{
    core::line3df ray(core::vector3df(0, 0, 0), core::vector3df(0, 0, 0));
    if (!SceneManager || !Driver)
        return ray;
    camera = cameraOr(camera);
    if (!camera)
        return ray;
    const SViewFrustum& frustum = camera->getViewFrustum();
    const core::vector3df farTopLeft = frustum.getFarTopLeft();
    const core::vector3df leftToRight = frustum.getFarTopRight() - farTopLeft;
    const core::vector3df upToDown = frustum.getFarBottomLeft() - farTopLeft;
    const core::rect<s32>& viewPort = Driver->getViewPort();
    const f32 width = f32(viewPort.LowerRightCorner.X - viewPort.UpperLeftCorner.X);
    const f32 height = f32(viewPort.LowerRightCorner.Y - viewPort.UpperLeftCorner.Y);
    const f32 dx = f32(pos.X) / width;
    const f32 dy = f32(pos.Y) / height;
    ray.start = frustum.cameraPosition;
    if (camera->isOrthogonal())
        ray.start += leftToRight * (dx - 0.5f) + upToDown * (dy - 0.5f);
    ray.end = farTopLeft + leftToRight * dx + upToDown * dy;
    return ray;
}

core::vector2d<s32> CCollisionManager::getScreenCoordinatesFrom3DPosition(const core::vector3df& pos,
                                                                          ICameraSceneNode* camera, bool useViewPort)
{
    camera = SceneManager && Driver ? cameraOr(camera) : nullptr;
    if (!camera)
        return {-1000, -1000};
    core::dimension2d<u32> size;
    if (useViewPort)
    {
        const core::rect<s32>& viewPort = Driver->getViewPort();
        size.set(u32(viewPort.LowerRightCorner.X - viewPort.UpperLeftCorner.X),
                 u32(viewPort.LowerRightCorner.Y - viewPort.UpperLeftCorner.Y));
    }
    else
        size = Driver->getCurrentRenderTargetSize();
    const u32 halfW = size.Width / 2, halfH = size.Height / 2;

    const core::matrix4 p = camera->getProjectionMatrix() * camera->getViewMatrix();
    const f32 x = pos.X * p[0] + pos.Y * p[4] + pos.Z * p[8] + p[12];
    const f32 y = pos.X * p[1] + pos.Y * p[5] + pos.Z * p[9] + p[13];
    const f32 w = pos.X * p[3] + pos.Y * p[7] + pos.Z * p[11] + p[15];
    if (w < 0)
        return {-10000, -10000};
    const f32 f = w == 0 ? 1.0f : 1.0f / w;
    // A point near the camera plane lands far off screen; the offsets are clamped so that adding the half size
    // (and one more pixel, as text labels do) still fits an s32.
    constexpr f32 farthest = 1.0e9f;
    auto offset = [&](u32 half, f32 ndc)
    {
        const f32 value = std::floor(f32(half) * ndc * f + 0.5f);
        return core::saturatingCast<s32>(value < -farthest ? -farthest : value > farthest ? farthest : value);
    };
    return {s32(halfW) + offset(halfW, x), s32(halfH) - offset(halfH, y)};
}

} // namespace kel::scene
