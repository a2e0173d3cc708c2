/*
 * Tests a file that shows only a stretch of another file. The fixture opens a parent over 300
 * counted bytes, and the tests lay windows over it by start and size. Windows share the parent but
 * each has a position of its own, counted from its own start.
 */
#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace kel;
using namespace kel::io;

namespace
{

struct WindowFile : ::testing::Test
{
    WindowFile() : bytes(300)
    {
        // The count wraps at 256, so position 255 holds 255, 256 holds 0 and 299 holds 43.
        std::iota(bytes.begin(), bytes.end(), u8(0));
        parent = adopt(fs->openMemoryReadFile(bytes.data(), s32(bytes.size()), "parent", false));
    }

    // The order of these members matters: the parent reads the memory of bytes without owning it,
    // and being declared last it is released first.
    RefPtr<IFileSystem> fs = adopt(createFileSystem());
    std::vector<u8> bytes;
    RefPtr<IReadFile> parent;
};

} // namespace

TEST_F(WindowFile, ClampsSeeksAndCutsReads)
{
    auto window = adopt(fs->openWindowReadFile("w", parent, 100, 100));
    EXPECT_EQ(window->getSize(), 100);
    // Unlike a memory file, a window accepts a seek outside its range and stops at the nearer end:
    // -5 becomes 0 and 150 becomes 100.
    EXPECT_TRUE(window->seek(-5));
    EXPECT_EQ(window->getPos(), 0);
    EXPECT_TRUE(window->seek(150));
    EXPECT_EQ(window->getPos(), 100);
    u8 out[50];
    EXPECT_EQ(window->read(out, 50), 0);
    ASSERT_TRUE(window->seek(80));
    // Position 80 of the window is 180 in the parent; the read ends at 199 although the parent
    // goes on.
    EXPECT_EQ(window->read(out, 50), 20);
    EXPECT_EQ(out[0], 180);
    EXPECT_EQ(out[19], 199);
    EXPECT_EQ(window->getFileName(), "w");
}

TEST_F(WindowFile, WindowsOverOneParentKeepTheirOwnPlaces)
{
    auto first = adopt(fs->openWindowReadFile("a", parent, 0, 10));
    auto second = adopt(fs->openWindowReadFile("b", parent, 200, 10));
    for (u8 i = 0; i < 10; ++i)
    {
        u8 a = 0, b = 0;
        ASSERT_EQ(first->read(&a, 1), 1);
        // Moving the parent between reads shows that a window must seek it to its own place before
        // each read.
        parent->seek(123); // another user of the parent
        ASSERT_EQ(second->read(&b, 1), 1);
        EXPECT_EQ(a, i);
        EXPECT_EQ(b, 200 + i);
    }
}

TEST_F(WindowFile, ReachesNoFurtherThanTheParent)
{
    // The size tells what can be read, so a reader never makes room for bytes that are not there.
    auto beyond = adopt(fs->openWindowReadFile("w", parent, 250, 0x7FFFFFF0));
    // 300 - 250 leaves 50. Start plus requested size would not fit in an s32, so the size has to
    // be cut without that sum.
    EXPECT_EQ(beyond->getSize(), 50);
    auto outside = adopt(fs->openWindowReadFile("w", parent, 1000, 10));
    EXPECT_EQ(outside->getSize(), 0);
    u8 out[10];
    EXPECT_EQ(outside->read(out, 10), 0);
    EXPECT_EQ(fs->openWindowReadFile("w", nullptr, 0, 10), nullptr);
}

TEST_F(WindowFile, ReadsNothingWhenTheParentRefusesToSeek)
{
    // A parent that cannot seek must not hand out bytes from wherever it stands.
    struct Stubborn : IReadFile
    {
        s32 read(void* buffer, u32 count) override
        {
            // A read that got this far would report full success, so the 0 expected below proves
            // that the refused seek was noticed first.
            std::fill_n(static_cast<u8*>(buffer), count, u8(0xEE));
            return s32(count);
        }
        bool seek(s32, bool) override { return false; }
        s32 getSize() const override { return 1000; }
        s32 getPos() const override { return 0; }
        const path& getFileName() const override { return name; }
        path name = "stubborn";
    };
    auto stubborn = makeRef<Stubborn>();
    auto window = adopt(fs->openWindowReadFile("w", stubborn, 10, 10));
    u8 out[10] = {};
    EXPECT_EQ(window->read(out, 10), 0);
    EXPECT_EQ(window->getPos(), 0);
}

TEST_F(WindowFile, KeepsItsParentAlive)
{
    auto memory = adopt(fs->openMemoryReadFile(new u8[3]{7, 8, 9}, 3, "m", true));
    auto window = adopt(fs->openWindowReadFile("w", memory, 1, 2));
    // The window now holds the only reference; without it the memory file would free its array
    // before the read.
    memory = nullptr;
    u8 out[2] = {};
    EXPECT_EQ(window->read(out, 2), 2);
    EXPECT_EQ(out[1], 9);
}
