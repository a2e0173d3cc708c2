/*
 * Tests the reading of NPK archives from bytes built in memory. NpkBuilder writes a header and a
 * run of file, directory and end blocks; the tests mount the result and compare names, offsets and
 * contents. Nesting comes only from the order of the blocks: a directory block opens a level and
 * an end block closes it. Tables that are cut short or hold foreign content are tried as well.
 */
#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "CapturingLogger.h"

#include <gtest/gtest.h>

using namespace kel;
using namespace kel::io;
using test::entryNames;
using test::member;

namespace
{

// An NPK as its table gives it: the header, then blocks written one by one, then the data region.
class NpkBuilder
{
public:
    // The header takes 12 bytes: a tag, a zero and the data offset field, which therefore lies at
    // byte 8.
    explicit NpkBuilder(u32 dataOffsetField = 0) { npk.text("0KPN").u32le(0).u32le(dataOffsetField); }

    NpkBuilder& file(std::string_view name, u32 offset, u32 size)
    {
        // The offset counts from the start of the data region, not of the archive.
        npk.text("ELIF").u32le(0).u32le(offset).u32le(size);
        return writeName(name);
    }
    NpkBuilder& directory(std::string_view name)
    {
        npk.text("_RID").u32le(0);
        return writeName(name);
    }
    NpkBuilder& end()
    {
        npk.text("DNED").u32le(0);
        return *this;
    }
    /// Ends the table and appends the data region; the data offset field then points at it.
    std::vector<u8> withData(std::string_view data)
    {
        // The field holds the start of the data less 8. With a 12-byte header and no blocks it
        // would be 4. It must be set before the data is added, while the size is still that of the
        // table.
        npk.patch32(8, u32(npk.size() - 8));
        npk.text(data);
        return npk.bytes();
    }
    // Leaves the data offset field as the constructor wrote it, for tests that set it themselves
    // or have no data.
    std::vector<u8> bytes() const { return npk.bytes(); }

private:
    NpkBuilder& writeName(std::string_view name)
    {
        // The length comes first in two bytes and no zero ends the name, so a name can have at
        // most 65535 bytes.
        npk.u16le(u16(name.size())).text(name);
        return *this;
    }

    test::ByteBuilder npk;
};

struct NpkArchive : ::testing::Test
{
    IFileArchive* mount(const std::vector<u8>& bytes, const char* name = "a.npk")
    {
        return test::mountBytes(*fs, bytes, name, ARCHIVE_UNKNOWN, false, false);
    }

    RefPtr<IFileSystem> fs = adopt(createFileSystem());
};

} // namespace

TEST_F(NpkArchive, DirectoriesNestAndEnd)
{
    // "a.bsp" takes one byte at 0 and "readme" two bytes at 1, so "xyz" splits into "x" and "yz".
    // The end block between them puts "readme" back at the top.
    const std::vector<u8> simple =
        NpkBuilder().directory("maps").file("a.bsp", 0, 1).end().file("readme", 1, 2).withData("xyz");
    IFileArchive* archive = mount(simple, "simple.npk");
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->getType(), ARCHIVE_NPK);
    EXPECT_EQ(entryNames(*archive->getFileList()), (std::vector<std::string>{"maps/", "maps/a.bsp", "readme"}));
    EXPECT_EQ(member(*archive, "maps/a.bsp"), "x");
    EXPECT_EQ(member(*archive, "readme"), "yz");

    const std::vector<u8> nested =
        NpkBuilder().directory("a").directory("b").file("x", 0, 0).end().file("y", 0, 0).end().file("z", 0, 0).withData(
            "");
    archive = mount(nested, "nested.npk");
    ASSERT_TRUE(archive);
    // Each end block closes one level: "x" lies in "a/b", "y" after the first end in "a", and "z"
    // after the second at the top.
    EXPECT_EQ(entryNames(*archive->getFileList()), (std::vector<std::string>{"a/", "a/b/", "a/b/x", "a/y", "z"}));
}

TEST_F(NpkArchive, AnUnnamedDirectoryEndsOnlyItself)
{
    // Its end block undoes its own block, not the enclosing directory.
    const std::vector<u8> bytes = NpkBuilder()
                                      .directory("a")
                                      .directory(".")
                                      .end()
                                      .directory("<noname>")
                                      .end()
                                      .directory("")
                                      .end()
                                      .file("in-a", 0, 0)
                                      .end()
                                      .end() // unpaired: stays at the top
                                      .file("top", 0, 0)
                                      .withData("");
    IFileArchive* archive = mount(bytes);
    ASSERT_TRUE(archive);
    // The three unnamed directories leave no entry and add nothing to the paths. If their end
    // blocks closed "a", "in-a" would be listed at the top.
    EXPECT_EQ(entryNames(*archive->getFileList()), (std::vector<std::string>{"a/", "a/in-a", "top"}));
}

TEST_F(NpkArchive, DataLiesAfterTheDataBase)
{
    // The data offset field plus 8 is the base of every member's offset.
    NpkBuilder builder(100);
    builder.file("f", 0, 3);
    std::vector<u8> bytes = builder.bytes();
    // Header and block take 12 + 19 = 31 bytes; the filler reaches up to 100 + 8 = 108, where
    // "abc" begins.
    bytes.resize(108, 'x');
    bytes.insert(bytes.end(), {'a', 'b', 'c'});
    IFileArchive* archive = mount(bytes);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->getFileList()->getFileOffset(0), 108u);
    EXPECT_EQ(member(*archive, "f"), "abc");
}

TEST_F(NpkArchive, LongNamesAndLongTables)
{
    // A name of 600 bytes comes in pieces of 255, 255 and 90.
    const std::string longName(600, 'n');
    NpkBuilder builder;
    builder.file(longName, 0, 0);
    // A table far longer than the data offset field says: every block still counts.
    for (int i = 0; i < 2000; ++i)
        builder.file("file" + std::to_string(i), 0, 0);
    // The data offset field is still 0, which puts the data base at byte 8, inside the header, so
    // it cannot serve as the end of the table.
    const std::vector<u8> bytes = builder.bytes();
    IFileArchive* archive = mount(bytes);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->getFileList()->getFileCount(), 2001u);
    // Finding the entry by its full name shows that the pieces were joined without loss.
    EXPECT_GE(archive->getFileList()->findFile(longName.c_str()), 0);
    EXPECT_GE(archive->getFileList()->findFile("file1999"), 0);
}

TEST_F(NpkArchive, ATableCutShortKeepsItsWholeBlocks)
{
    std::vector<u8> bytes = NpkBuilder().file("one", 0, 0).file("two", 0, 0).bytes();
    // This takes the last letter of "two". The block is then dropped as a whole instead of being
    // listed as "tw".
    bytes.pop_back();
    IFileArchive* archive = mount(bytes);
    ASSERT_TRUE(archive);
    EXPECT_EQ(entryNames(*archive->getFileList()), (std::vector<std::string>{"one"}));
}

TEST_F(NpkArchive, OtherContentWithTheNameMountsEmptyAndSaysSo)
{
    // The logger has to exist before the mount, or the message would be gone by the time it is
    // looked for.
    const test::CapturingLogger logger;
    const std::vector<u8> bytes(64, 'q');
    IFileArchive* archive = mount(bytes, "q.npk");
    // The name alone is enough to mount, so the result is an archive without entries rather than
    // null.
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->getFileList()->getFileCount(), 0u);
    EXPECT_TRUE(logger.saw("Failed to load NPK archive."));
    auto file = adopt(fs->openMemoryReadFile(bytes.data(), s32(bytes.size()), "q.bin", false));
    // Judged by content the same bytes are refused, while the name check below accepts the
    // extension in any case without seeing a file.
    EXPECT_FALSE(fs->getArchiveLoader(1)->isLoadableFile(file));
    EXPECT_TRUE(fs->getArchiveLoader(1)->isLoadableType(ARCHIVE_NPK));
    EXPECT_TRUE(fs->getArchiveLoader(1)->isLoadableFileName("Q.NPK"));
}
