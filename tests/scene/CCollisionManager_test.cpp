/*
 * Exercises the collision manager in three areas: sweeping an ellipsoid through triangles,
 * converting between pixels and rays, and picking nodes by box or by triangle. Geometry reaches it
 * as triangle selectors, which also tell the node a triangle belongs to; for picking, the selector
 * has to be set on the node as well. Picking relies on absolute transformations, so the tests
 * animate the root node after placing nodes and before casting rays. Two sweeps use random moves
 * with fixed seeds, so a failing trial can be repeated, and check a geometric bound instead of
 * exact positions.
 */
#include "CollisionTesting.h"
#include "GeometryAssertions.h"
#include "SceneTesting.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ICollisionManager.h"
#include "kel/scene/ITriangleSelector.h"

#include <gtest/gtest.h>

#include <random>

namespace kel::scene
{
namespace
{

using test::near;

// The collision manager is a plain pointer obtained from the scene of the base fixture, which is
// built before this member and outlives its use.
struct CollisionFixture : test::SceneFixture
{
    ICollisionManager* collision = scene->getCollisionManager();

    /// A selector over the triangles on a node of the scene.
    RefPtr<ITriangleSelector> selectorOf(const test::Triangles& triangles, ISceneNode* node = nullptr)
    {
        // Without a node given, a new one is added for the selector, so triangles from separate
        // calls can be told apart by their nodes.
        if (!node)
            node = addNode();
        auto selector = adopt(scene->createTriangleSelector(test::meshOf(triangles).get(), node));
        // The node needs the selector too, since triangle picking starts from nodes and is handed
        // no selector.
        node->setTriangleSelector(selector.get());
        return selector;
    }
};

// The corner order decides the facing: (B - A) x (C - A) points along +Y, so the floor stops what
// comes from above and lets through what comes from below.
const core::triangle3df Floor({-10, 0, -10}, {0, 0, 10}, {10, 0, -10});

// Gathers the results of one sweep. `falling` starts as true and `node` as null, so a landing
// shows only if the sweep writes both.
struct Slide
{
    core::vector3df end;
    core::triangle3df triangle;
    core::vector3df hit;
    bool falling = true;
    ISceneNode* node = nullptr;
};

// Runs one sweep with a fixed slide distance of 0.0005, the gap kept between ellipsoid and
// surface. The expected positions below include that gap.
Slide slide(ICollisionManager& collision, ITriangleSelector* selector, const core::vector3df& position,
            const core::vector3df& radius, const core::vector3df& velocity,
            const core::vector3df& gravity = core::vector3df(0, 0, 0))
{
    Slide s;
    s.end = collision.collideEllipsoid(selector, position, radius, velocity, s.triangle, s.hit, s.falling, s.node,
                                       0.0005f, gravity);
    return s;
}

TEST(CollideEllipsoid, RestsOnTheFloorAndSlidesAlongIt)
{
    CollisionFixture f;
    auto selector = f.selectorOf({Floor});
    ISceneNode* node = selector->getSceneNodeForTriangle(0);

    // The way would lead from y = 5 to y = -5. The sphere stops at 1 + 0.0005 above the floor, and
    // the reported hit lies one radius below its centre, at 0.0005.
    Slide s = slide(*f.collision, selector.get(), {0, 5, 0}, {1, 1, 1}, {0, -10, 0});
    EXPECT_TRUE(near(s.end, {0, 1.0005f, 0}, 1e-4f));
    EXPECT_TRUE(near(s.hit, {0, 0.0005f, 0}, 1e-4f));
    EXPECT_EQ(s.triangle, Floor);
    EXPECT_EQ(s.node, node);
    EXPECT_FALSE(s.falling);

    // The downward part of the move is used up at the floor, while the sideways part of 1 is kept
    // as a slide.
    s = slide(*f.collision, selector.get(), {0, 5, 0}, {1, 1, 1}, {1, -10, 0});
    EXPECT_TRUE(near(s.end, {1, 1.0005f, 0}, 2e-3f));

    // An ellipsoid twice as tall rests twice as high.
    s = slide(*f.collision, selector.get(), {0, 5, 0}, {1, 2, 1}, {0, -10, 0});
    // The gap scales with the radius, since the sweep works in a space where the ellipsoid is a
    // unit sphere: 2 * 1.0005 = 2.001.
    EXPECT_TRUE(near(s.end, {0, 2.001f, 0}, 2e-4f));
}

TEST(CollideEllipsoid, FallsFreelyAndIgnoresBackFacesAndFlatRadii)
{
    CollisionFixture f;
    auto selector = f.selectorOf({Floor});
    const core::triangle3df untouched({7, 7, 7}, {8, 8, 8}, {9, 9, 9});

    Slide s;
    // The triangle is preset and the manager called directly, as slide() would start with a fresh
    // one. A fall that meets nothing must leave it alone.
    s.triangle = untouched;
    s.end = f.collision->collideEllipsoid(selector.get(), {0, 50, 0}, {1, 1, 1}, {0, 0, 0}, s.triangle, s.hit,
                                          s.falling, s.node, 0.0005f, {0, -1, 0});
    EXPECT_TRUE(near(s.end, {0, 49, 0}));
    EXPECT_TRUE(s.falling);
    EXPECT_EQ(s.triangle, untouched);
    EXPECT_EQ(s.node, nullptr);

    // From below the floor faces away: the ellipsoid passes through it.
    s = slide(*f.collision, selector.get(), {0, -5, 0}, {1, 1, 1}, {0, 10, 0});
    EXPECT_TRUE(near(s.end, {0, 5, 0}));

    // A radius of zero cannot be scaled to a unit sphere, and a null selector offers nothing to
    // test against. In both cases the start position comes back and the velocity is not applied.
    s = slide(*f.collision, selector.get(), {0, 5, 0}, {1, 0, 1}, {0, -10, 0});
    EXPECT_TRUE(near(s.end, {0, 5, 0}));
    s = slide(*f.collision, nullptr, {0, 5, 0}, {1, 1, 1}, {0, -10, 0});
    EXPECT_TRUE(near(s.end, {0, 5, 0}));
}

TEST(CollideEllipsoid, AWallMetInMidAirIsReportedWithItsNode)
{
    CollisionFixture f;
    // The corner order makes the wall face -X, towards the arriving sphere.
    const core::triangle3df wall({5, -100, -100}, {5, -100, 100}, {5, 100, 0});
    auto composite = adopt(f.scene->createCompositeTriangleSelector());
    auto floorSelector = f.selectorOf({Floor});
    auto wallSelector = f.selectorOf({wall});
    // The floor goes in first, so the wall is not triangle 0 of the composite and its node has to
    // be found through the right child selector.
    composite->addSelector(floorSelector.get());
    composite->addSelector(wallSelector.get());

    // The sphere stops at x = 5 - 1 = 4. Touching a wall is no support: gravity still moves it
    // down, so it counts as falling although a triangle was hit.
    const Slide s = slide(*f.collision, composite.get(), {0, 50, 0}, {1, 1, 1}, {10, 0, 0}, {0, -1, 0});
    EXPECT_TRUE(s.falling);
    EXPECT_EQ(s.triangle, wall);
    EXPECT_EQ(s.node, wallSelector->getSceneNodeForTriangle(0));
    EXPECT_NEAR(s.end.X, 4, 1e-3);
}

TEST(CollideEllipsoid, ASlideUpARampStopsAtACeilingAboveTheStraightWay)
{
    CollisionFixture f;
    test::Triangles world;
    // The ramp climbs at 45 degrees from (2, 0) to (12, 10), and the ceiling at y = 4 holds the
    // centre at or below 3. The straight way at y = 1.5 comes nowhere near the ceiling. The sphere
    // meets the ramp at about x = 2.09, and the slide from there would reach about y = 5.5, so
    // triangles along the slide must be tested as well.
    test::addQuad(world, {2, 0, -10}, {2, 0, 10}, {12, 10, 10}, {12, 10, -10});
    test::addQuad(world, {-10, 4, -10}, {20, 4, -10}, {20, 4, 10}, {-10, 4, 10});
    auto selector = f.selectorOf(world);
    const Slide s = slide(*f.collision, selector.get(), {0, 1.5f, 0}, {1, 1, 1}, {10, 0, 0});
    EXPECT_LE(s.end.Y, 3.0f);
    EXPECT_GT(s.end.X, 2.5f);
}

TEST(CollideEllipsoid, ASweptSphereNeverSinksIntoATriangle)
{
    // Whatever corner, edge or face it meets first, a unit sphere that starts in front of a triangle ends no
    // nearer to it than its radius.
    CollisionFixture f;
    std::mt19937 random(7);
    std::uniform_real_distribution<f32> coordinate(-3, 3);
    auto point = [&] { return core::vector3df(coordinate(random), coordinate(random), coordinate(random)); };
    u32 touched = 0;
    for (u32 trial = 0; trial < 6000; ++trial)
    {
        const core::triangle3df triangle(point(), point(), point());
        const core::vector3df start = point() * 2.0f;
        const core::vector3df velocity = point() * 2.0f;
        const test::Vector normal = test::Vector(triangle.getNormal());
        // Skips slivers with a very short normal, starts that already touch the triangle or nearly
        // so, moves away from its front, and starts behind its plane. What is left is a sphere in
        // front that moves towards the triangle or along it.
        if (normal.length() < 0.5 || test::distanceToTriangle(test::Vector(start), triangle) < 1.01 ||
            normal.dot(test::Vector(velocity)) > 0 || normal.dot(test::Vector(start - triangle.A)) < 0)
            continue;
        auto selector = f.selectorOf({triangle});
        const Slide s = slide(*f.collision, selector.get(), start, {1, 1, 1}, velocity);
        // The result's triangle starts out as a default one, so equality means that this sweep
        // reported a contact.
        touched += s.triangle == triangle;
        EXPECT_GE(test::distanceToTriangle(test::Vector(s.end), triangle), 0.999)
            << "trial " << trial << " from " << start.X << ' ' << start.Y << ' ' << start.Z;
    }
    // Without this the test could pass with spheres that all miss.
    EXPECT_GT(touched, 100u);
}

TEST(CollideEllipsoid, RandomMovesNeverLeaveAClosedRoomWithARamp)
{
    CollisionFixture f;
    const core::vector3df min(-20, 0, -20), max(20, 10, 20), radius(1, 2, 1);
    auto selector = adopt(
        f.scene->createOctreeTriangleSelector(test::meshOf(test::roomWithRamp(min, max, 9.5f)).get(), f.addNode(), 2));
    std::mt19937 random(11);
    std::uniform_real_distribution<f32> step(-6, 6);
    core::vector3df position(-10, 5, 0);
    for (u32 move = 0; move < 10000; ++move)
    {
        // Each move starts where the last one ended, so small errors would add up over the 10000
        // moves. Every third move adds gravity, which mixes falling with free movement.
        const core::vector3df velocity(step(random), step(random) * 0.5f, step(random));
        const core::vector3df gravity(0, move % 3 == 0 ? -3.0f : 0.0f, 0);
        position = slide(*f.collision, selector.get(), position, radius, velocity, gravity).end;
        const bool inside = position.X - radius.X > min.X - 1e-3f && position.X + radius.X < max.X + 1e-3f &&
                            position.Y - radius.Y > min.Y - 1e-3f && position.Y + radius.Y < max.Y + 1e-3f &&
                            position.Z - radius.Z > min.Z - 1e-3f && position.Z + radius.Z < max.Z + 1e-3f;
        // Stops at the first escape, because moves that start outside the room would say nothing
        // more.
        ASSERT_TRUE(inside) << "move " << move << " to " << position.X << ' ' << position.Y << ' ' << position.Z;
    }
}

TEST(CollisionPoint, CountsOnlyHitsStrictlyInsideTheSegment)
{
    CollisionFixture f;
    const core::triangle3df flat({-1, 0, -1}, {1, 0, -1}, {0, 0, 1});
    const core::triangle3df lower({-1, -5, -1}, {1, -5, -1}, {0, -5, 1});
    // The lower triangle comes first in the selector. In the first case the ray from above must
    // still report the one at y = 0, so distance decides and not order. Both triangles face down,
    // so that hit also comes from behind.
    auto selector = f.selectorOf({lower, flat});
    struct
    {
        const char* name;
        core::line3df ray;
        bool hit;
        core::vector3df point;
    } const cases[] = {
        {"through", {{0, 10, 0}, {0, -10, 0}}, true, {0, 0, 0}},
        {"nearer wins whatever the order", {{0, -10, 0}, {0, 10, 0}}, true, {0, -5, 0}},
        {"ends on it", {{0, 10, 0}, {0, 0, 0}}, false, {}},
        {"in its plane", {{-5, 0, 0}, {5, 0, 0}}, false, {}},
        {"beside it", {{5, 10, 0}, {5, -10, 0}}, false, {}},
    };
    for (const auto& c : cases)
    {
        // A recognisable value, to show that a miss leaves the caller's point as it was.
        core::vector3df point(7, 7, 7);
        core::triangle3df triangle;
        ISceneNode* node = nullptr;
        EXPECT_EQ(f.collision->getCollisionPoint(c.ray, selector.get(), point, triangle, node), c.hit) << c.name;
        if (c.hit)
        {
            EXPECT_TRUE(near(point, c.point)) << c.name;
            EXPECT_EQ(node, selector->getSceneNodeForTriangle(0)) << c.name;
        }
        else
            EXPECT_EQ(point, core::vector3df(7, 7, 7)) << c.name;
    }
    // Of two triangles sharing the edge that the ray meets, the first in the selector's order is taken.
    const core::triangle3df left({-1, 0, -1}, {0, 0, 1}, {0, 0, -1}), right({0, 0, -1}, {0, 0, 1}, {1, 0, -1});
    // The ray meets the common edge at x = 0, at the same distance for both triangles. `right` is
    // listed first and is therefore the expected one.
    auto shared = f.selectorOf({right, left});
    core::vector3df point;
    core::triangle3df triangle;
    ISceneNode* node = nullptr;
    EXPECT_TRUE(f.collision->getCollisionPoint({{0, 10, 0}, {0, -10, 0}}, shared.get(), point, triangle, node));
    EXPECT_EQ(triangle, right);
    EXPECT_FALSE(f.collision->getCollisionPoint({{0, 10, 0}, {0, -10, 0}}, nullptr, point, triangle, node));
}

/// A recording driver with a viewport of its own.
class ViewPortDriver : public test::RecordingDriver
{
public:
    const core::rect<s32>& getViewPort() const override { return viewPort; }
    core::rect<s32> viewPort{0, 0, 640, 480};
};

TEST(ScreenCoordinates, PixelsAndRaysMeetAtTheCamerasTarget)
{
    auto driver = makeRef<ViewPortDriver>();
    driver->targetSize = core::dimension2du(640, 480);
    auto fileSystem = adopt(io::createFileSystem());
    auto scene = adopt(createSceneManager(driver.get(), fileSystem.get()));
    ICollisionManager* collision = scene->getCollisionManager();
    // With no active camera there is nothing to project with: a fixed off-screen pixel and an
    // empty line come back.
    EXPECT_EQ(collision->getScreenCoordinatesFrom3DPosition({0, 0, 10}), core::vector2d<s32>(-1000, -1000));
    EXPECT_EQ(collision->getRayFromScreenCoordinates({320, 240}), core::line3df({0, 0, 0}, {0, 0, 0}));

    ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, {0, 0, 0}, {0, 0, 100});
    // Matches the viewport's 4:3 shape. The render below then builds the view, projection and
    // frustum that the conversions use.
    camera->setAspectRatio(640.0f / 480.0f);
    camera->updateAbsoluteTransformation();
    camera->render();
    EXPECT_EQ(collision->getScreenCoordinatesFrom3DPosition({0, 0, 100}), core::vector2d<s32>(320, 240));
    // A point behind the camera gets a different off-screen value from the one for a missing
    // camera, so callers can tell the two apart.
    EXPECT_EQ(collision->getScreenCoordinatesFrom3DPosition({0, 0, -100}), core::vector2d<s32>(-10000, -10000));
    // Just in front of the camera plane the pixel lies very far out, yet within what an s32 holds.
    const core::vector2d<s32> edge = collision->getScreenCoordinatesFrom3DPosition({1e6f, -1e6f, 1e-30f});
    EXPECT_GT(edge.X, 1000000);
    EXPECT_GT(edge.Y, 1000000);

    const core::line3df ray = collision->getRayFromScreenCoordinates({320, 240});
    EXPECT_TRUE(near(ray.start, {0, 0, 0}));
    EXPECT_NEAR(ray.end.X, 0, 0.5f);
    EXPECT_NEAR(ray.end.Y, 0, 0.5f);
    EXPECT_NEAR(ray.end.Z, camera->getFarValue(), 1.0f);
    // The ray through a pixel leads back to that pixel.
    const core::line3df corner = collision->getRayFromScreenCoordinates({100, 50});
    const core::vector2d<s32> back =
        collision->getScreenCoordinatesFrom3DPosition(corner.start + corner.getVector() * 0.1f);
    EXPECT_NEAR(back.X, 100, 1);
    EXPECT_NEAR(back.Y, 50, 1);
}

TEST(Picking, BoxPickingFindsTheNearestVisibleNodeInWorldUnits)
{
    CollisionFixture f;
    // Along +Z: a small far node, a near node scaled up, an invisible one in front of both.
    test::TestNode* far = f.addNode(nullptr, 1, {0, 0, 40});
    // In this test `near` is a node and hides the comparison function of the same name.
    test::TestNode* near = f.addNode(nullptr, 2, {0, 0, 20});
    near->setScale({3, 3, 3});
    test::TestNode* hidden = f.addNode(nullptr, 4, {0, 0, 5});
    hidden->setVisible(false);
    // Box picking leaves out what lies below an invisible node.
    f.addNode(hidden, 8, {0, 0, 5});
    f.scene->getRootSceneNode()->animate(0);
    const core::line3df ray({0, 0, 0}, {0, 0, 100});
    EXPECT_EQ(f.collision->getNodeFromRayByBox(ray), near);
    // The id argument is a bit mask, which is why the nodes carry 1, 2, 4 and 8: mask 1 leaves
    // just the far node, and mask 8 just the child of the hidden one.
    EXPECT_EQ(f.collision->getNodeFromRayByBox(ray, 1), far);
    EXPECT_EQ(f.collision->getNodeFromRayByBox(ray, 8), nullptr);
    EXPECT_EQ(f.collision->getNodeFromRayByBox({{0, 0, 100}, {0, 0, 0}}), far);

    // A thin node turned 45 degrees about Y, its long side along (1, 0, -1): a ray starting inside its world
    // box picks it only when it meets the node's own box, and then at the world distance to the entry point.
    CollisionFixture g;
    test::TestNode* turned = g.addNode(nullptr, -1, {0, 0, 0});
    turned->box = core::box3df(-10, -1, -1, 10, 1, 1);
    turned->setRotation({0, 45, 0});
    test::TestNode* behind = g.addNode(nullptr, -1, {23, 0, -17});
    g.scene->getRootSceneNode()->animate(0);
    // This start lies about 0.35 from the long axis, inside the node's own box.
    EXPECT_EQ(g.collision->getNodeFromRayByBox({{3, 0, -3.5f}, {3, 0, 100}}), turned);
    // This ray runs parallel to the long side about 4.2 away from it, so it misses the box of half
    // width 1 and goes on to the node at (23, 0, -17).
    EXPECT_EQ(g.collision->getNodeFromRayByBox({{3, 0, 3}, {53, 0, -47}}), behind);

    // From inside a node scaled up a hundred times the ray leaves it 100 world units on, so a small node 29
    // units on is nearer.
    CollisionFixture h;
    test::TestNode* scaled = h.addNode(nullptr, -1, {0, 0, 29});
    scaled->setScale({0.1f, 0.1f, 0.1f});
    test::TestNode* big = h.addNode(nullptr, -1, {0, 0, 0});
    big->setScale({100, 100, 100});
    h.scene->getRootSceneNode()->animate(0);
    // In the big node's own units the exit is 1 away, which would wrongly beat 29 if distances
    // were not compared in world units.
    EXPECT_EQ(h.collision->getNodeFromRayByBox({{0, 0, 0}, {0, 0, 200}}), scaled);
    EXPECT_EQ(h.collision->getNodeFromRayByBox({{0, 0, 0}, {0, 0, -200}}), big);
}

/// A node that reports itself as a terrain, whose box is in world units.
class TerrainLike : public test::TestNode
{
public:
    using TestNode::TestNode;
    ESceneNodeType getType() const override { return SCENE_NODE_TERRAIN; }
};

TEST(Picking, ATerrainsBoxIsTakenInWorldUnits)
{
    CollisionFixture f;
    auto terrain = makeRef<TerrainLike>(f.scene->getRootSceneNode(), f.scene.get(), -1, core::vector3df(100, 0, 0));
    terrain->setScale({2, 1, 2});
    // If the node's transformation were applied to this box, its X range would become 2 * 90 + 100
    // = 280 to 320, and the ray at x = 100 would miss it.
    terrain->box = core::box3df(90, -1, -10, 110, 1, 10);
    // Its triangles are in world units too.
    auto selector = adopt(
        f.scene->createTriangleSelector(test::meshOf({{{80, 0, -20}, {100, 0, 20}, {120, 0, -20}}}).get(), nullptr));
    terrain->setTriangleSelector(selector.get());
    f.scene->getRootSceneNode()->animate(0);
    EXPECT_EQ(f.collision->getNodeFromRayByBox({{100, 10, 0}, {100, -10, 0}}), terrain.get());
    core::line3df ray({100, 10, 0}, {100, -10, 0});
    core::vector3df point;
    core::triangle3df triangle;
    EXPECT_EQ(f.collision->getNodeAndCollisionPointFromRay(ray, point, triangle), terrain.get());
}

TEST(Picking, TrianglePickingShortensTheRayToTheNearestHit)
{
    CollisionFixture f;
    const core::triangle3df facing({-5, -5, 0}, {0, 5, 0}, {5, -5, 0});
    test::TestNode* hidden = f.addNode(nullptr, -1, {0, 0, 10});
    hidden->setVisible(false);
    f.selectorOf({facing}, hidden);
    // The child's world position is z = 10 + 10 = 20. Unlike box picking, triangle picking does
    // descend below an invisible node, as the second pick shows.
    test::TestNode* below = f.addNode(hidden, -1, {0, 0, 10});
    f.selectorOf({facing}, below);
    test::TestNode* nearer = f.addNode(nullptr, -1, {0, 0, 15});
    // The box is widened to enclose the triangle, so that the ray meets the node's box as well as
    // its triangle.
    nearer->box = core::box3df(-5, -5, -1, 5, 5, 1);
    below->box = nearer->box;
    f.selectorOf({facing}, nearer);
    f.scene->getRootSceneNode()->animate(0);

    core::line3df ray({0, 0, 0}, {0, 0, 100});
    core::vector3df point;
    core::triangle3df triangle;
    EXPECT_EQ(f.collision->getNodeAndCollisionPointFromRay(ray, point, triangle), nearer);
    EXPECT_TRUE(near(point, {0, 0, 15}));
    EXPECT_TRUE(near(ray.end, {0, 0, 15}));

    nearer->setVisible(false);
    // The ray is set up anew because the first pick cut it off at z = 15, which would leave the
    // triangle at z = 20 out of reach.
    ray = core::line3df({0, 0, 0}, {0, 0, 100});
    EXPECT_EQ(f.collision->getNodeAndCollisionPointFromRay(ray, point, triangle), below);
    EXPECT_TRUE(near(point, {0, 0, 20}));

    // A miss must change neither the ray nor the point, so a caller can go on using both.
    core::line3df miss({50, 0, 0}, {50, 0, 100});
    point = core::vector3df(1, 2, 3);
    EXPECT_EQ(f.collision->getNodeAndCollisionPointFromRay(miss, point, triangle), nullptr);
    EXPECT_EQ(miss, core::line3df({50, 0, 0}, {50, 0, 100}));
    EXPECT_EQ(point, core::vector3df(1, 2, 3));
}

} // namespace
} // namespace kel::scene
