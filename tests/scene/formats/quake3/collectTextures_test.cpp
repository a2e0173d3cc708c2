/*
 * Checks how a list of texture names becomes an array of textures, with real picture files and a
 * null driver. writeImages() puts the files on disk and mounts their directory, so it has to run
 * before collect(), which reduces each texture to its file name. The colour test calls
 * collectTextures directly, because it compares texture pointers and the pixels the driver kept.
 */
#include "CapturingLogger.h"
#include "Images.h"
#include "TempDirectory.h"
#include "kel/io/IFileSystem.h"
#include "kel/video/ITexture.h"
#include "scene/formats/quake3/collectTextures.h"
#include "video/CNullVideoDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kel::scene::quake3
{
namespace
{

/// A null driver that keeps the pixels of the images it makes textures from.
class ImageKeepingDriver : public video::CNullVideoDriver
{
public:
    explicit ImageKeepingDriver(io::IFileSystem* fileSystem) : CNullVideoDriver(fileSystem, {64, 64}) {}

    video::ITexture* addTextureFromImage(const io::path& name, video::IImage* image, void* mipmapData) override
    {
        // Pixels are stored row by row from y = 0 without the image's size, so the checker image
        // reads white, black, black, white.
        std::vector<u32> pixels;
        for (u32 y = 0; y < image->getDimension().Height; ++y)
            for (u32 x = 0; x < image->getDimension().Width; ++x)
                pixels.push_back(image->getPixel(x, y).color);
        images.emplace_back(std::string(name.view()), pixels);
        return CNullVideoDriver::addTextureFromImage(name, image, mipmapData);
    }

    std::vector<std::pair<std::string, std::vector<u32>>> images;
};

struct TextureCollection : ::testing::Test
{
    /// Writes the pictures and mounts their directory.
    void writeImages(std::initializer_list<std::string> names)
    {
        // One pixel is enough, since the tests that use these files look at names and not at
        // content.
        auto image = test::makeImage(video::A8R8G8B8, 1, 1, 0xFF336699);
        for (const std::string& name : names)
        {
            // Names such as "textures/wall.jpg" need their directory before the file can be
            // written.
            std::filesystem::create_directories((directory.path() / name).parent_path());
            EXPECT_TRUE(driver->writeImageToFile(image.get(), directory / name, 0));
        }
        EXPECT_TRUE(fileSystem->addFolderArchive(directory.path().c_str(), true, false));
    }

    /// The file names of the textures `list` gives, "-" for none.
    std::vector<std::string> collect(const core::stringc& list, u32 startPos = 0)
    {
        core::array<video::ITexture*> textures;
        collectTextures(textures, list, startPos, fileSystem.get(), driver.get());
        // The call moves the start position one past the end, as if a space followed the last
        // name: "a b" has 3 characters and gives 4.
        EXPECT_EQ(startPos, list.size() + 1);
        std::vector<std::string> names;
        // Null entries are kept as "-", so the result lines up with the names in the list.
        for (video::ITexture* texture : textures)
            names.push_back(texture ? std::filesystem::path(texture->getName().chars()).filename().string() : "-");
        return names;
    }

    // The order matters: the driver is made from the file system, and members are destroyed in
    // reverse, so the directory goes last.
    test::TempDirectory directory;
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<ImageKeepingDriver> driver = makeRef<ImageKeepingDriver>(fileSystem.get());
};

using Names = std::vector<std::string>;

TEST_F(TextureCollection, OneEntryPerNameBetweenSingleSpaces)
{
    writeImages({"a.png", "b.tga"});
    EXPECT_EQ(collect("a b"), (Names{"a.png", "b.tga"}));
    // Two spaces enclose an empty name, which takes a slot without a texture. A space at the end
    // does the same.
    EXPECT_EQ(collect("a  b"), (Names{"a.png", "-", "b.tga"}));
    EXPECT_EQ(collect("a "), (Names{"a.png", "-"}));
    EXPECT_EQ(collect(""), (Names{"-"}));
    // Position 3 is the end of the list, which still counts as one empty name.
    EXPECT_EQ(collect("a b", 3), (Names{"-"}));
    // Starting at 2 skips "8 ", so the number is not taken for a name.
    EXPECT_EQ(collect("8 a b", 2), (Names{"a.png", "b.tga"}));
}

TEST_F(TextureCollection, TheExtensionListDecidesNotTheNamesExtension)
{
    // With both wall.jpg and wall.tga present, each spelling below gives the jpg, even the one
    // that asks for tga.
    writeImages({"textures/wall.jpg", "textures/wall.tga", "textures/base.old/wall.tga", "models/skin.v2.png"});
    EXPECT_EQ(collect("textures/wall.tga textures/wall textures/wall.xyz"),
              (Names{"wall.jpg", "wall.jpg", "wall.jpg"}));
    // Only the last path component has an extension; a dot that belongs to the name is tried uncut as well.
    EXPECT_EQ(collect("textures/base.old/wall models/skin.v2.tga models/skin.v2"),
              (Names{"wall.tga", "skin.v2.png", "skin.v2.png"}));
    EXPECT_EQ(collect("$lightmap missing.tga"), (Names{"-", "-"}));
}

TEST_F(TextureCollection, ColourNamesAreMadeOnceWithoutAMissingFileWarning)
{
    // The logger has to exist before the call to catch its messages.
    test::CapturingLogger log;
    core::array<video::ITexture*> textures;
    u32 start = 0;
    collectTextures(textures, "$whiteimage $redimage $blueimage $checkerimage", start, fileSystem.get(), driver.get());
    ASSERT_EQ(textures.size(), 4u);
    EXPECT_EQ(driver->images, (std::vector<std::pair<std::string, std::vector<u32>>>{
                                  {"$whiteimage", {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
                                  {"$redimage", {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000}},
                                  {"$blueimage", {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF}},
                                  {"$checkerimage", {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF}}}));
    EXPECT_EQ(textures[0]->getName(), "$whiteimage");
    EXPECT_TRUE(log.messages.empty());

    core::array<video::ITexture*> again;
    start = 0;
    // An extension on a colour name is ignored, and both names give the textures made above, so
    // the driver's image count stays at 4.
    collectTextures(again, "$whiteimage.tga $checkerimage", start, fileSystem.get(), driver.get());
    EXPECT_EQ(again[0], textures[0]);
    EXPECT_EQ(again[1], textures[3]);
    EXPECT_EQ(driver->images.size(), 4u);
}

} // namespace
} // namespace kel::scene::quake3
