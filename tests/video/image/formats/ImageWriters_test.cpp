/*
 * Runs the six working image writers on small made-up images and compares what they put into a
 * memory file with known bytes, or with what Pillow and ImageMagick read from it. Images come from
 * pattern() or makeImage(), go through write(), and return as a result flag with the bytes taken.
 * The first two tests walk the tables writers and formats; later ones pin down failures, refusals,
 * header fields and run coding format by format. The comparison with outside programs is skipped
 * when neither is installed.
 */
#include "CapturingLogger.h"
#include "ImageTools.h"
#include "Images.h"
#include "MemoryFiles.h"
#include "kel/core/byteswap.h"
#include "video/image/formats/ImageFormats.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kel::video
{
namespace
{

using test::makeImage;

struct SWriter
{
    const char* extension;
    // Gives a new writer that the caller owns, so each call goes through adopt(). The pointer also
    // tells the formats apart, as in the check for JPEG.
    IImageWriter* (*create)();
    /// What a judge must read of the alpha: nothing, or that of A8R8G8B8 images, or also of A1R5G5B5 ones.
    bool alphaOfWords;
    bool alphaOfBits;
};

// The two flags follow the order of the fields: TGA has its alpha judged for A8R8G8B8 but not for
// A1R5G5B5, PNG for both. A new writer added here is at once part of the read-back and full-file
// tests.
const SWriter writers[] = {
    {"bmp", createImageWriterBMP, false, false}, {"tga", createImageWriterTGA, true, false},
    {"pcx", createImageWriterPCX, false, false}, {"ppm", createImageWriterPPM, false, false},
    {"jpg", createImageWriterJPG, false, false}, {"png", createImageWriterPNG, true, true},
};
const EColorFormat formats[] = {A1R5G5B5, R5G6B5, R8G8B8, A8R8G8B8};

/// 13 x 7 pixels of many colours, with alpha on both sides of 128; gentle gradients for lossy coding.
RefPtr<CImage> pattern(EColorFormat format, bool smooth = false)
{
    // An odd width brings line padding into play: 13 pixels of 3 bytes are 39, which BMP fills up
    // to 40, and a PCX plane line grows from 13 to 14 bytes.
    auto image = makeImage(format, 13, 7);
    // The smooth colours stay within a byte without wrapping: red runs from 40 to 148, green from
    // 60 to 144, blue from 200 down to 122. In the other pattern alpha crosses the middle between
    // x = 6 (120) and x = 7 (140) on the first row.
    for (u32 y = 0; y < 7; ++y)
        for (u32 x = 0; x < 13; ++x)
            image->setPixel(x, y,
                            smooth
                                ? SColor(255, 40 + x * 9, 60 + y * 14, 200 - x * 4 - y * 5)
                                : SColor((x * 20 + y * 7) % 256, x * 19 + y * 3, y * 37 + 5, (x * y * 11 + 7) % 256));
    return image;
}

/// The bytes a writer gives for an image, and its result.
std::pair<bool, std::vector<u8>> write(IImageWriter* (*create)(), IImage* image, const c8* name, u32 parameter = 0,
                                       size_t limit = size_t(-1))
{
    test::BufferWriteFile file(name, limit);
    const bool ok = adopt(create())->writeImage(&file, image, parameter);
    // The bytes are copied out because the file is local. The writer is already released here, at
    // the end of the statement before.
    return {ok, file.bytes};
}

TEST(ImageWriters, EveryFormatIsReadBackByTheJudges)
{
    const bool pillow = !test::pillowPython().empty(), magick = test::hasImageMagick();
    if (!pillow && !magick)
    {
        GTEST_SKIP() << "neither Pillow nor ImageMagick is installed";
    }
    test::TempDirectory folder;
    for (const SWriter& w : writers)
        for (EColorFormat format : formats)
        {
            SCOPED_TRACE(std::string(w.extension) + " of format " + std::to_string(format));
            // The JPEG writer gets the smooth pattern, since sharp colour steps would lose more
            // than the tolerance below allows.
            const bool lossy = w.create == createImageWriterJPG;
            auto image = pattern(format, lossy);
            const std::string name = test::fileIn(folder, std::string("picture.") + w.extension);
            auto [ok, bytes] = write(w.create, image.get(), name.c_str(), 95);
            ASSERT_TRUE(ok);
            test::writeBytes(name, bytes);
            for (u32 judge = 0; judge < 2; ++judge)
            {
                // A judge that is not installed is passed over, so one of the two is enough for
                // the test to count.
                if (!(judge == 0 ? pillow : magick))
                    continue;
                const std::optional<test::SPicture> read =
                    judge == 0 ? test::decodeWithPillow(name, test::fileIn(folder, "j.pam"))
                               : test::decodeWithImageMagick(name, test::fileIn(folder, "j.pam"));
                // Fatal on purpose: the lines below dereference the optional and index its pixels
                // by our width and height.
                ASSERT_TRUE(read) << "judge " << judge;
                ASSERT_EQ(read->width, 13u);
                ASSERT_EQ(read->height, 7u);
                // Pixels of 16 bits are compared in their top five bits, which every widening keeps.
                const u32 shift = format == A1R5G5B5 || format == R5G6B5 ? 3 : 0;
                // Lossless formats must match exactly. For JPEG the margin shrinks with the shift:
                // 24 of 256 levels, or 24 >> 3 = 3 of 32.
                const s32 allowed = lossy ? 24 >> shift : 0;
                for (u32 y = 0; y < 7; ++y)
                    for (u32 x = 0; x < 13; ++x)
                    {
                        const SColor c = image->getPixel(x, y);
                        const u8* p = read->at(x, y);
                        const u32 ours[3] = {c.getRed(), c.getGreen(), c.getBlue()};
                        // A five-bit value of 10 may be widened to 80 or to 82; shifted right by 3
                        // both give 10 again. The sixth green bit of R5G6B5 drops out of the
                        // comparison.
                        for (u32 k = 0; k < 3; ++k)
                            ASSERT_LE(std::abs(s32(ours[k] >> shift) - s32(p[k] >> shift)), allowed)
                                << "judge " << judge << " channel " << k << " at " << x << ", " << y;
                        const bool alpha =
                            (format == A8R8G8B8 && w.alphaOfWords) || (format == A1R5G5B5 && w.alphaOfBits);
                        // Where alpha is not judged, both sides become 0 and the check passes.
                        // Where it is, all eight bits must agree, without the shift used for
                        // colours.
                        ASSERT_EQ(alpha ? c.getAlpha() : 0u, alpha ? p[3] : 0u)
                            << "judge " << judge << " alpha at " << x << ", " << y;
                    }
            }
        }
}

TEST(ImageWriters, FileThatTakesNoBytes)
{
    for (const SWriter& w : writers)
        for (EColorFormat format : formats)
        {
            test::CapturingLogger log;
            auto image = pattern(format);
            EXPECT_FALSE(write(w.create, image.get(), "full", 0, 0).first) << w.extension << " " << format;
        }
    test::CapturingLogger log;
    // Failures inside the PNG and JPEG libraries must reach the log as well as the result; the
    // JPEG message also carries the file's name.
    write(createImageWriterPNG, pattern(R8G8B8).get(), "full", 0, 0);
    EXPECT_TRUE(log.saw("PNG fatal error: Write Error"));
    write(createImageWriterJPG, pattern(R8G8B8).get(), "full.jpg", 0, 0);
    EXPECT_TRUE(log.saw("JPEG FATAL ERROR in full.jpg: "));
    // A write that falls short in the middle of a large picture.
    auto large = makeImage(R8G8B8, 300, 300);
    // The seed must not be zero, because shifts and XORs would keep it zero. The sequence is the
    // same on each run, and its noise hardly compresses, so the coded files stay well above the
    // 5000 bytes allowed.
    u32 noise = 1;
    for (u32 i = 0; i < 300 * 300; ++i)
    {
        noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
        large->setPixel(i % 300, i / 300, SColor(noise | 0xFF000000));
    }
    for (const SWriter& w : writers)
        EXPECT_FALSE(write(w.create, large.get(), "short", 0, 5000).first) << w.extension;
}

TEST(ImageWriters, RefuseWhatTheirFormatCannotHold)
{
    auto floats = makeImage(A32B32G32R32F, 2, 2);
    for (IImageWriter* (*create)() :
         {createImageWriterBMP, createImageWriterTGA, createImageWriterJPG, createImageWriterPNG})
    {
        test::CapturingLogger log;
        test::BufferWriteFile file("floats");
        EXPECT_FALSE(adopt(create())->writeImage(&file, floats.get()));
        // The refusal has to come before the first write, so that no lone header is left in the
        // file.
        EXPECT_TRUE(file.writes.empty());
    }
    // The TGA and PCX headers keep sizes in 16 bits.
    auto wide = makeImage(A1R5G5B5, 65536, 1);
    // A width of 65536 is one more than 16 bits hold. For PCX the last column, 65535, would still
    // fit, but the line length of 65536 would not.
    for (IImageWriter* (*create)() : {createImageWriterTGA, createImageWriterPCX})
    {
        test::BufferWriteFile file("wide");
        EXPECT_FALSE(adopt(create())->writeImage(&file, wide.get()));
        EXPECT_TRUE(file.writes.empty());
    }
    test::CapturingLogger log;
    test::BufferWriteFile file("a.psd");
    auto psd = adopt(createImageWriterPSD());
    // Extensions are matched without regard to case, and the PSD writer claims its own although it
    // then refuses to write.
    EXPECT_TRUE(psd->isWritableExtension("A.PSD"));
    EXPECT_FALSE(psd->writeImage(&file, pattern(R8G8B8).get()));
    EXPECT_TRUE(log.saw("PSD writer not yet implemented. Image not written."));
    EXPECT_TRUE(file.writes.empty());
}

TEST(ImageWriters, BmpAndTgaLayouts)
{
    auto red = makeImage(A8R8G8B8, 1, 1, 0xFFFF0000);
    auto [bmpOk, bmp] = write(createImageWriterBMP, red.get(), "a.bmp");
    ASSERT_TRUE(bmpOk);
    // 54 bytes of headers, 3 of pixel and 1 of padding: the 32-bit image is stored with 24 bits
    // per pixel.
    ASSERT_EQ(bmp.size(), 58u);
    EXPECT_EQ(core::loadU32LE(&bmp[34]), 4u); // data size
    // Blue, green, red, then the padding byte; the alpha of 0xFF is not stored.
    EXPECT_EQ(std::vector<u8>(bmp.begin() + 54, bmp.end()), std::vector<u8>({0x00, 0x00, 0xFF, 0x00}));
    // Lines are filled up to a multiple of four: 4 pixels make 12 bytes and need nothing, 5 make
    // 15 and become 16.
    EXPECT_EQ(write(createImageWriterBMP, makeImage(R8G8B8, 4, 1).get(), "a.bmp").second.size(), 54u + 12);
    EXPECT_EQ(write(createImageWriterBMP, makeImage(R8G8B8, 5, 1).get(), "a.bmp").second.size(), 54u + 16);

    auto [tgaOk, tga] = write(createImageWriterTGA, makeImage(A8R8G8B8, 2, 2, 0xFFFF0000).get(), "a.tga");
    ASSERT_TRUE(tgaOk);
    // 18 bytes of header, 4 pixels of 4 bytes and a footer of 26 make 60.
    ASSERT_EQ(tga.size(), 60u);
    EXPECT_EQ(std::vector<u8>(tga.begin() + 18, tga.begin() + 22), std::vector<u8>({0x00, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(std::string(tga.end() - 18, tga.end() - 1), "TRUEVISION-XFILE.");
    EXPECT_EQ(tga.back(), 0);
}

TEST(ImageWriters, PcxRunsAndLines)
{
    struct Case
    {
        u32 width;
        // Just the first colour is used; it fills the whole row.
        std::vector<u32> colors;
        std::vector<u8> row; // the coded bytes of the one row
    };
    // A count byte is 0xC0 plus the run length, so twelve gives 0xCC and one gives 0xC1. That is
    // why a plain value from 0xC0 on cannot stand alone.
    const Case cases[] = {
        // Runs go on across the planes: twelve bytes of 10.
        {4, {0xFF0A0A0A}, {0xCC, 0x0A}},
        // A single byte from 0xC0 on needs a count; one below stands alone. Odd lines end with a zero byte.
        {1, {0xFFC53F3F}, {0xC1, 0xC5, 0x00, 0x3F, 0x00, 0x3F, 0x00}},
    };
    for (const Case& c : cases)
    {
        auto image = makeImage(R8G8B8, c.width, 1, c.colors[0]);
        auto [ok, bytes] = write(createImageWriterPCX, image.get(), "a.pcx");
        ASSERT_TRUE(ok);
        EXPECT_EQ(core::loadU16LE(&bytes[8]), c.width - 1);
        // The bytes per plane line are rounded up to an even number: width 1 gives 2, width 4
        // stays 4.
        EXPECT_EQ(core::loadU16LE(&bytes[66]), c.width + (c.width & 1));
        // Pixel data starts after the 128-byte header. Comparing up to the end also shows that
        // nothing follows it.
        EXPECT_EQ(std::vector<u8>(bytes.begin() + 128, bytes.end()), c.row);
    }
    // Seventy equal bytes: 63 and 7.
    auto image = makeImage(R8G8B8, 70, 1, 0xFF050607);
    auto [ok, bytes] = write(createImageWriterPCX, image.get(), "a.pcx");
    ASSERT_TRUE(ok);
    // The length has six bits, so 63 is the longest run: 0xFF is 0xC0 + 63 and 0xC7 is 0xC0 + 7.
    // The green plane's 6 ends the run of 5.
    EXPECT_EQ(std::vector<u8>(bytes.begin() + 128, bytes.begin() + 132), std::vector<u8>({0xFF, 5, 0xC7, 5}));
}

TEST(ImageWriters, PpmText)
{
    auto [ok, bytes] = write(createImageWriterPPM, makeImage(R8G8B8, 1, 1, 0xFFFF0000).get(), "a.ppm");
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "P3\n1 1\n255\n255 000 000  ");
    auto six = write(createImageWriterPPM, makeImage(R8G8B8, 6, 1, 0xFF010203).get(), "a.ppm").second;
    // The header takes 11 characters and each of the first four pixels 13, with two spaces at its
    // end. The fifth pixel ends in a line break instead, and the sixth begins the next line.
    EXPECT_EQ(std::string(six.begin(), six.end()).substr(11 + 4 * 13, 14), "001 002 003\n00");
    // An image without rows is no failure: the header is written alone.
    auto empty = write(createImageWriterPPM, makeImage(R8G8B8, 4, 0).get(), "a.ppm");
    EXPECT_TRUE(empty.first);
    EXPECT_EQ(std::string(empty.second.begin(), empty.second.end()), "P3\n4 0\n255\n");
}

TEST(ImageWriters, JpegQualityAndPieces)
{
    auto image = makeImage(R8G8B8, 64, 64);
    for (u32 i = 0; i < 64 * 64; ++i)
        image->setPixel(i % 64, i / 64, SColor(255, i * 7, i * 13, i * 29));
    // A parameter of 0, the default of write(), must give the same bytes as quality 75.
    const std::vector<u8> standard = write(createImageWriterJPG, image.get(), "a.jpg", 75).second;
    EXPECT_EQ(write(createImageWriterJPG, image.get(), "a.jpg", 0).second, standard);
    EXPECT_NE(write(createImageWriterJPG, image.get(), "a.jpg", 90).second, standard);

    test::BufferWriteFile file("a.jpg");
    ASSERT_TRUE(adopt(createImageWriterJPG())->writeImage(&file, image.get(), 100));
    // Ensures more than one buffer's worth of data, and that writes is not empty when back() is
    // called.
    ASSERT_GT(file.bytes.size(), 4096u);
    for (size_t i = 0; i + 1 < file.writes.size(); ++i)
        EXPECT_EQ(file.writes[i], 4096u);
    EXPECT_LT(file.writes.back(), 4096u);
}

TEST(ImageWriters, PngColourTypes)
{
    // The colour type follows the format's alpha: 2 (RGB) or 6 (RGBA).
    const std::pair<EColorFormat, u8> types[] = {{A1R5G5B5, 6}, {R5G6B5, 2}, {R8G8B8, 2}, {A8R8G8B8, 6}};
    for (auto [format, type] : types)
    {
        auto [ok, bytes] = write(createImageWriterPNG, makeImage(format, 3, 3).get(), "a.png");
        ASSERT_TRUE(ok);
        // The colour type sits at offset 25: 8 bytes of signature, 4 of chunk length, 4 of chunk
        // name, 8 of width and height, 1 of bit depth.
        EXPECT_EQ(bytes[25], type) << format;
    }
}

} // namespace
} // namespace kel::video
