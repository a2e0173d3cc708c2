/*
 * Checks the 3D vector, line, box, plane and triangle types, mainly with hand-computed cases. The
 * box and segment test is also compared with a separate double-precision calculation on random
 * input. Two conventions run through the expected values: a plane holds the points where Normal ·
 * p + D = 0, and a query that finds no intersection leaves its output vector as it was.
 * Comparisons are exact where the arithmetic is exact in float and use a tolerance elsewhere.
 */
#include "kel/core/box3d.h"
#include "kel/core/line3d.h"
#include "kel/core/plane3d.h"
#include "kel/core/triangle3d.h"
#include "kel/core/vector3d.h"

#include "GeometryAssertions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace kel;
using namespace kel::core;
using kel::test::near;

TEST(Vector3d, EqualsStopsAtTheFirstComponentOutside)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    EXPECT_TRUE(vector3df(1, 2, 3).equals({1.0000005f, 2, 3}));
    EXPECT_FALSE(vector3df(1, 2, 3).equals({1.00001f, 2, 3}));
    EXPECT_FALSE(vector3df(1, 2, 3).equals({1, 2, 3.00001f}));
    // A NaN in one component is enough to fail, although the other two match.
    EXPECT_FALSE(vector3df(1, 2, 3).equals({1, nan, 3}));
    EXPECT_TRUE(vector3df(1, 2, 3).equals({1.1f, 1.9f, 3}, 0.1f));
}

TEST(Vector3d, CrossProductNormalisationAndHeading)
{
    const vector3df x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    EXPECT_EQ(x.crossProduct(y), z);
    EXPECT_EQ(y.crossProduct(z), x);
    EXPECT_EQ(z.crossProduct(x), y);
    EXPECT_EQ(vector3df().normalize(), vector3df()) << "zero stays zero";
    vector3df v(3, 0, 4);
    EXPECT_TRUE(near(v.normalize(), {0.6f, 0, 0.8f}, 1e-7f));

    // The heading is the (pitch, yaw) that turns +Z towards the direction.
    struct Case
    {
        vector3df direction;
        vector3df angles;
    };
    // Angles are in degrees and kept from 0 up to 360, so a turn of -90 appears as 270. Pitch is
    // positive downwards: (0, -1, 0) gives 90, and (0, 1, 1) gives 315, not -45.
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, 0}},   {{1, 0, 0}, {0, 90, 0}},   {{-1, 0, 0}, {0, 270, 0}}, {{0, 1, 0}, {270, 0, 0}},
        {{0, -1, 0}, {90, 0, 0}}, {{0, 0, -1}, {0, 180, 0}}, {{1, 0, 1}, {0, 45, 0}},   {{0, 1, 1}, {315, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(c.direction.getHorizontalAngle(), c.angles, 1e-4f)) << c.direction.X << c.direction.Y;
}

TEST(Line, DefaultsAndMeasures)
{
    EXPECT_EQ(line3df(), line3df({0, 0, 0}, {1, 1, 1}));
    EXPECT_EQ(line2df(), line2df({0, 0}, {1, 1}));
    const line3df l({1, 2, 3}, {4, 6, 3});
    EXPECT_EQ(l.getVector(), vector3df(3, 4, 0));
    EXPECT_EQ(l.getLength(), 5.f);
    EXPECT_EQ(l.getMiddle(), vector3df(2.5f, 4, 3));
}

TEST(Box3d, GrowsByPointsAndBoxes)
{
    EXPECT_EQ(box3df(), box3df(-1, -1, -1, 1, 1, 1));
    // Starts from a single point because the default box already spans -1 to 1, and growing that
    // one would keep its corners in the result.
    box3df box(vector3df(0, 0, 0));
    box.addInternalPoint({1, -1, 2});
    EXPECT_EQ(box, box3df(0, -1, 0, 1, 0, 2)) << "a box of one point widens on either side";
    // Each edge takes the smaller minimum or the larger maximum: X goes from 0..1 to -5..1, Y from
    // -1..0 to -1..7, and Z keeps 0..2.
    box.addInternalBox(box3df(-5, 0, 0, 0, 7, 1));
    EXPECT_EQ(box, box3df(-5, -1, 0, 1, 7, 2));
    EXPECT_EQ(box.getCenter(), vector3df(-2, 3, 1));
    EXPECT_EQ(box.getExtent(), vector3df(6, 8, 2));
}

TEST(Box3d, CornersFollowTheBitRule)
{
    const box3df box(-1, -2, -3, 4, 5, 6);
    vector3df corners[8];
    box.getCorners(corners);
    for (u32 c = 0; c < 8; ++c)
    {
        // Bit 4 picks the X side, bit 1 the Y side and bit 2 the Z side; corner 5 is 4 + 1, hence
        // (4, 5, -3).
        const vector3df expected((c & 4) ? 4.f : -1.f, (c & 1) ? 5.f : -2.f, (c & 2) ? 6.f : -3.f);
        EXPECT_EQ(corners[c], expected) << c;
        EXPECT_TRUE(box.isPointInside(corners[c]));
    }
    EXPECT_FALSE(box.isPointInside({4.0001f, 0, 0}));
    EXPECT_FALSE(box.isPointInside({std::numeric_limits<f32>::quiet_NaN(), 0, 0}));
}

TEST(Box3d, OverlapContainmentAndPlaneClassification)
{
    const box3df unit;
    struct Case
    {
        box3df other;
        bool overlaps;
        bool liesInside; // unit inside other
    };
    const Case cases[] = {
        {{1, 1, 1, 2, 2, 2}, true, false},      // touching at a corner counts
        {{1.01f, 0, 0, 2, 1, 1}, false, false}, // just apart
        {{-1, -1, -1, 1, 1, 1}, true, true},    // the same box
        {{-2, -2, -2, 2, 2, 2}, true, true},    // around it
        {{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}, true, false},
    };
    for (const Case& c : cases)
    {
        // Overlap must not depend on which box is asked, so both directions are tested.
        // Containment has a direction: the last case overlaps, but the unit box does not fit in
        // the smaller one.
        EXPECT_EQ(unit.overlaps(c.other), c.overlaps) << c.other.MinEdge.X;
        EXPECT_EQ(c.other.overlaps(unit), c.overlaps) << c.other.MinEdge.X;
        EXPECT_EQ(unit.liesInside(c.other), c.liesInside) << c.other.MinEdge.X;
    }

    // Normal (1, 0, 0): the plane x = −D; the side the normal points to is the front.
    EXPECT_EQ(unit.classifyAgainst(plane3df({1, 0, 0}, 2)), RELATION_FRONT); // x = −2
    EXPECT_EQ(unit.classifyAgainst(plane3df({1, 0, 0}, -2)), RELATION_BACK); // x = 2
    // The farthest corner has distance 1 - 1 = 0. Zero does not count as in front, so touching
    // from behind is BACK and not CLIPPED.
    EXPECT_EQ(unit.classifyAgainst(plane3df({1, 0, 0}, -1)), RELATION_BACK); // touching x = 1
    EXPECT_EQ(unit.classifyAgainst(plane3df({1, 0, 0}, 0)), RELATION_CLIPPED);
    // The distance is -x + y + D, at its least at the edge x = 1, y = -1. There it is -2 + 2.5 =
    // 0.5, wholly in front; with 1.5 it is -0.5, while the opposite edge reaches 3.5.
    EXPECT_EQ(unit.classifyAgainst(plane3df({-1, 1, 0}, 2.5f)), RELATION_FRONT);
    EXPECT_EQ(unit.classifyAgainst(plane3df({-1, 1, 0}, 1.5f)), RELATION_CLIPPED);
}

TEST(Box3d, SegmentTestAgreesWithSlabClipping)
{
    // Judge: clip the segment's parameter range against the three slabs in double precision; only clear
    // hits and clear misses are compared.
    std::mt19937 random(7);
    std::uniform_real_distribution<f32> coordinate(-4, 4);
    u32 hits = 0, misses = 0;
    for (u32 i = 0; i < 20000; ++i)
    {
        // Starting from one random point and adding another keeps each minimum at or below its
        // maximum, whatever the draws are.
        box3df box(vector3df(coordinate(random), coordinate(random), coordinate(random)));
        box.addInternalPoint({coordinate(random), coordinate(random), coordinate(random)});
        const line3df segment({coordinate(random), coordinate(random), coordinate(random)},
                              {coordinate(random), coordinate(random), coordinate(random)});
        // The part of the segment still inside the slabs, as fractions of its length; it starts as
        // the whole segment.
        f64 enter = 0, leave = 1;
        for (auto f : vector3df::fields())
        {
            const f64 s = segment.start.*f, d = f64(segment.end.*f) - s;
            const f64 lo = box.MinEdge.*f, hi = box.MaxEdge.*f;
            // Parallel to this slab, so there is no crossing to divide by. Outside it, leave
            // becomes -1, which is below enter and so a clear miss whatever the other axes give.
            if (d == 0)
            {
                if (s < lo || s > hi)
                    leave = -1;
                continue;
            }
            const f64 t0 = (lo - s) / d, t1 = (hi - s) / d;
            // A segment running towards negative values meets hi before lo, so the two crossings
            // are ordered by min and max.
            enter = std::max(enter, std::min(t0, t1));
            leave = std::min(leave, std::max(t0, t1));
        }
        // Results within 0.001 of grazing are skipped, since float rounding in the tested method
        // could tip them either way.
        if (leave - enter > 1e-3)
        {
            ++hits;
            ASSERT_TRUE(box.intersectsWithLine(segment)) << i;
        }
        else if (leave - enter < -1e-3)
        {
            ++misses;
            ASSERT_FALSE(box.intersectsWithLine(segment)) << i;
        }
    }
    // Without these floors the loop could pass while comparing hardly any cases.
    EXPECT_GT(hits, 1000u);
    EXPECT_GT(misses, 1000u);
}

TEST(Plane3d, DefaultsAndPlaneOfThreePoints)
{
    const plane3df start;
    EXPECT_EQ(start.Normal, vector3df(0, 1, 0));
    // -0 == 0 holds, so only signbit can tell the two apart.
    EXPECT_TRUE(start.D == 0 && std::signbit(start.D)) << "the start distance is -0";

    // The edges from the first point are (2, 0, 0) and (0, 3, 0); their cross product (0, 0, 6) is
    // scaled to length 1. Swapping two points would flip the normal. D is -5 because the plane
    // lies at z = 5.
    const plane3df p({1, 1, 5}, {3, 1, 5}, {1, 4, 5});
    EXPECT_EQ(p.Normal, vector3df(0, 0, 1));
    EXPECT_EQ(p.D, -5.f);
    EXPECT_EQ(p.getDistanceTo({7, 7, 8}), 3.f);
    EXPECT_EQ(plane3df({0, 0, 0}, {1, 1, 1}, {2, 2, 2}).Normal, vector3df()) << "points on a line";

    // With a normal of length 2 the point is Normal * 6 / 4, so the division must be by the
    // squared length to arrive at y = 3.
    const plane3df scaled({0, 2, 0}, -6); // the plane y = 3
    EXPECT_EQ(scaled.getMemberPoint(), vector3df(0, 3, 0));
}

TEST(Plane3d, IntersectionsAlsoWithUnnormalisedNormals)
{
    // At scale 0.001 the determinant of the three normals is only 1e-9, although the planes cross
    // at right angles. A fixed cut-off for parallel planes that is not small enough would reject
    // them.
    for (const f32 scale : {1.f, 2.f, 0.001f})
    {
        const plane3df x({scale, 0, 0}, -1 * scale), y({0, scale, 0}, -2 * scale), z({0, 0, scale}, -3 * scale);
        vector3df point;
        ASSERT_TRUE(x.intersectWithPlanes(y, z, point)) << scale;
        EXPECT_TRUE(near(point, {1, 2, 3}, 1e-4f)) << scale;
    }
    const plane3df slanted({1, 1, 0}, -2); // x + y = 2
    vector3df point;
    ASSERT_TRUE(slanted.intersectWithPlanes(plane3df({0, 0, 1}, 0), plane3df({1, 0, 0}, 0), point));
    EXPECT_TRUE(near(point, {0, 2, 0}));

    // The first two planes are parallel, y = 0 and y = 0.5, so no common point exists.
    vector3df untouched(9, 9, 9);
    EXPECT_FALSE(
        plane3df({0, 1, 0}, 0).intersectWithPlanes(plane3df({0, 2, 0}, -1), plane3df({1, 0, 0}, 0), untouched));
    EXPECT_FALSE(plane3df({0, 1, 0}, 0).intersectWithLine({0, 1, 0}, {1, 0, 0}, untouched));
    EXPECT_EQ(untouched, vector3df(9, 9, 9));
    // Solving 10 - 2t = 1 gives t = 4.5, so a direction of any length works.
    ASSERT_TRUE(plane3df({0, 1, 0}, -1).intersectWithLine({5, 10, 5}, {0, -2, 0}, point));
    EXPECT_EQ(point, vector3df(5, 1, 5));
}

TEST(Triangle3d, LineIntersectionAndInsideTest)
{
    const triangle3df t({-1, 0, -1}, {1, 0, -1}, {0, 0, 1});
    vector3df hit(7, 7, 7);
    ASSERT_TRUE(t.getIntersectionWithLine({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit, vector3df(0, 0, 0));
    ASSERT_TRUE(t.getIntersectionWithLine({0, -10, 0}, {0, 1, 0}, hit)) << "either side of the plane";

    // The hits above overwrote the vector; the marker is set again to show that both failures
    // leave it alone.
    hit.set(7, 7, 7);
    EXPECT_FALSE(t.getIntersectionWithLine({0, 0, -5}, {0, 0, 1}, hit)) << "in the plane: parallel";
    // The line does cross the triangle's plane, at (3, 0, 0), so the output may be written only
    // after the inside test.
    EXPECT_FALSE(t.getIntersectionWithLine({3, 10, 0}, {0, -1, 0}, hit)) << "beside the triangle";
    EXPECT_EQ(hit, vector3df(7, 7, 7));

    struct Case
    {
        vector3df point;
        bool inside;
    };
    // The slanted sides pass x = 0.5 and x = -0.5 at z = 0, so those points lie on the border and
    // count as inside, while 0.6 is out.
    const Case cases[] = {
        {{0, 0, 0}, true},     {{-1, 0, -1}, true},     {{0, 0, -1}, true}, // a corner, an edge
        {{0.5f, 0, 0}, true},  {{0, 0, -1.01f}, false}, {{0.6f, 0, 0}, false},
        {{-0.5f, 0, 0}, true}, {{0, 0, 1.01f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.isPointInside(c.point), c.inside) << c.point.X << ", " << c.point.Z;

    // The normal keeps its raw length, here 4 or twice the area of 2; the plane's normal is scaled
    // to 1.
    EXPECT_EQ(t.getNormal(), vector3df(0, -4, 0));
    EXPECT_EQ(t.getPlane().Normal, vector3df(0, -1, 0));
}

// All three points must be strictly beyond the same face. False therefore does not prove contact:
// a triangle can pass diagonally by an edge of the box with no single face separating them.
TEST(Triangle3d, TotalOutsideBoxOnlyWhenAllPointsPassOneFace)
{
    const box3df box;
    EXPECT_TRUE(triangle3df({2, 0, 0}, {3, 0, 0}, {2, 5, 0}).isTotalOutsideBox(box));
    EXPECT_TRUE(triangle3df({0, 0, -2}, {3, 0, -3}, {2, 5, -1.5f}).isTotalOutsideBox(box));
    EXPECT_FALSE(triangle3df({1, 0, 0}, {3, 0, 0}, {2, 5, 0}).isTotalOutsideBox(box)) << "a point on the face";
    EXPECT_FALSE(triangle3df({-3, 0, 0}, {3, 0, 0}, {0, 5, 0}).isTotalOutsideBox(box));
}
