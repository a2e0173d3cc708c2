#pragma once

#include "kel/io/CFileEntryList.h"
#include "kel/io/IFileArchive.h"

namespace kel::io
{

/// The base of every archive: the archive is its own entry list, and opens a member by name through its index.
/// A format fills the list with `addEntry`, sorts it once, and opens members in `openEntryByIndex`.
class CArchive : public IFileArchive, public CFileEntryList
{
public:
    /// `name` becomes the list's path, which the file system compares to find a mounted archive.
    CArchive(const path& name, bool ignoreCase, bool ignorePaths, EArchiveType type)
        : CFileEntryList(name, ignoreCase, ignorePaths),
          type_(type)
    {
    }

    /// Looks the name up as a file (so never a directory), then opens it with `openEntryByIndex`.
    IReadFile* openEntry(const path& filename) override
    {
        const s32 index = findFile(filename, false);
        return index < 0 ? nullptr : openEntryByIndex(u32(index));
    }
    const IFileEntryList* getFileList() const override { return this; }
    EArchiveType getType() const override { return type_; }

    /// The archive's name, separators '/'.
    const path& getArchiveName() const { return getPath(); }

private:
    EArchiveType type_;
};

} // namespace kel::io
