/*
 * Checks the pixel converters against results written out as numbers. One group converts a run of
 * pixels from one format to another, either called directly or chosen by convertFormat from a pair
 * of formats. The other group converts whole rows, as stored in picture files, and also handles
 * padding, flipped row order, swapped channels and palettes. Routes differ in how they widen a
 * channel and in what they do with alpha, so an expected value holds for its own route and cannot
 * be carried over to another.
 */
#include "video/image/CColorConverter.h"

#include <gtest/gtest.h>

#include <vector>

namespace kel::video
{
namespace
{

u32 toA8R8G8B8(EColorFormat format, const void* pixel)
{
    // Starts as a marker value, so a conversion that was refused would show as this number instead
    // of a plausible colour.
    u32 out = 0xDEADBEEF;
    CColorConverter::convertFormat(pixel, format, 1, &out, A8R8G8B8);
    return out;
}

TEST(ColorConverter, WidensAndNarrowsAsEachRouteSays)
{
    // Pixels of two or four bytes are native words; a one-byte result is the byte.
    struct Case
    {
        CColorConverter::RunConverter convert;
        u32 inBytes, in, outBytes, expected;
    };
    // Narrowing drops low bits: 0xA05040 in R3G3B2 is 5, 2 and 1, which pack to 101 010 01 = 0xA9.
    // Widening depends on the route: from A1R5G5B5 the top bits are repeated and 31 becomes 0xFF,
    // while from R5G6B5 the low bits stay 0 and it becomes 0xF8.
    const Case cases[] = {
        {CColorConverter::convertA1R5G5B5ToA8R8G8B8, 2, 0xFFFF, 4, 0xFFFFFFFF},
        {CColorConverter::convertA1R5G5B5ToA8R8G8B8, 2, 0x7FFF, 4, 0x00FFFFFF},
        {CColorConverter::convertA1R5G5B5ToA8R8G8B8, 2, 0x8421, 4, 0xFF080808}, // 1 becomes (1 << 3) | (1 >> 2)
        {CColorConverter::convertR5G6B5ToA8R8G8B8, 2, 0xFFFF, 4, 0xFFF8FCF8},
        {CColorConverter::convertA1R5G5B5ToR5G6B5, 2, 0xFFFF, 2, 0xFFDF}, // lowest green bit 0
        {CColorConverter::convertR5G6B5ToA1R5G5B5, 2, 0xFFFF, 2, 0xFFFF},
        {CColorConverter::convertR5G6B5ToA1R5G5B5, 2, 0x0020, 2, 0x8000},       // green 1 of 63 halves to 0
        {CColorConverter::convertA8R8G8B8ToA1R5G5B5, 4, 0x80FF0000, 2, 0xFC00}, // alpha bit from 128 on
        {CColorConverter::convertA8R8G8B8ToA1R5G5B5, 4, 0x7FFF0000, 2, 0x7C00},
        {CColorConverter::convertA8R8G8B8ToR5G6B5, 4, 0x00FF8040, 2, 0xFC08},
        {CColorConverter::convertA8R8G8B8ToR3G3B2, 4, 0x00FFFFFF, 1, 0xFF},
        {CColorConverter::convertA8R8G8B8ToR3G3B2, 4, 0x00A05040, 1, 0xA9},
    };
    for (const Case& c : cases)
    {
        // Four bytes hold the widest pixel used here. The input is stored and the result loaded by
        // its stated size, so the table can hold plain numbers whatever the machine's byte order.
        u8 in[4], out[4] = {};
        if (c.inBytes == 2)
            pixel::storeNative16(in, u16(c.in));
        else
            pixel::storeNative32(in, c.in);
        c.convert(in, 1, out);
        const u32 result = c.outBytes == 4   ? pixel::loadNative32(out)
                           : c.outBytes == 2 ? pixel::loadNative16(out)
                                             : out[0];
        EXPECT_EQ(result, c.expected) << std::hex << "input " << c.in;
    }
}

TEST(ColorConverter, ByteLayoutsKeepTheirOrder)
{
    const u8 rgb[3] = {0x10, 0x20, 0x30};
    EXPECT_EQ(toA8R8G8B8(R8G8B8, rgb), 0xFF102030u);
    u8 bytes[4];
    // The same three bytes read with blue first: 0x30 is now red and 0x10 blue. Alpha is filled in
    // as opaque.
    CColorConverter::convertB8G8R8ToA8R8G8B8(rgb, 1, bytes);
    EXPECT_EQ(pixel::loadNative32(bytes), 0xFF302010u);
    const u8 bgra[4] = {0x10, 0x20, 0x30, 0x40};
    CColorConverter::convertB8G8R8A8ToA8R8G8B8(bgra, 1, bytes);
    EXPECT_EQ(pixel::loadNative32(bytes), 0x40302010u);

    // R8G8B8 through A1R5G5B5 and back keeps the top five bits of each channel, in order.
    const u8 colour[3] = {0xFF, 0x87, 0x0B};
    u8 packed[2], back[3];
    CColorConverter::convertR8G8B8ToA1R5G5B5(colour, 1, packed);
    CColorConverter::convertA1R5G5B5ToR8G8B8(packed, 1, back);
    EXPECT_EQ(back[0], 0xF8);
    EXPECT_EQ(back[1], 0x80);
    EXPECT_EQ(back[2], 0x08);
    // The same packed word written with blue first, so the first and last bytes change places.
    CColorConverter::convertA1R5G5B5ToB8G8R8(packed, 1, back);
    EXPECT_EQ(back[0], 0x08);
    EXPECT_EQ(back[2], 0xF8);
}

TEST(ColorConverter, RefusesWhatItCannotConvert)
{
    const u32 in[2] = {0x12345678, 0x9ABCDEF0};
    u32 out[2] = {7, 7};
    // Five refusals follow: a floating point source, a floating point target, a count of zero, a
    // negative count and a null input. Each must leave both words at 7.
    CColorConverter::convertFormat(in, R16F, 2, out, A8R8G8B8);
    CColorConverter::convertFormat(in, A8R8G8B8, 2, out, A32B32G32R32F);
    CColorConverter::convertFormat(in, A8R8G8B8, 0, out, A8R8G8B8);
    CColorConverter::convertFormat(in, A8R8G8B8, -1, out, A1R5G5B5);
    CColorConverter::convertFormat(nullptr, A8R8G8B8, 2, out, A8R8G8B8);
    EXPECT_EQ(out[0], 7u);
    EXPECT_EQ(out[1], 7u);
    // A pair of equal formats copies the words unchanged, which also shows that the buffer could
    // have been written above.
    CColorConverter::convertFormat(in, A8R8G8B8, 2, out, A8R8G8B8);
    EXPECT_EQ(out[1], 0x9ABCDEF0u);
}

TEST(ColorConverter, BitRowsEndOnAByteAndSkipTheirPad)
{
    // Width 3 uses the top three bits of one byte; a pad of 1 skips the next.
    const u8 bits[] = {0xA0, 0xFF, 0x40, 0xFF};
    u16 out[6];
    CColorConverter::convert1BitTo16Bit(bits, out, 3, 2, 1);
    // 0xA0 begins with the bits 101 and 0x40 with 010. A set bit becomes white and a clear one
    // opaque black; a pad byte of 0xFF taken for a row would show as three whites.
    const u16 expected[6] = {0xFFFF, 0x8000, 0xFFFF, 0x8000, 0xFFFF, 0x8000};
    EXPECT_EQ(std::vector<u16>(out, out + 6), std::vector<u16>(expected, expected + 6));

    // Width 3 in nibbles takes two bytes a row; the low nibble of the second is skipped.
    const u32 palette[16] = {0x00000000, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFFFFFFFF};
    // The high nibble comes first: the rows read 1, 2, 3 and then 4, 0, 0. The colours come out
    // opaque although most palette entries have alpha 0, so red is 0xFC00 and not 0x7C00.
    const u8 nibbles[] = {0x12, 0x3F, 0x40, 0x0F};
    CColorConverter::convert4BitTo16Bit(nibbles, out, 3, 2, palette);
    const u16 expectedNibbles[6] = {0xFC00, 0x83E0, 0x801F, 0xFFFF, 0x8000, 0x8000};
    EXPECT_EQ(std::vector<u16>(out, out + 6), std::vector<u16>(expectedNibbles, expectedNibbles + 6));
}

TEST(ColorConverter, FlipPutsTheFirstRowLast)
{
    const u8 rows[] = {1, 2, 3, 4, 5, 6};
    u8 out[6];
    // One pixel wide and two rows high, so the flip moves groups of three bytes and keeps the
    // order inside them. The second call has a single row and swaps the channels instead, turning
    // 1, 2, 3 into 3, 2, 1.
    CColorConverter::convert24BitTo24Bit(rows, out, 1, 2, 0, true, false);
    const u8 flipped[6] = {4, 5, 6, 1, 2, 3};
    EXPECT_EQ(std::vector<u8>(out, out + 6), std::vector<u8>(flipped, flipped + 6));
    CColorConverter::convert24BitTo24Bit(rows, out, 2, 1, 0, false, true);
    const u8 swapped[6] = {3, 2, 1, 6, 5, 4};
    EXPECT_EQ(std::vector<u8>(out, out + 6), std::vector<u8>(swapped, swapped + 6));

    // Little-endian words with a pad of one unit a row.
    const u8 words[] = {0x34, 0x12, 0xFF, 0xFF, 0x78, 0x56, 0xFF, 0xFF};
    u16 native[2];
    CColorConverter::convert16BitTo16Bit(words, native, 1, 2, 1, true);
    EXPECT_EQ(native[0], 0x5678);
    EXPECT_EQ(native[1], 0x1234);
    const u8 bgra[] = {0x10, 0x20, 0x30, 0x40};
    u32 word;
    CColorConverter::convert32BitTo32Bit(bgra, &word, 1, 1);
    EXPECT_EQ(word, 0x40302010u);
}

TEST(ColorConverter, PaletteRowsUseTheirPalette)
{
    const u8 indices[] = {0, 1};
    const u32 palette[2] = {0x00102030, 0x80FFFFFF};
    u32 words[2];
    CColorConverter::convert8BitTo32Bit(indices, words, 2, 1, palette);
    EXPECT_EQ(words[1], 0x80FFFFFFu);
    // Without a palette the index itself becomes an opaque grey, so index 1 gives 0xFF010101.
    CColorConverter::convert8BitTo32Bit(indices, words, 2, 1, nullptr);
    EXPECT_EQ(words[1], 0xFF010101u);
    u16 opaque[2];
    CColorConverter::convert8BitTo16Bit(indices, opaque, 2, 1, palette);
    // 0x10, 0x20 and 0x30 shifted right by three are 2, 4 and 6.
    EXPECT_EQ(opaque[0], 0x8000 | 2 << 10 | 4 << 5 | 6); // alpha set whatever the palette says
    // Palette entries are four bytes apart. Index 1 starts at byte 4, and its three colour bytes
    // are copied in their order while the fourth is skipped.
    const u8 entries[8] = {9, 8, 7, 0, 1, 2, 3, 0};
    u8 rgb[6];
    CColorConverter::convert8BitTo24Bit(indices, rgb, 2, 1, entries);
    EXPECT_EQ(rgb[3], 1);
    EXPECT_EQ(rgb[5], 3);
}

TEST(ColorConverter, ResizeToA8R8G8B8TakesNearestSamplesWithHalfAlpha)
{
    const u16 source[4] = {0xFFFF, 0x7C00, 0x03E0, 0x001F}; // 2 x 2
    u32 out[16];
    // Each source pixel covers a 2 x 2 block: out[2] is pixel (2, 0) and samples (1, 0), out[8]
    // samples (0, 1) and out[15] samples (1, 1). A set alpha bit becomes 0x80, not 0xFF, and the
    // colours are shifted without repeating bits, so 31 gives 0xF8.
    CColorConverter::convert16BitToA8R8G8B8AndResize(source, out, 4, 4, 2, 2);
    EXPECT_EQ(out[0], 0x80F8F8F8u);
    EXPECT_EQ(out[1], 0x80F8F8F8u);
    EXPECT_EQ(out[2], 0x00F80000u);
    EXPECT_EQ(out[15], 0x000000F8u);
    EXPECT_EQ(out[8], 0x0000F800u);
}

} // namespace
} // namespace kel::video
