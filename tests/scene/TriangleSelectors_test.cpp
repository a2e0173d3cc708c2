/*
 * Checks triangle selectors of the plain mesh, octree, bounding box, animated mesh and composite
 * kinds. The tests build meshes from triangles they keep, query a selector through `all`, `inBox`
 * and `alongLine`, and compare the answers with the kept triangles. Two tests shoot rays through
 * the collision manager and judge the hits, one by a separate search over world-space triangles,
 * the other by a loop over the selector's own line query. Others cover limited room, removed
 * nodes, composites that change or would contain themselves, and the octree's cells. No frame is
 * drawn here, so a test that moves a node calls `updateAbsoluteTransformation` itself before it
 * queries.
 */
#include "CapturingLogger.h"
#include "CollisionTesting.h"
#include "GeometryAssertions.h"
#include "SceneTesting.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/IAnimatedMeshSceneNode.h"
#include "kel/scene/ICollisionManager.h"
#include "kel/scene/ITriangleSelector.h"
#include "scene/collision/COctreeTriangleSelector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace kel::scene
{
namespace
{

using test::near;
using test::Triangles;

/// What a query with room for `room` triangles returned.
template <class... Query>
Triangles ask(const ITriangleSelector& selector, s32 room, const Query&... query)
{
    // At least one element is allocated, so that `data()` points at real storage even when `room`
    // is 0; the selector is still told the true room.
    Triangles out(size_t(std::max(room, 1)));
    // A selector that never writes the count leaves -1, which turns into a huge size in the
    // `resize` below and makes it throw, so the omission cannot pass as an empty answer.
    s32 count = -1;
    selector.getTriangles(out.data(), room, count, query...);
    out.resize(size_t(count));
    return out;
}

// The type of the last argument picks the `getTriangles` overload: a matrix pointer asks for the
// whole set, a box or a line for a filtered one. The default room of 1000 exceeds the triangle
// counts of the meshes queried with it.
Triangles all(const ITriangleSelector& selector, s32 room = 1000, const core::matrix4* transform = nullptr)
{
    return ask(selector, room, transform);
}

Triangles inBox(const ITriangleSelector& selector, const core::box3df& box, s32 room = 1000)
{
    return ask(selector, room, box);
}

Triangles alongLine(const ITriangleSelector& selector, const core::line3df& line, s32 room = 1000)
{
    return ask(selector, room, line);
}

/// `count` triangles of edges up to `size` scattered in the cube ±`extent`.
Triangles scattered(u32 seed, u32 count, f32 extent, f32 size)
{
    // The seed makes runs repeatable with one standard library, but the distributions may give
    // other values with another, so the tests must not rely on particular coordinates. Each corner
    // lies within `size` of the centre on each axis: with extent 30 and size 12 the corners reach
    // as far as 42.
    std::mt19937 random(seed);
    std::uniform_real_distribution<f32> centre(-extent, extent), offset(-size, size);
    Triangles triangles;
    for (u32 i = 0; i < count; ++i)
    {
        const core::vector3df c(centre(random), centre(random), centre(random));
        auto corner = [&] { return c + core::vector3df(offset(random), offset(random), offset(random)); };
        triangles.emplace_back(corner(), corner(), corner());
    }
    return triangles;
}

// Corners keep their order, so the result can be compared corner by corner with what a selector
// returns.
core::triangle3df through(const core::matrix4& m, const core::triangle3df& t)
{
    core::triangle3df out;
    m.transformVect(out.A, t.A);
    m.transformVect(out.B, t.B);
    m.transformVect(out.C, t.C);
    return out;
}

/// The twelve triangles of a box's faces, as the bounding-box selector numbers them.
Triangles boxFaces(const core::box3df& box)
{
    core::vector3df c[8];
    box.getCorners(c);
    // Tests compare this list element by element, so the order of the rows and of the three
    // corners within a row both matter. The numbers index the corners in the order `getCorners`
    // writes them.
    const u8 faces[12][3] = {{3, 0, 2}, {3, 1, 0}, {3, 2, 7}, {7, 2, 6}, {7, 6, 4}, {5, 7, 4},
                             {5, 4, 0}, {5, 0, 1}, {1, 3, 7}, {1, 7, 5}, {0, 6, 2}, {0, 4, 6}};
    Triangles out;
    for (const auto& f : faces)
        out.emplace_back(c[f[0]], c[f[1]], c[f[2]]);
    return out;
}

// Each ray is solved twice: by the collision manager through a selector, and by a plain loop over
// the same triangles in world space that uses no selector. Only rays with a clear answer are
// compared, and the counts at the end make sure that enough of them remain.
TEST(TriangleSelectors, RandomRaysAgreeWithABruteForceThroughEverySelectorKind)
{
    test::SceneFixture f;
    ICollisionManager* collision = f.scene->getCollisionManager();
    auto placed = [&](const core::vector3df& position, const core::vector3df& rotation, const core::vector3df& scale)
    {
        test::TestNode* node = f.addNode(nullptr, -1, position);
        node->setRotation(rotation);
        node->setScale(scale);
        node->updateAbsoluteTransformation();
        return node;
    };
    test::TestNode* meshNode = placed({5, -3, 2}, {10, 20, 30}, {1.5f, 0.7f, 1.2f});
    test::TestNode* octreeNode = placed({-4, 6, 1}, {-30, 45, 5}, {0.8f, 1.3f, 1});
    test::TestNode* boxNode = placed({20, 10, -15}, {0, 30, 0}, {2, 1, 3});
    // The box has to be in place before `boxFaces` reads it for the judge's world below, or the
    // judge and the selector would work on different boxes.
    boxNode->box = core::box3df(-4, -3, -2, 4, 3, 2);
    const Triangles meshTriangles = scattered(1, 150, 30, 12);
    const Triangles octreeTriangles = scattered(2, 400, 30, 8);

    auto meshSelector = adopt(f.scene->createTriangleSelector(test::meshOf(meshTriangles).get(), meshNode));
    auto octreeSelector =
        adopt(f.scene->createOctreeTriangleSelector(test::meshOf(octreeTriangles).get(), octreeNode, 4));
    auto boxSelector = adopt(f.scene->createTriangleSelectorFromBoundingBox(boxNode));
    // A composite within a composite, so that owners must be found through two levels. Its members
    // come in the order mesh, octree, box, the same order in which `allWorld` is put together.
    auto inner = adopt(f.scene->createCompositeTriangleSelector());
    inner->addSelector(octreeSelector.get());
    inner->addSelector(boxSelector.get());
    auto composite = adopt(f.scene->createCompositeTriangleSelector());
    composite->addSelector(meshSelector.get());
    composite->addSelector(inner.get());

    // The judge's world: each node's triangles through its transformation, with the node they belong to.
    std::vector<std::pair<core::triangle3df, ISceneNode*>> meshWorld, octreeWorld, boxWorld;
    for (const auto& t : meshTriangles)
        meshWorld.emplace_back(through(meshNode->getAbsoluteTransformation(), t), meshNode);
    for (const auto& t : octreeTriangles)
        octreeWorld.emplace_back(through(octreeNode->getAbsoluteTransformation(), t), octreeNode);
    for (const auto& t : boxFaces(boxNode->box))
        boxWorld.emplace_back(through(boxNode->getAbsoluteTransformation(), t), boxNode);
    auto allWorld = meshWorld;
    allWorld.insert(allWorld.end(), octreeWorld.begin(), octreeWorld.end());
    allWorld.insert(allWorld.end(), boxWorld.begin(), boxWorld.end());

    struct
    {
        const char* name;
        ITriangleSelector* selector;
        const std::vector<std::pair<core::triangle3df, ISceneNode*>>* world;
    } const kinds[] = {{"mesh", meshSelector.get(), &meshWorld},
                       {"octree", octreeSelector.get(), &octreeWorld},
                       {"bounding box", boxSelector.get(), &boxWorld},
                       {"composite", composite.get(), &allWorld}};

    std::mt19937 random(3);
    std::uniform_real_distribution<f32> coordinate(-45, 45);
    // The generator runs on from one kind to the next, so each kind meets its own thousand rays.
    for (const auto& kind : kinds)
    {
        u32 hits = 0, judged = 0;
        for (u32 ray = 0; ray < 1000; ++ray)
        {
            const core::line3df line(core::vector3df(coordinate(random), coordinate(random), coordinate(random)),
                                     core::vector3df(coordinate(random), coordinate(random), coordinate(random)));
            const test::Vector start(line.start), end(line.end);
            // The nearest crossing; a ray that grazes an edge or meets two triangles at nearly the same place
            // has no sure answer in single precision and is left out.
            f64 best = 2, second = 2, bestInside = 1;
            // `best` and `second` are fractions of the segment's length, so their starting value 2
            // stands for no crossing. With a single crossing at 0.5 the gap to `second` is 1.5,
            // and the ray is not mistaken for an ambiguous one.
            const std::pair<core::triangle3df, ISceneNode*>* nearest = nullptr;
            bool grazes = false;
            for (const auto& entry : *kind.world)
                if (const auto c = test::crossing(start, end, entry.first))
                {
                    // A negative `inside` is a miss, and a value near zero lies at an edge on
                    // either side. The flag is raised before misses are skipped, because single
                    // precision may count a narrow miss as a hit, and it is raised for farther
                    // triangles too.
                    grazes |= std::fabs(c->inside) < 1e-4;
                    if (c->inside < 0)
                        continue;
                    // The old nearest becomes the runner-up. Crossings at 0.6, 0.3 and 0.4 give
                    // best 0.6, then best 0.3 with second 0.6, then second 0.4, so the gap tested
                    // below is 0.1.
                    if (c->along < best)
                    {
                        second = best;
                        best = c->along;
                        bestInside = c->inside;
                        nearest = &entry;
                    }
                    else
                        second = std::min(second, c->along);
                }
            // Crossings within 1e-4 of either end of the segment are dropped as well, since
            // rounding decides whether they still belong to it. A ray that meets nothing has no
            // `nearest` and stays in, so that false hits are caught too.
            if (grazes || (nearest && (second - best < 1e-4 || best < 1e-4 || best > 1 - 1e-4 || bestInside < 1e-4)))
                continue;
            ++judged;
            core::vector3df point;
            core::triangle3df triangle;
            ISceneNode* node = nullptr;
            const bool hit = collision->getCollisionPoint(line, kind.selector, point, triangle, node);
            // Stops the test at the first disagreement, because `nearest` is dereferenced further
            // down and is null when the judge found no hit.
            ASSERT_EQ(hit, nearest != nullptr) << kind.name << " ray " << ray;
            if (!hit)
                continue;
            ++hits;
            const test::Vector expected = start + (end - start) * best;
            EXPECT_NEAR(point.X, expected.x, 1e-3) << kind.name << " ray " << ray;
            EXPECT_NEAR(point.Y, expected.y, 1e-3) << kind.name << " ray " << ray;
            EXPECT_NEAR(point.Z, expected.z, 1e-3) << kind.name << " ray " << ray;
            EXPECT_TRUE(near(triangle.A, nearest->first.A, 1e-3f)) << kind.name << " ray " << ray;
            EXPECT_EQ(node, nearest->second) << kind.name << " ray " << ray;
        }
        // Guards against an empty success: were the filter to drop too many rays, or nearly all of
        // them to miss, the comparisons above would prove little.
        EXPECT_GT(judged, 900u) << kind.name;
        EXPECT_GT(hits, 20u) << kind.name;
    }
}

/// The nearest hit among the triangles of the selector's line query, tried one by one in their order: what a
/// ray hit through any selector must answer.
struct SequentialHit
{
    bool found = false;
    core::vector3df point;
    core::triangle3df triangle;
    // Later triangles hit at exactly the squared distance of the current best. A nearer hit sets
    // the count back to 0, so it tells whether order decided the final answer.
    u32 ties = 0;
};

// Depends on the selector's line query for its candidates and their order, so it checks how a ray
// picks among them, not whether the query finds the right ones.
SequentialHit hitOneByOne(const ITriangleSelector& selector, const core::line3df& ray)
{
    core::vector3df direction = ray.getVector();
    direction.normalize();
    // Starting from one end and growing to the other gives a valid box whichever way the ray
    // points.
    core::box3df segmentBox(ray.start);
    segmentBox.addInternalPoint(ray.end);
    SequentialHit out;
    f32 best = 3.4028235e38f;
    // The room equals the selector's full triangle count, so no candidate is cut off.
    for (const core::triangle3df& triangle : alongLine(selector, ray, selector.getTriangleCount()))
    {
        core::vector3df hit;
        if (triangle.isTotalOutsideBox(segmentBox) || !triangle.getIntersectionWithLine(ray.start, direction, hit))
            continue;
        // The intersection is with the endless line, and these two distances confine it to the
        // segment. For a ray from X = 0 to X = 10, a hit at 12 fails with 144 >= 100 from the
        // start, and one at -3 with 169 >= 100 from the end. A hit exactly on either end fails
        // too, at 100 >= 100.
        const f32 toStart = hit.getDistanceFromSQ(ray.start);
        if (toStart >= ray.getLengthSQ() || hit.getDistanceFromSQ(ray.end) >= ray.getLengthSQ())
            continue;
        if (toStart == best)
            ++out.ties;
        // Strictly less, so among equal distances the first triangle in query order stays. The ray
        // hit through the selector must settle ties the same way.
        if (toStart < best)
        {
            best = toStart;
            out = {true, hit, triangle, 0};
        }
    }
    return out;
}

// Compares the ray hit with `hitOneByOne` on a mesh full of awkward cases, once without a node and
// once under a turned and unevenly scaled one. Because the returned triangle is compared as well,
// a tie resolved in another order fails even though the point is the same.
TEST(TriangleSelectors, OctreeRayHitsAreThoseOfItsLineQueryTakenOneByOne)
{
    // Rays graze edges and corners, where the exact test's tolerance decides, and meet fans and copies of
    // triangles at one point, where the order decides; slivers, lines and points are there to be passed over.
    Triangles triangles = scattered(7, 300, 30, 8);
    const core::vector3df hub(5, 2, 5);
    for (u32 i = 0; i < 48; ++i)
    {
        // The step 0.1309 is about a 48th of a full turn, so the fan closes around the hub. A ray
        // through the hub meets many triangles at one point.
        const f32 a = f32(i) * 0.1309f, b = f32(i + 1) * 0.1309f;
        triangles.emplace_back(hub, hub + core::vector3df(9 * std::cos(a), 3 * std::sin(a), 9 * std::sin(a)),
                               hub + core::vector3df(9 * std::cos(b), 3 * std::sin(b), 9 * std::sin(b)));
    }
    // Twenty copies of one triangle, so that any ray that hits one hits the others at exactly the
    // same distance.
    for (u32 i = 0; i < 20; ++i)
        triangles.emplace_back(core::vector3df(-20, -3, 4), core::vector3df(-12, 5, 6), core::vector3df(-14, -6, 12));
    for (u32 i = 0; i < 30; ++i)
    {
        // Each step equals the triangle's width, so the second corner of one is the first corner
        // of the next: a ray at X = -23.5, Y = 10, Z = -20 meets the first two at their shared
        // corner.
        const f32 x = -25 + f32(i) * 1.5f;
        triangles.emplace_back(core::vector3df(x, 10, -20), core::vector3df(x + 1.5f, 10, -20),
                               core::vector3df(x, 11, -19));
        const core::vector3df from(x, -10, -18), to(x + 20, 3, -9);
        triangles.emplace_back(from, to, (from + to) * 0.5f + core::vector3df(0, std::nextafter(0.0f, 1.0f), 0));
        // The third corner is the midpoint of the other two, so the triangle is a line without
        // area.
        triangles.emplace_back(from, to, (from + to) * 0.5f);
    }
    // Needles, whose sharp tips the tolerance stretches out along their length.
    for (u32 i = 0; i < 12; ++i)
    {
        // The width doubles from 0.0002 to about 0.41 over the twelve needles while the length
        // stays 20, which covers tips from extremely sharp to moderately so.
        const f32 y = 20 + f32(i), width = 2e-4f * f32(1 << i);
        triangles.emplace_back(core::vector3df(-30, y, 30), core::vector3df(-10, y, 30),
                               core::vector3df(-30, y + width, 30));
    }
    triangles.emplace_back(core::vector3df(1, 1, 1), core::vector3df(1, 1, 1), core::vector3df(1, 1, 1));
    // Comparisons with NaN are false, so a bounds test written the wrong way round could lose or
    // keep this triangle by accident. The rays aimed at the triangles' corners below carry the NaN
    // as well.
    triangles.emplace_back(core::vector3df(std::nanf(""), 0, 0), core::vector3df(0, 1, 0), core::vector3df(0, 0, 1));

    test::SceneFixture f;
    ICollisionManager* collision = f.scene->getCollisionManager();
    test::TestNode* turned = f.addNode(nullptr, -1, {3, -2, 7});
    turned->setRotation({25, -40, 10});
    turned->setScale({1.3f, 0.6f, 2});
    turned->updateAbsoluteTransformation();
    const auto mesh = test::meshOf(triangles);
    // The casts give both list entries one type; a bare `nullptr` beside a `TestNode*` would leave
    // the loop's list without a common type.
    for (ISceneNode* node : {static_cast<ISceneNode*>(nullptr), static_cast<ISceneNode*>(turned)})
    {
        auto selector = adopt(f.scene->createOctreeTriangleSelector(mesh.get(), node, 8));
        const core::matrix4 world = node ? node->getAbsoluteTransformation() : core::matrix4();
        std::vector<core::line3df> rays;
        std::mt19937 random(11);
        std::uniform_real_distribution<f32> coordinate(-45, 45), unit(-1, 1);
        for (u32 i = 0; i < 1500; ++i)
            rays.emplace_back(core::vector3df(coordinate(random), coordinate(random), coordinate(random)),
                              core::vector3df(coordinate(random), coordinate(random), coordinate(random)));
        // Along an axis, just past and just short of the needles' tips.
        for (u32 i = 0; i < 12; ++i)
            for (const f32 beyond : {-1e-3f, -1e-5f, 0.0f, 1e-6f, 1e-5f, 1e-4f, 1e-3f})
            {
                // The needles lie in the plane Z = 30 with their tips at X = -10, and each ray
                // crosses that plane squarely. At 10 a float step is about 9.5e-7, so the offset
                // 1e-6 moves the ray by a single step beyond the tip.
                core::vector3df from(-10 + beyond, 20 + f32(i), 10), to(-10 + beyond, 20 + f32(i), 50);
                world.transformVect(from);
                world.transformVect(to);
                rays.emplace_back(from, to);
                if (!node)
                    rays.emplace_back(core::vector3df(-10 + beyond, 20 + f32(i), 10),
                                      core::vector3df(-10 + beyond, 20 + f32(i), 50));
            }
        for (const core::triangle3df& t : triangles)
            for (const core::vector3df& target : {t.A, t.B, t.C, (t.A + t.B) * 0.5f, (t.B + t.C) * 0.5f})
            {
                // The target is moved into world space first, then the ray is laid through it 20
                // units to either side in a random direction. The expected hit thus sits in the
                // middle of the segment, clear of the ends where hits are refused.
                core::vector3df at, away(unit(random), unit(random), unit(random));
                world.transformVect(at, target);
                away.normalize();
                rays.emplace_back(at + away * 20, at - away * 20);
            }
        u32 hits = 0, ties = 0;
        for (const core::line3df& ray : rays)
        {
            const SequentialHit expected = hitOneByOne(*selector, ray);
            core::vector3df point;
            core::triangle3df triangle;
            ISceneNode* owner = nullptr;
            ASSERT_EQ(collision->getCollisionPoint(ray, selector.get(), point, triangle, owner), expected.found)
                << (node ? "turned" : "still") << " ray from " << ray.start.X << ' ' << ray.start.Y << ' '
                << ray.start.Z;
            if (!expected.found)
                continue;
            ++hits;
            ties += expected.ties > 0;
            EXPECT_EQ(point, expected.point);
            EXPECT_EQ(triangle, expected.triangle);
            // In the run without a node the owner has to come back null.
            EXPECT_EQ(owner, node);
        }
        // Both counts keep the test meaningful: without enough ties the order of equal hits would
        // go unchecked.
        EXPECT_GT(hits, 600u);
        EXPECT_GT(ties, 40u);
    }
}

// The three triangles stand at X = 1, 2 and 3, and the node moves them to 11, 12 and 13 in world
// space. The numbers below follow from that.
TEST(TriangleSelectors, QueriesKeepToTheRoomGivenAndTakeTheTransform)
{
    test::SceneFixture f;
    test::TestNode* node = f.addNode(nullptr, -1, {10, 0, 0});
    node->updateAbsoluteTransformation();
    const Triangles triangles = {
        {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}}, {{2, 0, 0}, {2, 1, 0}, {2, 0, 1}}, {{3, 0, 0}, {3, 1, 0}, {3, 0, 1}}};
    auto mesh = test::meshOf(triangles);
    auto plain = adopt(f.scene->createTriangleSelector(mesh.get(), node));
    auto octree = adopt(f.scene->createOctreeTriangleSelector(mesh.get(), node, 0));
    core::matrix4 twice;
    twice.setScale(core::vector3df(2, 2, 2));
    const core::box3df everything(-100, -100, -100, 100, 100, 100);
    for (ITriangleSelector* selector : {plain.get(), octree.get()})
    {
        EXPECT_EQ(selector->getTriangleCount(), 3);
        EXPECT_EQ(all(*selector, 2).size(), 2u);
        EXPECT_TRUE(all(*selector, 0).empty());
        EXPECT_EQ(inBox(*selector, everything, 2).size(), 2u);
        EXPECT_TRUE(inBox(*selector, everything, 0).empty());
        // The line runs through all three triangles, so the answer is empty only because there is
        // no room.
        EXPECT_TRUE(alongLine(*selector, core::line3df({0, 0.5f, 0.2f}, {20, 0.5f, 0.2f}), 0).empty());
        // The given transform comes after the node's own: (1 + 10) * 2 = 22. The other order would
        // give 1 * 2 + 10 = 12.
        EXPECT_TRUE(near(all(*selector, 1, &twice)[0].A, {22, 0, 0}));
        EXPECT_TRUE(near(all(*selector, 1)[0].A, {11, 0, 0}));
        // A point on a face of the box counts as inside; the box and line are in world space.
        EXPECT_EQ(inBox(*selector, core::box3df(13, 1, 1, 20, 5, 5)).size(), 1u);
        // Shows that the box is taken in world space. In the mesh's own space it would contain all
        // three triangles, but in the world they begin at X = 11, beyond its end at 10.5.
        EXPECT_TRUE(inBox(*selector, core::box3df(0, 0, 0, 10.5f, 1, 1)).empty());
    }
    // A node flattened to nothing has no inverse: no box or line can be told apart, so every triangle comes.
    node->setScale({0, 1, 1});
    node->updateAbsoluteTransformation();
    for (ITriangleSelector* selector : {plain.get(), octree.get()})
    {
        // The box lies far from the mesh, so all three triangles can come only from the query
        // giving up its filter.
        EXPECT_EQ(inBox(*selector, core::box3df(500, 500, 500, 501, 501, 501)).size(), 3u);
        EXPECT_EQ(alongLine(*selector, core::line3df({500, 500, 500}, {501, 501, 501})).size(), 3u);
    }
    // The inverse has to exist again for the checks that follow, as they rely on filtering.
    node->setScale({1, 1, 1});
    node->updateAbsoluteTransformation();
    // The plain line query is the box query of the segment's box; the octree's gives whole cells.
    EXPECT_EQ(alongLine(*plain, core::line3df({12, 0.2f, 0.2f}, {12, 0.3f, 0.3f})).size(), 1u);
    // Each triangle spans Y from 0 to 1 across the middle of the mesh, so none fits into one
    // octant. All three stay in the root cell and come together.
    EXPECT_EQ(alongLine(*octree, core::line3df({12, 0.2f, 0.2f}, {12, 0.3f, 0.3f})).size(), 3u);
    // The plain selector rejects a triangle only when its three points lie beyond one face.
    const Triangles spread = {{{5, 0, 0}, {0, 5, 0}, {0, 0, 5}}};
    auto spreadSelector = adopt(f.scene->createTriangleSelector(test::meshOf(spread).get(), nullptr));
    // The triangle lies in the plane X + Y + Z = 5, while the box's farthest corner adds up to 3,
    // so the two never touch. It is returned all the same, because no single face has all three
    // corners beyond it: past X = 1 lies only the first.
    EXPECT_EQ(inBox(*spreadSelector, core::box3df(-1, -1, -1, 1, 1, 1)).size(), 1u);
    // A mesh far from the origin: its box still reaches the origin, yet a query in between finds nothing.
    const Triangles far = {{{100, 0, 0}, {101, 1, 0}, {100, 0, 1}}};
    auto farSelector = adopt(f.scene->createTriangleSelector(test::meshOf(far).get(), nullptr));
    EXPECT_TRUE(inBox(*farSelector, core::box3df(50, -1, -1, 51, 1, 1)).empty());
}

// Both selectors are compared with the source triangles and not just with each other, so an error
// shared by the two index widths would show as well.
TEST(TriangleSelectors, ThirtyTwoBitIndicesGiveTheSameTriangles)
{
    test::SceneFixture f;
    const Triangles triangles = scattered(5, 20, 10, 3);
    auto wide = adopt(f.scene->createTriangleSelector(test::meshOf(triangles, video::INDEX_32_BIT).get(), nullptr));
    auto narrow = adopt(f.scene->createTriangleSelector(test::meshOf(triangles).get(), nullptr));
    EXPECT_EQ(all(*wide), triangles);
    EXPECT_EQ(all(*narrow), triangles);
}

TEST(TriangleSelectors, AnAnimatedNodesSelectorFollowsItsWholeFrame)
{
    test::SceneFixture f;
    auto frames = makeRef<CFrameListMesh>();
    // Each frame is one triangle at X equal to the frame's number, so the X of a corner tells
    // which frame was used.
    for (f32 x : {0.0f, 1.0f, 2.0f})
        frames->addMesh(test::meshOf({{{x, 0, 0}, {x, 1, 0}, {x, 0, 1}}}).get());
    IAnimatedMeshSceneNode* node = f.scene->addAnimatedMeshSceneNode(frames.get());
    node->updateAbsoluteTransformation();
    auto selector = adopt(f.scene->createTriangleSelector(node));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(all(*selector)[0].A, core::vector3df(0, 0, 0));
    // Nothing is drawn between this call and the query, so the selector has to look up the frame
    // when it is asked. Frame 1.7 is cut down to 1, neither rounded to 2 nor blended.
    node->setCurrentFrame(1.7f);
    EXPECT_EQ(all(*selector)[0].A, core::vector3df(1, 0, 0));
    EXPECT_EQ(inBox(*selector, core::box3df(0.5f, -1, -1, 1.5f, 1, 1)).size(), 1u);
    node->setCurrentFrame(2);
    EXPECT_EQ(alongLine(*selector, core::line3df({2, 0.1f, 0.1f}, {2, 0.2f, 0.2f})).size(), 1u);
    EXPECT_EQ(f.scene->createTriangleSelector(static_cast<IAnimatedMeshSceneNode*>(nullptr)), nullptr);
    // A node that was given no mesh yields no selector, just as a null node does.
    EXPECT_EQ(f.scene->createTriangleSelector(
                  f.scene->addAnimatedMeshSceneNode(nullptr, nullptr, -1, {}, {}, {1, 1, 1}, true)),
              nullptr);
}

TEST(TriangleSelectors, BoundingBoxSelectorFollowsTheNodesBox)
{
    test::SceneFixture f;
    test::TestNode* node = f.addNode();
    node->updateAbsoluteTransformation();
    auto selector = adopt(f.scene->createTriangleSelectorFromBoundingBox(node));
    const Triangles faces = boxFaces(node->box);
    EXPECT_EQ(all(*selector), faces);
    // The box and line queries do not filter here: even a region far from the node brings all
    // twelve triangles.
    EXPECT_EQ(inBox(*selector, core::box3df(50, 50, 50, 60, 60, 60)), faces);
    EXPECT_EQ(alongLine(*selector, core::line3df({50, 50, 50}, {60, 60, 60})), faces);
    // The box changes after the selector was made, so the faces must be worked out at each query
    // and not once at creation.
    node->box = core::box3df(0, 0, 0, 2, 3, 4);
    EXPECT_EQ(all(*selector), boxFaces(node->box));
    EXPECT_EQ(f.scene->createTriangleSelectorFromBoundingBox(nullptr), nullptr);
}

// The selector outlives its node through the reference held here. It has to notice the removal and
// answer with nothing, alone as well as through a composite.
TEST(TriangleSelectors, ASelectorWhoseNodeIsGoneAnswersNothing)
{
    test::SceneFixture f;
    test::TestNode* node = f.addNode();
    auto selector = adopt(f.scene->createTriangleSelector(test::meshOf(scattered(1, 5, 3, 1)).get(), node));
    auto composite = adopt(f.scene->createCompositeTriangleSelector());
    composite->addSelector(selector.get());
    node->setTriangleSelector(selector.get());
    EXPECT_EQ(composite->getSceneNodeForTriangle(0), node);
    // From here on only the selectors are asked; the raw node pointer is not used again.
    node->remove();
    EXPECT_EQ(selector->getTriangleCount(), 0);
    EXPECT_TRUE(all(*composite).empty());
    EXPECT_TRUE(inBox(*composite, core::box3df(-10, -10, -10, 10, 10, 10)).empty());
    EXPECT_EQ(composite->getSceneNodeForTriangle(0), nullptr);
}

TEST(TriangleSelectors, CompositeFillsMemberByMemberAndNamesEachTrianglesNode)
{
    test::SceneFixture f;
    ISceneNode* nodes[3] = {f.addNode(), f.addNode(), f.addNode()};
    RefPtr<ITriangleSelector> members[3];
    // Unequal counts, so that a wrong offset from one member to the next shows up as a wrong owner
    // or triangle.
    const u32 counts[3] = {3, 5, 2};
    for (u32 i = 0; i < 3; ++i)
        members[i] =
            adopt(f.scene->createTriangleSelector(test::meshOf(scattered(i, counts[i], 5, 1)).get(), nodes[i]));
    auto composite = adopt(f.scene->createCompositeTriangleSelector());
    EXPECT_EQ(composite->getTriangleCount(), 0);
    EXPECT_EQ(composite->getSceneNodeForTriangle(0), nullptr);
    for (const auto& member : members)
        composite->addSelector(member.get());
    // A null member is ignored: the count below stays at three.
    composite->addSelector(nullptr);
    EXPECT_EQ(composite->getTriangleCount(), 10);
    EXPECT_EQ(composite->getSelectorCount(), 3u);
    EXPECT_EQ(composite->getSelector(3), nullptr);

    Triangles expected = all(*members[0]);
    for (const auto& t : all(*members[1]))
        expected.push_back(t);
    // Room for 4 ends inside the second member: three triangles come from the first and one from
    // the second.
    EXPECT_EQ(all(*composite, 4), Triangles(expected.begin(), expected.begin() + 4));
    for (const auto& t : all(*members[2]))
        expected.push_back(t);
    EXPECT_EQ(all(*composite, 10), expected);

    // Nested: the outer composite holds the first member, then a composite of the other two.
    auto inner = adopt(f.scene->createCompositeTriangleSelector());
    inner->addSelector(members[1].get());
    inner->addSelector(members[2].get());
    auto outer = adopt(f.scene->createCompositeTriangleSelector());
    outer->addSelector(members[0].get());
    outer->addSelector(inner.get());
    for (ITriangleSelector* selector :
         {static_cast<ITriangleSelector*>(composite.get()), static_cast<ITriangleSelector*>(outer.get())})
    {
        // The index is reduced by each member's count in turn: triangle 8 passes 3 and then 5, and
        // is the first of the third member. Index 10 is one past the last triangle and answers
        // with the first node, whereas an empty composite answers null.
        const ISceneNode* owners[11] = {nodes[0], nodes[0], nodes[0], nodes[1], nodes[1], nodes[1],
                                        nodes[1], nodes[1], nodes[2], nodes[2], nodes[0]};
        for (u32 i = 0; i < 11; ++i)
            EXPECT_EQ(selector->getSceneNodeForTriangle(i), owners[i]) << i;
    }
    // Only direct members count, so the nested composite is one selector although it holds two.
    EXPECT_EQ(outer->getSelectorCount(), 2u);

    // The same member may be added twice and then counts twice: 10 + 3 = 13. Removing it takes out
    // the first occurrence only, which turns the order 0, 1, 2, 0 into 1, 2, 0.
    composite->addSelector(members[0].get());
    EXPECT_EQ(composite->getTriangleCount(), 13);
    EXPECT_TRUE(composite->removeSelector(members[0].get()));
    EXPECT_EQ(composite->getSelector(0), members[1].get());
    EXPECT_EQ(composite->getSelector(2), members[0].get());
    EXPECT_FALSE(composite->removeSelector(outer.get()));
    composite->removeAllSelectors();
    EXPECT_EQ(composite->getSelectorCount(), 0u);
}

/// A member of one triangle, made from its number, that does what the test asks of it when it is first asked.
class ActingSelector : public ITriangleSelector
{
public:
    // The number becomes the X of the first corner, by which the test recognises which member
    // answered.
    explicit ActingSelector(int number) : triangle_(core::vector3df(f32(number), 0, 0), {0, 1, 0}, {0, 0, 1}) {}
    s32 getTriangleCount() const override { return 1; }
    void getTriangles(core::triangle3df* out, s32 room, s32& count, const core::matrix4*) const override
    {
        count = 0;
        // The action is moved out before it runs, so it happens once and its closure stays alive
        // in a local variable whatever it does to the composite or to this member.
        if (auto act = std::exchange(action, nullptr))
            act();
        // Reads the member's own data after the action. If the composite let go of the last
        // reference while still asking, this would touch a destroyed object, so the composite has
        // to keep the member alive until the call returns.
        if (room > 0)
            out[count++] = triangle_;
    }
    void getTriangles(core::triangle3df* out, s32 room, s32& count, const core::box3df&,
                      const core::matrix4* transform) const override
    {
        // The region is ignored and the call passed on, so all three query forms run the action
        // and give the same triangle.
        getTriangles(out, room, count, transform);
    }
    void getTriangles(core::triangle3df* out, s32 room, s32& count, const core::line3df&,
                      const core::matrix4* transform) const override
    {
        getTriangles(out, room, count, transform);
    }
    ISceneNode* getSceneNodeForTriangle(u32) const override { return nullptr; }
    u32 getSelectorCount() const override { return 1; }
    ITriangleSelector* getSelector(u32 index) override { return index == 0 ? this : nullptr; }
    const ITriangleSelector* getSelector(u32 index) const override { return index == 0 ? this : nullptr; }

    // Mutable because the queries are const but have to clear the action once it is taken.
    mutable std::function<void()> action;
    core::triangle3df triangle_;
};

TEST(TriangleSelectors, MembersMayChangeTheirCompositeWhileItAsksThem)
{
    // The first member acts when it is asked; the query goes on with the members after it that remain.
    struct Case
    {
        const char* what;
        std::function<void(ICompositeTriangleSelector&, ITriangleSelector* self)> act;
        // The X values expected from two queries in a row. A member added during the first query
        // appears only in the second, while one removed before its turn is already absent from the
        // first.
        std::vector<f32> firstQuery, secondQuery;
    };
    const Case cases[] = {
        {"removes itself", [](auto& composite, auto* self) { composite.removeSelector(self); }, {0, 1, 2}, {1, 2}},
        {"removes all", [](auto& composite, auto*) { composite.removeAllSelectors(); }, {0}, {}},
        {"removes the next",
         [](auto& composite, auto*) { composite.removeSelector(composite.getSelector(1)); },
         {0, 2},
         {0, 2}},
        {"adds one",
         [](auto& composite, auto*) { composite.addSelector(adopt(new ActingSelector(7)).get()); },
         {0, 1, 2},
         {0, 1, 2, 7}},
    };
    for (const Case& c : cases)
        for (int query = 0; query < 3; ++query)
        {
            SCOPED_TRACE(std::string(c.what) + " in query " + std::to_string(query));
            test::SceneFixture f;
            auto composite = adopt(f.scene->createCompositeTriangleSelector());
            for (int i = 0; i < 3; ++i)
            {
                // The composite holds the only reference on each member.
                auto* member = new ActingSelector(i);
                // Captures the raw pointer on purpose: a counted reference in the closure would
                // keep the member alive and hide a composite that releases it too early.
                if (i == 0)
                    member->action = [&c, &composite, member] { c.act(*composite, member); };
                composite->addSelector(member);
                // Gives up the reference from `new`, leaving the composite's own as the last one.
                member->drop();
            }
            auto xs = [&]
            {
                const Triangles found =
                    query == 0 ? all(*composite)
                    : query == 1
                        ? inBox(*composite, core::box3df(-9, -9, -9, 9, 9, 9))
                        : alongLine(*composite, core::line3df(core::vector3df(-9, 0, 0), core::vector3df(9, 0, 0)));
                std::vector<f32> out;
                for (const auto& t : found)
                    out.push_back(t.A.X);
                return out;
            };
            EXPECT_EQ(xs(), c.firstQuery);
            EXPECT_EQ(xs(), c.secondQuery);
        }
}

// Builds a chain in which c holds b and b holds a, then tries to close it into a loop at different
// depths. Such a loop would make counting and querying recurse without end, so the addition must
// leave the composite unchanged and log one warning.
TEST(TriangleSelectors, CompositeRefusesWhatWouldContainItself)
{
    test::SceneFixture f;
    test::CapturingLogger log;
    auto member = adopt(f.scene->createTriangleSelector(test::meshOf(scattered(1, 3, 5, 1)).get(), f.addNode()));
    RefPtr<ICompositeTriangleSelector> a = adopt(f.scene->createCompositeTriangleSelector());
    RefPtr<ICompositeTriangleSelector> b = adopt(f.scene->createCompositeTriangleSelector());
    RefPtr<ICompositeTriangleSelector> c = adopt(f.scene->createCompositeTriangleSelector());
    a->addSelector(member.get());
    b->addSelector(a.get());
    c->addSelector(b.get());
    c->addSelector(a.get()); // a second way to the same member is no cycle

    // Itself, a composite that holds it, and one that holds it through another.
    const struct
    {
        ICompositeTriangleSelector* to;
        ITriangleSelector* added;
    } refused[] = {{a.get(), a.get()}, {a.get(), b.get()}, {a.get(), c.get()}, {b.get(), c.get()}};
    for (const auto& r : refused)
    {
        const u32 members = r.to->getSelectorCount();
        // Cleared for each case, so the level list below holds only what this one addition logged.
        log.clear();
        r.to->addSelector(r.added);
        EXPECT_EQ(r.to->getSelectorCount(), members);
        EXPECT_EQ(log.levels, std::vector<ELogLevel>{LOG_WARNING});
    }
    EXPECT_EQ(a->getTriangleCount(), 3);
    EXPECT_EQ(b->getTriangleCount(), 3);
    // The member is reached along two paths, through b and through a directly, and so counts
    // twice: 3 + 3.
    EXPECT_EQ(c->getTriangleCount(), 6);
    EXPECT_EQ(all(*c).size(), 6u);
}

// The listed meshes cannot be split usefully or need no split, so a build that kept dividing them
// would not end. Each must give a single cell that still holds all its triangles.
TEST(TriangleSelectors, OctreeBuildEndsOnEveryMesh)
{
    test::SceneFixture f;
    test::CapturingLogger logger;
    struct
    {
        const char* name;
        Triangles triangles;
        // The triangle count up to which a cell is left undivided. With 20 triangles and a minimum
        // of 20 the root stays whole; the other cases pass 0, so something else has to stop the
        // division.
        s32 minimal;
        s32 cells;
    } const cases[] = {
        {"one triangle", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, 0, 1},
        {"coincident points", Triangles(50, core::triangle3df({3, 3, 3}, {3, 3, 3}, {3, 3, 3})), 0, 1},
        {"no more than the minimum", scattered(1, 20, 10, 2), 20, 1},
        // One float step wide at X = 1000: the centre rounds onto an edge, and one octant would take all.
        {"one float step",
         Triangles(50, core::triangle3df({1000, 0, 0}, {std::nextafter(1000.0f, 2000.0f), 0, 0}, {1000, 0, 0})), 0, 1},
    };
    for (const auto& c : cases)
    {
        logger.clear();
        COctreeTriangleSelector selector(test::meshOf(c.triangles).get(), nullptr, c.minimal);
        EXPECT_EQ(selector.getNodeCount(), c.cells) << c.name;
        // The box encloses all the meshes, so the size shows that no triangle was lost when the
        // division stopped.
        EXPECT_EQ(inBox(selector, core::box3df(-1e4f, -1e4f, -1e4f, 1e4f, 1e4f, 1e4f)).size(), c.triangles.size())
            << c.name;
        EXPECT_TRUE(logger.saw(
            core::format("create OctreeTriangleSelector.(%d nodes, %u polys)", c.cells, u32(c.triangles.size()))
                .view()))
            << c.name;
    }
    logger.clear();
    // An empty mesh makes no cell at all, so a query finds no root to walk, and the build logs
    // nothing.
    COctreeTriangleSelector empty(test::meshOf({}).get(), nullptr, 0);
    EXPECT_EQ(empty.getNodeCount(), 0);
    EXPECT_TRUE(inBox(empty, core::box3df(-1, -1, -1, 1, 1, 1)).empty());
    EXPECT_TRUE(logger.messages.empty());
}

TEST(TriangleSelectors, OctreeQueriesWalkCellsDepthFirst)
{
    // Eight small triangles, one in each corner of the cube, and a big one across the centre planes: the root
    // keeps the big one, and each corner's triangle goes to its own child.
    Triangles triangles;
    for (u32 c = 0; c < 8; ++c)
    {
        // Bit 4 of the corner number chooses X, bit 1 Y and bit 2 Z: corner 5 lies at (9, 9, -9).
        const core::vector3df at((c & 4) ? 9.0f : -9.0f, (c & 1) ? 9.0f : -9.0f, (c & 2) ? 9.0f : -9.0f);
        triangles.emplace_back(at, at + core::vector3df(0.5f, 0, 0), at + core::vector3df(0, 0.5f, 0));
    }
    // Inserted fourth rather than first, so that finding it at the front of the answer shows the
    // root's triangles come before its children's and is not just the mesh order. Corners 0 to 2
    // keep their indices.
    triangles.insert(triangles.begin() + 3, core::triangle3df({-5, -5, -5}, {5, 5, 5}, {5, -5, 5}));
    COctreeTriangleSelector selector(test::meshOf(triangles).get(), nullptr, 1);
    // The root and eight children; with a minimum of 1, a child holding one triangle is not
    // divided further.
    EXPECT_EQ(selector.getNodeCount(), 9);
    const Triangles gathered = inBox(selector, core::box3df(-20, -20, -20, 20, 20, 20));
    ASSERT_EQ(gathered.size(), 9u);
    EXPECT_EQ(gathered[0], triangles[3]);
    // A segment through the root's box that misses every child's gives the root's triangles alone.
    EXPECT_EQ(alongLine(selector, core::line3df({0, 0, -20}, {0, 0, 20})), Triangles{triangles[3]});
    // A triangle lying in the centre plane Y = 0 with X and Z in the lower halves goes to child 0, before the
    // triangle of corner 1.
    triangles.emplace_back(core::vector3df(-9, 0, -9), core::vector3df(-8, 0, -9), core::vector3df(-9, 0, -8));
    COctreeTriangleSelector onPlane(test::meshOf(triangles).get(), nullptr, 1);
    const Triangles order = inBox(onPlane, core::box3df(-20, -20, -20, 20, 20, 20));
    // Returns a place in the gathered order, so the comparison below is about which triangle was
    // reached first. One that was not gathered would count as last.
    const auto position = [&](const core::triangle3df& t) { return std::find(order.begin(), order.end(), t); };
    EXPECT_LT(position(triangles.back()), position(triangles[1]));
}

} // namespace
} // namespace kel::scene
