/*
 * Checks how the list stores the names added to it, finds them again and orders them. Each test
 * fills a list of its own with addEntry and then reads it through findFile and the getters.
 * Sorting gives entries new indices, so an index is good only until the next sort(), and the tests
 * look names up again after it. Lookups must give the same answers in an unsorted and a sorted
 * list, which is why some tests run them on both.
 */
#include "kel/core/RefPtr.h"
#include "kel/io/CFileEntryList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kel;
using namespace kel::io;

namespace
{

// One row of the table: the path given to addEntry, the two constructor flags, and the answers
// expected of the getters. `isDirectory` is such an answer, not an argument.
struct StoredName
{
    const char* added;
    bool ignoreCase;
    bool ignorePaths;
    const char* fullName;
    const char* name;
    bool isDirectory;
};

std::vector<std::string> fullNames(const IFileEntryList& list)
{
    std::vector<std::string> names;
    for (u32 i = 0; i < list.getFileCount(); ++i)
        names.emplace_back(list.getFullFileName(i).chars());
    return names;
}

} // namespace

TEST(FileEntryList, StoresNormalisedNames)
{
    const StoredName cases[] = {
        {"Dir\\Sub\\", false, false, "Dir/Sub", "Sub", true},
        {"Maps/Level.BSP", true, false, "maps/level.bsp", "level.bsp", false},
        {"maps/level.bsp", false, true, "level.bsp", "level.bsp", false},
        // Without ignored paths a '/' that is the only separator stays part of the name...
        {"/file", false, false, "/file", "/file", false},
        {"/a/b", false, false, "/a/b", "b", false},
        // ...with them it goes, so that a WAD lump "/BRICK1.wal2" is found as "brick1.wal2".
        {"/BRICK1.wal2", true, true, "brick1.wal2", "brick1.wal2", false},
        {"", false, false, "", "", false},
    };
    for (const StoredName& c : cases)
    {
        CFileEntryList list("archive", c.ignoreCase, c.ignorePaths);
        // The directory flag is false for every row, so "Dir\\Sub\\" becomes a directory by its
        // final separator alone, which is then left out of the stored name.
        const u32 index = list.addEntry(c.added, 10, 20, false);
        EXPECT_EQ(list.getFullFileName(index), c.fullName) << c.added;
        EXPECT_EQ(list.getFileName(index), c.name) << c.added;
        EXPECT_EQ(list.isDirectory(index), c.isDirectory) << c.added;
        EXPECT_EQ(list.getFileOffset(index), 10u);
        EXPECT_EQ(list.getFileSize(index), 20u);
    }
}

TEST(FileEntryList, FindsAcrossLetterCaseBeforeAndAfterSorting)
{
    CFileEntryList list("a\\b.pak", false, false);
    EXPECT_EQ(list.getPath(), "a/b.pak");
    EXPECT_EQ(list.findFile("x"), -1);
    list.addEntry("zeta", 0, 1, false);
    list.addEntry("readme.txt", 0, 2, false);
    list.addEntry("a/b/", 0, 0, false);
    // The first pass searches the list as it was filled, the second after the sort() that ends the
    // body.
    for (int sorted = 0; sorted < 2; ++sorted)
    {
        const s32 readme = list.findFile("README.TXT");
        ASSERT_GE(readme, 0);
        EXPECT_EQ(list.getFileSize(u32(readme)), 2u);
        // A final '/' asks for a directory, whatever the flag says.
        EXPECT_GE(list.findFile("A/B/", false), 0);
        // Without a final '/' the flag must match the kind of entry: "a/b" is no file and "zeta"
        // no directory.
        EXPECT_GE(list.findFile("a\\b", true), 0);
        EXPECT_EQ(list.findFile("a/b", false), -1);
        EXPECT_EQ(list.findFile("zeta", true), -1);
        list.sort();
    }
}

TEST(FileEntryList, IdsTravelWithTheirEntries)
{
    CFileEntryList list("", false, false);
    list.addEntry("c", 0, 0, false);
    // An entry added without an id gets its position at that moment. So "a" gets 2 although its
    // neighbour chose 77, and keeps it when sorting puts it first.
    list.addEntry("b", 0, 0, false, 77);
    list.addEntry("a", 0, 0, false);
    list.sort();
    EXPECT_EQ(list.getFileId(u32(list.findFile("c"))), 0u);
    EXPECT_EQ(list.getFileId(u32(list.findFile("b"))), 77u);
    EXPECT_EQ(list.getFileId(u32(list.findFile("a"))), 2u);
}

TEST(FileEntryList, SortsDirectoriesFirstThenLoweredBytes)
{
    CFileEntryList list("", false, false);
    for (const char* name : {"abcd", "Abc", "_x", "\xE9", "B"})
        list.addEntry(name, 0, 0, false);
    // Added last and last by name, so only its being a directory can bring it to the front.
    list.addEntry("zdir", 0, 0, true);
    list.sort();
    // '_' (0x5F) sorts before the lowered letters, a byte of 0x80 and above after them.
    EXPECT_EQ(fullNames(list), (std::vector<std::string>{"zdir", "_x", "Abc", "abcd", "B", "\xE9"}));
}

TEST(FileEntryList, PrefersTheExactSpellingThenTheLatestOfEqualNames)
{
    // 'a.txt' beside 'A.txt', and a newer copy appended (as a tar holds one): before and after sorting.
    for (int sorted = 0; sorted < 2; ++sorted)
    {
        CFileEntryList list("", false, false);
        list.addEntry("A.txt", 0, 1, false);
        list.addEntry("a.txt", 0, 2, false);
        list.addEntry("A.txt", 0, 3, false);
        list.addEntry("other", 0, 4, false);
        if (sorted)
            list.sort();
        // The sizes tell the entries apart. "a.txt" has one exact match, 2; "A.txt" has two, of
        // which the later is 3; "A.TXT" has none, so the latest of all three answers, 3.
        EXPECT_EQ(list.getFileSize(u32(list.findFile("a.txt"))), 2u);
        EXPECT_EQ(list.getFileSize(u32(list.findFile("A.txt"))), 3u);
        EXPECT_EQ(list.getFileSize(u32(list.findFile("A.TXT"))), 3u);
    }
    // With ignored paths, two members of one name: the later wins.
    CFileEntryList flat("", true, true);
    flat.addEntry("maps/level.bsp", 0, 1, false);
    flat.addEntry("old/level.bsp", 0, 2, false);
    flat.sort();
    // The directories of the name asked for are ignored as well, so a path that was never added
    // finds the entry.
    EXPECT_EQ(flat.getFileSize(u32(flat.findFile("other/dir/level.bsp"))), 2u);
}

TEST(FileEntryList, LookupsStayRightOverManyEntries)
{
    CFileEntryList list("", false, false);
    // The offset carries the number, to show which entry was found. Sorting by text puts "file10"
    // before "file2", so an index says nothing about the number.
    for (int i = 999; i >= 0; --i)
        list.addEntry(("file" + std::to_string(i)).c_str(), u32(i), 0, i % 7 == 0);
    list.sort();
    for (int i = 0; i < 1000; ++i)
    {
        const s32 index = list.findFile(("FILE" + std::to_string(i)).c_str(), i % 7 == 0);
        ASSERT_GE(index, 0) << i;
        EXPECT_EQ(list.getFileOffset(u32(index)), u32(i));
    }
}

TEST(FileEntryList, AnswersNothingPastTheEnd)
{
    CFileEntryList list("", false, false);
    list.addEntry("only", 5, 6, true, 7);
    // One past the only entry, whose size, offset, id and directory flag are all non-zero, so that
    // the empty answers below cannot be its own.
    const u32 end = list.getFileCount();
    EXPECT_EQ(list.getFileName(end), "");
    EXPECT_EQ(list.getFullFileName(end), "");
    EXPECT_EQ(list.getFileSize(end), 0u);
    EXPECT_EQ(list.getFileOffset(end), 0u);
    EXPECT_EQ(list.getFileId(end), 0u);
    EXPECT_FALSE(list.isDirectory(end));
}
