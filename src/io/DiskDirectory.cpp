/*
 * Walks a disk directory with readdir and passes each entry to a callback, along with what stat
 * tells of it. The DIR stream belongs to a local handle object, so it is closed also when the
 * callback throws.
 */
#include "DiskDirectory.h"

#include <dirent.h>
#include <sys/stat.h>

namespace kel::io
{

namespace
{

// Closes the directory on every way out.
struct SDirectoryHandle
{
    explicit SDirectoryHandle(const path& name) : handle(opendir(name.chars())) {}
    SDirectoryHandle(const SDirectoryHandle&) = delete;
    SDirectoryHandle& operator=(const SDirectoryHandle&) = delete;
    ~SDirectoryHandle()
    {
        if (handle)
            closedir(handle);
    }
    DIR* handle;
};

} // namespace

bool listDiskDirectory(const path& directory, const std::function<void(const SDiskEntry&)>& visit)
{
    const SDirectoryHandle listing(directory);
    if (!listing.handle)
        return false;
    while (const dirent* entry = readdir(listing.handle))
    {
        // A view into readdir's own buffer, which the next call may overwrite: a visitor that
        // keeps the name has to copy it.
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // By the whole path, so the answer does not depend on the process's working directory.
        struct stat status;
        const path full = directory + path(name);
        // stat follows links, so a link to a directory counts as one, while a dangling link lands
        // in the else branch.
        if (stat(full.chars(), &status) == 0)
            visit({name, true, S_ISDIR(status.st_mode), u64(status.st_size), u64(status.st_dev), u64(status.st_ino)});
        else
            visit({name, false, entry->d_type == DT_DIR, 0, 0, 0});
    }
    return true;
}

bool isReadableDirectory(const path& directory) { return SDirectoryHandle(directory).handle != nullptr; }

} // namespace kel::io
