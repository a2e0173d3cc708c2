#include "scene/collision/CCollisionManager.h"

#include "kel/core/math.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ITriangleSelector.h"
#include "scene/collision/COctreeTriangleSelector.h"

#include <algorithm>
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

f32 sumOfMagnitudes(const core::vector3df& v) { return std::fabs(v.X) + std::fabs(v.Y) + std::fabs(v.Z); }

/// A cheap first look at a triangle for the exact line test (`triangle3d::getIntersectionWithLine`, with the
/// hit strictly inside the segment): it turns the triangle down only when the line passes outside one of its
/// edges by more than that test lets pass. The exact test takes a point within 1.8e-6 of its distance to an
/// edge's start as lying on the edge, and rounds the point to single precision; the line's distance from the
/// edge, times the edge's length and the cosine of the line against the plane, is the edge's triple product
/// below, which itself rounds by at most 1e-5 times edge length times distance. The bound taken, 4e-5 times
/// the edge times a length beyond every distance involved, covers both with room to spare, so the answers
/// stay those of the exact test alone.
class CLineScreen
{
public:
    CLineScreen(const core::line3df& ray, const core::vector3df& direction)
        : Start(ray.start),
          Direction(direction),
          Reach(2 * ray.getLength() + 2 * sumOfMagnitudes(ray.start))
    {
    }

    bool mayMeet(const core::triangle3df& t) const
    {
        const core::vector3df ab = t.B - t.A, bc = t.C - t.B, ca = t.A - t.C;
        // Its sign tells the inner side of every edge; where rounding might have flipped it, the exact test
        // decides alone.
        const f32 facing = Direction.dotProduct(ab.crossProduct(t.C - t.A));
        const bool trusted = std::fabs(facing) > 1e-4f * sumOfMagnitudes(ab) * sumOfMagnitudes(ca);
        const f32 inward = facing > 0 ? 1.0f : -1.0f;
        const f32 reach = Reach + std::max({sumOfMagnitudes(t.A), sumOfMagnitudes(t.B), sumOfMagnitudes(t.C)});
        auto outside = [&](const core::vector3df& edge, const core::vector3df& from)
        {
            const f32 side = inward * Direction.dotProduct(edge.crossProduct(Start - from));
            return int(side < -4e-5f * sumOfMagnitudes(edge) * reach);
        };
        // Without branches: which edge turns the triangle down is anybody's guess.
        return (int(trusted) & (outside(ab, t.A) | outside(bc, t.B) | outside(ca, t.C))) == 0;
    }

private:
    core::vector3df Start;
    core::vector3df Direction;
    /// Twice the segment's length and twice the start's distance from the origin, or more.
    f32 Reach;
};

} // namespace

CCollisionManager::CCollisionManager(ISceneManager* manager, video::IVideoDriver* driver)
    : SceneManager(manager),
      Driver(driver)
{
}

u32 CCollisionManager::fetch(ITriangleSelector* selector, const core::box3df& box, const core::matrix4* transform)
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
        leaf.getTriangles(Triangles.pointer() + used, count, written, box, transform);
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

    core::vector3df direction = ray.getVector();
    direction.normalize();
    const f32 lengthSQ = ray.getLengthSQ();
    core::box3df segmentBox(ray.start);
    segmentBox.addInternalPoint(ray.end);

    const CLineScreen screen(ray, direction);
    f32 best = 3.4028235e38f;
    bool found = false;
    // Which simple selector is being asked, and which one, and where in its order, gave the best hit.
    u32 leafNumber = 0, bestLeaf = 0, bestPosition = 0;
    // `nearBox`: the triangle is already known to lie within reach of the segment's box.
    auto test = [&](const core::triangle3df& triangle, ITriangleSelector& leaf, u32 position, bool nearBox)
    {
        if ((!nearBox && triangle.isTotalOutsideBox(segmentBox)) || !screen.mayMeet(triangle))
            return;
        core::vector3df hit;
        if (!triangle.getIntersectionWithLine(ray.start, direction, hit))
            return;
        const f32 toStart = hit.getDistanceFromSQ(ray.start);
        const f32 toEnd = hit.getDistanceFromSQ(ray.end);
        // Only points strictly between the two ends count; of equally near ones the first in the selector's
        // order stays, also where an octree selector hands its triangles out of order.
        const bool nearer = toStart < best || (toStart == best && leafNumber == bestLeaf && position < bestPosition);
        if (toStart < lengthSQ && toEnd < lengthSQ && nearer)
        {
            best = toStart;
            bestLeaf = leafNumber;
            bestPosition = position;
            outTriangle = triangle;
            outCollisionPoint = hit;
            outNode = leaf.getSceneNodeForTriangle(0);
            found = true;
        }
    };
    // Each simple selector in member order hands over the triangles of its line query. An octree selector
    // shows them in place and passes over clusters that the box test above would reject one by one, or that
    // lie too far from the segment for the line test to meet.
    auto visit = [&](ITriangleSelector& leaf)
    {
        ++leafNumber;
        if (const auto* octree = dynamic_cast<const COctreeTriangleSelector*>(&leaf))
        {
            octree->visitTrianglesAlongLine(ray, segmentBox,
                                            [&](const core::triangle3df& triangle, u32 position)
                                            { test(triangle, leaf, position, true); });
            return;
        }
        const s32 count = leaf.getTriangleCount();
        if (count <= 0)
            return;
        if (Triangles.size() < u32(count))
            Triangles.setSize(u32(count));
        s32 written = 0;
        leaf.getTriangles(Triangles.pointer(), count, written, ray);
        for (s32 i = 0; i < written; ++i)
            test(Triangles[u32(i)], leaf, u32(i), false);
    };
    forEachSimpleSelector(selector, visit);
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
