/*
 * Mounts WAD archives built in memory by makeWad and compares the names, contents and limits of
 * their lumps. A lump has a type byte instead of an extension, so the loader must derive one, and
 * the same type gives different extensions under the WAD2 and WAD3 tags. Most tests mount through
 * the file system, while the last asks the loader at position 3 directly.
 */
#include "ArchiveTesting.h"
#include "ByteBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kel;
using namespace kel::io;
using test::entryNames;
using test::member;

namespace
{

struct Lump
{
    std::string name;
    u8 type;
    std::string data;
};

// A WAD as its table gives it: header, lump data, then 32-byte directory records.
std::vector<u8> makeWad(const char* tag, const std::vector<Lump>& lumps)
{
    test::ByteBuilder wad;
    // The directory's position is not known until the lumps are written, so a zero holds its place
    // at byte 8 and patch32 fills it in later.
    wad.text(tag).u32le(u32(lumps.size())).u32le(0);
    std::vector<u32> positions;
    for (const Lump& lump : lumps)
    {
        positions.push_back(u32(wad.size()));
        wad.text(lump.data);
    }
    wad.patch32(8, u32(wad.size()));
    for (size_t i = 0; i < lumps.size(); ++i)
    {
        const u32 size = u32(lumps[i].data.size());
        // Position, two sizes, type, a zero byte and two more zero bytes take 16 bytes; the name
        // takes the other 16. Both sizes are the same here.
        wad.u32le(positions[i]).u32le(size).u32le(size).u8le(lumps[i].type).u8le(0).u16le(0);
        wad.field(lumps[i].name, 16);
    }
    return wad.bytes();
}

struct WadArchive : ::testing::Test
{
    RefPtr<IFileSystem> fs = adopt(createFileSystem());
};

} // namespace

TEST_F(WadArchive, NamesLumpsByTheirTypes)
{
    // Types without a known extension appear as numbers in decimal with at least two digits: 0x45
    // gives ".69" and 0 gives ".00". The last name fills all 16 bytes and is listed with 15.
    const std::vector<Lump> lumps = {{"BRICK1", 0x43, "b"},
                                     {"PAL", 0x40, "p"},
                                     {"ODD", 0x45, "o"},
                                     {"ZERO", 0, "z"},
                                     {"SIXTEENCHARSLONG", 0x42, "s"}};
    const std::vector<u8> wad3 = makeWad("WAD3", lumps);
    const std::vector<u8> wad2 = makeWad("WAD2", lumps);
    IFileArchive* three = test::mountBytes(*fs, wad3, "three.bin", ARCHIVE_UNKNOWN, false, false);
    IFileArchive* two = test::mountBytes(*fs, wad2, "two.wad", ARCHIVE_WAD, false, false);
    ASSERT_TRUE(three && two);
    EXPECT_EQ(three->getType(), ARCHIVE_WAD);
    EXPECT_EQ(entryNames(*three->getFileList()),
              (std::vector<std::string>{"/BRICK1.wal2", "/ODD.69", "/PAL.64", "/SIXTEENCHARSLON.66", "/ZERO.00"}));
    EXPECT_EQ(entryNames(*two->getFileList()), (std::vector<std::string>{"/BRICK1.sound", "/ODD.69", "/PAL.palette",
                                                                         "/SIXTEENCHARSLON.qpic", "/ZERO.00"}));
    // The list keeps the case of the names here, yet the lookup still ignores it.
    EXPECT_EQ(member(*three, "/brick1.WAL2"), "b");
}

TEST_F(WadArchive, IgnoringPathsDropsTheLeadingSlash)
{
    const std::vector<u8> bytes = makeWad("WAD3", {{"BRICK1", 0x43, "texture"}});
    IFileArchive* archive = test::mountBytes(*fs, bytes, "t.wad", ARCHIVE_WAD, true, true);
    ASSERT_TRUE(archive);
    EXPECT_EQ(entryNames(*archive->getFileList()), (std::vector<std::string>{"brick1.wal2"}));
    EXPECT_EQ(member(*archive, "brick1.wal2"), "texture");
    EXPECT_EQ(member(*archive, "textures/BRICK1.wal2"), "texture");
}

TEST_F(WadArchive, ReadsStopAtTheLumpsEnd)
{
    // The data of the two lumps is adjacent, so a read past the end of "A" would return "defg".
    const std::vector<u8> bytes = makeWad("WAD2", {{"A", 0x42, "abc"}, {"B", 0x42, "defg"}});
    IFileArchive* archive = test::mountBytes(*fs, bytes, "data\\tex\\a.wad");
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->getFileList()->getPath(), "data/tex/a.wad");
    auto lump = adopt(archive->openEntry("/a.qpic"));
    ASSERT_TRUE(lump);
    char out[10] = {};
    EXPECT_EQ(lump->read(out, 10), 3);
    EXPECT_EQ(lump->read(out, 10), 0);
    EXPECT_EQ(std::string(out, 3), "abc");
}

TEST_F(WadArchive, ADirectoryCutShortKeepsItsWholeRecords)
{
    std::vector<u8> bytes = makeWad("WAD3", {{"ONE", 0x43, "1"}, {"TWO", 0x43, "2"}});
    // The last record now has 31 of its 32 bytes, so "TWO" must be dropped.
    bytes.pop_back();
    // A count far beyond the file must not make the reader reserve for it.
    bytes[4] = 0xFF, bytes[5] = 0xFF, bytes[6] = 0xFF, bytes[7] = 0x7F;
    IFileArchive* archive = test::mountBytes(*fs, bytes, "cut.wad");
    ASSERT_TRUE(archive);
    EXPECT_EQ(entryNames(*archive->getFileList()), (std::vector<std::string>{"/one.wal2"}));
}

TEST_F(WadArchive, TellsItsFilesByTheirTag)
{
    const IArchiveLoader* loader = fs->getArchiveLoader(3);
    ASSERT_TRUE(loader->isLoadableType(ARCHIVE_WAD));
    EXPECT_TRUE(loader->isLoadableFileName("gfx.WAD"));
    EXPECT_FALSE(loader->isLoadableFileName("gfx.wad3"));
    // The four bytes of the tag are enough for recognition, with no further header behind them.
    for (const char* content : {"WAD2", "WAD3", "WAD4", "WAD", "PACK"})
    {
        const std::vector<u8> bytes(content, content + std::strlen(content));
        auto file = adopt(fs->openMemoryReadFile(bytes.data(), s32(bytes.size()), "x", false));
        EXPECT_EQ(loader->isLoadableFile(file), std::string(content) == "WAD2" || std::string(content) == "WAD3")
            << content;
    }
}
