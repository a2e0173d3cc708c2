#pragma once

#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"

#include <cstdlib>
#include <vector>

namespace kel::fuzz
{

/// Mounts `data` as an archive of `type` (named `name`), with each pair of name flags, then opens every entry by
/// index and by name and reads it whole. Aborts when a member claims more bytes than the input holds, reads
/// short, or its listed name is not found again.
inline int mountAndReadAll(const u8* data, size_t size, const char* name, io::EArchiveType type)
{
    static io::IFileSystem* const fs = io::createFileSystem();
    std::vector<u8> buffer;
    for (const bool ignore : {false, true})
    {
        const auto file = adopt(fs->openMemoryReadFile(data, s32(size), name, false));
        io::IFileArchive* archive = nullptr;
        if (!fs->addArchiveFromFile(file, ignore, ignore, type, "", &archive))
            continue;
        const io::IFileEntryList* list = archive->getFileList();
        for (u32 i = 0; i < list->getFileCount(); ++i)
        {
            for (const auto& entry :
                 {adopt(archive->openEntryByIndex(i)), adopt(archive->openEntry(list->getFullFileName(i)))})
            {
                if (!entry)
                    continue;
                if (size_t(entry->getSize()) > size)
                    std::abort();
                buffer.resize(size_t(entry->getSize()));
                if (!buffer.empty() && entry->read(buffer.data(), u32(buffer.size())) != entry->getSize())
                    std::abort();
            }
            // A stored name still ending in '/' (from one ending in "//") is a key of its own.
            const io::path& stored = list->getFullFileName(i);
            if ((stored.empty() || stored.lastChar() != '/') && list->findFile(stored, list->isDirectory(i)) < 0)
                std::abort();
        }
        fs->removeArchive(0);
    }
    return 0;
}

} // namespace kel::fuzz
