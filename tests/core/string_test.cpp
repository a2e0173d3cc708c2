/*
 * Checks the string classes at the points where a simple implementation goes wrong: a source
 * inside the target's own buffer, null pointers, characters above 127 and ranges that run past the
 * end. Narrow and wide strings share the same rules, and conversion between them maps one
 * character to one character. A long run of random appends is finally compared with `std::string`.
 */
#include "kel/core/array.h"
#include "kel/core/string.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace kel;
using kel::core::stringc;
using kel::core::stringw;

TEST(String, AssignmentAndAliasing)
{
    stringc s;
    EXPECT_EQ(s.size(), 0u);
    EXPECT_STREQ(s.chars(), "");
    s = "abcdef";
    // The source points into the buffer being assigned, so its characters must be read before that
    // buffer is released or overwritten.
    s = s.chars() + 2; // a tail of its own text
    EXPECT_EQ(s, "cdef");
    const stringc& same = s; // self-assignment through a reference: written directly, clang warns of a slip
    s = same;
    EXPECT_EQ(s, "cdef");
    s = static_cast<const c8*>(nullptr);
    EXPECT_TRUE(s.empty());
    s.append(s);
    s = "abc";
    // Growing may move the text while it is also the source, and the length to copy has to be the
    // one from before the append.
    s.append(s);
    EXPECT_EQ(s, "abcabc");
    EXPECT_FALSE(s == static_cast<const c8*>(nullptr));
}

TEST(String, OrderIsByUnsignedCharacters)
{
    EXPECT_LT(stringc("ab"), stringc("abc"));
    EXPECT_LT(stringc("abc"), stringc("abd"));
    EXPECT_LT(stringc("B"), stringc("a"));
    // 0xE9 is 233 as an unsigned value and sorts after 'z', which is 122. As a signed char it
    // would be negative and come first.
    EXPECT_LT(stringc("z"), stringc("\xE9"));
    EXPECT_FALSE(stringc("abc") < stringc("abc"));
    EXPECT_TRUE(stringc("ABC").lessIgnoreCase("abd"));
    EXPECT_TRUE(stringc("File.TXT").equalsIgnoreCase("file.txt"));
    EXPECT_FALSE(stringc("file.tx").equalsIgnoreCase("file.txt"));
    // Position 5 is the character after the point, so just the extension is compared.
    EXPECT_TRUE(stringc("mesh.OBJ").equalsSubstringIgnoreCase("obj", 5));
}

TEST(String, CaseIsAsciiOnly)
{
    EXPECT_EQ(stringc("ABC\xC0z").toLower(), "abc\xC0z");
    EXPECT_EQ(stringc("abc\xE9").toUpper(), "ABC\xE9");
}

TEST(String, WidthConversionIsOneToOne)
{
    const stringw wide("\xE9");
    // The byte must widen as unsigned; sign extension would turn 0xE9 into 0xFFFFFFE9.
    EXPECT_EQ(u32(wide[0]), 0xE9u);
    const stringc narrow(L"\x20AC");
    EXPECT_EQ(u8(narrow[0]), 0xACu);
    EXPECT_EQ(stringw(stringc("abc")), L"abc");
}

TEST(String, SearchingAndCutting)
{
    EXPECT_EQ(stringc("a.b.c").findLast('.'), 3);
    EXPECT_EQ(stringc("abc").findLast('.'), -1);
    EXPECT_EQ(stringc("abcabc").find("ca"), 2);
    // The length is cut to what remains: from position 2, three characters are left of the ten
    // asked for. Starting right at the end gives an empty string.
    EXPECT_EQ(stringc("abcde").slice(2, 10), "cde");
    EXPECT_EQ(stringc("abcde").slice(5, 1), "");
    EXPECT_EQ(stringc("abcde").slice(1, 0), "");
    EXPECT_EQ(stringc("  x \t").trim(), "x");
    EXPECT_EQ(stringc(" \t ").trim(), "");
    EXPECT_EQ(stringc("xxabxx").firstPositionNotIn("x"), 2);
    EXPECT_EQ(stringc("xxabxx").lastPositionNotIn("x"), 3);
    EXPECT_EQ(stringc("xx").firstPositionNotIn("x"), -1);
    EXPECT_EQ(stringc("abc").firstPositionNotIn(""), -1);
    EXPECT_EQ(stringc("a\\b\\c").replace('\\', '/'), "a/b/c");
    EXPECT_EQ(stringc("abcdef").erase(1, 2), "adef");

    core::array<stringc> pieces;
    // The five separators enclose six pieces, of which the three empty ones are dropped.
    EXPECT_EQ(stringc("/a//b/c/").split(pieces, '/'), 3u);
    EXPECT_EQ(pieces, (core::array<stringc>{"a", "b", "c"}));
}

TEST(String, NumberTexts)
{
    // The lowest s32 has no positive counterpart, so simply negating it before writing the digits
    // would overflow.
    EXPECT_EQ(stringc(s32(-2147483647 - 1)), "-2147483648");
    EXPECT_EQ(stringc(s32(0)), "0");
    EXPECT_EQ(stringc(u32(4294967295u)), "4294967295");
    EXPECT_EQ(stringw::fromInt(-42), L"-42");
    EXPECT_EQ(stringw::fromUnsigned(0), L"0");
    EXPECT_EQ(stringc::fromFloat(1.5), "1.500000");
    EXPECT_EQ(stringc::fromFloat(-0.25), "-0.250000");
    EXPECT_EQ(stringw::fromFloat(1e-7), L"0.000000");
    EXPECT_EQ(stringc("x").appendInt(-5).appendUnsigned(7), "x-57");
}

TEST(String, AgreesWithStdStringOverRandomAppends)
{
    std::mt19937 random(3);
    stringc s;
    std::string t;
    for (int i = 0; i < 10000; ++i)
    {
        const char c = char('a' + random() % 26);
        if (random() % 4 == 0)
        {
            // About one step in four copies the string's own beginning. While fewer than three
            // characters exist, both sides take what there is.
            s.append(s.slice(0, 3));
            t.append(t.substr(0, 3));
        }
        else
        {
            s.append(c);
            t.push_back(c);
        }
    }
    EXPECT_EQ(s.chars(), t);
}
