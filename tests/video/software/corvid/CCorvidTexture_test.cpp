/*
 * Checks the Corvid driver's textures, the stages through which a renderer reads them, and its
 * depth and stencil buffers. A texture is built from an image, rounded down to powers of two or
 * given mip levels if its flags ask for it. setTexture() then puts one level's texel pointer and
 * addressing values into a stage, so the stage has to be set again once the levels are rebuilt.
 * Solid colours and hand-filled level data show which level a texel came from.
 */
#include "CorvidTesting.h"

#include "CapturingLogger.h"
#include "video/software/corvid/CCorvidBuffer.h"

#include <gtest/gtest.h>

#include <random>

namespace kel::video
{
namespace
{

using kel::test::makeImage;

TEST(CCorvidTexture, RoundsDownToPowersOfTwoAndSaysSo)
{
    // The constructor logs the warning, so the logger has to stand before the texture.
    kel::test::CapturingLogger log;
    auto image = makeImage(A8R8G8B8, 640, 480, 0xFF204060);
    CCorvidTexture texture(image.get(), "wall.png", CCorvidTexture::FLAG_ROUND_TO_POWER_OF_TWO);
    // Each side drops to the power of two at or below it, 640 to 512 and 480 to 256, and even the
    // original size reports the rounded one.
    EXPECT_EQ(texture.getOriginalSize(), core::dimension2d<u32>(512, 256));
    EXPECT_EQ(texture.getSize(), core::dimension2d<u32>(512, 256));
    EXPECT_TRUE(log.has("Corvidvideo: Warning Texture wall.png reformat 640x480 -> 512x256,3"));
    EXPECT_EQ(log.levels.at(0), LOG_WARNING);
    EXPECT_EQ(texture.getImage()->getPixel(100, 100).color, 0xFF204060u);

    log.clear();
    auto square = makeImage(A8R8G8B8, 256, 256);
    CCorvidTexture kept(square.get(), "square", CCorvidTexture::FLAG_ROUND_TO_POWER_OF_TWO);
    EXPECT_TRUE(log.messages.empty());
    EXPECT_EQ(kept.getSize(), core::dimension2d<u32>(256, 256));
}

TEST(CCorvidTexture, MipLevelsHalveAndLockSelectsOnlyUntilUnlock)
{
    auto image = makeImage(A8R8G8B8, 64, 16, 0xFF808080);
    CCorvidTexture texture(image.get(), "t", CCorvidTexture::FLAG_MIP_MAPS);
    // Each side halves on its own and stops at 1, so 8 x 2 leads to 4 x 1 and the last two entries
    // are both 1 x 1. A level past the end, such as 12 below, gives the smallest.
    const u32 sizes[8][2] = {{64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}, {1, 1}};
    for (u32 level = 0; level < 8; ++level)
    {
        const SCorvidTextureLevel l = texture.getLevel(level);
        EXPECT_EQ(l.width, sizes[level][0]) << level;
        EXPECT_EQ(l.height, sizes[level][1]) << level;
        EXPECT_EQ(l.texels[0], 0xFF808080u) << level;
    }
    EXPECT_EQ(texture.getLevel(12).width, 1u);
    // While level 2 is locked, the texture reports that level's size and a pitch of 16 x 4 = 64
    // bytes.
    texture.lock(TEXTURE_LOCK_READ_ONLY, 2);
    EXPECT_EQ(texture.getSize(), core::dimension2d<u32>(16, 4));
    EXPECT_EQ(texture.getPitch(), 64u);
    texture.unlock();
    EXPECT_EQ(texture.getSize(), core::dimension2d<u32>(64, 16));

    auto one = makeImage(A8R8G8B8, 1, 1);
    CCorvidTexture tiny(one.get(), "1", CCorvidTexture::FLAG_MIP_MAPS);
    EXPECT_EQ(tiny.getLevel(7).width, 1u);

    CCorvidTexture plain(image.get(), "p", 0);
    // Without mip levels, the requested level 5 falls back to the image itself.
    EXPECT_EQ(plain.lock(TEXTURE_LOCK_READ_WRITE, 5), plain.getImage()->lock());
    EXPECT_EQ(plain.getSize(), core::dimension2d<u32>(64, 16));
    EXPECT_FALSE(plain.hasMipMaps());
}

// The texels are A8R8G8B8 for each of these sources, so the stored format can't tell whether the
// source had alpha; hasAlpha() has to answer from the source's own format.
TEST(CCorvidTexture, AlphaFollowsTheSourceFormat)
{
    struct SCase
    {
        EColorFormat format;
        bool alpha;
    } cases[] = {{R5G6B5, false}, {A1R5G5B5, true}, {R8G8B8, false}, {A8R8G8B8, true}};
    for (const SCase& c : cases)
    {
        auto image = makeImage(c.format, 2, 2);
        CCorvidTexture texture(image.get(), "a", 0);
        EXPECT_EQ(texture.hasAlpha(), c.alpha) << c.format;
        EXPECT_EQ(texture.getColorFormat(), A8R8G8B8);
        EXPECT_EQ(texture.getDriverType(), DRIVER_CORVID);
    }
}

TEST(CCorvidTexture, SuppliedLevelsAreWalkedAtTheSourceSize)
{
    // A 6 x 4 source rounds to 4 x 4, but its supplied levels are 3 x 2, then 1 x 1, ...
    auto image = makeImage(A8R8G8B8, 6, 4, 0xFF000000);
    // Level 1 takes 3 x 2 = 6 red texels and levels 2 to 7 one green texel each, 12 in all. A walk
    // at the rounded size would take 2 x 2 = 4 for level 1 and find red at index 4 for level 2.
    std::vector<u32> data(6 + 1 + 1 + 1 + 1 + 1 + 1, 0xFF00FF00);
    std::fill_n(data.begin(), 6, 0xFFFF0000);
    CCorvidTexture texture(image.get(), "levels",
                           CCorvidTexture::FLAG_MIP_MAPS | CCorvidTexture::FLAG_ROUND_TO_POWER_OF_TWO, data.data());
    EXPECT_EQ(texture.getLevel(1).width, 2u);
    EXPECT_EQ(texture.getLevel(1).texels[0], 0xFFFF0000u);
    EXPECT_EQ(texture.getLevel(2).texels[0], 0xFF00FF00u);
}

TEST(CorvidStages, SetTextureClampsTheLevelAndKeepsStateWhenEmptied)
{
    test::SCorvidScene scene;
    auto renderer = scene.renderer(6);
    auto image = makeImage(A8R8G8B8, 64, 64, 0xFFFFFFFF);
    auto texture = makeRef<CCorvidTexture>(image.get(), "t", CCorvidTexture::FLAG_MIP_MAPS);
    renderer->setTexture(0, texture.get(), -3);
    EXPECT_EQ(renderer->getStage(0).lodLevel, -3);
    // The stage keeps the level as asked, -3, but reads level 0. Its mask is width - 1 above 10
    // fraction bits, and a row of 64 texels is 256 = 2^8 bytes. Level 12 ends at 1 x 1, where the
    // mask is 0.
    EXPECT_EQ(renderer->getStage(0).maskU, 63u << 10);
    EXPECT_EQ(renderer->getStage(0).rowShift, 8u);
    renderer->setTexture(0, texture.get(), 12);
    EXPECT_EQ(renderer->getStage(0).lodLevel, 12);
    EXPECT_EQ(renderer->getStage(0).maskU, 0u);
    // The public size stays level 0's: the renderer reads levels without locking.
    EXPECT_EQ(texture->getSize(), core::dimension2d<u32>(64, 64));
    // Taking the texture away drops the reference only; the level and the texel pointer stay as
    // last set.
    renderer->setTexture(0, nullptr, 0);
    EXPECT_EQ(renderer->getStage(0).texture.get(), nullptr);
    EXPECT_EQ(renderer->getStage(0).lodLevel, 12);
    EXPECT_NE(renderer->getStage(0).texels, nullptr);
}

TEST(CorvidStages, AStageGivenTheSameTextureAgainReadsItsNewLevels)
{
    test::SCorvidScene scene;
    auto renderer = scene.renderer(6);
    auto image = makeImage(A8R8G8B8, 4, 4, 0xFF000000);
    auto texture = makeRef<CCorvidTexture>(image.get(), "t", CCorvidTexture::FLAG_MIP_MAPS);
    renderer->setTexture(0, texture.get(), 1);
    renderer->setTexture(0, texture.get(), 1);
    EXPECT_EQ(renderer->getStage(0).texels[0], 0xFF000000u);
    // New levels live elsewhere: the stage must not go on reading the old ones.
    std::vector<u32> data(4 + 1 + 1 + 1 + 1 + 1 + 1, 0xFF00FF00);
    texture->regenerateMipMapLevels(data.data());
    // Texture and level are the same as before, so a shortcut that skips equal arguments would
    // leave the stage on the old black texels.
    renderer->setTexture(0, texture.get(), 1);
    EXPECT_EQ(renderer->getStage(0).texels, texture->getLevel(1).texels);
    EXPECT_EQ(renderer->getStage(0).texels[0], 0xFF00FF00u);
    renderer->setTexture(0, texture.get(), 0);
    EXPECT_EQ(renderer->getStage(0).maskU, 3u << 10);
}

#if KEL_CORVID_WIDE
TEST(CorvidStages, TheWideBilinearSumsAreTheScalarOnes)
{
    std::mt19937 random(17);
    for (u32 n = 0; n < 200000; ++n)
    {
        // Extreme texels and fractions come up often: all bytes 0 or 255, fractions 0 and 1023.
        auto texel = [&] { return n % 5 == 0 ? (random() & 1 ? 0xFFFFFFFFu : 0u) : u32(random()); };
        const u32 t00 = texel(), t10 = texel(), t01 = texel(), t11 = texel();
        const s32 u = n % 7 == 0 ? s32(random() % 2 ? 0 : 1023) : s32(random());
        const s32 v = n % 11 == 0 ? s32(random() % 2 ? 0 : 1023) : s32(random());
        // Both versions get the same weights, so a difference can only come from the sums. Texels,
        // u and v are all extreme together when n is a multiple of 385, where a sum that is too
        // narrow would show.
        const corvid::SBilinearWeights w = corvid::bilinearWeights(u, v);
        for (const bool alpha : {false, true})
        {
            const corvid::SSample wide = alpha ? corvid::weightedSumWide<true>(t00, t10, t01, t11, w)
                                               : corvid::weightedSumWide<false>(t00, t10, t01, t11, w);
            const corvid::SSample scalar = alpha ? corvid::weightedSumScalar<true>(t00, t10, t01, t11, w)
                                                 : corvid::weightedSumScalar<false>(t00, t10, t01, t11, w);
            // All four channels are compared even without alpha, so both versions must also fill
            // the last one alike.
            for (u32 c = 0; c < 4; ++c)
                ASSERT_EQ(wide.c[c], scalar.c[c])
                    << std::hex << t00 << " " << t10 << " " << t01 << " " << t11 << " at " << u << ", " << v;
        }
    }
}
#endif

TEST(CorvidStages, TexturesThatAreNotPowersOfTwoWrapByTrueModulo)
{
    // A 3 x 2 texture whose texel (x, y) has red 10 x + y; sampled at texel (4, 3) it gives texel (1, 1).
    auto image = makeImage(A8R8G8B8, 3, 2);
    for (u32 y = 0; y < 2; ++y)
        for (u32 x = 0; x < 3; ++x)
            image->setPixel(x, y, SColor(255, 10 * x + y, 0, 0));
    auto texture = makeRef<CCorvidTexture>(image.get(), "odd", 0);
    test::SCorvidScene scene(2, 2);
    auto renderer = scene.renderer(8);
    renderer->setTexture(0, texture.get(), 0);
    SCorvidVertex v[3] = {test::vertex(0, 0), test::vertex(20, 0), test::vertex(0, 20)};
    for (SCorvidVertex& corner : v)
    {
        // Coordinates count texels here. Column 4 mod 3 is 1, and row -1 must wrap to 1, where the
        // C++ remainder of -1 by 2 would be -1. Texel (1, 1) has red 10 + 1 = 11, or 0x0B.
        corner.tex[0][0] = 4.0f;
        corner.tex[0][1] = -1.0f;
    }
    renderer->drawTriangle(v[0], v[1], v[2]);
    EXPECT_EQ(scene.pixel(0, 0), 0xFF0B0000u);
}

TEST(CorvidBuffers, KeepValuesAtTheSameSizeAndClearOnANewOne)
{
    auto depth = adopt(createCorvidDepthBuffer({4, 3}));
    EXPECT_EQ(depth->getPitch(), 16u);
    static_cast<f32*>(depth->lock())[5] = 0.5f;
    depth->setSize({4, 3});
    EXPECT_EQ(static_cast<f32*>(depth->lock())[5], 0.5f);
    depth->setSize({5, 3});
    EXPECT_EQ(depth->getPitch(), 20u);
    // The new size alone must zero the values, as clear() has not been called yet.
    for (u32 i = 0; i < 15; ++i)
        EXPECT_EQ(static_cast<f32*>(depth->lock())[i], 0.0f);
    depth->clear();

    auto stencil = adopt(createCorvidStencilBuffer({0, 0}));
    EXPECT_EQ(stencil->lock(), nullptr);
    stencil->setSize({640, 480});
    // This stops the test before the next line would read through a null pointer.
    ASSERT_NE(stencil->lock(), nullptr);
    EXPECT_EQ(static_cast<u32*>(stencil->lock())[640 * 480 - 1], 0u);
}

} // namespace
} // namespace kel::video
