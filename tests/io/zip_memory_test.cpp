// Opening packed entries while memory runs out: each allocation of the opening is refused in turn, the decoders'
// own among them, and every refusal must give null, the out-of-memory line naming the entry, no byte kept, and
// an archive that opens the entry again.

#include "ArchiveTesting.h"
#include "FixedLogger.h"
#include "MemoryBudget.h"
#include "TempDirectory.h"
#include "kel/io/IReadFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
                auto file = adopt(fs->openFile("entry.txt"));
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
            EXPECT_TRUE(logger.saw("Not enough memory to load file: entry.txt"));
            EXPECT_FALSE(logger.saw("Error decompressing"));
            EXPECT_FALSE(logger.saw("decompression failed"));
            EXPECT_EQ(test::readAll(adopt(fs->openFile("entry.txt"))), text) << "the archive opens it again";
            ASSERT_LT(k, 200u) << "the opening takes a few allocations";
        }
    }
}
