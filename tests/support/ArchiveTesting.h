#pragma once

#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"

#include <string>
#include <vector>

namespace kel::test
{

/// Mounts `bytes` (which must outlive the archive) as a memory file named `name`. Null when nothing mounts.
inline io::IFileArchive* mountBytes(io::IFileSystem& fs, const std::vector<u8>& bytes, const char* name,
                                    io::EArchiveType type = io::ARCHIVE_UNKNOWN, bool ignoreCase = true,
                                    bool ignorePaths = false)
{
    const auto file = adopt(fs.openMemoryReadFile(bytes.data(), s32(bytes.size()), name, false));
    io::IFileArchive* archive = nullptr;
    return fs.addArchiveFromFile(file, ignoreCase, ignorePaths, type, "", &archive) ? archive : nullptr;
}

/// The rest of `file` from its position; empty for null.
inline std::string readAll(io::IReadFile* file)
{
    std::string text;
    char buffer[4096];
    for (s32 got; file && (got = file->read(buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(got));
    return text;
}

/// The whole member `name` of `archive`, or "<absent>".
inline std::string member(io::IFileArchive& archive, const char* name)
{
    const auto file = adopt(archive.openEntry(name));
    return file ? readAll(file) : "<absent>";
}

/// The full names of a list in its order, directories marked with a final '/'.
inline std::vector<std::string> entryNames(const io::IFileEntryList& list)
{
    std::vector<std::string> names;
    for (u32 i = 0; i < list.getFileCount(); ++i)
        names.push_back(std::string(list.getFullFileName(i).chars()) + (list.isDirectory(i) ? "/" : ""));
    return names;
}

} // namespace kel::test
