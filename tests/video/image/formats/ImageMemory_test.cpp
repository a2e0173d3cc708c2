// Reading and writing the codec-backed image kinds while memory runs out: each allocation is refused in turn.
// A refused read gives null with the out-of-memory line, a refused write fails, and neither keeps a byte: not
// of ours, which the budget counts, and not of the codec libraries, whose state some of them take from malloc
// and which the leak checker of the sanitizer build finds.

#include "FixedLogger.h"
#include "MemoryBudget.h"
#include "TempDirectory.h"
#include "kel/io/IFileSystem.h"
#include "kel/video/IImage.h"
#include "video/CNullVideoDriver.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

using namespace kel;

namespace
{

struct SRefusals
{
    size_t refusals = 0;
    std::ptrdiff_t kept = 0;
};

/// Runs `action` with its `k`-th allocation refused; `action` lifts the budget once it has what it checks, and
/// drops all it made before it returns.
SRefusals refuseOne(size_t k, const std::function<void(test::MemoryBudget&)>& action)
{
    SRefusals result;
    test::MemoryBudget budget(SIZE_MAX / 4, k);
    action(budget);
    result.refusals = budget.refusals();
    result.kept = budget.inUse();
    return result;
}

/// A JPEG file of four channels, which the reader turns into RGB through its row of CMYK samples.
std::string cmykJpeg(u32 width, u32 height)
{
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&jpeg, &bytes, &size);
    jpeg.image_width = width;
    jpeg.image_height = height;
    jpeg.input_components = 4;
    jpeg.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&jpeg);
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<u8> row(size_t(width) * 4);
    for (u32 x = 0; x < row.size(); ++x)
        row[x] = u8(40 * x);
    for (JSAMPROW rows[1] = {row.data()}; jpeg.next_scanline < height;)
        jpeg_write_scanlines(&jpeg, rows, 1);
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    std::string file(reinterpret_cast<const char*>(bytes), size);
    std::free(bytes);
    return file;
}

std::string readDiskFile(const std::filesystem::path& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ImageMemory : ::testing::Test
{
    test::TempDirectory folder;
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {16, 16}));
    test::FixedLogger logger;

    RefPtr<video::IImage> picture(video::EColorFormat format)
    {
        auto image = adopt(driver->createImage(format, {19, 13}));
        for (u32 y = 0; y < 13; ++y)
            for (u32 x = 0; x < 19; ++x)
                image->setPixel(x, y, video::SColor(0x80 + 6 * y, 13 * x, 255 - 11 * y, 40 + 3 * x));
        return image;
    }
};

/// The pixels of an image in its own format, for comparing two reads of one file.
std::string pixels(video::IImage& image)
{
    const auto* bytes = static_cast<const char*>(image.lock());
    std::string copy(bytes, image.getPitch() * image.getDimension().Height);
    image.unlock();
    return copy;
}

} // namespace

TEST_F(ImageMemory, EveryRefusalWhileReadingFreesTheCodecAndSaysSo)
{
    ASSERT_TRUE(driver->writeImageToFile(picture(video::R8G8B8).get(), folder / "picture.jpg"));
    ASSERT_TRUE(driver->writeImageToFile(picture(video::A8R8G8B8).get(), folder / "picture.png"));
    // Cut short, the decoder warns about the missing end and reads the rest as grey.
    const std::string jpeg = readDiskFile(folder.path() / "picture.jpg");
    folder.write("cut.jpg", jpeg.substr(0, jpeg.size() - 12));
    folder.write("cmyk.jpg", cmykJpeg(9, 5));
    const std::vector<std::string> names = {"picture.jpg", "cut.jpg", "cmyk.jpg", "picture.png"};

    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const io::path file = folder / name;
        logger.clear();
        auto clean = adopt(driver->createImageFromFile(file));
        ASSERT_TRUE(clean);
        if (name == "cut.jpg")
        {
            ASSERT_TRUE(logger.saw("JPEG FATAL ERROR in ")) << "the warning's line is made while memory runs out";
        }
        const std::string expected = pixels(*clean);
        for (size_t k = 1;; ++k)
        {
            SCOPED_TRACE("allocation " + std::to_string(k));
            logger.clear();
            bool loaded = false, same = false;
            const SRefusals r = refuseOne(k,
                                          [&](test::MemoryBudget& budget)
                                          {
                                              auto image = adopt(driver->createImageFromFile(file));
                                              budget.lift();
                                              loaded = image != nullptr;
                                              same = image && pixels(*image) == expected;
                                          });
            EXPECT_EQ(r.kept, 0) << "bytes kept";
            if (r.refusals == 0)
            {
                EXPECT_TRUE(same);
                break;
            }
            // A reader refused for want of memory may be followed by another that finds enough.
            if (loaded)
                EXPECT_TRUE(same);
            else
                EXPECT_TRUE(logger.saw("Not enough memory")) << "memory running out is said";
            ASSERT_LT(k, 500u);
        }
    }
}

TEST_F(ImageMemory, EveryRefusalWhileWritingFreesTheCodec)
{
    for (const char* name : {"written.jpg", "written.png"})
    {
        SCOPED_TRACE(name);
        const auto image = picture(video::A8R8G8B8);
        const io::path file = folder / name;
        for (size_t k = 1;; ++k)
        {
            SCOPED_TRACE("allocation " + std::to_string(k));
            bool written = false;
            const SRefusals r = refuseOne(k,
                                          [&](test::MemoryBudget&)
                                          {
                                              // No load boundary stands around a write: memory running out
                                              // reaches the caller.
                                              try
                                              {
                                                  written = driver->writeImageToFile(image.get(), file);
                                              }
                                              catch (const std::bad_alloc&)
                                              {
                                              }
                                          });
            EXPECT_EQ(r.kept, 0) << "bytes kept";
            if (r.refusals == 0)
            {
                EXPECT_TRUE(written);
                auto back = adopt(driver->createImageFromFile(file));
                EXPECT_TRUE(back && back->getDimension() == image->getDimension());
                break;
            }
            EXPECT_FALSE(written);
            ASSERT_LT(k, 500u);
        }
    }
}
