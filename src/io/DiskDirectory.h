#pragma once

#include "kel/core/string.h"

#include <functional>
#include <string_view>

namespace kel::io
{

/// One entry of a disk directory as `listDiskDirectory` finds it.
struct SDiskEntry
{
    std::string_view name;
    /// False when the entry could not be examined: then only `isDirectory` is known, from the listing.
    bool examined;
    bool isDirectory;
    u64 size;
    u64 device;
    u64 inode;
};

/// Calls `visit` for every entry of `directory` (a path ending in '/') but "." and "..", in the disk's order.
/// False when the directory cannot be read.
bool listDiskDirectory(const path& directory, const std::function<void(const SDiskEntry&)>& visit);

/// True when `directory` is a directory whose entries can be listed.
bool isReadableDirectory(const path& directory);

} // namespace kel::io
