// The readers on small files built here: the rules of each format that pictures of other tools do not reach,
// and damaged files.
#include "ByteBuilder.h"
#include "CapturingLogger.h"
#include "Images.h"
#include "MemoryFiles.h"
#include "video/image/formats/ImageFormats.h"

#include <gtest/gtest.h>

namespace kel::video
{
namespace
{

using test::ByteBuilder;

struct SLoaded
{
    RefPtr<IImage> image;
    test::CapturingLogger log;
};

/// Loads with one reader; the log of the load is kept beside the image.
std::unique_ptr<SLoaded> load(IImageLoader* (*factory)(), const std::vector<u8>& bytes, const c8* name = "picture")
{
    auto result = std::make_unique<SLoaded>();
    auto reader = adopt(factory());
    auto file = test::readFile(bytes, name);
    result->image = adopt(reader->loadImage(file.get()));
    return result;
}

u32 pixel(const SLoaded& loaded, u32 x, u32 y) { return loaded.image->getPixel(x, y).color; }

// BMP

std::vector<u8> bmp(s32 width, s32 height, u32 bits, u32 compression, const std::vector<u32>& palette,
                    const std::vector<u8>& data, u32 headerSize = 40)
{
    const u32 offset = 14 + headerSize + 4 * u32(palette.size());
    ByteBuilder b;
    b.text("BM").u32le(offset + u32(data.size())).u32le(0).u32le(offset);
    b.u32le(headerSize).u32le(u32(width)).u32le(u32(height)).u16le(1).u16le(bits).u32le(compression);
    b.u32le(u32(data.size())).zeros(headerSize - 24);
    for (u32 entry : palette)
        b.u32le(entry);
    b.raw(data);
    return b.bytes();
}

const std::vector<u32> RED_GREEN_BLUE = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

TEST(BmpReader, RunLength8RunsLinesAndEnd)
{
    // 03 41 fills three pixels of the first stored row, the bottom one; 00 00 ends it and 00 01 the bitmap.
    std::vector<u32> palette(0x42, 0);
    palette[0x41] = 0xFF0000;
    auto loaded = load(createImageLoaderBMP, bmp(4, 2, 8, 1, palette, {0x03, 0x41, 0x00, 0x00, 0x00, 0x01}));
    ASSERT_TRUE(loaded->image);
    EXPECT_EQ(pixel(*loaded, 2, 1), 0xFFFF0000u);
    EXPECT_EQ(pixel(*loaded, 3, 1), 0xFF000000u);
    EXPECT_EQ(pixel(*loaded, 0, 0), 0xFF000000u);

    // An absolute run of an odd length is padded to 16 bits; one of an even length is not.
    auto padded = load(createImageLoaderBMP, bmp(4, 1, 8, 1, RED_GREEN_BLUE, {0, 3, 1, 2, 3, 0, 1, 1}));
    auto even = load(createImageLoaderBMP, bmp(4, 1, 8, 1, RED_GREEN_BLUE, {0, 4, 1, 2, 3, 1}));
    for (const SLoaded* l : {padded.get(), even.get()})
    {
        ASSERT_TRUE(l->image);
        EXPECT_EQ(pixel(*l, 0, 0), 0xFFFF0000u);
        EXPECT_EQ(pixel(*l, 2, 0), 0xFF0000FFu);
        EXPECT_EQ(pixel(*l, 3, 0), 0xFFFF0000u);
    }
}

TEST(BmpReader, RunLength4MovesByPixels)
{
    // After one pixel the output is on a low nibble; a move of two pixels lands on the next low nibble, and the
    // pixels passed over stay index 0.
    auto loaded = load(createImageLoaderBMP,
                       bmp(6, 1, 4, 2, RED_GREEN_BLUE, {0x01, 0x10, 0x00, 0x02, 0x02, 0x00, 0x01, 0x20, 0, 1}));
    ASSERT_TRUE(loaded->image);
    const u32 expected[6] = {0xFFFF0000, 0xFF000000, 0xFF000000, 0xFF00FF00, 0xFF000000, 0xFF000000};
    for (u32 x = 0; x < 6; ++x)
        EXPECT_EQ(pixel(*loaded, x, 0), expected[x]) << x;
    // A run alternates the two nibbles of its value, high first; an absolute run of three takes two bytes.
    auto runs = load(createImageLoaderBMP, bmp(6, 1, 4, 2, RED_GREEN_BLUE, {0x03, 0x12, 0x00, 0x03, 0x31, 0x20, 0, 1}));
    ASSERT_TRUE(runs->image);
    const u32 alternating[6] = {0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF00FF00};
    for (u32 x = 0; x < 6; ++x)
        EXPECT_EQ(pixel(*runs, x, 0), alternating[x]) << x;
}

TEST(BmpReader, RowsAndPixelLayouts)
{
    // A negative height stores the top row first; the last row may lack its pad.
    auto topDown = load(createImageLoaderBMP, bmp(1, -2, 24, 0, {}, {0x30, 0x20, 0x10, 0, 0x03, 0x02, 0x01}));
    ASSERT_TRUE(topDown->image);
    EXPECT_EQ(pixel(*topDown, 0, 0), 0xFF102030u);
    EXPECT_EQ(pixel(*topDown, 0, 1), 0xFF010203u);

    // One bit: set bits are white whatever the palette says.
    auto bits = load(createImageLoaderBMP, bmp(2, 1, 1, 0, {0xFF0000, 0x00FF00}, {0x80, 0, 0, 0}));
    ASSERT_TRUE(bits->image);
    EXPECT_EQ(pixel(*bits, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(*bits, 1, 0), 0xFF000000u);

    // Sixteen bits keep the alpha bit, clear or not; 32 bits keep the stored alpha.
    auto words = load(createImageLoaderBMP, bmp(1, 1, 16, 0, {}, {0x00, 0x7C, 0, 0}));
    ASSERT_TRUE(words->image);
    EXPECT_EQ(pixel(*words, 0, 0), 0x00FF0000u);
    auto argb = load(createImageLoaderBMP, bmp(1, 1, 32, 0, {}, {0x10, 0x20, 0x30, 0x40}));
    ASSERT_TRUE(argb->image);
    EXPECT_EQ(pixel(*argb, 0, 0), 0x40302010u);
}

TEST(BmpReader, RefusesWhatItCannotRead)
{
    EXPECT_FALSE(load(createImageLoaderBMP, bmp(2, 2, 2, 0, {}, std::vector<u8>(8)))->image);
    auto bitFields = load(createImageLoaderBMP, bmp(1, 1, 16, 3, {}, {0, 0, 0, 0}));
    EXPECT_FALSE(bitFields->image);
    EXPECT_TRUE(bitFields->log.saw("Compression mode not supported."));
    // Run-length data of 24-bit pixels would be read as bytes of another size.
    auto mismatched = load(createImageLoaderBMP, bmp(4, 1, 24, 1, {}, {4, 1, 0, 1}));
    EXPECT_FALSE(mismatched->image);
    EXPECT_TRUE(mismatched->log.saw("Compression mode not supported."));
    auto cut = load(createImageLoaderBMP, bmp(4, 4, 24, 0, {}, std::vector<u8>(40)));
    EXPECT_FALSE(cut->image);
    EXPECT_TRUE(cut->log.saw("Image data is cut short"));
    EXPECT_FALSE(load(createImageLoaderBMP, bmp(60000, 60000, 8, 1, RED_GREEN_BLUE, {0, 1}))->image);
}

// TGA

std::vector<u8> tga(u32 type, u32 depth, u32 width, u32 height, u32 descriptor, const std::vector<u8>& data,
                    u32 mapFirst = 0, u32 mapLength = 0, u32 mapBits = 0, const std::vector<u8>& map = {})
{
    ByteBuilder b;
    b.raw({0, mapLength ? 1u : 0u, type}).u16le(mapFirst).u16le(mapLength).raw({mapBits});
    b.u16le(0).u16le(0).u16le(width).u16le(height).raw({depth, descriptor});
    b.raw(map);
    b.raw(data);
    return b.bytes();
}

TEST(TgaReader, ColourMapsStartAtTheirFirstIndex)
{
    // Two 15-bit entries (two bytes each) for the indices 2 and 3; index 0 has no entry and stays black.
    auto loaded = load(createImageLoaderTGA, tga(1, 8, 3, 1, 0x20, {2, 3, 0}, 2, 2, 15, {0x00, 0x7C, 0xE0, 0x03}));
    ASSERT_TRUE(loaded->image);
    EXPECT_EQ(loaded->image->getColorFormat(), A1R5G5B5);
    EXPECT_EQ(pixel(*loaded, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(*loaded, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(pixel(*loaded, 2, 0), 0xFF000000u);
}

TEST(TgaReader, RunPacketsRepeatAndAreCutAtTheEnd)
{
    // 0x83: four copies of one pixel; 0x02: three literal pixels, of which the picture holds one more.
    auto loaded =
        load(createImageLoaderTGA, tga(10, 24, 5, 1, 0x20, {0x83, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ASSERT_TRUE(loaded->image);
    EXPECT_EQ(pixel(*loaded, 3, 0), 0xFF030201u);
    EXPECT_EQ(pixel(*loaded, 4, 0), 0xFF060504u);
    auto cut = load(createImageLoaderTGA, tga(10, 24, 5, 1, 0x20, {0x83, 1, 2, 3, 0x02, 4, 5}));
    EXPECT_FALSE(cut->image);
    EXPECT_TRUE(cut->log.saw("Image data is cut short"));
}

TEST(TgaReader, PixelLayoutsAndRowOrder)
{
    auto words = load(createImageLoaderTGA, tga(2, 16, 1, 2, 0x00, {0x1F, 0x00, 0x00, 0xFC}));
    ASSERT_TRUE(words->image);
    EXPECT_EQ(pixel(*words, 0, 0), 0xFFFF0000u); // the last stored row is the top one
    EXPECT_EQ(pixel(*words, 0, 1), 0x000000FFu);
    auto argb = load(createImageLoaderTGA, tga(2, 32, 1, 1, 0x28, {0x10, 0x20, 0x30, 0x40}));
    ASSERT_TRUE(argb->image);
    EXPECT_EQ(pixel(*argb, 0, 0), 0x40302010u);
    auto fifteen = load(createImageLoaderTGA, tga(2, 15, 1, 1, 0x20, {0, 0}));
    EXPECT_TRUE(fifteen->log.saw("Unsupported TGA format"));
}

TEST(TgaReader, NameAndContentTests)
{
    auto reader = adopt(createImageLoaderTGA());
    EXPECT_TRUE(reader->isLoadableExtension("PICTURE.TGA"));
    EXPECT_FALSE(reader->isLoadableExtension("picture.tga.bak"));
    std::vector<u8> file = tga(2, 24, 1, 1, 0x20, {1, 2, 3});
    EXPECT_FALSE(reader->isLoadableFile(test::readFile(file).get()));
    ByteBuilder footer;
    footer.u32le(0).u32le(0).text("TRUEVISION-XFILE.").raw({0});
    file.insert(file.end(), footer.bytes().begin(), footer.bytes().end());
    EXPECT_TRUE(reader->isLoadableFile(test::readFile(file).get()));
}

// PCX

std::vector<u8> pcx(u32 bits, u32 planes, u32 width, u32 height, u32 lineBytes, const std::vector<u8>& data,
                    u32 encoding = 1)
{
    ByteBuilder b;
    b.raw({0x0A, 5, encoding, bits}).u16le(0).u16le(0).u16le(width - 1).u16le(height - 1).u16le(72).u16le(72);
    b.zeros(48).raw({0, planes}).u16le(lineBytes).u16le(1).zeros(58);
    b.raw(data);
    return b.bytes();
}

TEST(PcxReader, CountBytesRepeatAndLinesSkipTheirPad)
{
    // 0xC5 0x07: five bytes 7; 0xC0: nothing; then the row's pad byte. The palette ends the file.
    std::vector<u8> data = {0xC5, 0x07, 0xC0, 0x55, 0x09, 0x0C};
    std::vector<u8> palette(768, 0);
    palette[7 * 3] = 0xFF;
    data.insert(data.end(), palette.begin(), palette.end());
    for (u32 encoding : {1u, 0u})
    {
        auto loaded = load(createImageLoaderPCX, pcx(8, 1, 5, 1, 6, data, encoding));
        ASSERT_TRUE(loaded->image);
        for (u32 x = 0; x < 5; ++x)
            EXPECT_EQ(pixel(*loaded, x, 0), 0xFFFF0000u);
    }
}

TEST(PcxReader, RefusesLinesShorterThanTheirPixels)
{
    EXPECT_FALSE(load(createImageLoaderPCX, pcx(8, 3, 5, 1, 4, std::vector<u8>(12, 1)))->image);
    auto cut = load(createImageLoaderPCX, pcx(8, 3, 4, 4, 4, {0xC8, 1}));
    EXPECT_FALSE(cut->image);
    EXPECT_TRUE(cut->log.saw("Image data is cut short"));
}

// PSD

std::vector<u8> psd(u32 channels, u32 width, u32 height, u32 compression, const std::vector<u8>& data, u32 version = 1)
{
    ByteBuilder b;
    b.text("8BPS").u16be(version).zeros(6).u16be(channels).u32be(height).u32be(width).u16be(8).u16be(3);
    b.u32be(0).u32be(0).u32be(0).u16be(compression);
    b.raw(data);
    return b.bytes();
}

TEST(PsdReader, PackBitsPlanesAndAlphaOfFiveChannels)
{
    // One row of three pixels per channel: FE 07 repeats 7 three times, 02 a b c copies, 80 does nothing.
    ByteBuilder rows;
    for (u32 size : {2, 4, 3, 2, 2})
        rows.u16be(size);
    rows.raw({0xFE, 0x07, 0x02, 1, 2, 3, 0x80, 0xFE, 0x09, 0xFE, 0x11, 0xFE, 0x22});
    auto loaded = load(createImageLoaderPSD, psd(5, 3, 1, 1, rows.bytes()));
    ASSERT_TRUE(loaded->image);
    EXPECT_EQ(pixel(*loaded, 0, 0), 0x22070109u);
    EXPECT_EQ(pixel(*loaded, 2, 0), 0x22070309u);

    // Raw planes: three channels give opaque pixels.
    auto raw = load(createImageLoaderPSD, psd(3, 2, 1, 0, {1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(raw->image);
    EXPECT_EQ(pixel(*raw, 1, 0), 0xFF020406u);
}

TEST(PsdReader, Refusals)
{
    auto shortPlane = load(createImageLoaderPSD, psd(3, 2, 2, 0, std::vector<u8>(10)));
    EXPECT_FALSE(shortPlane->image);
    EXPECT_TRUE(shortPlane->log.saw("Error reading color channel"));
    auto rows = load(createImageLoaderPSD, psd(3, 2, 2, 1, {0, 2, 0, 2}));
    EXPECT_FALSE(rows->image);
    EXPECT_TRUE(rows->log.saw("Error reading rle rows"));
    EXPECT_TRUE(load(createImageLoaderPSD, psd(3, 1, 1, 0, {1, 2, 3}, 2))->log.saw("Unsupported PSD file version"));
    EXPECT_TRUE(load(createImageLoaderPSD, psd(3, 1, 1, 2, {}))->log.saw("Unsupported psd compression mode."));
}

// PPM, PGM, PBM

struct SPnmCase
{
    std::string bytes;
    u32 width, height;
    std::vector<u32> pixels; // the first few, or none for a refusal
};

TEST(PnmReader, TokensRastersAndSamples)
{
    const SPnmCase cases[] = {
        {std::string("P6 1 1 255 ") + "\x10\x20\x30", 1, 1, {0xFF102030}},
        {"P2\n1 1\n15\n15\n", 1, 1, {0xFF0F0F0F}},       // samples are not scaled by the maximum
        {"P3\n1 1\n255\n300 0 0\n", 1, 1, {0xFF2C0000}}, // plain samples keep their low 8 bits
        {"P2\n1\n# a comment\n1\n255\n7\n", 1, 1, {0xFF070707}},
        {"P1\n3 1\n1 0 1\n", 3, 1, {0xFF000000, 0xFFFFFFFF, 0xFF000000}},
        {"P1\n# x\n3 1\n101", 3, 1, {0xFF000000, 0xFFFFFFFF, 0xFF000000}}, // no blanks needed between digits
        {std::string("P4\n# c\n10 1\n") + "\x80\x40", 10, 1, {0xFF000000, 0xFFFFFFFF}},
        // The raster starts after the one blank that ends the header, whatever its first bytes are.
        {std::string("P5\n3 1\n255\n") + "\x09 #", 3, 1, {0xFF090909, 0xFF202020, 0xFF232323}},
        {std::string("P5\r\n1 1\r\n255\r\n") + "\x41", 1, 1, {0xFF414141}},
        {"P5\r\n1 1\r\n255\r\n", 1, 1, {0xFF0A0A0A}}, // the LF of a CR LF is the sample when none follows
        {"P2\n1 1\n65535\n5\n", 0, 0, {}},
        {"P6 1 1 255\n", 0, 0, {}},
        {"P7 1 1 255\n123", 0, 0, {}},
    };
    for (const SPnmCase& c : cases)
    {
        auto loaded = load(createImageLoaderPPM, std::vector<u8>(c.bytes.begin(), c.bytes.end()));
        if (c.pixels.empty())
        {
            EXPECT_FALSE(loaded->image) << c.bytes;
            continue;
        }
        ASSERT_TRUE(loaded->image) << c.bytes;
        EXPECT_EQ(loaded->image->getDimension(), core::dimension2d<u32>(c.width, c.height)) << c.bytes;
        for (u32 i = 0; i < c.pixels.size(); ++i)
            EXPECT_EQ(pixel(*loaded, i, 0), c.pixels[i]) << c.bytes << " pixel " << i;
    }
}

TEST(PnmReader, CommentsInsideATokenAndNames)
{
    // "12#...\n3" is the number 123.
    std::string text = "P5\n12#note\n3 1\n255\n" + std::string(123, 'x');
    auto loaded = load(createImageLoaderPPM, std::vector<u8>(text.begin(), text.end()));
    ASSERT_TRUE(loaded->image);
    EXPECT_EQ(loaded->image->getDimension().Width, 123u);
    auto reader = adopt(createImageLoaderPPM());
    EXPECT_TRUE(reader->isLoadableExtension("a.PGM"));
    EXPECT_FALSE(reader->isLoadableExtension("a.pgmx"));
    EXPECT_FALSE(reader->isLoadableExtension("pgm"));
}

// LMP, WAL, WAL2

TEST(PaletteTextureReaders, BuiltInPalettesAndSizes)
{
    ByteBuilder lmp;
    lmp.u32le(2).u32le(2).raw({0, 1, 254, 255});
    auto loaded = load(createImageLoaderLMP, lmp.bytes());
    ASSERT_TRUE(loaded->image);
    EXPECT_EQ(pixel(*loaded, 1, 0), 0xFF0F0F0Fu);
    EXPECT_EQ(pixel(*loaded, 0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(*loaded, 1, 1), 0x009F5B53u);
    lmp.raw({0});
    EXPECT_FALSE(load(createImageLoaderLMP, lmp.bytes())->image);

    ByteBuilder wal;
    wal.zeros(32).u32le(2).u32le(1).u32le(100).zeros(56).raw({254, 255});
    auto texture = load(createImageLoaderWAL, wal.bytes());
    ASSERT_TRUE(texture->image);
    EXPECT_EQ(pixel(*texture, 0, 0), 0xFF876B57u);
    EXPECT_EQ(pixel(*texture, 1, 0), 0x009F5B53u);
    std::vector<u8> cut = wal.bytes();
    cut.pop_back();
    EXPECT_FALSE(load(createImageLoaderWAL, cut)->image);
    // No pixels, but rows without end: refused too.
    test::ByteBuilder endless;
    endless.zeros(32).u32le(0).u32le(0xFFFFFFFF).u32le(100).zeros(56);
    EXPECT_FALSE(load(createImageLoaderWAL, endless.bytes())->image);

    for (IImageLoader* (*factory)() : {createImageLoaderLMP, createImageLoaderWAL, createImageLoaderWAL2})
    {
        auto reader = adopt(factory());
        EXPECT_FALSE(reader->isLoadableFile(test::readFile(lmp.bytes()).get()));
    }
    EXPECT_TRUE(adopt(createImageLoaderLMP())->isLoadableExtension("GFX/PAUSE.LMP"));
    EXPECT_TRUE(adopt(createImageLoaderWAL2())->isLoadableExtension("x.wal2"));
    EXPECT_FALSE(adopt(createImageLoaderWAL())->isLoadableExtension("x.wal2"));
}

TEST(PaletteTextureReaders, Wal2TransparencyByName)
{
    ByteBuilder b;
    b.zeros(16).u32le(2).u32le(1).u32le(40).zeros(12).raw({1, 255}).zeros(3);
    for (u32 i = 1; i < 256; ++i)
        b.raw({i, 0, 255 - i});
    b.zeros(2);
    auto plain = load(createImageLoaderWAL2, b.bytes(), "wall.wal2");
    ASSERT_TRUE(plain->image);
    EXPECT_EQ(plain->image->getColorFormat(), R8G8B8);
    EXPECT_EQ(pixel(*plain, 1, 0), 0xFFFF0000u);
    auto see = load(createImageLoaderWAL2, b.bytes(), "{fence.wal2");
    ASSERT_TRUE(see->image);
    EXPECT_EQ(see->image->getColorFormat(), A8R8G8B8);
    EXPECT_EQ(pixel(*see, 0, 0), 0xFF0100FEu);
    EXPECT_EQ(pixel(*see, 1, 0), 0x00FF0000u);
}

// SGI

std::vector<u8> sgi(u32 storage, u32 bytesPerChannel, u32 width, u32 height, u32 channels, const std::vector<u8>& data)
{
    ByteBuilder b;
    b.u16be(474).raw({storage, bytesPerChannel}).u16be(3).u16be(width).u16be(height).u16be(channels);
    b.zeros(512 - 12);
    b.raw(data);
    return b.bytes();
}

TEST(SgiReader, RowsFromTheBottomAndRunsCutAtTheWidth)
{
    auto grey = load(createImageLoaderRGB, sgi(0, 1, 1, 2, 1, {0x10, 0xF0}));
    ASSERT_TRUE(grey->image);
    EXPECT_EQ(grey->image->getColorFormat(), A1R5G5B5);
    EXPECT_EQ(pixel(*grey, 0, 0) & 0xFFF8F8F8u, 0xFFF0F0F0u);

    // One channel, one row of two pixels: a run of five that the width cuts.
    ByteBuilder rle;
    rle.u32be(520).u32be(3).raw({0x05, 0x33, 0x00});
    auto run = load(createImageLoaderRGB, sgi(1, 1, 2, 1, 1, rle.bytes()));
    ASSERT_TRUE(run->image);
    EXPECT_EQ(pixel(*run, 1, 0) & 0xFFF8F8F8u, 0xFF303030u);
}

TEST(SgiReader, Refusals)
{
    auto twoChannels = load(createImageLoaderRGB, sgi(0, 1, 1, 1, 2, {1, 2}));
    EXPECT_FALSE(twoChannels->image);
    EXPECT_TRUE(twoChannels->log.saw("Unsupported pixel format in RGB file"));
    EXPECT_TRUE(
        load(createImageLoaderRGB, sgi(0, 2, 1, 1, 3, {}))->log.saw("Only one byte per pixel RGB files are supported"));
    EXPECT_TRUE(load(createImageLoaderRGB, sgi(1, 1, 1, 100, 3, {}))->log.saw("Failed to read RLE table in RGB file"));
    ByteBuilder outside;
    outside.u32be(100000).u32be(3);
    EXPECT_FALSE(load(createImageLoaderRGB, sgi(1, 1, 2, 1, 1, outside.bytes()))->image);
    auto reader = adopt(createImageLoaderRGB());
    EXPECT_TRUE(reader->isLoadableExtension("x.BW"));
    EXPECT_TRUE(reader->isLoadableExtension("x.inta"));
}

// JPEG and PNG: files our writers make, then damaged.

std::vector<u8> written(IImageWriter* (*factory)(), const c8* name)
{
    auto image = test::makeImage(R8G8B8, 40, 30);
    for (u32 y = 0; y < 30; ++y)
        for (u32 x = 0; x < 40; ++x)
            image->setPixel(x, y, SColor(255, x * 37 % 256, y * 91 % 256, (x ^ y) * 8 % 256));
    test::BufferWriteFile file(name);
    adopt(factory())->writeImage(&file, image.get());
    return file.bytes;
}

TEST(JpegReader, ContentTestAndFatalErrors)
{
    std::vector<u8> jpeg = written(createImageWriterJPG, "a.jpg");
    auto reader = adopt(createImageLoaderJPG());
    EXPECT_TRUE(reader->isLoadableFile(test::readFile(jpeg).get()));
    std::vector<u8> exif = jpeg;
    std::copy_n("Exif", 4, exif.begin() + 6);
    EXPECT_FALSE(reader->isLoadableFile(test::readFile(exif).get()));

    auto good = load(createImageLoaderJPG, jpeg);
    ASSERT_TRUE(good->image);
    EXPECT_EQ(good->image->getDimension(), core::dimension2d<u32>(40, 30));

    // A frame header of 12-bit precision is a library error: one line naming the file, and no image.
    std::vector<u8> damaged = jpeg;
    for (size_t i = 0; i + 4 < damaged.size(); ++i)
        if (damaged[i] == 0xFF && damaged[i + 1] == 0xC0)
        {
            damaged[i + 4] = 12;
            break;
        }
    auto failed = load(createImageLoaderJPG, damaged, "broken.jpg");
    EXPECT_FALSE(failed->image);
    EXPECT_TRUE(failed->log.saw("JPEG FATAL ERROR in broken.jpg: "));

    // Cut inside its coded data, the picture ends early and still loads.
    jpeg.resize(jpeg.size() - 200);
    EXPECT_TRUE(load(createImageLoaderJPG, jpeg)->image);
}

TEST(PngReader, ShortAndDamagedFiles)
{
    std::vector<u8> png = written(createImageWriterPNG, "a.png");
    EXPECT_TRUE(load(createImageLoaderPNG, png)->image);
    EXPECT_TRUE(load(createImageLoaderPNG, std::vector<u8>(png.begin(), png.begin() + 7))
                    ->log.saw("LOAD PNG: can't read file"));
    std::vector<u8> other = png;
    other[1] = 'X';
    EXPECT_TRUE(load(createImageLoaderPNG, other)->log.saw("LOAD PNG: not really a png"));
    // A chunk that claims far more bytes than the file has is an error, not an allocation of that size.
    std::vector<u8> claiming(png.begin(), png.begin() + 33);
    test::ByteBuilder chunk;
    chunk.u32be(0x7FFFFFF0).text("tEXt").text("comment");
    claiming.insert(claiming.end(), chunk.bytes().begin(), chunk.bytes().end());
    auto refused = load(createImageLoaderPNG, claiming);
    EXPECT_FALSE(refused->image);
    EXPECT_TRUE(refused->log.saw("PNG fatal error"));

    png.resize(png.size() - 30);
    auto cut = load(createImageLoaderPNG, png);
    EXPECT_FALSE(cut->image);
    EXPECT_TRUE(cut->log.saw("PNG fatal error"));
}

} // namespace
} // namespace kel::video
