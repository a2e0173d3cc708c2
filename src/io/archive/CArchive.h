#pragma once

#include "core/LoadBoundary.h"
#include "kel/io/CFileEntryList.h"
#include "kel/io/IFileArchive.h"

namespace kel::io
{

/// The base of every archive: the archive is its own entry list, and opens a member by name through its index.
/// A format fills the list with `addEntry`, sorts it once, and opens members in `openIndexed`.
class CArchive : public IFileArchive, public CFileEntryList
{
public:
    /// `name` becomes the list's path, which the file system compares to find a mounted archive.
    CArchive(const path& name, bool ignoreCase, bool ignorePaths, EArchiveType type)
        : CFileEntryList(name, ignoreCase, ignorePaths),
          type_(type)
    {
    }

    /// Looks the name up as a file (so never a directory), then opens it; null, with the line that memory ran
    /// out naming the entry, when memory cannot hold the opening.
    IReadFile* openEntry(const path& filename) final
    {
        return core::guardLoad(filename, [&] { return openNamed(filename); });
    }
    /// The same for the entry at `index`.
    IReadFile* openEntryByIndex(u32 index) final
    {
        return core::guardLoad(index < getFileCount() ? getFullFileName(index) : getPath(),
                               [&] { return openIndexed(index); });
    }
    /// `openEntry` without its guard: memory running out throws `std::bad_alloc`, for a caller whose own guard
    /// ends the whole search (the file system, which would otherwise go on to a file of that name elsewhere).
    IReadFile* openNamed(const path& filename)
    {
        const s32 index = findFile(filename, false);
        return index < 0 ? nullptr : openIndexed(u32(index));
    }
    const IFileEntryList* getFileList() const override { return this; }
    EArchiveType getType() const override { return type_; }

    /// The archive's name, separators '/'.
    const path& getArchiveName() const { return getPath(); }

protected:
    /// Opens the member at `index`: null for an index out of range or a directory, `std::bad_alloc` when
    /// memory runs out.
    virtual IReadFile* openIndexed(u32 index) = 0;

private:
    EArchiveType type_;
};

} // namespace kel::io
