/*
 * Tests files on disk, opened through createReadFile and createWriteFile, for reading, appending
 * and overwriting. Names that cannot be opened must give null, and a failed write must show in the
 * count it returns.
 */
#include "TempDirectory.h"

#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

using namespace kel;
using namespace kel::io;

TEST(DiskFiles, ReadFileKeepsItsSizeFromOpening)
{
    const test::TempDirectory temp;
    const path name = temp.write("a.bin", std::string(1000, 'x'));
    auto file = adopt(createReadFile(name));
    ASSERT_TRUE(file);
    // The file shrinks to 5 bytes while it is open, but the size noted at opening stays 1000. It
    // is then filled again so that the reads below can reach all of it.
    temp.write("a.bin", std::string(5, 'y'));
    EXPECT_EQ(file->getSize(), 1000);
    temp.write("a.bin", std::string(1000, 'x'));
    std::string buffer(4096, '\0');
    EXPECT_EQ(file->read(buffer.data(), 4096), 1000);
    EXPECT_EQ(file->read(buffer.data(), 4096), 0);
    EXPECT_EQ(file->getPos(), 1000);
    // 1000 - 10 gives 990, while a seek to before the start is refused.
    EXPECT_TRUE(file->seek(-10, true));
    EXPECT_EQ(file->getPos(), 990);
    EXPECT_FALSE(file->seek(-1));
    EXPECT_EQ(file->getFileName(), name);
}

TEST(DiskFiles, OnlyRegularFilesOpenForReading)
{
    const test::TempDirectory temp;
    temp.makeDirectory("x.pk3");
    const path fifo = temp / "pipe";
    // Opening a pipe for reading normally waits for a writer, so a plain blocking open would hang
    // this test.
    ASSERT_EQ(mkfifo(fifo.chars(), 0600), 0);
    EXPECT_EQ(createReadFile(""), nullptr);
    EXPECT_EQ(createReadFile(temp / "x.pk3"), nullptr);
    EXPECT_EQ(createReadFile(fifo), nullptr);
    EXPECT_EQ(createReadFile(temp / "missing"), nullptr);
    EXPECT_EQ(createReadFile("/dev/zero"), nullptr);
}

TEST(DiskFiles, WriteFileEmptiesOrAppends)
{
    const test::TempDirectory temp;
    const path name = temp.write("out.txt", "old");
    {
        auto file = adopt(createWriteFile(name, true));
        ASSERT_TRUE(file);
        // The position starts at 0 even though the three bytes go behind the old text.
        EXPECT_EQ(file->getPos(), 0);
        EXPECT_EQ(file->write("new", 3), 3);
    }
    // The writer was released at the end of its block, before the file is read back.
    auto check = adopt(createReadFile(name));
    std::string text(6, '\0');
    ASSERT_EQ(check->read(text.data(), 6), 6);
    EXPECT_EQ(text, "oldnew");
    {
        auto file = adopt(createWriteFile(name, false));
        EXPECT_EQ(file->write("z", 1), 1);
        EXPECT_EQ(file->getFileName(), name);
    }
    // Opening without appending dropped the six old bytes, which leaves just the "z".
    EXPECT_EQ(std::filesystem::file_size(name.chars()), 1u);
    EXPECT_EQ(createWriteFile("", false), nullptr);
    EXPECT_EQ(createWriteFile(temp / "missing/dir/x", false), nullptr);
}

TEST(DiskFiles, AFullDiskFailsTheWriteItself)
{
    // On Linux this device can be opened, but writing to it fails for lack of space.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    auto file = adopt(createWriteFile("/dev/full", false));
    ASSERT_TRUE(file);
    // Not held back in a buffer until closing, when no writer could report it any more.
    EXPECT_LT(file->write("abc", 3), 3);
}
