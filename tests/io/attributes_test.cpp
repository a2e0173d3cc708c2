/*
 * Covers the container behaviour of IAttributes and its scalar, text, binary, enumeration, array
 * and texture kinds. Attributes are kept in the order they were added and are reached by name or
 * index. The add calls append and fix the kind, while the set calls convert into the kind already
 * there, or create the attribute when the name is new. Getters convert out again and fall back to
 * a default, which depends on whether the attribute exists. The texture test runs on a test driver
 * that records its requests and loads just the names it was given.
 */
#include "xml_support.h"

#include "kel/io/IAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kel;
using namespace kel::io;
using core::stringc;
using core::stringw;

namespace
{

struct Attributes : testing::Test
{
    RefPtr<IAttributes> attributes = adopt(createAttributes());
};

// The closing nullptr ends the list, so the valid indices are 0 to 2. With "false" first, index 0
// also stands for false.
const c8* const Shapes[] = {"false", "box", "frustum_box", nullptr};

} // namespace

TEST_F(Attributes, AddAppendsAndLookupTakesTheFirstExactName)
{
    attributes->addInt("a", 1);
    // A second add under the same name does not replace the first: both are kept, and the later
    // one can be reached by index alone.
    attributes->addInt("a", 2);
    attributes->addBool("Visible", true);
    attributes->addInt("ab", 3);
    EXPECT_EQ(attributes->getAttributeCount(), 4u);
    EXPECT_EQ(attributes->getInt("a"), 1);
    EXPECT_EQ(attributes->getIntByIndex(1), 2);
    EXPECT_EQ(attributes->findAttributeIndex("a"), 0);
    EXPECT_EQ(attributes->findAttributeIndex("ab"), 3);
    EXPECT_EQ(attributes->findAttributeIndex(nullptr), -1);
    // Names are compared whole and with their case, so neither a change of case nor a first letter
    // matches.
    EXPECT_FALSE(attributes->hasAttribute("visible"));
    EXPECT_FALSE(attributes->hasAttribute("V"));
    EXPECT_STREQ(attributes->getAttributeName(2), "Visible");
    // The four attributes have the indices 0 to 3, so 4 is the first one outside.
    EXPECT_EQ(attributes->getAttributeName(4), nullptr);
    EXPECT_EQ(attributes->getAttributeName(-1), nullptr);
    EXPECT_EQ(attributes->getAttributeType("missing"), ATTRIBUTE_UNKNOWN);
    EXPECT_STREQ(attributes->getAttributeTypeString("missing"), L"unknown");
    EXPECT_STREQ(attributes->getAttributeTypeString(2), L"bool");
    // A null name is stored as the empty name, which keeps getAttributeName distinct from the null
    // it returns for a bad index.
    attributes->addInt(nullptr, 5);
    EXPECT_STREQ(attributes->getAttributeName(4), "");
    attributes->clear();
    EXPECT_EQ(attributes->getAttributeCount(), 0u);
}

TEST_F(Attributes, SettingKeepsTheKind)
{
    // The first set creates an integer, because the name is new. The second finds it and converts
    // 2.7 to 2 without changing the kind.
    attributes->setInt("a", 5);
    attributes->setFloat("a", 2.7f);
    EXPECT_EQ(attributes->getAttributeType("a"), ATTRIBUTE_INT);
    EXPECT_EQ(attributes->getInt("a"), 2);

    attributes->addInt("c", 7);
    // An integer has no colour form, so the set is ignored, and the read below gives a default and
    // not 0x12345678.
    attributes->setColor("c", video::SColor(0x12345678));
    EXPECT_EQ(attributes->getInt("c"), 7);
    EXPECT_EQ(attributes->getColor("c"), video::SColor(0xFFFFFFFF)); // the kind's default
    EXPECT_EQ(attributes->getColor("missing"), video::SColor(0));    // the container's
    EXPECT_EQ(attributes->getColorf("c"), video::SColorf(1, 1, 1, 1));
    EXPECT_EQ(attributes->getColorf("missing"), video::SColorf(0, 0, 0, 1));

    attributes->setBool("c", true); // an int has no bool setter
    EXPECT_EQ(attributes->getInt("c"), 7);
    // Creating on set works by name alone; an index outside the list changes nothing and adds
    // nothing.
    attributes->setIntByIndex(9, 1);
    attributes->setStringByIndex(-1, "1");
    EXPECT_EQ(attributes->getAttributeCount(), 2u);
    EXPECT_EQ(attributes->getFloatByIndex(9), 0.f);
}

TEST_F(Attributes, NullTextRemoves)
{
    attributes->addString("s", "x");
    attributes->addInt("t", 1);
    attributes->setString("s", nullptr);
    EXPECT_EQ(attributes->getAttributeCount(), 1u);
    EXPECT_STREQ(attributes->getAttributeName(0), "t");
    // Removing a name that is not there is harmless and does not create it.
    attributes->setStringW("missing", nullptr);
    EXPECT_EQ(attributes->getAttributeCount(), 1u);
    attributes->setStringWByIndex(0, nullptr); // by index: the empty text, which an int reads as 0
    EXPECT_EQ(attributes->getAttributeCount(), 1u);
    EXPECT_EQ(attributes->getInt("t"), 0);
    EXPECT_EQ(attributes->getString("missing"), "");
}

TEST_F(Attributes, TextCopiesFitTheirBuffer)
{
    attributes->addString("s", "abcdef");
    c8 narrow[4] = {'x', 'x', 'x', 'x'};
    // The size counts the closing zero, so a buffer of 4 takes three characters.
    attributes->getStringInto("s", narrow, 4);
    EXPECT_STREQ(narrow, "abc");
    attributes->getStringInto("missing", narrow, 4);
    EXPECT_STREQ(narrow, "");
    wchar wide[8];
    attributes->getStringWInto("s", wide, 8);
    EXPECT_STREQ(wide, L"abcdef");
}

TEST_F(Attributes, ScalarKinds)
{
    attributes->addBool("b", false);
    attributes->addInt("i", 0);
    attributes->addFloat("f", 0);
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();

    attributes->setString("b", "true");
    EXPECT_EQ(attributes->getInt("b"), 1);
    EXPECT_EQ(attributes->getFloat("b"), 1.f);
    EXPECT_EQ(attributes->getStringW("b"), L"true");
    // The bool kind accepts "true" in lower case alone, unlike the string kinds, which ignore
    // case.
    attributes->setString("b", "TRUE");
    EXPECT_FALSE(attributes->getBool("b"));
    // NaN is not equal to zero and therefore counts as true, for the bool kind here and for the
    // float kind below.
    attributes->setFloat("b", nan);
    EXPECT_TRUE(attributes->getBool("b"));
    attributes->setStringW("b", L"\u0174rue"); // cut to 8 bits: "true"
    EXPECT_TRUE(attributes->getBool("b"));

    // Reading skips leading blanks and stops at the first character that is no digit. Numbers too
    // large stop at the limit.
    attributes->setString("i", "  -17xyz");
    EXPECT_EQ(attributes->getInt("i"), -17);
    attributes->setString("i", "99999999999");
    EXPECT_EQ(attributes->getInt("i"), 2147483647);
    attributes->setFloat("i", -2.7f);
    EXPECT_EQ(attributes->getInt("i"), -2);
    // NaN has no integer value; the smallest 32-bit integer is the fixed result.
    attributes->setFloat("i", nan);
    EXPECT_EQ(attributes->getInt("i"), -2147483647 - 1);
    EXPECT_EQ(attributes->getString("i"), "-2147483648");

    attributes->setString("f", "3.5abc");
    EXPECT_EQ(attributes->getFloat("f"), 3.5f);
    EXPECT_EQ(attributes->getStringW("f"), L"3.500000");
    attributes->setFloat("f", -3.9f);
    EXPECT_EQ(attributes->getInt("f"), -3);
    attributes->setFloat("f", 0.f);
    EXPECT_FALSE(attributes->getBool("f"));
    attributes->setFloat("f", nan);
    EXPECT_TRUE(attributes->getBool("f"));
}

TEST_F(Attributes, UserPointersReadBackOnThisHost)
{
    // The object is never read; its address alone serves as a value.
    int object;
    attributes->addUserPointer("p", &object);
    attributes->addUserPointer("null", nullptr);
    EXPECT_EQ(attributes->getUserPointer("p"), &object);
    EXPECT_FALSE(attributes->getBool("null"));
    // The text has two hexadecimal digits per byte of a pointer, leading zeros included: sixteen
    // zeros where pointers take 8 bytes.
    EXPECT_EQ(attributes->getStringW("null"), stringw(L"0x") + stringw(std::wstring(2 * sizeof(void*), L'0')));

    const stringc text = attributes->getString("p");
    // Clears the pointer first, so that the address found afterwards must have come from the text.
    attributes->setUserPointer("p", nullptr);
    attributes->setString("p", text.chars());
    EXPECT_EQ(attributes->getUserPointer("p"), &object);
    // The integer form keeps just the low 32 bits, so on a 64-bit host it cannot be turned back
    // into the pointer.
    EXPECT_EQ(attributes->getInt("p"), s32(u32(reinterpret_cast<uintptr_t>(&object))));
    attributes->setString("p", "0x1f");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(attributes->getUserPointer("p")), 0x1fu);
    attributes->setString("p", "zz");
    EXPECT_EQ(attributes->getUserPointer("p"), nullptr);
}

TEST_F(Attributes, StringKinds)
{
    attributes->addString("s", "42abc");
    EXPECT_EQ(attributes->getInt("s"), 42);
    EXPECT_EQ(attributes->getFloat("s"), 42.f);
    for (const c8* text : {"TrUe", "TRUE", "true"})
    {
        attributes->setString("s", text);
        EXPECT_TRUE(attributes->getBool("s")) << text;
    }
    // The whole text must be "true": a trailing blank spoils it, and "1" does not count although
    // it is a number.
    for (const c8* text : {"yes", "true ", "1"})
    {
        attributes->setString("s", text);
        EXPECT_FALSE(attributes->getBool("s")) << text;
    }
    attributes->setFloat("s", 0.5f);
    EXPECT_EQ(attributes->getString("s"), "0.500000");
    attributes->setInt("s", -12);
    EXPECT_EQ(attributes->getString("s"), "-12");

    attributes->addStringW("w", L"");
    // Narrow text is widened byte by byte, so 0xE9 becomes U+00E9. The way back is not the same,
    // as getString encodes wide text in UTF-8.
    attributes->setString("w", "caf\xE9");
    EXPECT_EQ(attributes->getStringW("w"), L"caf\u00E9");
    attributes->setStringW("w", L"TR\u00DCE");
    // The literal is split because 'E' is a hexadecimal digit and would otherwise be taken into
    // the escape before it.
    EXPECT_FALSE(attributes->getBool("w")); // compared in 32 bits, only A-Z fold
    EXPECT_EQ(attributes->getString("w"), "TR\xC3\x9C"
                                          "E"); // in UTF-8
    // Base defaults of a kind that has no such representation.
    EXPECT_EQ(attributes->getColor("s"), video::SColor(0xFFFFFFFF));
    EXPECT_EQ(attributes->getEnum("s"), nullptr);
    EXPECT_EQ(attributes->getTexture("s"), nullptr);
}

TEST_F(Attributes, BinaryText)
{
    const u8 bytes[] = {0x00, 0x7f, 0xff};
    attributes->addBinary("b", bytes, 3);
    EXPECT_EQ(attributes->getString("b"), "007fff");
    EXPECT_EQ(attributes->getAttributeType("b"), ATTRIBUTE_BINARY);
    // The ones show that the three stored bytes are followed by zeros up to the requested length,
    // not by what was there before.
    u8 out[5] = {1, 1, 1, 1, 1};
    attributes->getBinary("b", out, 5);
    EXPECT_EQ(std::vector<u8>(out, out + 5), (std::vector<u8>{0x00, 0x7f, 0xff, 0, 0}));
    // The third element lies outside the requested length of 2 and must keep its 9.
    u8 two[3] = {9, 9, 9};
    attributes->getBinary("b", two, 2);
    EXPECT_EQ(std::vector<u8>(two, two + 3), (std::vector<u8>{0x00, 0x7f, 9}));
    attributes->getBinary("missing", two, 2);
    EXPECT_EQ(two[0], 0x00);

    struct Case
    {
        const c8* text;
        std::vector<u8> decoded;
    };
    // An odd last digit is the high half of its byte, so "abc" ends in 0xC0. Characters that are
    // no hexadecimal digits count as zero, and both cases of the letters are read.
    const Case cases[] = {{"abc", {0xab, 0xc0}}, {"zz", {0x00, 0x00}}, {"FFa0", {0xff, 0xa0}}};
    for (const Case& c : cases)
    {
        attributes->setString("b", c.text);
        u8 decoded[2] = {7, 7};
        attributes->getBinary("b", decoded, 2);
        EXPECT_EQ(std::vector<u8>(decoded, decoded + 2), c.decoded) << c.text;
    }

    // Strings read from XML are wide: their bytes go into the wide text and come back from it.
    const u8 data[] = {0x0A, 0xFF};
    attributes->addStringW("w", L"");
    attributes->setBinary("w", data, 2);
    EXPECT_EQ(attributes->getStringW("w"), L"0aff");
    u8 back[2] = {};
    attributes->getBinary("w", back, 2);
    EXPECT_EQ(back[0], 0x0A);
    EXPECT_EQ(back[1], 0xFF);
    attributes->addBinary("empty", data, 0);
    EXPECT_EQ(attributes->getString("empty"), "");
}

TEST_F(Attributes, Enumerations)
{
    attributes->addEnum("e", "box", Shapes);
    EXPECT_EQ(attributes->getEnumIndex("e", Shapes), 1);
    const c8* const others[] = {"none", "sphere", nullptr};
    // The index is looked up in the list passed in, not in the attribute's own, so a list without
    // "box" gives -1.
    EXPECT_EQ(attributes->getEnumIndex("e", others), -1);
    EXPECT_EQ(attributes->getEnumIndex("e", nullptr), -1);
    EXPECT_STREQ(attributes->getEnum("e"), "box");
    EXPECT_EQ(attributes->getEnum("missing"), nullptr);

    attributes->setString("e", "BOX");
    // The integer form searches the attribute's own literals and ignores case, while getEnumIndex
    // below compares exactly.
    EXPECT_EQ(attributes->getInt("e"), 1); // ignoring case
    EXPECT_EQ(attributes->getEnumIndex("e", Shapes), -1);
    EXPECT_TRUE(attributes->getBool("e"));
    attributes->setString("e", "false");
    EXPECT_FALSE(attributes->getBool("e"));
    // A text outside the literals is kept. Its integer form is -1, yet it still reads as true.
    attributes->setString("e", "sphere");
    EXPECT_EQ(attributes->getInt("e"), -1);
    EXPECT_TRUE(attributes->getBool("e"));
    // Index 5 is outside the three literals and sets the empty text; 2.9 is cut to 2 and names the
    // last one.
    attributes->setInt("e", 5);
    EXPECT_STREQ(attributes->getEnum("e"), "");
    attributes->setFloat("e", 2.9f);
    EXPECT_STREQ(attributes->getEnum("e"), "frustum_box");

    attributes->setEnum("e", "x", others);
    // A repeated set must replace the literals. If they were appended, the list would have more
    // than the two entries expected below.
    attributes->setEnum("e", "sphere", others);
    core::array<stringc> literals{"untouched"};
    attributes->getEnumLiterals("e", literals);
    ASSERT_EQ(literals.size(), 2u);
    EXPECT_EQ(literals[1], "sphere");
    attributes->addInt("i", 1);
    // An attribute that is no enumeration leaves the caller's array alone, so the two entries from
    // before are still there.
    attributes->getEnumLiterals("i", literals);
    EXPECT_EQ(literals.size(), 2u);

    attributes->addEnumValue("v", 2, Shapes);
    EXPECT_STREQ(attributes->getEnumByIndex(2), "frustum_box");
    // 3 is the position of the closing nullptr and already counts as outside.
    attributes->addEnumValue("w", 3, Shapes);
    EXPECT_STREQ(attributes->getEnum("w"), "");
    attributes->addEnum("n", nullptr, nullptr);
    EXPECT_STREQ(attributes->getEnum("n"), "");
}

TEST_F(Attributes, StringArrays)
{
    const core::array<stringw> lines{L"first", L"second", L"third"};
    attributes->addArray("a", {});
    attributes->setArray("a", lines);
    EXPECT_EQ(attributes->getArray("a"), lines);
    // An array has no text form; its lines are not joined.
    EXPECT_EQ(attributes->getStringW("a"), L"");
    EXPECT_TRUE(attributes->getArray("missing").empty());
    // Setting an unknown name creates the array, which lands at index 1 behind "a".
    attributes->setArray("b", lines);
    EXPECT_EQ(attributes->getArrayByIndex(1).size(), 3u);
}

TEST(AttributeTextures, NamesAndDriverRequests)
{
    auto driver = makeRef<test::TextureDriver>(std::vector<std::string>{"stone.png"});
    auto attributes = adopt(createAttributes(driver));
    video::ITexture* stone = driver->texture(0);

    attributes->addTexture("none", nullptr);
    EXPECT_EQ(attributes->getString("none"), "0");
    EXPECT_FALSE(attributes->getBool("none"));

    attributes->setString("none", "stone.png");
    EXPECT_EQ(attributes->getTexture("none"), stone);
    // One reference belongs to the driver and one to the attribute. Setting the same texture again
    // must leave the count at 2, and losing the texture must bring it back to 1.
    EXPECT_EQ(stone->getReferenceCount(), 2);
    attributes->setTexture("none", stone);
    EXPECT_EQ(stone->getReferenceCount(), 2);

    // A name the driver cannot load stays the text.
    attributes->setString("none", "wall.png");
    EXPECT_EQ(attributes->getTexture("none"), nullptr);
    EXPECT_EQ(stone->getReferenceCount(), 1);
    EXPECT_EQ(attributes->getString("none"), "wall.png");

    // "0" and the empty text are no texture, and the driver is not asked for them.
    driver->requests.clear();
    attributes->setString("none", "0");
    EXPECT_EQ(attributes->getString("none"), "0");
    attributes->setString("none", "stone.png");
    attributes->setStringW("none", L"");
    EXPECT_EQ(attributes->getTexture("none"), nullptr);
    EXPECT_EQ(attributes->getString("none"), "0");
    // Since the list was cleared, "stone.png" is the one name that needed loading.
    EXPECT_EQ(driver->requests, std::vector<std::string>{"stone.png"});

    attributes->addTexture("named", stone, "textures/stone.png");
    EXPECT_EQ(attributes->getString("named"), "textures/stone.png");
    // An empty name makes the attribute fall back to the texture's own name, replacing the path
    // given before.
    attributes->setTextureByIndex(1, stone, "");
    EXPECT_EQ(attributes->getString("named"), "stone.png");

    // Without a driver the name is still kept.
    auto alone = adopt(createAttributes());
    alone->addTexture("t", nullptr);
    alone->setString("t", "wall.png");
    EXPECT_EQ(alone->getString("t"), "wall.png");
    EXPECT_EQ(alone->getTexture("t"), nullptr);
}
