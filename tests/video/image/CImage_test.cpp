/*
 * Checks the image class itself: access to single pixels, the figures derived from the format, the
 * limit on size, filling, blending and scaling. Most tests build an image in a known colour,
 * change or scale it, and read it back by pixel. Where the layout in memory matters, they look at
 * the raw words or bytes instead. The scaling tests cover both nearest samples and the box filter,
 * which averages.
 */
#include "video/image/CImage.h"

#include "kel/core/RefPtr.h"

#include "Images.h"

#include <gtest/gtest.h>

#include <vector>

namespace kel::video
{
namespace
{

using test::makeImage;

TEST(Image, PixelAccessStaysInside)
{
    for (EColorFormat format : {A1R5G5B5, R5G6B5, R8G8B8, A8R8G8B8})
    {
        auto im = makeImage(format, 3, 2, 0xFF000000);
        // One pixel inside, then the first column and the first row past the edge. Just the inside
        // one may turn white, which the count below confirms over the whole image.
        im->setPixel(2, 1, SColor(0xFFFFFFFF));
        im->setPixel(3, 1, SColor(0xFFFFFFFF));
        im->setPixel(0, 2, SColor(0xFFFFFFFF));
        EXPECT_EQ(im->getPixel(3, 0), SColor(0));
        // The largest row is what -1 becomes as an unsigned number. Multiplied by the pitch it
        // would wrap round, so the row has to be checked before an offset is formed.
        EXPECT_EQ(im->getPixel(0, 0xFFFFFFFF), SColor(0));
        u32 white = 0;
        for (u32 y = 0; y < 2; ++y)
            for (u32 x = 0; x < 3; ++x)
                white += im->getPixel(x, y).getRed() > 0x80;
        EXPECT_EQ(white, 1u) << format;
    }
}

TEST(Image, FormatConstants)
{
    auto im = makeImage(A32B32G32R32F, 2, 2);
    EXPECT_EQ(im->getBitsPerPixel(), 128u);
    // Two pixels of 16 bytes each. The masks are 0 for this format, since its channels are
    // floating point numbers.
    EXPECT_EQ(im->getPitch(), 32u);
    EXPECT_EQ(im->getRedMask(), 0u);
    // An unknown format has no bytes per pixel, so the image holds no data even at 4 x 4.
    auto unknown = makeRef<CImage>(COLOR_FORMAT_UNKNOWN, core::dimension2d<u32>(4, 4));
    EXPECT_EQ(unknown->getBitsPerPixel(), 0u);
    EXPECT_EQ(unknown->getBytesPerPixel(), 0u);
    EXPECT_EQ(unknown->getImageDataSizeInBytes(), 0u);
    auto rgb565 = makeImage(R5G6B5, 1, 1);
    EXPECT_EQ(rgb565->getGreenMask(), 0x7E0u);
    EXPECT_EQ(rgb565->getAlphaMask(), 0u);
    EXPECT_EQ(makeImage(A1R5G5B5, 1, 1)->getAlphaMask(), 0x8000u);
}

TEST(Image, RefusesMoreThanTheMostPixels)
{
    // 2^15 x (2^13 + 1) is one row more than 2^28 pixels. A refused image is still an object, but
    // with dimensions of 0 x 0 and no data.
    auto huge = makeRef<CImage>(A8R8G8B8, core::dimension2d<u32>(1u << 15, (1u << 13) + 1));
    EXPECT_EQ(huge->getDimension(), core::dimension2d<u32>(0, 0));
    EXPECT_EQ(huge->getImageDataSizeInBytes(), 0u);
    // The product of the sides is 0 here and the size is refused all the same, so testing the
    // pixel count alone would not do. The 0 x 7 image below keeps its dimensions.
    auto endless = makeRef<CImage>(A8R8G8B8, core::dimension2d<u32>(0, 0xFFFFFFFF));
    EXPECT_EQ(endless->getDimension(), core::dimension2d<u32>(0, 0));
    EXPECT_EQ(makeRef<CImage>(R8G8B8, core::dimension2d<u32>(0, 7))->getDimension(), core::dimension2d<u32>(0, 7));
}

TEST(Image, FillSetsEveryPixel)
{
    auto im = makeImage(A1R5G5B5, 3, 1, 0xFFFF0000);
    for (u32 x = 0; x < 3; ++x)
        EXPECT_EQ(static_cast<u16*>(im->lock())[x], 0xFC00);
    auto rgb = makeImage(R8G8B8, 5, 1, 0x00102030);
    const u8* bytes = static_cast<u8*>(rgb->lock());
    // Byte 12 begins the fifth and last pixel, stored with red first, so the fill reached the end
    // of the row.
    EXPECT_EQ(bytes[12], 0x10);
    EXPECT_EQ(bytes[14], 0x30);
}

TEST(Image, SetPixelBlendsOnlyWords)
{
    auto im = makeImage(A8R8G8B8, 1, 1, 0xFF000000);
    im->setPixel(0, 0, SColor(0x80FFFFFF), true);
    EXPECT_EQ(im->getPixel(0, 0), SColor(0x80808080)); // a = 129: 255 x 129 / 256
    // Alpha 0 leaves the pixel as the previous blend made it.
    im->setPixel(0, 0, SColor(0x00FFFFFF), true);
    EXPECT_EQ(im->getPixel(0, 0), SColor(0x80808080));
    auto low = makeImage(A1R5G5B5, 1, 1, 0xFF000000);
    // In 16 bits the blend flag has no effect. White replaces the black in full, and alpha 0x40 is
    // below 128, so the alpha bit ends up clear.
    low->setPixel(0, 0, SColor(0x40FFFFFF), true);
    EXPECT_EQ(*static_cast<u16*>(low->lock()), 0x7FFF);
}

TEST(Image, ScalingIntoMemoryZeroesThePadOfEqualSizes)
{
    auto im = makeImage(R8G8B8, 2, 2, 0xFF112233);
    // The marker 0xEE shows which bytes were written. A row is 2 x 3 = 6 bytes of colour in a
    // pitch of 8, so two bytes must change to 0.
    std::vector<u8> target(2 * 8, 0xEE);
    im->copyToScaling(target.data(), 2, 2, R8G8B8, 8);
    const std::vector<u8> row = {0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0, 0};
    EXPECT_EQ(std::vector<u8>(target.begin(), target.begin() + 8), row);
    EXPECT_EQ(std::vector<u8>(target.begin() + 8, target.end()), row);
}

TEST(Image, ScalingTakesNearestSamples)
{
    auto im = makeImage(A8R8G8B8, 2, 2);
    im->setPixel(0, 0, SColor(0xFF0000FF));
    im->setPixel(1, 0, SColor(0xFF00FF00));
    im->setPixel(0, 1, SColor(0xFFFF0000));
    im->setPixel(1, 1, SColor(0xFFFFFFFF));
    auto big = makeImage(R5G6B5, 4, 4);
    // Target pixel (2, 1) samples (2 / 2, 1 / 2) = (1, 0), the green one. Read back from R5G6B5, a
    // full channel is 0xF8, or 0xFC for green with its six bits.
    im->copyToScaling(big.get());
    EXPECT_EQ(big->getPixel(1, 1), SColor(0xFF0000F8));
    EXPECT_EQ(big->getPixel(2, 1), SColor(0xFF00FC00));
    EXPECT_EQ(big->getPixel(3, 3), SColor(0xFFF8FCF8));
    auto same = makeImage(A1R5G5B5, 2, 2);
    im->copyToScaling(same.get());
    EXPECT_EQ(same->getPixel(0, 1), SColor(0xFFFF0000));
}

TEST(Image, BoxFilterAveragesEachBox)
{
    struct Case
    {
        u32 from, to;
    };
    // Ratios of 2, 1.5 and 3. An even grey must come through each of them unchanged in all four
    // channels, which would fail if the sum were divided by the wrong number of samples.
    for (const Case c : {Case{4, 2}, Case{3, 2}, Case{6, 2}})
    {
        auto source = makeImage(A8R8G8B8, c.from, c.from, 0xC8C8C8C8);
        auto target = makeImage(A8R8G8B8, c.to, c.to);
        source->copyToScalingBoxFilter(target.get());
        EXPECT_EQ(target->getPixel(1, 1), SColor(0xC8C8C8C8)) << c.from; // grey 200 stays 200
    }
    // A 2 x 2 box of 0, 40, 80, 120 gives 60; the bias adds and clamps.
    auto source = makeImage(A8R8G8B8, 2, 2);
    const u32 values[4] = {0, 40, 80, 120};
    for (u32 i = 0; i < 4; ++i)
        source->setPixel(i % 2, i / 2, SColor(255, values[i], values[i], 250));
    auto one = makeImage(A8R8G8B8, 1, 1);
    source->copyToScalingBoxFilter(one.get(), 10);
    // Red and green are 60 + 10 = 70, while blue would reach 260 and stops at 255.
    EXPECT_EQ(one->getPixel(0, 0), SColor(255, 70, 70, 255));
}

} // namespace
} // namespace kel::video
