/*
 * Drives the PAK loader, and the archives it yields, through an IFileSystem that the fixture
 * creates afresh for each test. Bytes built in memory are mounted with mountBytes, and the
 * resulting list, member contents and sizes are compared with what went in. The loader is fetched
 * by position 0, so the tests that use it depend on the order of the file system's loaders.
 * Damaged input takes the same path and is expected to mount with fewer or shorter members, not to
 * fail.
 */
#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "PakFixture.h"

#include <gtest/gtest.h>

using namespace kel;
using namespace kel::io;
using test::entryNames;
using test::makePak;
using test::member;

namespace
{

struct PakArchive : ::testing::Test
{
    RefPtr<IFileSystem> fs = adopt(createFileSystem());
};

} // namespace

TEST_F(PakArchive, NameTest)
{
    const IArchiveLoader* loader = fs->getArchiveLoader(0);
    ASSERT_TRUE(loader->isLoadableType(ARCHIVE_PAK));
    for (const char* name : {"MAP.PAK", "x.Pak", "dir.d/x.pak", "x."})
        EXPECT_TRUE(loader->isLoadableFileName(name)) << name;
    for (const char* name : {"x.pak2", "pak", "x", "x.pk3"})
        EXPECT_FALSE(loader->isLoadableFileName(name)) << name;
}

TEST_F(PakArchive, GivesBackItsMembers)
{
    const std::vector<u8> bytes = makePak({{"maps/e1m1.bsp", "level bytes"}, {"README.txt", "hello"}, {"empty", ""}});
    IFileArchive* archive = test::mountBytes(*fs, bytes, "data.bin"); // found by content
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->getType(), ARCHIVE_PAK);
    // Without further arguments mountBytes lists names in lower case but keeps their paths, which
    // is why the bare "e1m1.bsp" is absent below.
    EXPECT_EQ(entryNames(*archive->getFileList()), (std::vector<std::string>{"empty", "maps/e1m1.bsp", "readme.txt"}));
    EXPECT_EQ(member(*archive, "MAPS/E1M1.BSP"), "level bytes");
    EXPECT_EQ(member(*archive, "readme.txt"), "hello");
    EXPECT_EQ(member(*archive, "e1m1.bsp"), "<absent>");

    auto empty = adopt(archive->openEntry("empty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getSize(), 0);
    // Goes through the file system instead of the archive: a mounted member must be reachable by
    // its path there too.
    auto level = adopt(fs->openFile("maps/e1m1.bsp"));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->getFileName(), "maps/e1m1.bsp");
}

TEST_F(PakArchive, IgnoringPathsFindsMembersByTheirLastComponent)
{
    const std::vector<u8> bytes = makePak({{"maps/e1m1.bsp", "level"}});
    IFileArchive* archive = test::mountBytes(*fs, bytes, "a.pak", ARCHIVE_PAK, true, true);
    ASSERT_TRUE(archive);
    EXPECT_EQ(member(*archive, "e1m1.bsp"), "level");
    // The directory of the request is dropped as well, so a path that was never in the archive
    // still finds the member.
    EXPECT_EQ(member(*archive, "elsewhere/E1M1.bsp"), "level");
}

// A record takes 64 bytes: 56 for the name, then offset and size. The second argument of makePak
// shifts the stated directory length, so two records (128) become 100 and one (64) becomes 63.
TEST_F(PakArchive, ReadsOnlyWholeRecords)
{
    // A directory length of 100 holds one record; 63 holds none.
    const std::vector<u8> one = makePak({{"a", "1"}, {"b", "2"}}, 100 - 128);
    const std::vector<u8> none = makePak({{"a", "1"}}, 63 - 64);
    EXPECT_EQ(test::mountBytes(*fs, one, "one.pak")->getFileList()->getFileCount(), 1u);
    EXPECT_EQ(test::mountBytes(*fs, none, "none.pak")->getFileList()->getFileCount(), 0u);

    // A directory cut by the end of the file keeps the records read in full.
    std::vector<u8> cut = makePak({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    // Three records take 192 bytes; without the last 70, 122 remain, which is one record and 58
    // bytes of the next.
    cut.erase(cut.end() - 70, cut.end());
    IFileArchive* archive = test::mountBytes(*fs, cut, "cut.pak");
    ASSERT_TRUE(archive);
    EXPECT_EQ(entryNames(*archive->getFileList()), (std::vector<std::string>{"a"}));
}

TEST_F(PakArchive, MembersReachNoFurtherThanTheFile)
{
    test::ByteBuilder pak;
    pak.text("PACK").u32le(12).u32le(128);
    // The directory ends at 12 + 128 = 140, where "tail" starts, and the file ends at 144, so 4
    // bytes are left. In 32 bits 140 + 0xFFFFFFF0 wraps to 124, so a check on that sum would pass
    // wrongly.
    pak.field("long", 56).u32le(140).u32le(0xFFFFFFF0);
    pak.field("far", 56).u32le(0xFFFFFF00).u32le(16);
    pak.text("tail");
    IFileArchive* archive = test::mountBytes(*fs, pak.bytes(), "x.pak");
    ASSERT_TRUE(archive);
    auto longer = adopt(archive->openEntry("long"));
    ASSERT_TRUE(longer);
    EXPECT_EQ(longer->getSize(), 4);
    EXPECT_EQ(member(*archive, "long"), "tail");
    auto far = adopt(archive->openEntry("far"));
    ASSERT_TRUE(far);
    EXPECT_EQ(far->getSize(), 0);
}

TEST_F(PakArchive, OtherContentWithTheNameMountsEmpty)
{
    // At 13 bytes the text is longer than the 12-byte header, so it is the tag that rules it out,
    // not the length.
    const std::vector<u8> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'a', 'k', '!', '!', '!', '!'};
    IFileArchive* archive = test::mountBytes(*fs, text, "x.pak");
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->getFileList()->getFileCount(), 0u);
    // By content it is no PAK at all, nor is a header cut short.
    auto file = adopt(fs->openMemoryReadFile(text.data(), s32(text.size()), "x.bin", false));
    EXPECT_FALSE(fs->getArchiveLoader(0)->isLoadableFile(file));
    const std::vector<u8> shortHeader = {'P', 'A', 'C', 'K', 0, 0};
    auto cut = adopt(fs->openMemoryReadFile(shortHeader.data(), s32(shortHeader.size()), "y.bin", false));
    EXPECT_FALSE(fs->getArchiveLoader(0)->isLoadableFile(cut));
}
