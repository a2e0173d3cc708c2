/*
 * Checks reading numbers from text and writing them through the formatter, with the C library as
 * the reference where its behaviour is defined. Parsing is judged both by the value and by how
 * many characters were consumed, because callers continue from there. The decimal separators are a
 * global setting that the parser reads, and the locale belongs to the whole process, so tests that
 * change either one put it back. Literal expectations take over where printf would depend on the
 * locale or have no defined result.
 */
#include "kel/core/format.h"
#include "kel/core/numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace kel;
using namespace kel::core;

TEST(ParseFloat, ReadsTheNumberAndReturnsWhereItStopped)
{
    // `used` counts the characters read, so the returned pointer must be `text + used`.
    struct Case
    {
        const char* text;
        f32 value;
        size_t used;
    };
    // An exponent mark is consumed even when no digits follow: "1e" uses 2 characters and "1e+"
    // uses 3, where strtof would stop after the 1. A second point ends the number, so "1.4.1"
    // stops after 3.
    const Case cases[] = {
        {"3.25", 3.25f, 4},
        {"12abc", 12.f, 2},
        {"+7", 7.f, 2},
        {"abc", 0.f, 0},
        {".5", 0.5f, 2},
        {"-.25", -0.25f, 4},
        {"1e3", 1000.f, 3},
        {"2.5e-2", 0.025f, 6},
        {"1e", 1.f, 2},
        {"1.4.1", 1.4f, 3},
        {"0e99", 0.f, 4},
        {"1e+", 1.f, 3},
        {"4294967295", 4294967295.f, 10},
    };
    for (const Case& c : cases)
    {
        // Starting at -1 shows that text without a number, such as "abc", still has 0 written to
        // the output.
        f32 value = -1;
        const c8* end = parseFloat(c.text, value);
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(size_t(end - c.text), c.used) << c.text;
    }
    f32 value = 1;
    EXPECT_EQ(parseFloat(static_cast<const c8*>(nullptr), value), nullptr);
    EXPECT_EQ(value, 0.f);
    parseFloat("-0", value);
    // Minus zero compares equal to zero, so the sign bit has to be examined.
    EXPECT_TRUE(std::signbit(value));
}

TEST(ParseFloat, LongDigitRuns)
{
    // 45 digits: reading stops once the value would pass the float range.
    const std::string big(45, '9');
    f32 value;
    // The overload for strings returns a count. After 38 nines the value is about 1e38; a 39th
    // would take it to 1e39, past the largest float of about 3.4e38.
    EXPECT_EQ(parseFloat(big, value), 38u);
    EXPECT_EQ(value, 1e38f); // the float nearest to 38 nines

    // Every fraction digit is consumed and the value stays the fraction's.
    const std::string fraction = "0." + std::string(40, '3') + " 7";
    // The text has 44 characters. Reading takes "0." and the 40 digits and stops at the space, two
    // short of the end.
    EXPECT_EQ(parseFloat(fraction, value), fraction.size() - 2);
    EXPECT_EQ(value, 1.0f / 3.0f);
    EXPECT_EQ(parseFloat("0.00000000000000000025"), 2.5e-19f);
}

TEST(ParseFloat, GivesTheNearestFloatAsTheCLibraryDoes)
{
    // strtof uses the decimal point of the current locale, so the reference values need the "C"
    // locale.
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "C"));
    std::mt19937 random(23);
    const auto digits = [&random](u32 count)
    {
        std::string text;
        for (u32 i = 0; i < count; ++i)
            text += char('0' + random() % 10);
        return text;
    };
    // These sit at the edges of the range: 3.4028235e38 gives the largest float, and 3.4028236e38
    // already rounds to infinity. 1.4e-45 is the smallest subnormal, and 7.1e-46 is just over half
    // of it, so it rounds up.
    std::vector<std::string> texts = {"1.33",          "0.100000001",    "3.4028235e38", "3.4028236e38",
                                      "1e39",          "1e-50",          "1.4e-45",      "7.1e-46",
                                      "1e99999999999", "1e-99999999999", "-1e39",        "0.000001e-40"};
    for (u32 i = 0; i < 20000; ++i)
    {
        c8 text[64];
        // Six decimals, as the mesh writers put them.
        const f64 small = std::uniform_real_distribution<f64>(-1000, 1000)(random);
        std::snprintf(text, sizeof text, "%.6f", small);
        texts.emplace_back(text);
        // Any finite float in nine digits, the least that always tell floats apart.
        f32 any = std::bit_cast<f32>(u32(random()));
        // Random bits can also form infinities and NaNs, which would print as words and not as
        // digits.
        any = std::isfinite(any) ? any : 0.0f;
        std::snprintf(text, sizeof text, "%.9g", any);
        texts.emplace_back(text);
        // Within a hair of the points halfway between two floats, the hardest to round.
        for (const f32 low : {any, f32(small)})
        {
            // An f64 holds the midpoint of two neighbouring floats exactly. Printing 16 digits
            // moves it slightly to one side, and that last difference decides the rounding.
            std::snprintf(text, sizeof text, "%.16g", (f64(low) + f64(std::nextafter(low, 0.0f))) / 2);
            texts.emplace_back(text);
        }
        // Digit runs of any length on both sides of the point, with exponents.
        texts.push_back(digits(random() % 12) + "." + digits(random() % 14) + "e" +
                        std::to_string(s32(random() % 90) - 45));
    }

    for (const c8* point : {".", ","})
    {
        decimalSeparators = point;
        std::vector<std::string> wrong;
        // Each text is copied, because the separator is replaced in it. The reference is read
        // beforehand, while the point is still a '.'.
        for (std::string text : texts)
        {
            const f32 expected = std::strtof(text.c_str(), nullptr);
            std::replace(text.begin(), text.end(), '.', point[0]);
            f32 value;
            // Comparing bits also tells -0 from 0, and the count must cover the whole text.
            if (parseFloat(text, value) != text.size() || std::bit_cast<u32>(value) != std::bit_cast<u32>(expected))
                wrong.push_back(text);
        }
        // The message is built only when the check fails, so `front()` is not called on an empty
        // list.
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << texts.size() << " texts read otherwise, such as "
                                   << wrong.front();
    }
    // The setting is global and would otherwise leave the comma in force for later tests.
    decimalSeparators = ".";
}

TEST(ParseFloat, IgnoresTheLocale)
{
    // A null argument merely asks for the current name. It is copied because a later `setlocale`
    // may overwrite the returned text.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    EXPECT_EQ(parseFloat("1.5"), 1.5f);
    EXPECT_EQ(stringc::fromFloat(1.5), "1.500000");
    EXPECT_EQ(format("%.2f|%g", 2.5, 0.125), "2.50|0.125");
    // Restored before the skip below, which leaves the function at once.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!comma)
        GTEST_SKIP() << "no decimal-comma locale is installed";
}

TEST(ParseIntegers, SaturateAtTheirLimits)
{
    // Reading stops at the first character that does not fit, and too many digits give the nearest
    // limit instead of wrapping round. The lowest s32 is written as -2147483647 - 1 because
    // 2147483648 does not fit an int.
    EXPECT_EQ(parseUnsigned("123x"), 123u);
    EXPECT_EQ(parseUnsigned("99999999999"), 4294967295u);
    EXPECT_EQ(parseUnsigned("-1"), 0u);
    EXPECT_EQ(parseInt("  -42z"), -42);
    EXPECT_EQ(parseInt("+8"), 8);
    EXPECT_EQ(parseInt("99999999999"), 2147483647);
    EXPECT_EQ(parseInt("-99999999999"), -2147483647 - 1);
    EXPECT_EQ(parseInt("x1"), 0);
}

TEST(Format, AgreesWithPrintf)
{
    char expected[256];
    // The pattern and arguments are given twice, once to each formatter, and have to be kept the
    // same by hand.
    const auto check = [&](const stringc& got, const char* pattern, auto... args)
    {
        std::snprintf(expected, sizeof expected, pattern, args...);
        EXPECT_STREQ(got.chars(), expected) << pattern;
    };
    check(format("Needed %ums to create Octree SceneNode.(%u nodes, %u polys)", 12u, 3u, 400u),
          "Needed %ums to create Octree SceneNode.(%u nodes, %u polys)", 12u, 3u, 400u);
    check(format("Generated terrain data (%dx%d) in %.4f seconds", 257, 257, 0.12345),
          "Generated terrain data (%dx%d) in %.4f seconds", 257, 257, 0.12345);
    check(format("%02x%02x%02x%02x", 255, 0, 10, 171), "%02x%02x%02x%02x", 255, 0, 10, 171);
    check(format("[%5d|%-5d|%05d|%+d|%x|%X|%o]", 42, 42, -42, 7, 255u, 255u, 8u), "[%5d|%-5d|%05d|%+d|%x|%X|%o]", 42,
          42, -42, 7, 255u, 255u, 8u);
    check(format("%s=%c %.3s %%", "name", 'x', "abcdef"), "%s=%c %.3s %%", "name", 'x', "abcdef");
    check(format("%f %e %g %g %.3g", 1.0 / 3, 12345.678, 1e-5, 100000.0, 2.0 / 3), "%f %e %g %g %.3g", 1.0 / 3,
          12345.678, 1e-5, 100000.0, 2.0 / 3);
    check(format("%8.3f|%-8.2f|%08.2f", 3.14159, -2.5, -2.5), "%8.3f|%-8.2f|%08.2f", 3.14159, -2.5, -2.5);
    // printf needs arguments of exactly the type its pattern names, hence the literals with
    // suffixes in place of the fixed-width types.
    check(format("%ld %lld %lu", s64(-5), s64(1) << 40, u64(7)), "%ld %lld %lu", -5l, 1ll << 40, 7ul);
    check(format("%.5d", -42), "%.5d", -42);
    // Wide characters are cut to their low byte, so 0x20AC becomes 0xAC. printf would convert them
    // by locale, so the expected text is spelled out, as it is for the missing argument below,
    // which printf leaves undefined.
    EXPECT_EQ(format("%s and %ls", stringc("narrow"), L"wide\x20AC"), "narrow and wide\xAC");
    EXPECT_EQ(format("missing %d"), "missing ");
}

TEST(Format, EveryNaNIsOneWordOnEveryMachine)
{
    // x86-64 arithmetic makes the first, PowerPC the second; the sign and payload of a NaN mean nothing.
    for (const u32 bits : {0xFFC00000u, 0x7FC00000u, 0x7FA00001u, 0xFF800001u})
    {
        // The patterns vary the sign, the quiet bit and the payload. All must give the same word,
        // while case, width and the plus flag still apply to it.
        const f32 nan = std::bit_cast<f32>(bits);
        c8 buffer[16];
        EXPECT_EQ(formatFixed(nan, buffer, sizeof buffer, 6), 3u) << std::hex << bits;
        EXPECT_STREQ(buffer, "nan") << std::hex << bits;
        EXPECT_EQ(stringc::fromFloat(nan), "nan") << std::hex << bits;
        EXPECT_EQ(format("%f %.2e %g %G|%5f|%+f", nan, nan, nan, nan, nan, nan), "nan nan nan NAN|  nan|+nan")
            << std::hex << bits;
    }
    // Infinities keep their signs.
    const f32 inf = std::numeric_limits<f32>::infinity();
    EXPECT_EQ(stringc::fromFloat(-inf), "-inf");
    EXPECT_EQ(format("%f %f", inf, -inf), "inf -inf");
}
