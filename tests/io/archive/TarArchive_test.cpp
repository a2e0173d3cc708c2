/*
 * Checks the TAR loader against archives from the installed tar tool and against blocks assembled
 * by hand. tarHeader makes one 512-byte header with a valid checksum, append adds it with its data
 * padded to whole blocks, and the fixture's mount hands the bytes to the file system with case and
 * paths kept. The hand-made archives end in 1024 zero bytes, the two end blocks, except those for
 * the content test. Much of the checking is about staying in step: a reader that skips too much or
 * too little takes data for a header or misses a member.
 */
#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "CapturingLogger.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>

using namespace kel;
using namespace kel::io;
using test::entryNames;
using test::member;

namespace
{

// A header block as the standard lays it out, with its checksum; `magic` "ustar" adds the version "00".
std::vector<u8> tarHeader(std::string_view name, char type, u64 size, bool ustar = true, std::string_view prefix = "")
{
    test::ByteBuilder header;
    char number[32];
    // Eleven octal digits leave room for a zero byte in the 12-byte field. A size of 2^33 is 8^11
    // and needs twelve digits, so it fills the field with no terminator.
    std::snprintf(number, sizeof number, "%011llo", static_cast<unsigned long long>(size));
    header.field(name, 100).field("0000644", 8).field("0000000", 8).field("0000000", 8).field(number, 12);
    // The checksum is defined over the header with its own field, bytes 148 to 155, taken as eight
    // blanks, so the blanks must be in place before the sum is formed.
    header.field("00000000000", 12).text("        ").u8le(u8(type)).zeros(100);
    if (ustar)
        header.field("ustar", 6).text("00").zeros(32 + 32 + 8 + 8).field(prefix, 155);
    // With the ustar fields 500 bytes are written so far, without them 257; zeros fill the rest of
    // the block.
    header.zeros(512 - header.size());
    std::vector<u8> bytes = header.bytes();
    const unsigned sum = std::accumulate(bytes.begin(), bytes.end(), 0u);
    std::snprintf(number, sizeof number, "%06o", sum);
    // Copies six digits and their zero byte; the eighth byte of the field keeps its blank. Six
    // octal digits are enough, as 512 * 255 = 130560 is 377000 in octal.
    std::copy(number, number + 7, bytes.begin() + 148);
    return bytes;
}

void append(std::vector<u8>& archive, const std::vector<u8>& header, std::string_view data = "")
{
    archive.insert(archive.end(), header.begin(), header.end());
    archive.insert(archive.end(), data.begin(), data.end());
    // Rounds up to whole blocks: a header with 1000 bytes of data makes 1512, which becomes 1536.
    // An archive already at a block boundary does not grow.
    archive.resize((archive.size() + 511) / 512 * 512);
}

struct TarArchive : ::testing::Test
{
    IFileArchive* mount(const std::vector<u8>& bytes, const char* name = "a.tar")
    {
        // ARCHIVE_UNKNOWN leaves it to the file system to find the loader.
        return test::mountBytes(*fs, bytes, name, ARCHIVE_UNKNOWN, false, false);
    }

    RefPtr<IFileSystem> fs = adopt(createFileSystem());
};

} // namespace

TEST_F(TarArchive, ReadsWhatGnuTarWrites)
{
    if (!test::haveTool("tar"))
        GTEST_SKIP() << "no tar";
    const test::TempDirectory temp;
    // A path of 203 characters whose characters 147 and 156 are '0': where the data of a long-name header
    // ('L' or pax 'x') has its type byte, so that data read as a header would pose as a member.
    const std::string directories = std::string(60, 'd') + "/" + std::string(60, 'e');
    // The file name has 81 characters and the directories 121, so ustar can split the path at the
    // slash between them: at most 100 characters fit its name field and 155 its prefix. In a pax
    // record "213 path=" puts nine characters before the name, moving character 147 to byte 156.
    const std::string longName =
        directories + "/" + std::string(25, 'f') + "0" + std::string(8, 'f') + "0" + std::string(42, 'f') + ".txt";
    // At 3000 bytes the data ends inside a block, so padding handed out as content would show. The
    // term i / 256 makes successive runs of 256 bytes differ, so a block read from the wrong place
    // shows too.
    std::string binary(3000, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 7 + i / 256);
    temp.write("src/a.txt", "hello");
    temp.write("src/sub/b.bin", binary);
    temp.write("src/sub/empty", "");
    temp.write("src/" + longName, "long\n");
    // The link goes into the archive but not into the expected names: links, like directories, are
    // not listed.
    ASSERT_TRUE(test::run("ln -s a.txt '" + std::string((temp / "src/link").chars()) + "'"));

    struct Format
    {
        const char* name;
        std::string longEntry;
    };
    // The long name comes whole: from ustar's prefix, GNU's long-name record and pax's "path".
    for (const Format& format : {Format{"ustar", longName}, Format{"gnu", longName}, Format{"pax", longName}})
    {
        const std::string tarName = std::string((temp / format.name).chars()) + ".tar";
        ASSERT_TRUE(test::run("tar --format=" + std::string(format.name) + " -cf '" + tarName + "' -C '" +
                              (temp / "src").chars() + "' a.txt link sub " + std::string(60, 'd')));
        IFileArchive* archive = nullptr;
        ASSERT_TRUE(fs->addArchive(tarName.c_str(), false, false, ARCHIVE_UNKNOWN, "", &archive)) << format.name;
        EXPECT_EQ(archive->getType(), ARCHIVE_TAR);
        std::vector<std::string> expected = {"a.txt", format.longEntry, "sub/b.bin", "sub/empty"};
        // The names are compared in sorted order, and the place of the long one depends on its
        // text.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(entryNames(*archive->getFileList()), expected) << format.name;
        EXPECT_EQ(member(*archive, "a.txt"), "hello") << format.name;
        EXPECT_EQ(member(*archive, "sub/b.bin"), binary) << format.name;
        EXPECT_EQ(member(*archive, "sub/empty"), "") << format.name;
        EXPECT_EQ(member(*archive, format.longEntry.c_str()), "long\n") << format.name;
        // Recognised by content too.
        auto file = adopt(createReadFile(tarName.c_str()));
        EXPECT_TRUE(fs->getArchiveLoader(2)->isLoadableFile(file)) << format.name;
    }
}

TEST_F(TarArchive, OneFileAndTheEndBlocks)
{
    std::vector<u8> bytes;
    append(bytes, tarHeader("file.bin", '0', 1000), std::string(1000, 'z'));
    bytes.resize(bytes.size() + 1024);
    ASSERT_EQ(bytes.size(), 2560u);
    IFileArchive* archive = mount(bytes);
    ASSERT_TRUE(archive);
    EXPECT_EQ(entryNames(*archive->getFileList()), (std::vector<std::string>{"file.bin"}));
    EXPECT_EQ(archive->getFileList()->getFileOffset(0), 512u);
    EXPECT_EQ(archive->getFileList()->getFileSize(0), 1000u);
}

TEST_F(TarArchive, BuildsNamesFromPrefixAndName)
{
    std::vector<u8> bytes;
    append(bytes, tarHeader("e1m1.bsp", '0', 1, true, "assets/maps"), "a");
    append(bytes, tarHeader("plain.txt", '0', 1, false, ""), "b");
    // A name of 100 characters fills its field and has no zero byte, so reading must stop at the
    // field's width.
    append(bytes, tarHeader(std::string(100, 'n'), '0', 1), "c");
    append(bytes, tarHeader("dir/", '5', 0), "");
    append(bytes, tarHeader("dir/in.txt", '0', 0), "");
    // The older form of a regular file has a zero type byte; a name ending in '/' is a directory then.
    append(bytes, tarHeader("old.txt", '\0', 3, false), "old");
    append(bytes, tarHeader("olddir/", '\0', 0, false), "");
    bytes.resize(bytes.size() + 1024);
    IFileArchive* archive = mount(bytes);
    ASSERT_TRUE(archive);
    EXPECT_EQ(entryNames(*archive->getFileList()),
              (std::vector<std::string>{"assets/maps/e1m1.bsp", "dir/in.txt", std::string(100, 'n'), "old.txt",
                                        "plain.txt"}));
    EXPECT_EQ(member(*archive, "assets/maps/e1m1.bsp"), "a");
    EXPECT_EQ(member(*archive, "old.txt"), "old");
}

TEST_F(TarArchive, DataOfOtherHeadersIsNeverReadAsHeaders)
{
    // A pax header and a long-name header whose data is a valid header block of a regular file.
    std::vector<u8> bytes;
    // The block has a correct checksum and type '0', so a reader that failed to step over the data
    // holding it would list it as an empty member.
    const std::vector<u8> posing = tarHeader("posing.txt", '0', 0);
    append(bytes, tarHeader("PaxHeaders/x", 'x', 512),
           std::string_view(reinterpret_cast<const char*>(posing.data()), 512));
    append(bytes, tarHeader("././@LongLink", 'L', 512),
           std::string_view(reinterpret_cast<const char*>(posing.data()), 512));
    append(bytes, tarHeader("real.txt", '0', 4), "real");
    // Links and directories carry no data whatever their size field says.
    append(bytes, tarHeader("link", '2', 5000), "");
    // Stepping over the link's stated 5000 bytes would skip ten blocks and lose this member.
    append(bytes, tarHeader("after.txt", '0', 5), "after");
    bytes.resize(bytes.size() + 1024);
    IFileArchive* archive = mount(bytes);
    ASSERT_TRUE(archive);
    // The long-name data up to its first zero byte names the member after it; the pax data holds no record.
    EXPECT_EQ(entryNames(*archive->getFileList()), (std::vector<std::string>{"after.txt", "posing.txt"}));
    EXPECT_EQ(member(*archive, "posing.txt"), "real");
}

TEST_F(TarArchive, LongNameRecordsNameOnlyTheNextMember)
{
    // With 205 characters the path is too long for a name field, so it can come from the pax
    // record alone.
    const std::string deep = std::string(120, 'p') + "/" + std::string(80, 'q') + ".txt";
    const auto pax = [](const std::string& records) { return tarHeader("PaxHeaders/x", 'x', records.size()); };
    struct Case
    {
        std::string records;
        std::string name;
    };
    // A record's length counts itself, its blank, key, '=', value and line end. One that breaks the form ends
    // the reading; the records before it count.
    const std::string pathRecord = std::to_string(deep.size() + 10) + " path=" + deep + "\n";
    // "20 mtime=1700000000\n" is 20 bytes long, as it says. Stated as 30, it would end inside the
    // path record, on a 'p' where a line end is due, so the path is not reached. "12 path=a.txt\n"
    // is really 14 bytes long. "12 uid=1000\n" is well formed but gives no name.
    for (const Case& c : {Case{"20 mtime=1700000000\n" + pathRecord, deep}, Case{pathRecord + "99 size=1\n", deep},
                          Case{"30 mtime=1700000000\n" + pathRecord, "short.txt"}, Case{"12 path=a.txt\n", "short.txt"},
                          Case{"12 uid=1000\n", "short.txt"}})
    {
        std::vector<u8> bytes;
        append(bytes, pax(c.records), c.records);
        append(bytes, tarHeader("short.txt", '0', 2), "ab");
        append(bytes, tarHeader("next.txt", '0', 1), "n");
        bytes.resize(bytes.size() + 1024);
        IFileArchive* archive = mount(bytes);
        ASSERT_TRUE(archive) << c.records;
        EXPECT_EQ(member(*archive, c.name.c_str()), "ab") << c.records;
        EXPECT_EQ(member(*archive, "next.txt"), "n") << c.records;
        // Takes the archive away again, so that the next case does not meet this one's members.
        fs->removeArchiveObject(archive);
    }
}

TEST_F(TarArchive, ASizeBeyond32BitsEndsTheScan)
{
    const test::CapturingLogger logger;
    std::vector<u8> bytes;
    append(bytes, tarHeader("first.txt", '0', 1), "1");
    // The low 32 bits of 2^33 are zero. A reader that cut the size to 32 bits would list huge.bin
    // as empty and go on to inside.txt.
    append(bytes, tarHeader("huge.bin", '0', u64(1) << 33), "");
    append(bytes, tarHeader("inside.txt", '0', 1), "2");
    bytes.resize(bytes.size() + 1024);
    IFileArchive* archive = mount(bytes);
    ASSERT_TRUE(archive);
    EXPECT_EQ(entryNames(*archive->getFileList()), (std::vector<std::string>{"first.txt"}));
    EXPECT_TRUE(logger.saw("File too large: huge.bin"));
}

TEST_F(TarArchive, ContentTestChecksTheHeader)
{
    const IArchiveLoader* loader = fs->getArchiveLoader(2);
    ASSERT_TRUE(loader->isLoadableType(ARCHIVE_TAR));
    EXPECT_TRUE(loader->isLoadableFileName("a.TAR"));
    EXPECT_FALSE(loader->isLoadableFileName("a.tgz"));
    const auto recognised = [&](const std::vector<u8>& bytes)
    {
        auto file = adopt(fs->openMemoryReadFile(bytes.data(), s32(bytes.size()), "x", false));
        return loader->isLoadableFile(file);
    };
    std::vector<u8> good;
    append(good, tarHeader("a", '0', 0, true));
    std::vector<u8> old;
    append(old, tarHeader("a", '0', 0, false));
    EXPECT_TRUE(recognised(good));
    EXPECT_TRUE(recognised(old));
    std::vector<u8> damaged = good;
    // Byte 10 lies in the name field behind "a", so the flip changes the sum by one and leaves the
    // visible name alone.
    damaged[10] ^= 1;
    EXPECT_FALSE(recognised(damaged));
    std::vector<u8> unaligned = good;
    // A length of 513 is no multiple of 512, which is enough to refuse a file whose first header
    // is valid.
    unaligned.push_back(0);
    EXPECT_FALSE(recognised(unaligned));
    EXPECT_FALSE(recognised({}));
}
