/*
 * Checks copying, filling, blending, line drawing and stretching between images, partly through
 * the image's copy methods and partly through direct calls to the blitter. Sources are often a
 * ramp whose colours tell their position, so a wrong offset shows as a wrong colour. Many targets
 * start in one colour, which lets the tests count the pixels that were or were not touched.
 * Sixteen-bit results are mostly compared as raw words, since reading a pixel widens its channels.
 */
#include "video/image/Blitter.h"

#include "kel/core/RefPtr.h"
#include "video/image/CImage.h"

#include "Images.h"

#include <gtest/gtest.h>

namespace kel::video
{
namespace
{

using test::makeImage;

/// An image whose pixel (x, y) is opaque with red x and green y.
RefPtr<CImage> ramp(EColorFormat format, u32 width, u32 height)
{
    auto result = makeImage(format, width, height);
    // Steps of 8 keep neighbouring pixels different after a channel is cut to five bits. Width and
    // height must not exceed 32, because 32 * 8 no longer fits in a byte.
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
            result->setPixel(x, y, SColor(255, x * 8, y * 8, 0));
    return result;
}

// For images of two-byte pixels whose rows have no padding, since the row step is the width. The
// coordinates are not checked.
u16 word16(IImage& im, u32 x, u32 y) { return static_cast<u16*>(im.lock())[y * im.getDimension().Width + x]; }

// Compares colours as widened by getPixel, so the colour given must be one the image's format can
// return exactly.
u32 countPixels(IImage& im, SColor color)
{
    u32 n = 0;
    for (u32 y = 0; y < im.getDimension().Height; ++y)
        for (u32 x = 0; x < im.getDimension().Width; ++x)
            n += im.getPixel(x, y) == color;
    return n;
}

TEST(Blitter, CopyClipsAtTheTargetsCorner)
{
    auto source = ramp(A8R8G8B8, 8, 8);
    auto target = makeImage(A8R8G8B8, 4, 4);
    // Two columns and three rows of the source fall off the target's corner, so target (0, 0)
    // shows source (2, 3) and (3, 3) shows (5, 6).
    source->copyTo(target.get(), {-2, -3});
    EXPECT_EQ(target->getPixel(0, 0), source->getPixel(2, 3));
    EXPECT_EQ(target->getPixel(3, 3), source->getPixel(5, 6));

    // Column 4 is the first past a target four wide. Nothing is left to copy, so the call reports
    // false and all 16 pixels keep their colour.
    const core::vector2d<s32> outside(4, 0);
    auto other = makeImage(A8R8G8B8, 4, 4, 0x12345678);
    EXPECT_FALSE(runBlit(EBO_COPY, other.get(), nullptr, &outside, source.get(), nullptr, 0));
    EXPECT_EQ(countPixels(*other, SColor(0x12345678)), 16u);
}

TEST(Blitter, SourceAndClipRectanglesAreCutToTheirImages)
{
    auto source = ramp(A8R8G8B8, 4, 4);
    auto target = makeImage(A8R8G8B8, 8, 8, 0xFF000000);
    // The rectangle is cut to columns 0 to 3 and rows 2 to 3, and the remaining 4 x 2 pixels start
    // at (1, 1). Cutting the left edge does not push the result five columns to the right.
    source->copyTo(target.get(), {1, 1}, core::rect<s32>(-5, 2, 100, 100));
    EXPECT_EQ(target->getPixel(1, 1), source->getPixel(0, 2));
    EXPECT_EQ(target->getPixel(4, 2), source->getPixel(3, 3));
    EXPECT_EQ(target->getPixel(5, 1), SColor(0xFF000000));
    EXPECT_EQ(target->getPixel(1, 3), SColor(0xFF000000));

    auto clipped = makeImage(A8R8G8B8, 8, 8, 0xFF000000);
    // One column wide and reaching far below the image. It leaves the pixels (2, 2) and (2, 3),
    // hence 64 - 2 untouched.
    const core::rect<s32> clip(2, 2, 3, 50);
    source->copyTo(clipped.get(), {0, 0}, core::rect<s32>(0, 0, 4, 4), &clip);
    EXPECT_EQ(countPixels(*clipped, SColor(0xFF000000)), 64u - 2);
    EXPECT_EQ(clipped->getPixel(2, 3), source->getPixel(2, 3));
}

TEST(Blitter, EveryFormatPairConverts)
{
    const EColorFormat formats[] = {A1R5G5B5, R5G6B5, R8G8B8, A8R8G8B8};
    for (EColorFormat from : formats)
        for (EColorFormat to : formats)
        {
            // 0xF8 is the largest value with its low three bits clear, so five bits hold it
            // without loss. Widening may give 0xF8 or 0xFF, which is why red is compared with at
            // least.
            auto source = makeImage(from, 2, 1, 0xFFF8F8F8);
            auto target = makeImage(to, 2, 1, 0xFF000000);
            source->copyTo(target.get());
            EXPECT_GE(target->getPixel(1, 0).getRed(), 0xF8u) << from << " to " << to;
            EXPECT_EQ(target->getPixel(1, 0).getAlpha(), 0xFFu) << from << " to " << to;
        }
}

TEST(Blitter, ThirtyTwoToSixteenWeightsByAlpha)
{
    struct Case
    {
        u32 color;
        u16 expected;
    };
    // Alpha near one half leaves about half of the red, 16 or 15 out of 31, where the plain format
    // conversion would keep 31. The alpha bit is the top bit of the alpha: 0x80 sets it and 0x7F
    // does not.
    for (const Case c : {Case{0x80FF0000, 0x8000 | 16 << 10}, Case{0x7FFF0000, 15 << 10}})
    {
        auto source = makeImage(A8R8G8B8, 1, 1, c.color);
        auto target = makeImage(A1R5G5B5, 1, 1);
        source->copyTo(target.get());
        EXPECT_EQ(word16(*target, 0, 0), c.expected);
    }
    // Sixteen to 24 bits repeats the top bits, unlike the format conversion.
    auto source = makeImage(A1R5G5B5, 1, 1, 0xFFFF0000);
    auto target = makeImage(R8G8B8, 1, 1);
    source->copyTo(target.get());
    // Red 31 becomes (31 << 3) | (31 >> 2) = 255, where the converter would give 0xF8.
    EXPECT_EQ(target->getPixel(0, 0).getRed(), 0xFFu);
}

TEST(Blitter, AlphaCopyOfSixteenBitsIntersectsAlpha)
{
    auto source = makeImage(A1R5G5B5, 2, 1);
    static_cast<u16*>(source->lock())[0] = 0x7C00; // red, transparent
    static_cast<u16*>(source->lock())[1] = 0x83E0; // green, opaque
    auto target = makeImage(A1R5G5B5, 2, 1, 0xFF0000FF);
    // White asks for no modulation. Here a transparent source pixel still acts on the target,
    // turning 0x801F into 0x001F, unlike in the modulated copy below, which leaves that pixel
    // alone.
    source->copyToWithAlpha(target.get(), {0, 0}, core::rect<s32>(0, 0, 2, 1), SColor(0xFFFFFFFF));
    EXPECT_EQ(word16(*target, 0, 0), 0x001F); // keeps its colour, loses its alpha bit
    EXPECT_EQ(word16(*target, 1, 0), 0x83E0);

    // Modulated: each 5-bit channel times the colour's, over 32; transparent pixels are skipped.
    auto modulated = makeImage(A1R5G5B5, 2, 1, 0xFF0000FF);
    source->copyToWithAlpha(modulated.get(), {0, 0}, core::rect<s32>(0, 0, 2, 1), SColor(0xFF808080));
    EXPECT_EQ(word16(*modulated, 0, 0), 0x801F);
    // 0x80 is 16 in five bits, so green 31 becomes 496 >> 5 = 15.
    EXPECT_EQ(word16(*modulated, 1, 0), 0x8000 | ((31 * 16) >> 5) << 5);
}

TEST(Blitter, AlphaCopyOfWordsBlends)
{
    auto source = makeImage(A8R8G8B8, 3, 1);
    source->setPixel(0, 0, SColor(0x00FFFFFF));
    source->setPixel(1, 0, SColor(0xFFFFFFFF));
    source->setPixel(2, 0, SColor(0x80FFFFFF));
    auto target = makeImage(A8R8G8B8, 3, 1, 0xFF000000);
    source->copyToWithAlpha(target.get(), {0, 0}, core::rect<s32>(0, 0, 3, 1), SColor(0xFFFFFFFF));
    EXPECT_EQ(target->getPixel(0, 0), SColor(0xFF000000));
    EXPECT_EQ(target->getPixel(1, 0), SColor(0xFFFFFFFF));
    // Alpha 128 weighs 129 of 256, and 255 x 129 / 256 is 128 in each colour channel. The result's
    // alpha is the source's 0x80, not the target's 0xFF.
    EXPECT_EQ(target->getPixel(2, 0), SColor(0x80808080));

    // White at half alpha halves the source alpha first: 255 becomes 127.
    auto halved = makeImage(A8R8G8B8, 3, 1, 0xFF000000);
    source->copyToWithAlpha(halved.get(), {0, 0}, core::rect<s32>(0, 0, 3, 1), SColor(0x80FFFFFF));
    // Alpha 127 weighs 127 of 256, so white over black gives 255 x 127 / 256 = 126, which is 0x7E,
    // beside an alpha of 0x7F.
    EXPECT_EQ(halved->getPixel(1, 0), SColor(0x7F7E7E7E));
}

TEST(Blitter, DriverFillsAndBlendsRectangles)
{
    auto surface = makeImage(A1R5G5B5, 30, 20, 0xFF000000);
    // The rectangle gives the size and the position is added to it: columns 10 to 19 and rows 10
    // to 14 are filled. Column 20 is therefore the first one left black.
    EXPECT_TRUE(blit(EBO_FILL, surface.get(), {10, 10}, core::rect<s32>(0, 0, 10, 5), 0xFF00FF00));
    EXPECT_EQ(countPixels(*surface, SColor(0xFF00FF00)), 50u);
    EXPECT_EQ(word16(*surface, 10, 10), 0x83E0);
    EXPECT_EQ(word16(*surface, 20, 10), 0x8000);

    // Alpha 4 weighs nothing; alpha 128 moves halfway (a = 129, a5 = 16).
    auto blended = makeImage(A1R5G5B5, 2, 1, 0xFF000000);
    blit(EBO_FILL_BLEND, blended.get(), {0, 0}, core::rect<s32>(0, 0, 2, 1), 0x04FFFFFF);
    EXPECT_EQ(word16(*blended, 0, 0), 0x8000);
    blit(EBO_FILL_BLEND, blended.get(), {0, 0}, core::rect<s32>(0, 0, 2, 1), 0x80FFFFFF);
    EXPECT_EQ(word16(*blended, 1, 0), 0x8000 | 15 << 10 | 15 << 5 | 15);

    // Ten columns placed at -20 end left of the surface, so nothing is drawn and the result is
    // false. The next call fails for its format: a 24-bit target is not filled.
    EXPECT_FALSE(blit(EBO_FILL, surface.get(), {-20, 0}, core::rect<s32>(0, 0, 10, 5), 0xFFFFFFFF));
    EXPECT_FALSE(blit(EBO_FILL, makeImage(R8G8B8, 4, 4).get(), {0, 0}, core::rect<s32>(0, 0, 2, 2), 0xFFFFFFFF));
}

TEST(Blitter, DriverLinesClipAndDrawBothEnds)
{
    auto surface = makeImage(A1R5G5B5, 640, 480, 0xFF000000);
    // Both ends lie outside the surface. What remains after clipping is the whole of row 5, with
    // the first and last columns included.
    drawLine(surface.get(), {-10, 5}, {700, 5}, 0xFFFFFFFF);
    EXPECT_EQ(countPixels(*surface, SColor(0xFFFFFFFF)), 640u);
    for (u32 x : {0u, 639u})
        EXPECT_EQ(word16(*surface, x, 5), 0xFFFF);

    auto dot = makeImage(A8R8G8B8, 10, 10, 0xFF000000);
    drawLine(dot.get(), {5, 5}, {5, 5}, 0xFFFFFFFF);
    EXPECT_EQ(countPixels(*dot, SColor(0xFFFFFFFF)), 1u);
    // The line is longer in x than in y, so it sets one pixel in each of the ten columns and ends
    // exactly on (9, 3).
    drawLine(dot.get(), {0, 0}, {9, 3}, 0xFF00FF00);
    EXPECT_EQ(countPixels(*dot, SColor(0xFF00FF00)), 10u);
    EXPECT_EQ(dot->getPixel(9, 3), SColor(0xFF00FF00));
    // The rows cross the image but columns -5 to -1 do not, so no pixel may be drawn.
    drawLine(dot.get(), {-5, -5}, {-1, 20}, 0xFFFF0000);
    EXPECT_EQ(countPixels(*dot, SColor(0xFFFF0000)), 0u);

    // Below alpha 8 a 16-bit line keeps the colours and clears the alpha bits.
    auto faint = makeImage(A1R5G5B5, 4, 1, 0xFFFFFFFF);
    drawLine(faint.get(), {0, 0}, {3, 0}, 0x04000000);
    EXPECT_EQ(word16(*faint, 2, 0), 0x7FFF);
}

TEST(Blitter, DriverStretchesToNearestSamples)
{
    auto source = ramp(A1R5G5B5, 2, 2);
    // Word 3 is pixel (1, 1) of the 2 x 2 source. Stretched to twice the size, it covers target
    // pixels (2, 2) to (3, 3).
    static_cast<u16*>(source->lock())[3] &= 0x7FFF; // one transparent pixel
    auto target = makeImage(A1R5G5B5, 4, 4, 0xFF0000FF);
    EXPECT_TRUE(stretchBlit(EBO_ALPHA_BLEND, target.get(), core::rect<s32>(0, 0, 4, 4), core::rect<s32>(0, 0, 2, 2),
                            source.get(), 0));
    EXPECT_EQ(target->getPixel(1, 1), source->getPixel(0, 0));
    EXPECT_EQ(target->getPixel(2, 0), source->getPixel(1, 0));
    EXPECT_EQ(word16(*target, 3, 3), 0x801F); // a transparent pixel leaves the destination whole

    auto copy = makeImage(A8R8G8B8, 3, 3);
    // The source rectangle is cut to the 2 x 2 image before the scale is taken. Column 1 of the
    // uncut row then samples 1 * 2 / 3 = 0 and column 2 samples 2 * 2 / 3 = 1.
    stretchBlit(EBO_COPY, copy.get(), core::rect<s32>(-1, 0, 2, 3), core::rect<s32>(0, 0, 3, 3), source.get(), 0);
    // A cut destination shows what the uncut one shows there: pixel 1 is the third of the uncut row.
    EXPECT_EQ(copy->getPixel(0, 0), source->getPixel(0, 0));
    EXPECT_EQ(copy->getPixel(1, 0), source->getPixel(1, 0));

    auto clipped = makeImage(A8R8G8B8, 4, 4, 0xFF123456);
    // Clipping limits what is written without changing the scale: pixel (2, 3) still samples (2 *
    // 2 / 4, 3 * 2 / 4) = (1, 1). The bottom edge of 5 lies beyond the image and is cut to it.
    const core::rect<s32> clip(1, 1, 3, 5);
    stretchBlit(EBO_COPY, clipped.get(), core::rect<s32>(0, 0, 4, 4), core::rect<s32>(0, 0, 2, 2), source.get(), 0,
                &clip);
    EXPECT_EQ(clipped->getPixel(0, 1), SColor(0xFF123456));
    EXPECT_EQ(clipped->getPixel(3, 1), SColor(0xFF123456));
    EXPECT_EQ(clipped->getPixel(1, 0), SColor(0xFF123456));
    EXPECT_EQ(clipped->getPixel(1, 1), source->getPixel(0, 0));
    EXPECT_EQ(clipped->getPixel(2, 3), source->getPixel(1, 1));
}

} // namespace
} // namespace kel::video
