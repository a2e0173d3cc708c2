/*
 * Tests how a driver reads, writes and creates images through the readers and writers registered
 * with it. The fixture supplies a null driver over a real file system and a picture whose pixels
 * encode their own coordinates, so a picture that went through a file, a conversion or a cut can
 * be checked by one or two pixels. The last test works without the fixture: its codec drops the
 * driver's last reference in the middle of a call, and the codec's own destruction then shows that
 * the driver has gone.
 */
#include "CapturingLogger.h"
#include "TempDirectory.h"
#include "video/CNullVideoDriver.h"

#include "kel/video/IImage.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

namespace kel::video
{
namespace
{

std::string contentOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The order of the members matters: the driver is created from the file system above it, and
// destruction runs backwards, so the driver goes before the file system and the directory goes
// last.
struct ImageServices : ::testing::Test
{
    // Puts y in the green byte and x in the blue one: pixel (5, 7) becomes 0xFF000705. Both must
    // stay below 256, or x spills into green and y into red.
    RefPtr<IImage> picture(EColorFormat format = A8R8G8B8, core::dimension2du size = {64, 64})
    {
        auto image = adopt(driver->createImage(format, size));
        for (u32 y = 0; y < size.Height; ++y)
            for (u32 x = 0; x < size.Width; ++x)
                image->setPixel(x, y, SColor(0xFF000000 | (y << 8) | x));
        return image;
    }

    test::TempDirectory directory;
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<IVideoDriver> driver = adopt(createNullDriver(fileSystem.get(), {64, 64}));
};

TEST_F(ImageServices, ReadersAreAskedByNameThenByContent)
{
    ASSERT_TRUE(driver->writeImageToFile(picture().get(), directory / "picture.png"));
    std::filesystem::rename(directory.path() / "picture.png", directory.path() / "picture.jpg");
    test::CapturingLogger log;
    auto image = adopt(driver->createImageFromFile(directory / "picture.jpg"));
    ASSERT_NE(image, nullptr) << "the JPEG reader fails, the PNG reader knows the content";
    EXPECT_EQ(image->getPixel(5, 7), SColor(0xFF000705));

    EXPECT_EQ(driver->createImageFromFile(""), nullptr);
    log.messages.clear();
    EXPECT_EQ(driver->createImageFromFile(directory / "none.png"), nullptr);
    EXPECT_TRUE(log.saw("Could not open file of image: "));
}

TEST_F(ImageServices, AReaderAddedLaterIsAskedFirst)
{
    // Claims .png names but denies knowing any content, so it can be reached by name alone. Its 1
    // x 1 R5G6B5 answer cannot be mistaken for the A8R8G8B8 picture stored in the file.
    struct MarkingLoader : IImageLoader
    {
        bool isLoadableExtension(const io::path& name) const override { return name.endsWith(".png"); }
        bool isLoadableFile(io::IReadFile*) const override { return false; }
        IImage* loadImage(io::IReadFile*) const override
        {
            ++loads;
            return owner->createImage(R5G6B5, {1, 1});
        }
        IVideoDriver* owner = nullptr;
        mutable int loads = 0;
    };
    ASSERT_TRUE(driver->writeImageToFile(picture().get(), directory / "picture.png"));
    auto loader = makeRef<MarkingLoader>();
    loader->owner = driver.get();
    driver->addImageLoader(loader.get());
    driver->addImageLoader(nullptr);
    // The 11 built-in readers plus this one; adding null does not count. The new reader has the
    // last index and is still asked before the built-in PNG reader, so later entries win.
    EXPECT_EQ(driver->getImageLoaderCount(), 12u);
    EXPECT_EQ(driver->getImageLoader(11), loader.get());
    auto image = adopt(driver->createImageFromFile(directory / "picture.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getColorFormat(), R5G6B5);
    EXPECT_EQ(loader->loads, 1);
}

TEST_F(ImageServices, AFileIsLeftAloneUntilAWriterWritesToIt)
{
    auto image = picture();
    // An extension without a writer, or no extension at all, must not cost the file its content:
    // the writer has to be found before the file is opened for writing, because opening would
    // truncate it.
    for (const c8* name : {"kept.xyz", "kept.psd", "kept"})
    {
        const io::path file = directory.write(name, "precious");
        EXPECT_FALSE(driver->writeImageToFile(image.get(), file)) << name;
        EXPECT_EQ(contentOf(directory.path() / name), "precious") << name;
    }
    EXPECT_FALSE(driver->writeImageToFile(image.get(), directory / "never.xyz"));
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "never.xyz"));
    EXPECT_FALSE(driver->writeImageToFile(image.get(), static_cast<io::IWriteFile*>(nullptr)));

    const io::path replaced = directory.write("replaced.bmp", "precious");
    EXPECT_TRUE(driver->writeImageToFile(image.get(), replaced));
    EXPECT_NE(contentOf(directory.path() / "replaced.bmp"), "precious");
    auto back = adopt(driver->createImageFromFile(replaced));
    ASSERT_NE(back, nullptr);
    // Row 62 is 0x3E and column 63 is 0x3F, so swapped axes or rows stored upside down would give
    // another value.
    EXPECT_EQ(back->getPixel(63, 62), SColor(0xFF003E3F));
}

TEST_F(ImageServices, ImagesMadeByFormatCopyAndPart)
{
    test::CapturingLogger log;
    // Enough for the largest format of the loop: 2 x 2 pixels of A32B32G32R32F at 16 bytes each
    // take 64 bytes.
    u8 data[64] = {};
    for (s32 format = R16F; format <= A32B32G32R32F; ++format)
    {
        EXPECT_EQ(driver->createImage(EColorFormat(format), {2, 2}), nullptr);
        EXPECT_EQ(driver->createImageFromData(EColorFormat(format), {2, 2}, data), nullptr);
    }
    // Two refused calls for each of six formats, with one message a call.
    EXPECT_EQ(log.messages.size(), 12u);
    EXPECT_TRUE(log.saw("Could not create IImage, format only supported for render target textures."));

    auto source = picture();
    log.messages.clear();
    auto converted = adopt(driver->createImage(R8G8B8, source.get()));
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(log.messages[0], "Deprecated method, please create an empty image instead and use copyTo().");
    EXPECT_EQ(converted->getColorFormat(), R8G8B8);
    EXPECT_EQ(converted->getPixel(9, 4), SColor(0xFF000409));

    // The part goes to (0, 0) of an image of the source's size.
    auto part = adopt(driver->createImage(source.get(), {10, 10}, {4, 4}));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getDimension(), core::dimension2du(64, 64));
    // Source pixels 10 to 13 on both axes are copied, so (0, 0) shows 0x0A twice and (3, 3) shows
    // 0x0D twice.
    EXPECT_EQ(part->getPixel(0, 0), SColor(0xFF000A0A));
    EXPECT_EQ(part->getPixel(3, 3), SColor(0xFF000D0D));

    auto wrapped = adopt(driver->createImageFromData(A8R8G8B8, {2, 2}, data, false, false));
    ASSERT_NE(wrapped, nullptr);
    EXPECT_NE(wrapped->lock(), data) << "copied unless told to own the memory";
}

using Hook = std::function<void()>;

/// An image reader and writer of the application that take every name, run a hook instead of working and tell
/// when they are destroyed, which happens with the driver that holds them.
struct HookImageCodec : IImageLoader, IImageWriter
{
    HookImageCodec(Hook whenAsked, bool& destroyed) : hook(std::move(whenAsked)), gone(destroyed) {}
    ~HookImageCodec() override { gone = true; }
    bool isLoadableExtension(const io::path&) const override { return true; }
    bool isLoadableFile(io::IReadFile*) const override { return true; }
    // Null counts as a failed read, so the driver still has work to do in the same call after the
    // hook may have dropped its last reference.
    IImage* loadImage(io::IReadFile*) const override
    {
        hook();
        return nullptr;
    }
    bool isWritableExtension(const io::path&) const override { return true; }
    bool writeImage(io::IWriteFile*, IImage*, u32) const override
    {
        hook();
        return false;
    }
    Hook hook;
    bool& gone;
};

// The application's last reference to a driver may go in a reader or writer that one of its calls asked: the call
// ends without touching what was freed, and the driver goes when it returns.
TEST(DriverLifetime, TheLastReferenceDroppedInsideAnImageCallEndsTheDriverAfterIt)
{
    test::TempDirectory directory;
    const io::path present = directory.write("present.img", "bytes");
    const std::pair<const char*, std::function<void(IVideoDriver&)>> calls[] = {
        {"getTexture", [&](IVideoDriver& d) { EXPECT_EQ(d.getTexture(present), nullptr); }},
        {"createImageFromFile", [&](IVideoDriver& d) { EXPECT_EQ(d.createImageFromFile(present), nullptr); }},
        {"writeImageToFile",
         [&](IVideoDriver& d)
         {
             auto image = adopt(d.createImage(A8R8G8B8, {2, 2}));
             EXPECT_FALSE(d.writeImageToFile(image.get(), directory / "written.img"));
         }},
    };
    auto fileSystem = adopt(io::createFileSystem());
    for (const auto& [what, call] : calls)
    {
        SCOPED_TRACE(what);
        // A plain pointer, because the hook gives up this reference; a RefPtr would drop it a
        // second time at the end of the loop body.
        IVideoDriver* driver = createNullDriver(fileSystem.get(), {8, 8});
        int drops = 0;
        bool gone = false;
        auto codec = makeRef<HookImageCodec>(
            [&]
            {
                // The codec says yes to both name and content, so one call may run the hook twice.
                // Only the first run has a reference to give up.
                if (drops++ == 0)
                    driver->drop();
            },
            gone);
        driver->addImageLoader(codec.get());
        driver->addImageWriter(codec.get());
        codec = nullptr; // the driver holds it alone
        call(*driver);
        EXPECT_GE(drops, 1);
        // The driver was the codec's sole holder, so this also proves that the driver was
        // destroyed and that the call kept no reference to it.
        EXPECT_TRUE(gone);
        // If the codec was not asked, the reference is still held here and must be dropped by
        // hand.
        if (drops == 0)
            driver->drop();
    }
}

} // namespace
} // namespace kel::video
