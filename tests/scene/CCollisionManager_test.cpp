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

struct CollisionFixture : test::SceneFixture
{
    ICollisionManager* collision = scene->getCollisionManager();

    /// A selector over the triangles on a node of the scene.
    RefPtr<ITriangleSelector> selectorOf(const test::Triangles& triangles, ISceneNode* node = nullptr)
    {
        if (!node)
            node = addNode();
        auto selector = adopt(scene->createTriangleSelector(test::meshOf(triangles).get(), node));
        node->setTriangleSelector(selector.get());
        return selector;
    }
};

const core::triangle3df Floor({-10, 0, -10}, {0, 0, 10}, {10, 0, -10});

struct Slide
{
    core::vector3df end;
    core::triangle3df triangle;
    core::vector3df hit;
    bool falling = true;
    ISceneNode* node = nullptr;
};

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

    Slide s = slide(*f.collision, selector.get(), {0, 5, 0}, {1, 1, 1}, {0, -10, 0});
    EXPECT_TRUE(near(s.end, {0, 1.0005f, 0}, 1e-4f));
    EXPECT_TRUE(near(s.hit, {0, 0.0005f, 0}, 1e-4f));
    EXPECT_EQ(s.triangle, Floor);
    EXPECT_EQ(s.node, node);
    EXPECT_FALSE(s.falling);

    s = slide(*f.collision, selector.get(), {0, 5, 0}, {1, 1, 1}, {1, -10, 0});
    EXPECT_TRUE(near(s.end, {1, 1.0005f, 0}, 2e-3f));

    // An ellipsoid twice as tall rests twice as high.
    s = slide(*f.collision, selector.get(), {0, 5, 0}, {1, 2, 1}, {0, -10, 0});
    EXPECT_TRUE(near(s.end, {0, 2.001f, 0}, 2e-4f));
}

TEST(CollideEllipsoid, FallsFreelyAndIgnoresBackFacesAndFlatRadii)
{
    CollisionFixture f;
    auto selector = f.selectorOf({Floor});
    const core::triangle3df untouched({7, 7, 7}, {8, 8, 8}, {9, 9, 9});

    Slide s;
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

    s = slide(*f.collision, selector.get(), {0, 5, 0}, {1, 0, 1}, {0, -10, 0});
    EXPECT_TRUE(near(s.end, {0, 5, 0}));
    s = slide(*f.collision, nullptr, {0, 5, 0}, {1, 1, 1}, {0, -10, 0});
    EXPECT_TRUE(near(s.end, {0, 5, 0}));
}

TEST(CollideEllipsoid, AWallMetInMidAirIsReportedWithItsNode)
{
    CollisionFixture f;
    const core::triangle3df wall({5, -100, -100}, {5, -100, 100}, {5, 100, 0});
    auto composite = adopt(f.scene->createCompositeTriangleSelector());
    auto floorSelector = f.selectorOf({Floor});
    auto wallSelector = f.selectorOf({wall});
    composite->addSelector(floorSelector.get());
    composite->addSelector(wallSelector.get());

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
        if (normal.length() < 0.5 || test::distanceToTriangle(test::Vector(start), triangle) < 1.01 ||
            normal.dot(test::Vector(velocity)) > 0 || normal.dot(test::Vector(start - triangle.A)) < 0)
            continue;
        auto selector = f.selectorOf({triangle});
        const Slide s = slide(*f.collision, selector.get(), start, {1, 1, 1}, velocity);
        touched += s.triangle == triangle;
        EXPECT_GE(test::distanceToTriangle(test::Vector(s.end), triangle), 0.999)
            << "trial " << trial << " from " << start.X << ' ' << start.Y << ' ' << start.Z;
    }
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
        const core::vector3df velocity(step(random), step(random) * 0.5f, step(random));
        const core::vector3df gravity(0, move % 3 == 0 ? -3.0f : 0.0f, 0);
        position = slide(*f.collision, selector.get(), position, radius, velocity, gravity).end;
        const bool inside = position.X - radius.X > min.X - 1e-3f && position.X + radius.X < max.X + 1e-3f &&
                            position.Y - radius.Y > min.Y - 1e-3f && position.Y + radius.Y < max.Y + 1e-3f &&
                            position.Z - radius.Z > min.Z - 1e-3f && position.Z + radius.Z < max.Z + 1e-3f;
        ASSERT_TRUE(inside) << "move " << move << " to " << position.X << ' ' << position.Y << ' ' << position.Z;
    }
}

} // namespace
} // namespace kel::scene
