/*
 * Checks the embedded font image: its bitmap header and palette, the glyph boxes marked by
 * coloured corner pixels, and the ink inside them. A small decoder turns the bytes into colours,
 * then a scan pairs the corners into boxes and paints the markers over with background.
 * ScannedFont runs both steps when it is constructed, so each test that uses it works on its own
 * copy. The raw header is checked separately, and ImageMagick, where installed, confirms the
 * decoder the other tests rest on.
 */
#include "gui/BuiltInFont.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace kel;

namespace
{

constexpr u32 RgbBlack = 0x000000;
constexpr u32 RgbRed = 0xFF0000;
constexpr u32 RgbGreen = 0x18FF00;
constexpr u32 RgbYellow = 0xFFFF00;
constexpr u32 RgbWhite = 0xFFFFFF;

// The low byte comes first: 0x4A, 0x20 gives 0x204A, which is 8266.
u32 le16(const u8* p) { return p[0] | p[1] << 8; }
u32 le32(const u8* p) { return le16(p) | le16(p + 2) << 16; }

/// The embedded image decoded here, independently of the engine's reader: colours as 0xRRGGBB, top row first.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<u32> palette;
    std::vector<u32> pixels;
    u32& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Trusts the header without checking it: the bytes must be an uncompressed four-bit bitmap with a
// positive height, as the first test asserts.
Picture decodeFourBitBmp(const u8* bytes)
{
    Picture picture;
    picture.width = static_cast<int>(le32(bytes + 18));
    picture.height = static_cast<int>(le32(bytes + 22));
    for (u32 i = 0; i < le32(bytes + 46); ++i)
    {
        // A palette entry is four bytes in the order blue, green, red, unused: 00 FF 18 00 becomes
        // 0x18FF00.
        const u8* entry = bytes + 54 + 4 * i;
        picture.palette.push_back(entry[2] << 16 | entry[1] << 8 | entry[0]);
    }
    const u8* data = bytes + le32(bytes + 10);
    // Two pixels share a byte and rows are padded to four bytes. A width of 128 gives 64 bytes.
    const int stride = (picture.width / 2 + 3) / 4 * 4;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            // Rows are stored bottom first, so y = 0 reads stored row 127, at byte 8128 of the
            // data.
            const u8 pair = data[(picture.height - 1 - y) * stride + x / 2];
            // The high half of the byte is the left pixel. An index beyond the palette throws.
            picture.at(x, y) = picture.palette.at(x % 2 ? pair & 15 : pair >> 4);
        }
    return picture;
}

// The size is the distance between the two markers, so the upper-left marker's pixel lies inside
// the box and the lower-right one's column and row lie outside.
struct Box
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// The loader's corner scan: colours from (0,0), (1,0) and (2,0); every lower-right corner, in row-major
/// order, closes the box of the upper-left corner with the same number. Marker pixels become background.
std::vector<Box> scanCorners(Picture& picture, bool& balanced)
{
    const u32 upperLeft = picture.at(0, 0);
    const u32 lowerRight = picture.at(1, 0);
    const u32 background = picture.at(2, 0);
    // This pixel is only a colour sample. Left in place, it would close the first box at once with
    // width 1 and height 0. The pixel at (0,0) stays, because it is also the first box's real
    // corner.
    picture.at(1, 0) = background;
    std::vector<Box> boxes;
    std::size_t closed = 0;
    balanced = true;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            u32& pixel = picture.at(x, y);
            if (pixel == upperLeft)
            {
                boxes.push_back({x, y, 0, 0});
                pixel = background;
            }
            else if (pixel == lowerRight)
            {
                // A closing corner with no box left to close ends the scan early, with the
                // remaining markers still in the picture.
                if (closed >= boxes.size())
                {
                    balanced = false;
                    return boxes;
                }
                boxes[closed].width = x - boxes[closed].x;
                boxes[closed].height = y - boxes[closed].y;
                ++closed;
                pixel = background;
            }
        }
    // Boxes never closed keep a size of zero and make the result unbalanced.
    balanced = closed == boxes.size();
    return boxes;
}

// Members are initialised in the order declared, and that order matters: the scan needs the
// decoded picture, and it writes balanced, whose own initialiser would wipe the result if it ran
// later.
struct ScannedFont
{
    Picture picture = decodeFourBitBmp(gui::BuiltInFontImage);
    bool balanced = false;
    std::vector<Box> boxes = scanCorners(picture, balanced);

    /// Pixels of the colour inside the glyph's box.
    int count(std::size_t glyph, u32 colour)
    {
        const Box& box = boxes.at(glyph);
        int pixels = 0;
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                pixels += picture.at(x, y) == colour;
        return pixels;
    }
};

// Characters 32 to 256 take glyphs 0 to 224. The 22 icons follow as 225 to 246, which makes 247
// boxes.
constexpr std::size_t FirstIcon = 225;

} // namespace

TEST(BuiltInFont, IsAnUncompressedFourBitBmpWithTheFiveColourPalette)
{
    const u8* bytes = gui::BuiltInFontImage;
    // 54 bytes of headers, 5 palette entries of 4 bytes and 128 rows of 64 bytes add up to 8266.
    EXPECT_EQ(gui::BuiltInFontImageSize, 8266u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(le32(bytes + 2), 8266u);
    EXPECT_EQ(le32(bytes + 10), 54u + 20u);
    EXPECT_EQ(le32(bytes + 14), 40u);
    EXPECT_EQ(le32(bytes + 18), 128u);
    EXPECT_EQ(le32(bytes + 22), 128u); // positive: bottom-up rows
    EXPECT_EQ(le16(bytes + 26), 1u);
    EXPECT_EQ(le16(bytes + 28), 4u);
    EXPECT_EQ(le32(bytes + 30), 0u);
    EXPECT_EQ(le32(bytes + 46), 5u);
    EXPECT_EQ(decodeFourBitBmp(bytes).palette, (std::vector<u32>{RgbBlack, RgbRed, RgbGreen, RgbYellow, RgbWhite}));
}

TEST(BuiltInFont, ImageMagickDecodesTheSamePixels)
{
    if (std::system("command -v convert > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string path = testing::TempDir() + "builtin-font.bmp";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(gui::BuiltInFontImage), gui::BuiltInFontImageSize);
    FILE* pipe = popen(("convert '" + path + "' -depth 8 rgb:-").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // The spare byte exposes output that is too long: fread would then return 49153 instead of
    // 49152.
    std::vector<u8> rgb(128 * 128 * 3 + 1);
    const std::size_t got = std::fread(rgb.data(), 1, rgb.size(), pipe);
    pclose(pipe);
    std::remove(path.c_str());
    ASSERT_EQ(got, 128u * 128u * 3u);

    Picture picture = decodeFourBitBmp(gui::BuiltInFontImage);
    int differing = 0;
    for (int i = 0; i < 128 * 128; ++i)
        differing += picture.pixels[i] != static_cast<u32>(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]);
    EXPECT_EQ(differing, 0);
}

TEST(BuiltInFont, CornerScanFinds247BoxesTenHighInElevenRows)
{
    // ScannedFont paints the markers over, so the three sample colours are read from a fresh
    // decode.
    Picture raw = decodeFourBitBmp(gui::BuiltInFontImage);
    EXPECT_EQ(raw.at(0, 0), RgbYellow);
    EXPECT_EQ(raw.at(1, 0), RgbRed);
    EXPECT_EQ(raw.at(2, 0), RgbGreen);

    ScannedFont font;
    EXPECT_TRUE(font.balanced);
    ASSERT_EQ(font.boxes.size(), 247u);
    std::map<int, int> widths;
    std::set<int> rowTops;
    for (const Box& box : font.boxes)
    {
        EXPECT_EQ(box.height, 10) << "box at " << box.x << ", " << box.y;
        // Ten rows of glyph and one for the lower-right markers make a pitch of 11, so the tops
        // run from 0 to 110.
        EXPECT_EQ(box.y % 11, 0) << "box at " << box.x << ", " << box.y;
        // The lower-right marker sits at x + width and must still fall on the last column, 127, or
        // before it.
        EXPECT_LE(box.x + box.width, 127) << "box at " << box.x << ", " << box.y;
        ++widths[box.width];
        rowTops.insert(box.y);
    }
    EXPECT_EQ(widths, (std::map<int, int>{{2, 58}, {3, 25}, {4, 59}, {5, 48}, {6, 42}, {7, 4}, {8, 9}, {9, 2}}));
    EXPECT_EQ(rowTops.size(), 11u);
    EXPECT_EQ(*rowTops.rbegin(), 110);

    // Glyph k is character 32 + k.
    EXPECT_EQ(font.boxes[' ' - 32].width, 2);
    EXPECT_EQ(font.boxes['M' - 32].width, 8);
    EXPECT_EQ(font.boxes['W' - 32].width, 8);
    EXPECT_EQ(font.boxes[256 - 32].width, 2);
    const std::array<int, 22> iconWidths = {9, 8, 8, 6, 7, 7, 4, 4, 7, 5, 4, 4, 5, 8, 8, 5, 5, 9, 4, 4, 7, 8};
    for (std::size_t i = 0; i < iconWidths.size(); ++i)
        EXPECT_EQ(font.boxes[FirstIcon + i].width, iconWidths[i]) << "icon sprite " << FirstIcon + i;
}

TEST(BuiltInFont, InkIsWhiteInsideTheBoxesAndBlackOnlyInTheFileAndDirectoryPictures)
{
    ScannedFont font;
    ASSERT_EQ(font.boxes.size(), 247u);
    std::vector<bool> inBox(128 * 128, false);
    for (const Box& box : font.boxes)
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                inBox[static_cast<std::size_t>(y) * 128 + x] = true;
    // The scan has turned the markers green, so any other colour outside the boxes is a stray
    // pixel.
    int strayOutside = 0;
    for (int i = 0; i < 128 * 128; ++i)
        strayOutside += !inBox[i] && font.picture.pixels[i] != RgbGreen;
    EXPECT_EQ(strayOutside, 0);

    const std::size_t fileIcon = FirstIcon + 20;
    const std::size_t directoryIcon = FirstIcon + 21;
    for (std::size_t glyph = 0; glyph < font.boxes.size(); ++glyph)
    {
        const Box& box = font.boxes[glyph];
        const int pixels = box.width * box.height;
        const int black = font.count(glyph, RgbBlack);
        // The three counts must fill the box's whole area, which rules out red and yellow, such as
        // a marker left inside a glyph.
        EXPECT_EQ(font.count(glyph, RgbGreen) + font.count(glyph, RgbWhite) + black, pixels) << "glyph " << glyph;
        if (glyph != fileIcon && glyph != directoryIcon)
        {
            EXPECT_EQ(black, 0) << "glyph " << glyph;
        }
    }
    EXPECT_GT(font.count(fileIcon, RgbBlack), 0);
    EXPECT_GT(font.count(directoryIcon, RgbBlack), 0);
}

TEST(BuiltInFont, ControlsSoftHyphenAndCharacter256AreBlankAndEveryOtherCharacterHasInk)
{
    ScannedFont font;
    ASSERT_EQ(font.boxes.size(), 247u);
    for (int character = 32; character <= 256; ++character)
    {
        // These are 37 characters: the space, 127 to 160, 173 and 256. Each still has a box, two
        // pixels wide, so the numbering of later glyphs holds.
        const bool blank =
            character == ' ' || (character >= 127 && character <= 160) || character == 173 || character == 256;
        const int ink = font.count(static_cast<std::size_t>(character - 32), RgbWhite);
        if (blank)
        {
            EXPECT_EQ(ink, 0) << "character " << character;
            EXPECT_EQ(font.boxes[character - 32].width, 2) << "character " << character;
        }
        else
            EXPECT_GT(ink, 0) << "character " << character;
    }
    for (std::size_t icon = FirstIcon; icon < font.boxes.size(); ++icon)
        EXPECT_GT(font.count(icon, RgbWhite), 0) << "icon sprite " << icon;
}
