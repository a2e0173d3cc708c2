/*
 * Checks how colours are packed into bytes, converted to floats and back, and blended, with the
 * rounding and clamping at the edges.
 */
#include "kel/core/SColor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kel;
using namespace kel::video;

TEST(SColor, ChannelsSitInTheirBytes)
{
    SColor c(0x80, 0x12, 0x34, 0x56);
    EXPECT_EQ(c.color, 0x80123456u);
    EXPECT_EQ(c.getAlpha(), 0x80u);
    EXPECT_EQ(c.getRed(), 0x12u);
    EXPECT_EQ(c.getGreen(), 0x34u);
    EXPECT_EQ(c.getBlue(), 0x56u);
    // Only 0xFF of 0x1FF is kept; the ninth bit must not spill into alpha.
    c.setRed(0x1FF);
    c.setBlue(0);
    EXPECT_EQ(c.color, 0x80FF3400u) << "a setter keeps the other channels and only 8 bits";
    c.setAlpha(1);
    c.setGreen(2);
    EXPECT_EQ(c, SColor(0x01FF0200));
}

TEST(SColorf, FromSColorByTheByteFactorAndBackByRounding)
{
    const SColorf f(SColor(255, 34, 221, 221));
    EXPECT_NEAR(f.r, 0.13333f, 1e-5);
    EXPECT_NEAR(f.g, 0.86667f, 1e-5);
    EXPECT_NEAR(f.b, 0.86667f, 1e-5);
    EXPECT_EQ(f.a, 1.0f);
    EXPECT_EQ(SColorf(SColor(0, 1, 0, 0)).r, 0.003921569f);

    // Half gives 127.5, which rounds to 128, or 0x80. `SColorf` takes alpha last, `SColor` first.
    EXPECT_EQ(SColorf(1, 0.5f, 0, 1).toSColor(), SColor(0xFFFF8000));
    EXPECT_EQ(SColorf().toSColor(), SColor(0xFF000000)) << "a new float colour is opaque black";
    EXPECT_EQ(SColorf(1.004f, -0.01f, 0.5f, 1e30f).toSColor(), SColor(255, 255, 0, 128)) << "held to 0..255";
    EXPECT_EQ(SColorf(std::nanf(""), 0, 0, -1e30f).toSColor(), SColor(0)) << "NaN and huge values are safe";
    // Green runs against the others, so swapped channels would show.
    for (u32 v = 0; v < 256; ++v)
        ASSERT_EQ(SColorf(SColor(v, v, 255 - v, v)).toSColor(), SColor(v, v, 255 - v, v)) << v;
}

TEST(SColor, InterpolationRoundsEachChannel)
{
    const SColor ambient(100, 200, 11, 3);
    const SColor black(255, 0, 0, 0);
    // The factor is the weight of the colour it is called on. At one half, alpha 177.5 becomes
    // 178, while red 100 stays 100.
    EXPECT_EQ(ambient.getInterpolated(black, 1.0f), ambient);
    EXPECT_EQ(ambient.getInterpolated(black, 0.0f), black);
    // floor(a·0.5 + b·0.5 + 0.5): 11 gives 6, 3 gives 2.
    EXPECT_EQ(ambient.getInterpolated(black, 0.5f), SColor(178, 100, 6, 2));
}
