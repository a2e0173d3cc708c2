#pragma once

#include "kel/core/array.h"
#include "kel/io/IFileEntryList.h"

namespace kel::io
{

/// One entry of a `CFileEntryList`.
struct SFileListEntry
{
    /// The last component of `fullName`.
    path name;
    /// The whole name as stored: separators '/', lower case when the list ignores case.
    path fullName;
    u32 size = 0;
    u32 id = 0;
    /// Where the data starts inside the archive file; 0 for a directory listing.
    u32 offset = 0;
    bool isDirectory = false;
};

/// The file entry list of listings and the base of every archive.
///
/// `ignoreCase` stores names in lower case; `ignorePaths` stores and looks up the last component only, without
/// a leading '/'. Among entries of equal names a lookup prefers the exact spelling, then the entry added last.
class CFileEntryList : public virtual IFileEntryList
{
public:
    /// `listPath` becomes the list's path, with every '\' turned into '/'.
    CFileEntryList(const path& listPath, bool ignoreCase, bool ignorePaths);

    u32 getFileCount() const override { return entries_.size(); }
    const path& getFileName(u32 index) const override;
    const path& getFullFileName(u32 index) const override;
    u32 getFileSize(u32 index) const override { return index < entries_.size() ? entries_[index].size : 0; }
    u32 getFileOffset(u32 index) const override { return index < entries_.size() ? entries_[index].offset : 0; }
    u32 getFileId(u32 index) const override { return index < entries_.size() ? entries_[index].id : 0; }
    bool isDirectory(u32 index) const override { return index < entries_.size() && entries_[index].isDirectory; }
    s32 findFile(const path& filename, bool isDirectory = false) const override;
    const path& getPath() const override { return basePath_; }
    u32 addEntry(const path& fullPath, u32 offset, u32 size, bool isDirectory, u32 id = 0) override;
    void sort() override;

    bool ignoresCase() const { return ignoreCase_; }
    bool ignoresPaths() const { return ignorePaths_; }

private:
    SFileListEntry normalise(const path& text, bool isDirectory) const;
    SFileListEntry normaliseKey(const path& text, bool isDirectory) const;

    bool ignorePaths_;
    bool ignoreCase_;
    path basePath_;
    core::array<SFileListEntry> entries_;
};

} // namespace kel::io
