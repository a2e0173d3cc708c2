/*
 * Exercises the null driver's texture cache and its operations on texels. The first fixture writes
 * three small bitmaps to a temporary directory, and its tests follow textures through loading,
 * lookup by name, renaming and removal, checking the entry count and the reference counts as they
 * go. The second fixture needs no files: its tests hand textures held in memory to the driver and
 * inspect the texels, the recorded locks and unlocks, and the count of regenerations. A capturing
 * logger tells a refusal that is reported from one that is silent.
 */
#include "CapturingLogger.h"
#include "DriverTesting.h"
#include "TempDirectory.h"

#include "kel/video/IImage.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace kel::video
{
namespace
{

using test::TestTexture;

/// A driver over the disk with a few small pictures in a temporary directory.
struct TextureCache : ::testing::Test
{
    // The members below are ready before this body runs, so the driver under test also writes the
    // pictures it will later load.
    TextureCache()
    {
        auto image = adopt(driver->createImage(A8R8G8B8, {4, 4}));
        image->fill(SColor(0xFF336699));
        for (const c8* name : {"Media/Wall.bmp", "Media/Floor.bmp", "Sky.bmp"})
        {
            std::filesystem::create_directories((directory.path() / name).parent_path());
            // EXPECT rather than ASSERT, because a fatal assertion returns from its function with
            // an expression, which a constructor may not do.
            EXPECT_TRUE(driver->writeImageToFile(image.get(), directory / name));
        }
    }

    // The order of these three matters: the driver is built from the file system's pointer, so the
    // file system must be declared first. Destruction runs the other way, so the fixture lets go
    // of the driver before the file system and the directory.
    test::TempDirectory directory;
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<IVideoDriver> driver = adopt(createNullDriver(fileSystem.get(), {64, 64}));
};

TEST_F(TextureCache, OneTextureForEverySpellingOfItsName)
{
    ITexture* wall = driver->getTexture(directory / "Media/Wall.bmp");
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(driver->findTexture(wall->getName()), wall);
    EXPECT_EQ(wall->getSize(), core::dimension2du(0, 0)) << "the null driver's textures are empty";
    EXPECT_EQ(wall->lock(), nullptr);
    EXPECT_TRUE(wall->hasAlpha());

    // Asked again, the file is not opened: it no longer exists.
    std::filesystem::remove(directory.path() / "Media/Wall.bmp");
    EXPECT_EQ(driver->getTexture(directory / "Media/Wall.bmp"), wall);
    // Differs from the loaded name in letter case and in the direction of one slash. Both
    // differences must vanish in the lookup, since the file is gone and could not be loaded again.
    io::path otherSpelling = directory / "media\\wall.BMP";
    EXPECT_EQ(driver->findTexture(otherSpelling), wall);
    EXPECT_EQ(driver->getTexture(otherSpelling), wall);

    // A relative name is found by its absolute form.
    const std::filesystem::path before = std::filesystem::current_path();
    // The working directory belongs to the whole process, which is why the old one is saved before
    // this line and put back at the end of the test.
    ASSERT_TRUE(fileSystem->changeWorkingDirectory(directory / "Media"));
    EXPECT_EQ(driver->getTexture("Wall.bmp"), wall);
    // Four successful requests under three spellings have left a single entry.
    EXPECT_EQ(driver->getTextureCount(), 1u);
    std::filesystem::current_path(before);
}

TEST_F(TextureCache, AMissingFileIsOneWarningAndNoEntry)
{
    test::CapturingLogger log;
    EXPECT_EQ(driver->getTexture(directory / "missing.bmp"), nullptr);
    // Fatal, because the next line reads the first level and would run past the end of an empty
    // list.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.levels[0], LOG_WARNING);
    EXPECT_TRUE(log.saw("Could not open file of texture: "));
    EXPECT_EQ(driver->getTextureCount(), 0u);
}

TEST_F(TextureCache, TheCacheStaysInOrderThroughRenamingAndRemoval)
{
    // Loaded in the order sky, wall, floor, which differs from the sorted order, so the indices
    // checked below cannot come from the order of insertion.
    ITexture* sky = driver->getTexture(directory / "Sky.bmp");
    ITexture* wall = driver->getTexture(directory / "Media/Wall.bmp");
    ITexture* floor = driver->getTexture(directory / "Media/Floor.bmp");
    ASSERT_TRUE(sky && wall && floor);
    // By internal name: ".../media/floor.bmp" < ".../media/wall.bmp" < ".../sky.bmp".
    EXPECT_EQ(driver->getTextureByIndex(0), floor);
    EXPECT_EQ(driver->getTextureByIndex(2), sky);
    // The index equal to the count is the first one out of range and gives null.
    EXPECT_EQ(driver->getTextureByIndex(3), nullptr);

    // Renaming has to move the entry as well as change its name: floor goes from index 0 to index
    // 2. The texture reports the new name with its capitals, while the lookup ignores case.
    driver->renameTexture(floor, "ZZZ/Last.bmp");
    EXPECT_EQ(floor->getName(), "ZZZ/Last.bmp");
    EXPECT_EQ(driver->findTexture("zzz/last.bmp"), floor);
    EXPECT_EQ(driver->findTexture(directory / "Media/Floor.bmp"), nullptr);
    EXPECT_EQ(driver->getTextureByIndex(0), wall);
    EXPECT_EQ(driver->getTextureByIndex(2), floor);
    EXPECT_EQ(driver->getTexture("zzz\\LAST.bmp"), floor) << "found by the name given, not opened";

    // The caller owns this texture and the cache does not know it. Renaming or removing it must
    // therefore leave the three entries as they are.
    auto stranger = adopt(driver->createDriverTexture(nullptr, "stranger", nullptr));
    driver->renameTexture(stranger.get(), "aaa");
    EXPECT_EQ(driver->getTextureCount(), 3u) << "renaming does not add";
    driver->removeTexture(stranger.get());
    EXPECT_EQ(driver->getTextureCount(), 3u);

    // Holds a second reference so that the texture outlives its removal. Without it the reference
    // count below could be read from a destroyed object.
    const RefPtr<ITexture> kept(wall);
    driver->removeTexture(wall);
    EXPECT_EQ(driver->getTextureCount(), 2u);
    EXPECT_EQ(driver->findTexture(directory / "Media/Wall.bmp"), nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 1) << "the cache's reference is dropped";
    driver->removeAllTextures();
    EXPECT_EQ(driver->getTextureCount(), 0u);
}

TEST_F(TextureCache, TexturesMadeByNameFormatAndImage)
{
    test::CapturingLogger log;
    // Steps through the enumeration by value, so it relies on the floating point formats being
    // consecutive from R16F to A32B32G32R32F. Six formats are refused with one message each, which
    // gives the six messages expected below.
    for (s32 format = R16F; format <= A32B32G32R32F; ++format)
        EXPECT_EQ(driver->addEmptyTexture({4, 4}, "float", EColorFormat(format)), nullptr);
    EXPECT_EQ(log.messages.size(), 6u);
    EXPECT_TRUE(log.saw("Could not create ITexture, format only supported for render target textures."));

    // Cleared so that the emptiness checked below speaks for the next three calls alone: an empty
    // name or a null image is refused without a message.
    log.messages.clear();
    EXPECT_EQ(driver->addEmptyTexture({4, 4}, ""), nullptr);
    auto image = adopt(driver->createImage(R8G8B8, {2, 2}));
    EXPECT_EQ(driver->addTextureFromImage("", image.get()), nullptr);
    EXPECT_EQ(driver->addTextureFromImage("named", nullptr), nullptr);
    EXPECT_TRUE(log.messages.empty());

    ITexture* empty = driver->addEmptyTexture({4, 4}, "Empty");
    ITexture* fromImage = driver->addTextureFromImage("From/Image", image.get());
    ASSERT_TRUE(empty && fromImage);
    EXPECT_EQ(driver->findTexture("empty"), empty);
    EXPECT_EQ(driver->findTexture("from\\image"), fromImage);
    // The returned pointer carries no reference for the caller, so it must not be dropped or
    // adopted.
    EXPECT_EQ(empty->getReferenceCount(), 1) << "the cache holds the only reference";

    EXPECT_EQ(driver->createRenderTargetTexture({4, 4}), nullptr);
    EXPECT_TRUE(log.saw("createRenderTargetTexture is deprecated, use addRenderTargetTexture instead"));
}

TEST_F(TextureCache, LoadedTextureIsLoggedOnlyWhenATextureResulted)
{
    // Replaces just the last step of loading. The picture can still be found and read, but no
    // texture comes of it, which separates this failure from that of a missing file.
    struct FailingDriver : CNullVideoDriver
    {
        using CNullVideoDriver::CNullVideoDriver;
        ITexture* createDriverTexture(IImage*, const io::path&, void*) override { return nullptr; }
    };
    auto failing = makeRef<FailingDriver>(fileSystem.get(), core::dimension2du(8, 8));
    IVideoDriver& d = *failing;
    test::CapturingLogger log;
    EXPECT_EQ(d.getTexture(directory / "Sky.bmp"), nullptr);
    EXPECT_FALSE(log.saw("Loaded texture"));
    // Fatal so that the last level is not taken from an empty list. The failure is logged as an
    // error, where a missing file is a warning.
    ASSERT_TRUE(log.saw("Could not load texture"));
    EXPECT_EQ(log.levels.back(), LOG_ERROR);

    log.messages.clear();
    // One open file serves both drivers, so loading must not depend on where an earlier attempt
    // left the read position.
    auto file = adopt(fileSystem->openFile(directory / "Sky.bmp"));
    EXPECT_EQ(d.getTextureFromFile(file.get()), nullptr);
    EXPECT_TRUE(log.saw("Could not load texture"));

    log.messages.clear();
    ITexture* sky = driver->getTextureFromFile(file.get());
    ASSERT_NE(sky, nullptr);
    EXPECT_TRUE(log.saw("Loaded texture: " + std::string(file->getFileName().chars())));
    // The second request finds the entry under the file's own name and returns the same texture.
    EXPECT_EQ(driver->getTextureFromFile(file.get()), sky);
}

// The textures here live in memory, so the driver gets a null file system. The logger is declared
// after the driver and so is created once the driver exists.
struct TexelOperations : ::testing::Test
{
    RefPtr<IVideoDriver> driver = adopt(createNullDriver(nullptr, {8, 8}));
    test::CapturingLogger log;
};

TEST_F(TexelOperations, ColourKeysMatchTheColourBitsOfEveryTexelUpToThePitch)
{
    // Two texels wide, three to the pitch: the third of each row is keyed too.
    TestTexture wide(A8R8G8B8, {2, 2}, 12);
    // The alpha 0x12 differs from the key's 0xFF and the texel still matches, because colour bits
    // alone are compared. The neighbour 0xFFFF00FE is one step off in blue and stays whole.
    wide.at<u32>(0, 0) = 0x12FF00FF;
    wide.at<u32>(1, 0) = 0xFFFF00FE;
    wide.at<u32>(2, 1) = 0xFFFF00FF;
    driver->applyColorKey(&wide, SColor(0xFFFF00FF));
    EXPECT_EQ(wide.at<u32>(0, 0), 0x00FF00FFu);
    EXPECT_EQ(wide.at<u32>(1, 0), 0xFFFF00FEu);
    EXPECT_EQ(wide.at<u32>(2, 1), 0x00FF00FFu);
    EXPECT_EQ(wide.regenerated, 1u);
    // With the last argument true a matching texel becomes zero altogether, instead of keeping its
    // colour with alpha cleared. The key's own alpha is 0 this time and again plays no part.
    driver->applyColorKey(&wide, SColor(0x00FF00FF), true);
    EXPECT_EQ(wide.at<u32>(0, 0), 0u);

    TestTexture small(A1R5G5B5, {2, 1}, 4);
    // Both words hold red 31, green 0 and blue 31, which is the key cut to five bits a channel;
    // they differ in the alpha bit alone.
    small.at<u16>(0, 0) = 0x7C1F;
    small.at<u16>(1, 0) = 0xFC1F;
    driver->applyColorKey(&small, SColor(0xFFFF00FF));
    EXPECT_EQ(small.at<u16>(0, 0), 0x7C1F);
    EXPECT_EQ(small.at<u16>(1, 0), 0x7C1F) << "the alpha bit is cleared";
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(TexelOperations, AKeyAtAPositionIsReadThenApplied)
{
    TestTexture texture(A1R5G5B5, {2, 2}, 4);
    texture.at<u16>(0, 0) = 0xFC1F;
    texture.at<u16>(1, 1) = 0x7C1F;
    driver->applyColorKeyAt(&texture, {0, 0}, true);
    EXPECT_EQ(texture.at<u16>(0, 0), 0);
    EXPECT_EQ(texture.at<u16>(1, 1), 0) << "0x00FF00FF reduces back to 0x7C1F";
    // The key is fetched under a read-only lock, and a second lock then covers the writing. The
    // texture is regenerated once, for the pass that changed it.
    EXPECT_EQ(texture.locks, (std::vector<ETextureLockMode>{TEXTURE_LOCK_READ_ONLY, TEXTURE_LOCK_READ_WRITE}));
    EXPECT_EQ(texture.regenerated, 1u);

    texture.at<u16>(1, 1) = 0x1234;
    // Column 2 is the first past the width, and the next call tries a negative row. Each takes the
    // reading lock and stops there, so two locks become four, and each is matched by an unlock.
    driver->applyColorKeyAt(&texture, {2, 0});
    driver->applyColorKeyAt(&texture, {0, -1});
    EXPECT_EQ(texture.at<u16>(1, 1), 0x1234) << "a position outside keys nothing";
    EXPECT_EQ(texture.locks.size(), 4u);
    EXPECT_EQ(texture.unlocks, 4u);
}

TEST_F(TexelOperations, OtherFormatsAndUnlockableTexturesAreRefused)
{
    TestTexture other(R5G6B5, {2, 2}, 4);
    // Red 31, green 0, blue 31 in this format, the same magenta as the key. That it survives shows
    // the format was refused, not that the colour failed to match; the empty lock list shows the
    // refusal came before locking.
    other.at<u16>(0, 0) = 0xF81F;
    driver->applyColorKey(&other, SColor(0xFFFF00FF));
    driver->convertToNormalMap(&other, 1);
    EXPECT_EQ(other.at<u16>(0, 0), 0xF81F);
    EXPECT_TRUE(other.locks.empty());
    EXPECT_TRUE(log.saw("Error: Unsupported texture color format for making color key channel."));
    EXPECT_TRUE(log.saw("Error: Unsupported texture color format for making normal map."));

    TestTexture locked(A8R8G8B8, {2, 2}, 8);
    locked.lockable = false;
    driver->applyColorKeyAt(&locked, {0, 0});
    driver->convertToNormalMap(&locked, 1);
    EXPECT_TRUE(log.saw("Could not lock texture for making color key channel."));
    EXPECT_TRUE(log.saw("Could not lock texture for making normal map."));
    EXPECT_EQ(locked.regenerated, 0u);

    ITexture* empty = driver->addEmptyTexture({2, 2}, "null texture");
    // The same message was logged above for another texture, so the log must be emptied for the
    // next check to mean anything.
    log.messages.clear();
    driver->applyColorKey(empty, SColor());
    EXPECT_TRUE(log.saw("Could not lock texture for making color key channel.")) << "null textures never lock";
}

TEST_F(TexelOperations, NormalMapsTiltAwayFromHeights)
{
    TestTexture flat(A8R8G8B8, {4, 2}, 16);
    for (u32 y = 0; y < 2; ++y)
        for (u32 x = 0; x < 4; ++x)
            flat.at<u32>(x, y) = 0x00500000;
    driver->convertToNormalMap(&flat, 1);
    // A component of 0 is stored as 127 and a component of 1 as 255, so the level normal (0, 0, 1)
    // gives 7F, 7F, FF. The alpha 0x50 is the height taken from the texel.
    EXPECT_EQ(flat.at<u32>(3, 1), 0x507F7FFFu) << "up, stored as red 127, green 127, blue 255, alpha the height";
    EXPECT_EQ(flat.regenerated, 1u);

    // A bright last column: its neighbours lean opposite ways in red, and column 0 sees it to its left.
    TestTexture column(A8R8G8B8, {4, 1}, 16);
    column.at<u32>(3, 0) = 0x00FF0000;
    driver->convertToNormalMap(&column, 4);
    auto red = [&](u32 x) { return (column.at<u32>(x, 0) >> 16) & 0xFF; };
    // Column 2 has height 0 on its left and 255 on its right, so its normal leans left and red
    // falls below 127. Column 0 wraps round to column 3 and leans the other way. Column 1 has 0 on
    // both sides and stays level.
    EXPECT_LT(red(2), 127u);
    EXPECT_GT(red(0), 127u);
    EXPECT_EQ(red(1), 127u);
    EXPECT_EQ(column.at<u32>(3, 0) >> 24, 0xFFu);

    TestTexture small(A1R5G5B5, {2, 2}, 4);
    driver->convertToNormalMap(&small, 1);
    // The level normal in five bits: 127 >> 3 is 15 and 255 >> 3 is 31. The alpha bit comes out
    // set.
    EXPECT_EQ(small.at<u16>(1, 1), 0x8000 | (15 << 10) | (15 << 5) | 31);
}

TEST_F(TexelOperations, ImagesOfTexelsAreCutToTheTexture)
{
    TestTexture texture(A8R8G8B8, {4, 3}, 20); // one texel of padding a row
    // Every texel, the padding included, records its own row in green and column in blue. Stepping
    // by the width instead of the pitch would read word 11 for pixel (3, 2) and show 0x0201 in
    // place of 0x0203.
    for (u32 y = 0; y < 3; ++y)
        for (u32 x = 0; x < 5; ++x)
            texture.at<u32>(x, y) = 0xFF000000 | (y << 8) | x;
    auto whole = adopt(driver->createImageFromTexture(&texture, {0, 0}, {4, 3}));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getDimension(), core::dimension2du(4, 3));
    EXPECT_EQ(whole->getPixel(3, 2), SColor(0xFF000203));

    auto part = adopt(driver->createImageFromTexture(&texture, {1, 1}, {2, 2}));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getPixel(0, 0), SColor(0xFF000101));
    EXPECT_EQ(part->getPixel(1, 1), SColor(0xFF000202));

    // Four columns are asked for from column 3 on, but the texture has one left. The image shrinks
    // to 1 x 3 and does not take in the padding column.
    auto cut = adopt(driver->createImageFromTexture(&texture, {3, 0}, {4, 3}));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->getDimension(), core::dimension2du(1, 3));
    EXPECT_EQ(cut->getPixel(0, 2), SColor(0xFF000203));
    EXPECT_EQ(texture.unlocks, 3u);

    texture.lockable = false;
    EXPECT_EQ(driver->createImageFromTexture(&texture, {0, 0}, {4, 3}), nullptr);
    // The null driver's own texture cannot be locked either, so it yields no image.
    EXPECT_EQ(driver->createImageFromTexture(driver->addEmptyTexture({1, 1}, "n"), {0, 0}, {0, 0}), nullptr);
}

} // namespace
} // namespace kel::video
