#pragma once

#include "CArchive.h"

#include "kel/io/IArchiveLoader.h"
#include "kel/io/IFileSystem.h"

#include <vector>

namespace kel::io
{

/// A directory of the disk mounted as an archive: every file and subdirectory below it, listed once at
/// mounting, by its path relative to the directory; a member opens as the disk file.
class CFolderArchive : public CArchive
{
public:
    /// Lists `root`, an absolute directory path ending in '/'.
    CFolderArchive(const path& root, bool ignoreCase, bool ignorePaths);

protected:
    /// The disk file of a file entry, named with its full disk path; null for a directory, an index out of
    /// range, or a file that cannot be opened any more.
    IReadFile* openIndexed(u32 index) override;

private:
    struct SDirectoryIdentity
    {
        u64 device;
        u64 inode;
        bool operator==(const SDirectoryIdentity&) const = default;
    };

    bool walkDirectory(const path& relative, std::vector<SDirectoryIdentity>& walking);
    void addDiskEntry(const path& relative, u64 size, bool isDirectory);

    /// The disk path of each file and directory met, in the order met; a file entry's id is its position here.
    std::vector<path> diskPaths_;
};

/// Mounts directories of the disk; it takes every name, and `createArchive` decides.
class CFolderArchiveLoader : public IArchiveLoader
{
public:
    /// `fileSystem` makes the names absolute; it owns this loader and outlives it.
    explicit CFolderArchiveLoader(IFileSystem* fileSystem) : fileSystem_(fileSystem) {}

    bool isLoadableFileName(const path&) const override { return true; }
    bool isLoadableFile(IReadFile*) const override { return false; }
    bool isLoadableType(EArchiveType type) const override { return type == ARCHIVE_FOLDER; }
    /// Null when the name is no directory that can be read.
    IFileArchive* createArchive(const path& filename, bool ignoreCase, bool ignorePaths) const override;
    /// Always null: a folder is no file.
    IFileArchive* createArchiveFromFile(IReadFile*, bool, bool) const override { return nullptr; }

private:
    IFileSystem* fileSystem_;
};

} // namespace kel::io
