// Ellipsoid collide-and-slide. Everything is done in ellipsoid space, the world divided by the radii, where the
// ellipsoid is a unit sphere: the sphere moves to just short of the first surface it would touch, then goes on
// with what is left of its motion projected onto the plane tangent at the contact.

#include "scene/collision/CCollisionManager.h"

#include "kel/scene/ITriangleSelector.h"

#include <cmath>
#include <utility>

namespace kel::scene
{

struct CCollisionManager::SCollisionData
{
    core::vector3df ellipsoidRadius;
    /// The motion and start of the current pass (velocity, then gravity), world space.
    core::vector3df worldVelocity;
    core::vector3df worldPosition;
    /// The motion and start of the current step, ellipsoid space.
    core::vector3df velocity;
    core::vector3df normalizedVelocity;
    core::vector3df basePoint;
    bool foundCollision = false;
    f32 nearestDistance = 3.4028235e38f;
    core::vector3df intersectionPoint;
    core::triangle3df intersectionTriangle;
    /// Times a triangle became the nearest hit: in the current pass, and in the whole call.
    s32 triangleHits = 0;
    s32 callHits = 0;
    /// The node of the triangle that last became the nearest hit.
    ISceneNode* hitNode = nullptr;
    f32 slidingSpeed = 0;
    ITriangleSelector* selector = nullptr;
    /// The world box whose triangles are in the scratch buffer, and their number (already in ellipsoid space).
    core::box3df fetchedBox;
    u32 fetchedCount = 0;
};

namespace
{

/// The smaller root of a·t² + b·t + c = 0 in (0, limit), else the larger one there; false when neither is.
bool lowestRoot(f32 a, f32 b, f32 c, f32 limit, f32& root)
{
    const f32 discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0 || a == 0)
        return false;
    const f32 sqrtD = std::sqrt(discriminant);
    f32 r1 = (-b - sqrtD) / (2 * a);
    f32 r2 = (-b + sqrtD) / (2 * a);
    if (r1 > r2)
        std::swap(r1, r2);
    if (r1 > 0 && r1 < limit)
    {
        root = r1;
        return true;
    }
    if (r2 > 0 && r2 < limit)
    {
        root = r2;
        return true;
    }
    return false;
}

core::vector3df normalized(core::vector3df v) { return v.normalize(); }

/// Sweeps the unit sphere of `data` against one triangle (ellipsoid space) and keeps the hit when it is the
/// nearest of the step; true when it became the nearest.
template <class Data>
bool testTriangleIntersection(Data& data, const core::triangle3df& triangle)
{
    const core::vector3df& a = triangle.A;
    const core::vector3df normal = normalized((triangle.B - a).crossProduct(triangle.C - a));
    // Only a front face turned towards the motion stops the sphere.
    if (normal.dotProduct(data.normalizedVelocity) > 0)
        return false;

    const f32 distance = normal.dotProduct(data.basePoint) - normal.dotProduct(a);
    const f32 normalVelocity = normal.dotProduct(data.velocity);
    f32 t = 1;
    core::vector3df hit;
    bool found = false;

    if (std::fabs(normalVelocity) <= 1e-6f)
    {
        if (std::fabs(distance) >= 1.0f)
            return false;
    }
    else
    {
        f32 t0 = (-1.0f - distance) / normalVelocity;
        f32 t1 = (1.0f - distance) / normalVelocity;
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > 1.0f || t1 < 0.0f)
            return false;
        t0 = t0 < 0 ? 0 : t0 > 1 ? 1 : t0;
        const core::vector3df onPlane = data.basePoint - normal + data.velocity * t0;
        if (triangle.isPointInside(onPlane))
        {
            t = t0;
            hit = onPlane;
            found = true;
        }
    }

    if (!found)
    {
        const f32 velocitySQ = data.velocity.getLengthSQ();
        // Each corner and each edge may only bring the contact earlier than the best found so far.
        if (velocitySQ != 0)
            for (const core::vector3df* corner : {&triangle.A, &triangle.B, &triangle.C})
            {
                const f32 b = 2.0f * data.velocity.dotProduct(data.basePoint - *corner);
                const f32 c = corner->getDistanceFromSQ(data.basePoint) - 1.0f;
                f32 root;
                if (lowestRoot(velocitySQ, b, c, t, root))
                {
                    t = root;
                    hit = *corner;
                    found = true;
                }
            }
        const std::pair<const core::vector3df*, const core::vector3df*> edges[] = {
            {&triangle.A, &triangle.B}, {&triangle.B, &triangle.C}, {&triangle.C, &triangle.A}};
        for (const auto& [from, to] : edges)
        {
            const core::vector3df edge = *to - *from;
            const core::vector3df toVertex = *from - data.basePoint;
            const f32 edgeSQ = edge.getLengthSQ();
            const f32 edgeVelocity = edge.dotProduct(data.velocity);
            const f32 edgeToVertex = edge.dotProduct(toVertex);
            const f32 qa = edgeSQ * -velocitySQ + edgeVelocity * edgeVelocity;
            const f32 qb = edgeSQ * (2.0f * data.velocity.dotProduct(toVertex)) - 2.0f * edgeVelocity * edgeToVertex;
            const f32 qc = edgeSQ * (1.0f - toVertex.getLengthSQ()) + edgeToVertex * edgeToVertex;
            f32 root;
            if (lowestRoot(qa, qb, qc, t, root))
            {
                const f32 along = (edgeVelocity * root - edgeToVertex) / edgeSQ;
                if (along >= 0 && along <= 1)
                {
                    t = root;
                    hit = *from + edge * along;
                    found = true;
                }
            }
        }
        if (!found)
            return false;
    }

    const f32 hitDistance = t * data.velocity.getLength();
    if (data.foundCollision && data.nearestDistance <= hitDistance)
        return false;
    data.nearestDistance = hitDistance;
    data.intersectionPoint = hit;
    data.intersectionTriangle = triangle;
    ++data.triangleHits;
    ++data.callHits;
    data.foundCollision = true;
    return true;
}

/// The world box that an ellipsoid sweeps from `from` to `to`.
core::box3df sweptBox(const core::vector3df& from, const core::vector3df& to, const core::vector3df& radius)
{
    core::box3df box(from);
    box.addInternalPoint(to);
    box.MinEdge -= radius;
    box.MaxEdge += radius;
    return box;
}

} // namespace

void CCollisionManager::fetchAround(SCollisionData& data, const core::box3df& box)
{
    core::matrix4 toEllipsoid;
    toEllipsoid.setScale(
        core::vector3df(1.0f / data.ellipsoidRadius.X, 1.0f / data.ellipsoidRadius.Y, 1.0f / data.ellipsoidRadius.Z));
    data.fetchedBox = box;
    data.fetchedCount = fetch(data.selector, box, &toEllipsoid);
}

core::vector3df CCollisionManager::collideWithWorld(SCollisionData& data, core::vector3df position,
                                                    core::vector3df velocity)
{
    const f32 veryClose = data.slidingSpeed;
    // At most six steps a pass.
    for (u32 depth = 0; depth <= 5; ++depth)
    {
        data.velocity = velocity;
        data.normalizedVelocity = normalized(velocity);
        data.basePoint = position;
        data.foundCollision = false;
        data.nearestDistance = 3.4028235e38f;

        // A slide can leave the box fetched for the straight way (up a ramp into a ceiling): then the box
        // grows to take in the step and the triangles are fetched again. The first step is the straight way.
        const core::box3df step = sweptBox(position * data.ellipsoidRadius,
                                           (position + velocity) * data.ellipsoidRadius, data.ellipsoidRadius);
        if (depth > 0 && !step.liesInside(data.fetchedBox))
        {
            core::box3df wider = data.fetchedBox;
            wider.addInternalBox(step);
            fetchAround(data, wider);
        }

        for (u32 i = 0; i < data.fetchedCount; ++i)
            if (testTriangleIntersection(data, Triangles[i]))
                data.hitNode = nodeOfFetched(i);

        if (!data.foundCollision)
            return position + velocity;

        const core::vector3df destination = position + velocity;
        core::vector3df newBase = position;
        if (data.nearestDistance >= veryClose)
        {
            core::vector3df v = normalized(velocity) * (data.nearestDistance - veryClose);
            newBase = data.basePoint + v;
            v.normalize();
            data.intersectionPoint -= v * veryClose;
        }

        const core::vector3df slideOrigin = data.intersectionPoint;
        const core::vector3df slideNormal = normalized(newBase - data.intersectionPoint);
        const core::vector3df newDestination =
            destination - slideNormal * (slideNormal.dotProduct(destination) - slideNormal.dotProduct(slideOrigin));
        const core::vector3df newVelocity = newDestination - data.intersectionPoint;
        if (newVelocity.getLength() < veryClose || depth == 5)
            return newBase;
        position = newBase;
        velocity = newVelocity;
    }
    return position;
}

core::vector3df CCollisionManager::collideEllipsoid(ITriangleSelector* selector, const core::vector3df& position,
                                                    const core::vector3df& radius, const core::vector3df& velocity,
                                                    core::triangle3df& outTriangle, core::vector3df& outHitPosition,
                                                    bool& outFalling, ISceneNode*& outNode, f32 slidingSpeed,
                                                    const core::vector3df& gravity)
{
    if (!selector || radius.X == 0 || radius.Y == 0 || radius.Z == 0)
        return position;

    SCollisionData data;
    data.ellipsoidRadius = radius;
    data.worldVelocity = velocity;
    data.worldPosition = position;
    data.slidingSpeed = slidingSpeed;
    data.selector = selector;

    // Each pass fetches the triangles around its whole way once.
    fetchAround(data, sweptBox(position, position + velocity, radius));
    core::vector3df result = collideWithWorld(data, position / radius, velocity / radius);

    outFalling = false;
    if (!gravity.equals(core::vector3df(0, 0, 0), 1e-6f))
    {
        data.worldPosition = result * radius;
        data.worldVelocity = gravity;
        data.triangleHits = 0;
        fetchAround(data, sweptBox(data.worldPosition, data.worldPosition + gravity, radius));
        result = collideWithWorld(data, result, gravity / radius);
        outFalling = data.triangleHits == 0;
    }

    // The last triangle touched in either pass, so that a wall met in mid-air is reported too.
    if (data.callHits != 0)
    {
        outTriangle.set(data.intersectionTriangle.A * radius, data.intersectionTriangle.B * radius,
                        data.intersectionTriangle.C * radius);
        outNode = data.hitNode;
    }
    outHitPosition = data.intersectionPoint * radius;
    return result * radius;
}

} // namespace kel::scene
