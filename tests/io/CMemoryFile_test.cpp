/*
 * Tests files that read and write a plain block of memory, and the view that viewRest gives of
 * what is left in a file. The fixture fills a ten-byte block with 0 to 9, so the value of a byte
 * is also its position and a test can tell where a read took place.
 */
#include "io/FileBytes.h"
#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace kel;
using namespace kel::io;

namespace
{

struct MemoryFile : ::testing::Test
{
    MemoryFile() { std::iota(std::begin(block), std::end(block), u8(0)); }

    RefPtr<IFileSystem> fs = adopt(createFileSystem());
    u8 block[10];
};

} // namespace

TEST_F(MemoryFile, ReadsAndWritesStopAtTheEnd)
{
    auto reader = adopt(fs->openMemoryReadFile(block, 10, "mem", false));
    ASSERT_TRUE(reader->seek(8));
    u8 out[5] = {};
    // Only two bytes remain after position 8 of 10, so a request for five gives 2 and the next one
    // gives 0.
    EXPECT_EQ(reader->read(out, 5), 2);
    EXPECT_EQ(out[0], 8);
    EXPECT_EQ(out[1], 9);
    EXPECT_EQ(reader->getPos(), 10);
    EXPECT_EQ(reader->read(out, 5), 0);
    EXPECT_EQ(reader->getSize(), 10);
    EXPECT_EQ(reader->getFileName(), "mem");

    auto writer = adopt(fs->openMemoryWriteFile(block, 10, "mem", false));
    ASSERT_TRUE(writer->seek(8));
    const u8 in[5] = {50, 51, 52, 53, 54};
    EXPECT_EQ(writer->write(in, 5), 2);
    EXPECT_EQ(block[8], 50);
    EXPECT_EQ(block[9], 51);
    // The writer stands at 10, and 10 + 0xFFFFFFFF wraps to 9 in 32 bits, so an end check that
    // simply adds the two would let this write through.
    EXPECT_EQ(writer->write(in, 0xFFFFFFFF), 0);
}

TEST_F(MemoryFile, RefusesSeeksOutsideTheBlock)
{
    auto file = adopt(fs->openMemoryReadFile(block, 10, "mem", false));
    // The end itself is a valid position; 11 is refused and leaves the position at 10.
    EXPECT_TRUE(file->seek(10));
    EXPECT_FALSE(file->seek(11));
    EXPECT_EQ(file->getPos(), 10);
    ASSERT_TRUE(file->seek(8));
    // Relative to 8, a step of 3 would land on 11.
    EXPECT_FALSE(file->seek(3, true));
    EXPECT_EQ(file->getPos(), 8);
    // Before the start would read memory before the block.
    EXPECT_FALSE(file->seek(-1));
    EXPECT_FALSE(file->seek(-9, true));
    EXPECT_EQ(file->getPos(), 8);
    EXPECT_TRUE(file->seek(-8, true));
    EXPECT_EQ(file->getPos(), 0);
}

TEST_F(MemoryFile, FreesItsBlockOnlyWhenAsked)
{
    // Under the address sanitizer a block not freed leaks and one freed twice fails.
    fs->openMemoryReadFile(new u8[4]{1, 2, 3, 4}, 4, "owned", true)->drop();
    u8 kept[4] = {1, 2, 3, 4};
    fs->openMemoryReadFile(kept, 4, "kept", false)->drop();
    EXPECT_EQ(kept[3], 4);
    EXPECT_EQ(fs->openMemoryReadFile(nullptr, 4, "none", false), nullptr);
    EXPECT_EQ(fs->openMemoryWriteFile(nullptr, 4, "none", false), nullptr);
}

TEST_F(MemoryFile, ItsRestIsViewedWithoutACopy)
{
    auto file = adopt(fs->openMemoryReadFile(block, 10, "mem", false));
    ASSERT_TRUE(file->seek(3));
    std::vector<u8> storage;
    const std::optional<std::span<const u8>> rest = viewRest(*file, storage);
    ASSERT_TRUE(rest);
    // Equal addresses prove that nothing was copied; the file still moves to its end, as after a
    // read.
    EXPECT_EQ(rest->data(), block + 3);
    EXPECT_EQ(rest->size(), 7u);
    EXPECT_EQ(file->getPos(), 10);
    EXPECT_TRUE(storage.empty());
    // Any other file is read into the storage.
    auto window = adopt(createWindowReadFile("window", file.get(), 2, 4));
    // The first view left the parent at its end, yet the window still delivers the parent's bytes
    // 2 to 5.
    const std::optional<std::span<const u8>> copied = viewRest(*window, storage);
    ASSERT_TRUE(copied);
    EXPECT_EQ(std::vector<u8>(copied->begin(), copied->end()), std::vector<u8>({2, 3, 4, 5}));
    EXPECT_EQ(copied->data(), storage.data());
}
