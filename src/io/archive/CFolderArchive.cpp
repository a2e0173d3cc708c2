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
    const bool readable =
        listDiskDirectory(getPath() + relative,
                          [&](const SDiskEntry& entry)
                          {
                              if (entry.isDirectory && entry.examined)
                                  subdirectories.push_back({path(entry.name), {entry.device, entry.inode}});
                              if (entry.isDirectory)
                                  return;
                              addEntry(relative + path(entry.name), 0, u32(std::min<u64>(entry.size, 0xFFFFFFFF)),
                                       false, u32(diskPaths_.size()));
                              diskPaths_.push_back(getPath() + relative + path(entry.name));
                          });
    if (!readable)
        return false;
    for (const SSubdirectory& subdirectory : subdirectories)
    {
        if (std::find(walking.begin(), walking.end(), subdirectory.identity) != walking.end())
            continue;
        const path inner = relative + subdirectory.name + "/";
        walking.push_back(subdirectory.identity);
        if (walkDirectory(inner, walking))
        {
            addEntry(inner, 0, 0, true);
            diskPaths_.push_back(getPath() + inner);
        }
        walking.pop_back();
    }
    return true;
}

IReadFile* CFolderArchive::openEntryByIndex(u32 index)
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
