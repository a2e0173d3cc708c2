#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/string.h"

namespace kel::io
{

/// A list of named file entries, kept sortable so that a name is found by binary search: the members of an
/// archive, or a listing of a directory.
///
/// Names are matched ignoring the case of ASCII letters whatever the list's settings; an index at or past
/// `getFileCount` answers an empty name, 0 and false.
class IFileEntryList : public virtual IReferenceCounted
{
public:
    virtual u32 getFileCount() const = 0;
    /// The last component of the entry's name.
    virtual const path& getFileName(u32 index) const = 0;
    /// The whole stored name of the entry, separators '/'.
    virtual const path& getFullFileName(u32 index) const = 0;
    /// The size in bytes.
    virtual u32 getFileSize(u32 index) const = 0;
    /// Where the entry's data starts inside its archive; 0 in a directory listing.
    virtual u32 getFileOffset(u32 index) const = 0;
    /// The archive reader's own number of the entry; it stays with the entry when the list is sorted.
    virtual u32 getFileId(u32 index) const = 0;
    virtual bool isDirectory(u32 index) const = 0;
    /// The index of the entry of that name and kind, or -1. A name ending in '/' asks for a directory.
    virtual s32 findFile(const path& filename, bool isDirectory = false) const = 0;
    /// The path the list describes: a directory for a listing, the file name for an archive.
    virtual const path& getPath() const = 0;
    /// Adds an entry and returns its index, valid until the next `sort`. An `id` of 0 gives the entry its
    /// index as id; a name ending in '/' makes a directory whatever `isDirectory` says.
    virtual u32 addEntry(const path& fullPath, u32 offset, u32 size, bool isDirectory, u32 id = 0) = 0;
    /// Sorts the entries (directories first, then by name); lookups are logarithmic until the next `addEntry`.
    virtual void sort() = 0;
};

} // namespace kel::io
