/*
 * Pins down how IAttributes treats values made of several numbers: vectors, rectangles, colours,
 * boxes, planes, matrices and the like. A test adds an attribute of one kind, writes it through
 * the setter of another kind or as text, and reads it back through various getters, so parsing,
 * filling and conversion are checked together. The kind fixed by the add call decides how numbers
 * are stored, while the getter decides what missing elements become. Each test starts with an
 * empty container, but within a test the steps build on the values left by earlier ones.
 */
#include "kel/core/RefPtr.h"
#include "kel/io/IAttributes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kel;
using namespace kel::io;
using core::stringc;
using video::SColor;
using video::SColorf;

namespace
{

struct NumberLists : testing::Test
{
    RefPtr<IAttributes> attributes = adopt(createAttributes());
};

} // namespace

TEST_F(NumberLists, ReadingPicksNumbersOutOfTheText)
{
    attributes->addColorf("f", {});
    struct Case
    {
        const c8* text;
        SColorf values;
    };
    // Text between numbers is skipped, missing numbers become 0 and numbers beyond the fourth are
    // dropped. A minus sign with no digits behind it counts as a number of its own, -0. In "1.5.5"
    // the second point follows a number, so what comes next is 5 and not 0.5. The letters "nan"
    // inside "banana" are no number.
    const Case cases[] = {
        {"1, 2, 3", {1, 2, 3, 0}},
        {"1 2 3", {1, 2, 3, 0}},
        {"(1;2;3)", {1, 2, 3, 0}},
        {"r=1 g=2 b=3 a=4 x=5", {1, 2, 3, 4}},
        {"0.5 -1e2 +7", {0.5f, -100, 7, 0}},
        {"1 - 2", {1, -0.f, 2, 0}},
        {"", {0, 0, 0, 0}},
        // A point before a digit starts a number, unless it follows the number before.
        {".5, .25 1.5.5", {0.5f, 0.25f, 1.5f, 5}},
        // A written "inf" or "nan" keeps its place.
        {"inf, 2, -nan, 4", {0, 2, -0.f, 4}},
        {"banana 3", {3, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        attributes->setString("f", c.text);
        const SColorf got = attributes->getColorf("f");
        EXPECT_EQ(got, c.values) << c.text;
        // Comparing floats with == treats -0 and 0 as equal, so the sign needs its own check.
        // Green and blue are the channels where the cases expect -0.
        EXPECT_EQ(std::signbit(got.g), std::signbit(c.values.g)) << c.text;
        EXPECT_EQ(std::signbit(got.b), std::signbit(c.values.b)) << c.text;
    }
    // Every fraction digit belongs to its number.
    attributes->setString("f", ("0." + std::string(45, '3') + ", 2").c_str());
    EXPECT_FLOAT_EQ(attributes->getColorf("f").g, 2.f);
}

TEST_F(NumberLists, IntegerListsReadIntegersExactly)
{
    attributes->addRect("r", {});
    // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold, so a detour through
    // float would show. Fractions are cut towards zero.
    attributes->setString("r", "16777217, -16777217, 2.9, -2.9e0");
    EXPECT_EQ(attributes->getRect("r"), core::recti(16777217, -16777217, 2, -2));
    // Values out of range stop at the limits of a signed 32-bit integer, also when written with an
    // exponent. The fourth number is missing and becomes 0.
    attributes->setString("r", "99999999999, -99999999999, 1e10");
    EXPECT_EQ(attributes->getRect("r"), core::recti(2147483647, -2147483647 - 1, 2147483647, 0));

    attributes->addPosition2d("p", {});
    attributes->setString("p", "2.9, -2.9");
    EXPECT_EQ(attributes->getPosition2d("p"), core::vector2di(2, -2));

    // Sizes are unsigned; their text is that of the signed integers held.
    attributes->addDimension2d("d", {3000000000u, 5});
    EXPECT_EQ(attributes->getString("d"), "-1294967296, 5");
    attributes->setString("d", attributes->getString("d").chars());
    EXPECT_EQ(attributes->getDimension2d("d"), core::dimension2du(3000000000u, 5));
}

TEST_F(NumberLists, TextsAndFillRule)
{
    attributes->addRect("r", {0, 0, 640, 480});
    EXPECT_EQ(attributes->getString("r"), "0, 0, 640, 480");
    attributes->addVector2d("v", {1.5f, -0.25f});
    EXPECT_EQ(attributes->getStringW("v"), L"1.500000, -0.250000");

    attributes->setString("v", "1, 2, 3, 4, 5");
    EXPECT_EQ(attributes->getVector2d("v"), core::vector2df(1, 2));
    // Setting a shorter list clears the elements it does not cover, so nothing of 640 and 480 is
    // left.
    attributes->setVector2d("r", {1.5f, 2});
    EXPECT_EQ(attributes->getRect("r"), core::recti(1, 2, 0, 0));
    // A single number goes into every element, unlike a shorter list; -1.5 is cut to -1 in an
    // integer list.
    attributes->setFloat("r", -1.5f);
    EXPECT_EQ(attributes->getRect("r"), core::recti(-1, -1, -1, -1));
    attributes->setInt("v", 7);
    EXPECT_EQ(attributes->getVector2d("v"), core::vector2df(7, 7));
    attributes->setBool("v", true);
    EXPECT_EQ(attributes->getVector2d("v"), core::vector2df(1, 1));

    // Short lists: a rectangle repeats its corner, a colour has no alpha.
    attributes->setVector2d("v", {3, 4});
    EXPECT_EQ(attributes->getRect("v"), core::recti(3, 4, 3, 4));
    EXPECT_EQ(attributes->getColorf("v"), SColorf(3, 4, 0, 0));
    // A list read as a single number gives its first element.
    EXPECT_EQ(attributes->getInt("v"), 3);
    EXPECT_EQ(attributes->getFloat("v"), 3.f);

    attributes->setVector2d("v", {0, 0});
    EXPECT_FALSE(attributes->getBool("v"));
    // One element other than zero is enough for true, however small and wherever it stands.
    attributes->setVector2d("v", {0, 0.001f});
    EXPECT_TRUE(attributes->getBool("v"));

    // A list is no text, no enumeration and no texture.
    EXPECT_EQ(attributes->getEnum("v"), nullptr);
    EXPECT_TRUE(attributes->getArray("v").empty());
}

TEST_F(NumberLists, Colours)
{
    attributes->addColorf("f", {1, 0.5f, 0, 1});
    // 0.5 * 255 = 127.5 is rounded to 128, or 0x80. The integer is the packed colour read as
    // signed, 0xFFFF8000 = -32768, and the float is the same pattern read as unsigned.
    EXPECT_EQ(attributes->getColor("f"), SColor(0xFFFF8000));
    EXPECT_EQ(attributes->getInt("f"), -32768);
    EXPECT_EQ(attributes->getFloat("f"), 4294934528.f);

    attributes->addColor("c", SColor(0x80FF0000));
    // The two text forms of an 8-bit colour differ: the wide one is packed hexadecimal with alpha
    // first, the narrow one a decimal list with alpha last.
    EXPECT_EQ(attributes->getStringW("c"), L"80ff0000");
    EXPECT_EQ(attributes->getString("c"), "255, 0, 0, 128");
    EXPECT_EQ(attributes->getColorf("c"), SColorf(1, 0, 0, 128 / 255.f));

    struct Case
    {
        const c8* text;
        SColor color;
    };
    // Text without commas is read as one packed hexadecimal number, so "0x10" sets blue to 16 and
    // "-1" sets all bits. SColor takes alpha first, while the list form has it last.
    const Case cases[] = {
        {"ff00ff00", SColor(255, 0, 255, 0)},
        {"0x10", SColor(0, 0, 0, 16)},
        {"  -1", SColor(0xFFFFFFFF)},
        {"red", SColor(0)},
        // Its own 8-bit text reads back: a text with commas is a list.
        {"255, 0, 0, 255", SColor(255, 255, 0, 0)},
    };
    for (const Case& c : cases)
    {
        attributes->setString("c", c.text);
        EXPECT_EQ(attributes->getColor("c"), c.color) << c.text;
    }

    // For colours a single integer is the packed value and does not fill the channels as it does
    // in other lists.
    attributes->setInt("c", 0x7F102030);
    EXPECT_EQ(attributes->getColor("c"), SColor(127, 16, 32, 48));
    attributes->setInt("f", 0x7F102030);
    EXPECT_EQ(attributes->getColorf("f"), SColorf(SColor(0x7F102030)));
    EXPECT_FLOAT_EQ(attributes->getColorf("f").r, 16 * 0.003921569f);
    // The fraction is cut off and 255 taken as a packed colour: blue is full and alpha is 0.
    attributes->setFloat("c", 255.9f);
    EXPECT_EQ(attributes->getColor("c"), SColor(0, 0, 0, 255));
    attributes->setBool("c", true);
    EXPECT_EQ(attributes->getColor("c"), SColor(0, 0, 0, 1));

    // Channels beyond 0..1 are clamped, not wrapped.
    attributes->setColorf("f", {1.004f, -0.1f, 2, 0.5f});
    EXPECT_EQ(attributes->getColor("f"), SColor(128, 255, 0, 255));
    // Between the list types a colour converts through 0..255.
    attributes->setColorf("c", {1, 0.5f, 0, 1});
    EXPECT_EQ(attributes->getColor("c"), SColor(255, 255, 127, 0));
    attributes->setColor("f", SColor(255, 51, 0, 255));
    EXPECT_EQ(attributes->getColorf("f"), SColorf(0.2f, 0, 1, 1));
}

TEST_F(NumberLists, SpatialValues)
{
    attributes->addVector3d("v", {1, 2.5f, -3});
    EXPECT_EQ(attributes->getString("v"), "1.000000, 2.500000, -3.000000");
    attributes->setString("v", attributes->getString("v").chars());
    EXPECT_EQ(attributes->getVector3d("v"), core::vector3df(1, 2.5f, -3));
    // As in the colour cases, the lone minus is an element: Y becomes -0 and the 2 lands in Z.
    attributes->setString("v", "1 - 2");
    EXPECT_EQ(attributes->getVector3d("v"), core::vector3df(1, 0, 2));
    EXPECT_TRUE(std::signbit(attributes->getVector3d("v").Y));
    attributes->setVector3d("v", {0.5f, 0.25f, 1});
    EXPECT_EQ(attributes->getColorf("v"), SColorf(0.5f, 0.25f, 1, 0));

    attributes->addBox3d("b", {});
    attributes->setString("b", "7");
    EXPECT_EQ(attributes->getBox3d("b"), core::box3df(7, 0, 0, 0, 0, 0));
    attributes->setBox3d("b", {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(attributes->getString("b"), "1.000000, 2.000000, 3.000000, 4.000000, 5.000000, 6.000000");
    EXPECT_EQ(attributes->getLine3d("b"), core::line3df({1, 2, 3}, {4, 5, 6}));

    attributes->addTriangle("t", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    EXPECT_EQ(attributes->getString("t"), "1.000000, 2.000000, 3.000000, 4.000000, 5.000000, 6.000000, "
                                          "7.000000, 8.000000, 9.000000");
    attributes->addLine3d("l", {{1, 2, 3}, {4, 5, 6}});
    // A line and a box are both six numbers in the same order, so either can be read as the other
    // without sorting the corners.
    attributes->setLine3d("l", {{6, 5, 4}, {3, 2, 1}});
    EXPECT_EQ(attributes->getBox3d("l"), core::box3df(6, 5, 4, 3, 2, 1));
    attributes->addLine2d("l2", {{1, 2}, {3, 4}});
    attributes->setInt("l2", 7);
    EXPECT_EQ(attributes->getLine2d("l2"), core::line2df({7, 7}, {7, 7}));

    attributes->addPlane("p", {{0, 1, 0}, 5});
    // The plane's four numbers replace the first four matrix elements, and the rest stay those of
    // the identity. Element 2 is already 0 there, so it needs no line of its own.
    core::matrix4 expected;
    expected[0] = 0;
    expected[1] = 1;
    expected[3] = 5;
    EXPECT_EQ(attributes->getMatrix("p"), expected);
    EXPECT_EQ(attributes->getQuaternion("p"), core::quaternion(0, 1, 0, 5));
}

TEST_F(NumberLists, DefaultsOfOtherKindsAndOfMissingNames)
{
    // The text looks like a list, but a string attribute does not convert to one: the getters
    // return the default of the kind, not the numbers.
    attributes->addString("s", "1 2 3 4 5 6");
    attributes->addInt("i", 1);
    EXPECT_EQ(attributes->getBox3d("s"), core::box3df(-1, -1, -1, 1, 1, 1));
    EXPECT_EQ(attributes->getQuaternion("i"), core::quaternion(0, 0, 0, 1));
    EXPECT_EQ(attributes->getMatrix("i"), core::matrix4());
    const core::plane3df plane = attributes->getPlane("i");
    EXPECT_EQ(plane.Normal, core::vector3df(0, 1, 0));
    // The default distance is -0, which == alone would not tell from 0.
    EXPECT_TRUE(plane.D == 0 && std::signbit(plane.D));
    EXPECT_EQ(attributes->getLine2d("s"), core::line2df({0, 0}, {1, 1}));
    EXPECT_EQ(attributes->getLine3d("s"), core::line3df({0, 0, 0}, {1, 1, 1}));
    EXPECT_EQ(attributes->getTriangle("s"), core::triangle3df());
    // A string has no vector setter, so the call leaves the text as it was.
    attributes->setVector3d("s", {1, 2, 3});
    EXPECT_EQ(attributes->getString("s"), "1 2 3 4 5 6");

    // A missing name takes the container's defaults, which differ from those of an existing
    // attribute of another kind: this quaternion is (0, 1, 0, 0), not (0, 0, 0, 1), and the box is
    // empty instead of reaching from -1 to 1.
    EXPECT_EQ(attributes->getQuaternion("missing"), core::quaternion(0, 1, 0, 0));
    EXPECT_EQ(attributes->getBox3d("missing"), core::box3df(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(attributes->getLine2d("missing"), core::line2df({0, 0}, {0, 0}));
    EXPECT_EQ(attributes->getLine3d("missing"), core::line3df({0, 0, 0}, {0, 0, 0}));
    EXPECT_EQ(attributes->getMatrix("missing"), core::matrix4());
    EXPECT_EQ(attributes->getPlane("missing").Normal, core::vector3df(0, 1, 0));
    EXPECT_EQ(attributes->getRect("missing"), core::recti());
}

TEST_F(NumberLists, MatricesQuaternionsAndPlanes)
{
    attributes->addMatrix("m", {});
    attributes->addQuaternion("q", {});
    EXPECT_EQ(attributes->getQuaternion("m"), core::quaternion(0, 0, 0, 1));
    EXPECT_EQ(attributes->getMatrix("q"), core::matrix4());
    // A quaternion of length zero is no rotation; it must give the identity and not a matrix of
    // invalid numbers.
    attributes->setQuaternion("q", {0, 0, 0, 0});
    EXPECT_EQ(attributes->getMatrix("q"), core::matrix4());

    core::matrix4 halfTurnX;
    // The diagonal 1, -1, -1 sums to -1, which makes W zero. A conversion that divides by W fails
    // here, so X, the largest component, has to be taken first.
    halfTurnX[5] = halfTurnX[10] = -1;
    attributes->setMatrix("m", halfTurnX);
    EXPECT_EQ(attributes->getQuaternion("m"), core::quaternion(1, 0, 0, 0));

    // Any rotation, half turns included, comes back as its quaternion (up to the sign of the whole).
    for (const core::vector3df axis : {core::vector3df(1, 0, 1), core::vector3df(0, 1, 0), core::vector3df(1, 2, 3),
                                       core::vector3df(-1, 1, 0.5f), core::vector3df(0, 0, 1)})
        for (const f32 degrees : {180.f, 179.9f, 90.f, 30.f, -120.f})
        {
            const core::vector3df unit = axis / axis.getLength();
            const core::quaternion rotation = core::quaternion::fromAngleAxis(degrees * core::DEGTORAD, unit);
            attributes->setQuaternion("q", rotation);
            attributes->setMatrix("m", attributes->getMatrix("q"));
            const core::quaternion back = attributes->getQuaternion("m");
            // A quaternion and its negative describe the same rotation, so the result is turned to
            // the side of the original before the components are compared.
            const f32 sign = back.dotProduct(rotation) < 0 ? -1.f : 1.f;
            EXPECT_NEAR(back.X * sign, rotation.X, 1e-4f) << degrees;
            EXPECT_NEAR(back.Y * sign, rotation.Y, 1e-4f) << degrees;
            EXPECT_NEAR(back.Z * sign, rotation.Z, 1e-4f) << degrees;
            EXPECT_NEAR(back.W * sign, rotation.W, 1e-4f) << degrees;
        }

    attributes->addVector3d("v", {1, 2, 3});
    // Three numbers become a translation and do not overwrite the first matrix elements as a
    // plane's four do.
    EXPECT_EQ(attributes->getMatrix("v"), core::matrix4().setTranslation({1, 2, 3}));

    attributes->addTriangle("t", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // The normal is the normalised cross product of the edges, and D is the negated distance along
    // it: -0 for a triangle through the origin and -5 for one at Z = 5.
    core::plane3df plane = attributes->getPlane("t");
    EXPECT_EQ(plane.Normal, core::vector3df(0, 0, 1));
    EXPECT_TRUE(plane.D == 0 && std::signbit(plane.D));
    attributes->setTriangle("t", {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}});
    EXPECT_EQ(attributes->getPlane("t").D, -5.f);
    // The corners lie on one line, so the cross product is zero and the normal must stay zero
    // instead of being divided by its length.
    attributes->setTriangle("t", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
    EXPECT_EQ(attributes->getPlane("t").Normal, core::vector3df(0, 0, 0));
}
