#include "CFolderArchive.h"

#include "io/DiskDirectory.h"

#include <algorithm>
#include <sys/stat.h>

namespace kel::io
{

CFolderArchive::CFolderArchive(const path& root, bool ignoreCase, bool ignorePaths)
    : CArchive(root, ignoreCase, ignorePaths, ARCHIVE_FOLDER)
{
    std::vector<SDirectoryIdentity> walking;
    struct stat status;
    if (stat(getPath().chars(), &status) == 0)
        walking.push_back({u64(status.st_dev), u64(status.st_ino)});
    diskPaths_.push_back(getPath());
    walkDirectory(path(), walking);
    sort();
}

// Walks by path, never by changing the working directory. A directory that cannot be read, or one that is
// already being walked (a link back up), is left out.
bool CFolderArchive::walkDirectory(const path& relative, std::vector<SDirectoryIdentity>& walking)
{
    struct SSubdirectory
    {
        path name;
        SDirectoryIdentity identity;
    };
    std::vector<SSubdirectory> subdirectories;
    const auto visit = [&](const SDiskEntry& entry)
    {
        const path name(entry.name);
        if (!entry.isDirectory)
            addDiskEntry(relative + name, entry.size, false);
        else if (entry.examined)
            subdirectories.push_back({name, {entry.device, entry.inode}});
    };
    if (!listDiskDirectory(getPath() + relative, visit))
        return false;
    for (const SSubdirectory& subdirectory : subdirectories)
    {
        if (std::find(walking.begin(), walking.end(), subdirectory.identity) != walking.end())
            continue;
        const path inner = relative + subdirectory.name + "/";
        walking.push_back(subdirectory.identity);
        if (walkDirectory(inner, walking))
            addDiskEntry(inner, 0, true);
        walking.pop_back();
    }
    return true;
}

void CFolderArchive::addDiskEntry(const path& relative, u64 size, bool isDirectory)
{
    // A file's id is its place in the disk paths; the first place is the root's, so no file gets the id 0,
    // which would stand for "the index".
    addEntry(relative, 0, u32(std::min<u64>(size, 0xFFFFFFFF)), isDirectory, isDirectory ? 0 : u32(diskPaths_.size()));
    diskPaths_.push_back(getPath() + relative);
}

IReadFile* CFolderArchive::openIndexed(u32 index)
{
    if (index >= getFileCount() || isDirectory(index) || getFileId(index) >= diskPaths_.size())
        return nullptr;
    return createReadFile(diskPaths_[getFileId(index)]);
}

IFileArchive* CFolderArchiveLoader::createArchive(const path& filename, bool ignoreCase, bool ignorePaths) const
{
    path root = fileSystem_->getAbsolutePath(filename);
    fileSystem_->flattenPath(root, "/");
    return isReadableDirectory(root) ? new CFolderArchive(root, ignoreCase, ignorePaths) : nullptr;
}

} // namespace kel::io
