// Opening entries while memory runs out: each allocation of the opening is refused in turn, the decoders' own
// among them, and every refusal must give null, the out-of-memory line naming the entry, no byte kept, and an
// archive that opens the entry again; through the file system and straight from each kind of archive.

#include "ArchiveTesting.h"
#include "FixedLogger.h"
#include "MemoryBudget.h"
#include "PakFixture.h"
#include "TempDirectory.h"
#include "kel/io/IFileArchive.h"
#include "kel/io/IReadFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

using namespace kel;

namespace
{

struct SPackedEntry
{
    const char* tool;
    /// Makes `packed` of `entry.txt` in the current directory.
    const char* command;
    const char* password;
};

const SPackedEntry PackedEntries[] = {
    {"zip", "zip -q -9 packed.zip entry.txt", ""},
    {"zip", "zip -q -Z bzip2 packed.zip entry.txt", ""},
    {"7z", "7z a -tzip -mm=LZMA packed.zip entry.txt", ""},
    {"7z", "7z a -tzip -pSecret -mem=AES256 packed.zip entry.txt", "Secret"},
    {"7z", "7z a -tzip -pSecret -mem=AES128 -mm=LZMA packed.zip entry.txt", "Secret"},
    {"gzip", "gzip -c -9 -N entry.txt > packed.gz", ""},
};

/// Opens with the first, then the second, ... allocation refused, until an opening meets no refusal and gives
/// `text`. Each refused opening must give null, the line that memory ran out naming `named` (and no
/// decompression error), keep no byte, and leave the entry to open again.
void refuseEachAllocationOfOpening(const std::function<io::IReadFile*()>& open, const std::string& text,
                                   const std::string& named)
{
    test::FixedLogger logger;
    size_t refusals = 1;
    for (size_t k = 1; refusals != 0; ++k)
    {
        SCOPED_TRACE("allocation " + std::to_string(k));
        logger.clear();
        // Read into room made before the budget, so that the budget counts only what the opening keeps.
        std::string contents(text.size() + 1, '\0');
        s32 got = -1;
        std::ptrdiff_t kept = 0;
        {
            test::MemoryBudget budget(SIZE_MAX / 4, k);
            auto file = adopt(open());
            refusals = budget.refusals();
            budget.lift();
            if (file)
                got = file->read(contents.data(), u32(contents.size()));
            file = nullptr;
            kept = budget.inUse();
        }
        EXPECT_EQ(kept, 0) << "bytes kept";
        if (refusals == 0)
        {
            EXPECT_EQ(contents.substr(0, size_t(std::max(got, 0))), text) << "past the last allocation it opens";
            break;
        }
        EXPECT_EQ(got, -1) << "a refused opening gives null";
        EXPECT_TRUE(logger.saw("Not enough memory to load file: " + named));
        EXPECT_FALSE(logger.saw("Error decompressing"));
        EXPECT_FALSE(logger.saw("decompression failed"));
        EXPECT_EQ(test::readAll(adopt(open())), text) << "the archive opens it again";
        ASSERT_LT(k, 200u) << "the opening takes a few allocations";
    }
}

} // namespace

TEST(ZipMemory, EveryRefusalWhileUnpackingFreesAllAndNamesTheEntry)
{
    // Text that packs, with enough variety that each decoder reads several symbols.
    std::string text;
    for (int i = 0; text.size() < 7000; ++i)
        text += "line " + std::to_string(i * 7919 % 1000) + " of the entry\n";
    text.resize(7000);

    for (const char* tool : {"zip", "7z", "gzip"})
        if (!test::haveTool(tool))
            GTEST_SKIP() << "zip, 7z and gzip are needed";
    for (const SPackedEntry& packed : PackedEntries)
    {
        SCOPED_TRACE(packed.command);
        test::TempDirectory folder;
        folder.write("entry.txt", text);
        ASSERT_TRUE(test::run("cd '" + folder.path().string() + "' && (" + packed.command + ") >/dev/null 2>&1"));
        const io::path archiveName = folder / (packed.tool == std::string("gzip") ? "packed.gz" : "packed.zip");
        const auto fs = adopt(io::createFileSystem());
        ASSERT_TRUE(fs->addArchive(archiveName, true, true, io::ARCHIVE_UNKNOWN, packed.password));
        ASSERT_EQ(test::readAll(adopt(fs->openFile("entry.txt"))), text);

        refuseEachAllocationOfOpening([&] { return fs->openFile("entry.txt"); }, text, "entry.txt");
    }
}

TEST(ZipMemory, EveryRefusalWhileAnArchiveOpensAnEntryItselfGivesNullAndNamesIt)
{
    const std::string text(3000, 'k');
    struct SKind
    {
        const char* archive;
        /// Makes `archive` of `entry.txt` in the current directory; empty for the directory itself.
        const char* command;
        io::EArchiveType type;
    };
    const SKind kinds[] = {
        {"packed.zip", "zip -q -9 packed.zip entry.txt", io::ARCHIVE_ZIP},
        {"stored.zip", "zip -q -0 stored.zip entry.txt", io::ARCHIVE_ZIP},
        {"packed.tar", "tar cf packed.tar entry.txt", io::ARCHIVE_TAR},
        {"packed.pak", "", io::ARCHIVE_PAK},
        {"", "", io::ARCHIVE_FOLDER},
    };
    for (const char* tool : {"zip", "tar"})
        if (!test::haveTool(tool))
            GTEST_SKIP() << "zip and tar are needed";
    for (const SKind& kind : kinds)
    {
        SCOPED_TRACE(kind.archive);
        test::TempDirectory folder;
        folder.write("entry.txt", text);
        if (*kind.command)
            ASSERT_TRUE(test::run("cd '" + folder.path().string() + "' && " + kind.command + " >/dev/null 2>&1"));
        else if (kind.type == io::ARCHIVE_PAK)
            folder.write(kind.archive, test::makePak({{"entry.txt", text}}));
        const auto fs = adopt(io::createFileSystem());
        io::IFileArchive* archive = nullptr;
        ASSERT_TRUE(fs->addArchive(folder / kind.archive, true, true, kind.type, "", &archive));
        ASSERT_EQ(archive->getType(), kind.type);
        const s32 index = archive->getFileList()->findFile("entry.txt");
        ASSERT_GE(index, 0);
        const std::string named = archive->getFileList()->getFullFileName(u32(index)).chars();

        {
            SCOPED_TRACE("by name");
            refuseEachAllocationOfOpening([&] { return archive->openEntry("entry.txt"); }, text, "entry.txt");
        }
        {
            SCOPED_TRACE("by index");
            refuseEachAllocationOfOpening([&] { return archive->openEntryByIndex(u32(index)); }, text, named);
        }
    }
}

TEST(ZipMemory, AnEntryThatRunsOutHidesTheSameNameInLaterArchives)
{
    if (!test::haveTool("zip"))
        GTEST_SKIP() << "zip is needed";
    const std::string packed(3000, 'p'), later = "the later one";
    test::TempDirectory folder, other;
    folder.write("entry.txt", packed);
    other.write("entry.txt", later);
    ASSERT_TRUE(test::run("cd '" + folder.path().string() + "' && zip -q -9 packed.zip entry.txt >/dev/null 2>&1"));
    const auto fs = adopt(io::createFileSystem());
    ASSERT_TRUE(fs->addArchive(folder / "packed.zip", true, true, io::ARCHIVE_ZIP));
    ASSERT_TRUE(fs->addArchive(other / "", true, true, io::ARCHIVE_FOLDER));
    test::FixedLogger logger;
    for (size_t k = 1;; ++k)
    {
        SCOPED_TRACE("allocation " + std::to_string(k));
        std::string contents;
        size_t refusals = 0;
        {
            test::MemoryBudget budget(SIZE_MAX / 4, k);
            auto file = adopt(fs->openFile("entry.txt"));
            refusals = budget.refusals();
            budget.lift();
            contents = file ? test::readAll(file) : "<null>";
        }
        if (refusals == 0)
        {
            EXPECT_EQ(contents, packed);
            break;
        }
        EXPECT_EQ(contents, "<null>") << "the search went on past the archive that ran out";
        ASSERT_LT(k, 200u);
    }
}
