/*
 * Checks the 2D vector, dimension and rectangle types on small values whose results can be worked
 * out by hand, mostly through tables of cases. The rules at stake are the closed ones: a tolerance
 * includes its bounds, a rectangle includes its borders, and a rectangle without width or height
 * still counts as valid.
 */
#include "kel/core/dimension2d.h"
#include "kel/core/rect.h"
#include "kel/core/vector2d.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kel;
using namespace kel::core;

TEST(Vector2d, EqualsWithinTheToleranceBothBoundsIncluded)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    struct Case
    {
        vector2df other;
        bool equal;
    };
    const Case cases[] = {
        {{1.0000005f, 2}, true}, {{1.00001f, 2}, false}, {{1, 2.00001f}, false}, {{nan, 2}, false}, {{1, nan}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vector2df(1, 2).equals(c.other), c.equal) << c.other.X << ", " << c.other.Y;
    // 0.5, 1.5 and 2.5 are exact in binary, so both differences equal the tolerance and test the
    // bound itself.
    EXPECT_TRUE(vector2df(1, 2).equals({1.5f, 2.5f}, 0.5f));
    // NaN fails every ordered comparison, so it does not even equal itself.
    EXPECT_FALSE(vector2df(nan, 0).equals({nan, 0}));
    EXPECT_TRUE(vector2di(3, 4).equals({3, 4}));
    EXPECT_FALSE(vector2di(3, 4).equals({3, 5}));
}

TEST(Vector2d, ArithmeticLengthAndNormalisation)
{
    vector2df v(3, 4);
    EXPECT_EQ(v + vector2df(1, 1), vector2df(4, 5));
    EXPECT_EQ(v - vector2df(1, 1), vector2df(2, 3));
    EXPECT_EQ(2.f * v, vector2df(6, 8));
    EXPECT_EQ(v / 2.f, vector2df(1.5f, 2));
    EXPECT_EQ(-v, vector2df(-3, -4));
    EXPECT_EQ(v.dotProduct({-4, 3}), 0.f);
    EXPECT_EQ(v.getLength(), 5.f);
    EXPECT_EQ(v.getDistanceFrom({0, 0}), 5.f);
    // normalize changes v in place as well as returning it, and the length check below depends on
    // that.
    EXPECT_TRUE(v.normalize().equals({0.6f, 0.8f}));
    EXPECT_TRUE(equals(v.getLength(), 1.f));

    vector2df zero;
    EXPECT_EQ(zero.normalize(), vector2df(0, 0)) << "a zero vector stays zero, not NaN";
}

TEST(Dimension2d, ConvertsAndDivides)
{
    const dimension2du size(640, 480);
    EXPECT_EQ(dimension2df(size), dimension2df(640.f, 480.f));
    EXPECT_EQ(size / 2u, dimension2du(320, 240));
}

TEST(Rect, BordersAreInside)
{
    const recti r(10, 20, 30, 40);
    struct Case
    {
        vector2di point;
        bool inside;
    };
    // The first row holds corners and border points; each point in the second row is one unit
    // beyond a different side.
    const Case cases[] = {
        {{10, 20}, true}, {{30, 40}, true},  {{30, 20}, true},  {{20, 30}, true},
        {{9, 30}, false}, {{31, 30}, false}, {{20, 19}, false}, {{20, 41}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.isPointInside(c.point), c.inside) << c.point.X << ", " << c.point.Y;
}

// The expected corners are limited to the clip, but the upper left one is held at the lower right.
// For x from -20 to -5, the left would rise to 0 and is held at -5, leaving no width. An empty
// result can therefore lie outside the clip.
TEST(Rect, ClippingGivesTheIntersectionAndNeverInverts)
{
    const recti clip(0, 0, 100, 50);
    struct Case
    {
        recti input;
        recti clipped;
    };
    const Case cases[] = {
        {{10, 10, 20, 20}, {10, 10, 20, 20}},     // inside: unchanged
        {{-10, -5, 200, 80}, {0, 0, 100, 50}},    // around: becomes the clip
        {{90, 40, 120, 60}, {90, 40, 100, 50}},   // across the lower-right corner
        {{-20, 10, -5, 20}, {-5, 10, -5, 20}},    // left of it: no width
        {{120, 60, 130, 70}, {100, 50, 100, 50}}, // below and right: a point on the corner
        {{10, -30, 20, -10}, {10, -10, 20, -10}}, // above: no height
    };
    for (const Case& c : cases)
    {
        recti r = c.input;
        r.clipAgainst(clip);
        EXPECT_EQ(r, c.clipped) << c.input.UpperLeftCorner.X << ", " << c.input.UpperLeftCorner.Y;
        EXPECT_TRUE(r.isValid());
    }
}

TEST(Rect, ValidityGrowthAndSize)
{
    EXPECT_FALSE(recti(30, 40, 10, 20).isValid());
    // Inverted in Y alone, which is enough to make it invalid.
    EXPECT_FALSE(recti(10, 40, 30, 20).isValid());
    EXPECT_TRUE(recti(5, 5, 5, 5).isValid());
    recti r(10, 20, 30, 40);
    EXPECT_EQ(r.getSize(), dimension2di(20, 20));
    EXPECT_EQ(r.getCenter(), vector2di(20, 30));

    // Only the sides the point passes move: left from 10 to 0 and bottom from 40 to 50.
    r.addInternalPoint({0, 50});
    EXPECT_EQ(r, recti(0, 20, 30, 50));
    EXPECT_EQ(recti({5, 6}, dimension2du(10, 20)), recti(5, 6, 15, 26));
    EXPECT_EQ(r + vector2di(1, 2), recti(1, 22, 31, 52));
}
