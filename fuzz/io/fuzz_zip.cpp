// Mounts the bytes as a zip or gzip archive, opens every entry by index and by name, and reads it through.
#include "io/archive/CArchiveLoader.h"
#include "io/archive/archiveFormats.h"
#include "kel/core/RefPtr.h"

using namespace kel;
using namespace kel::io;

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    // The file size is passed as an s32, and a larger value would not survive that cast.
    if (size > 0x7FFFFFFF)
        return 0;
    auto file = adopt(createMemoryReadFile(data, s32(size), "fuzz.zip", false));
    auto loader = makeRef<CArchiveLoader>(nullptr, zipArchiveFormat);
    // The answer is ignored, so creation is also tried on bytes this check rejects.
    loader->isLoadableFile(file);
    auto archive = adopt(loader->createArchiveFromFile(file, true, false));
    if (!archive)
        return 0;
    // Set before the first entry is opened, so that opening an encrypted one has a password to
    // try.
    archive->password = "password";
    const IFileEntryList& list = *archive->getFileList();
    u8 buffer[4096];
    for (u32 i = 0; i < list.getFileCount(); ++i)
    {
        for (auto entry : {adopt(archive->openEntryByIndex(i)), adopt(archive->openEntry(list.getFullFileName(i)))})
        {
            if (!entry)
                continue;
            s64 total = 0;
            // An entry of 10000 bytes arrives as 4096, 4096 and 1808; zero or an error then ends
            // the loop, and a total short of the stated size traps.
            for (s32 got; (got = entry->read(buffer, sizeof buffer)) > 0;)
                total += got;
            if (total != entry->getSize())
                __builtin_trap();
        }
    }
    return 0;
}
