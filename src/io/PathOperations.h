#pragma once

#include "kel/core/string.h"

// The path operations of the file system. They take '/' and '\' as separators and build with '/'; only
// `getAbsolutePath` and `currentDirectory` ask the operating system.
namespace kel::io::paths
{

path& flattenPath(path& directory, const path& root);
path getAbsolutePath(const path& filename);
path getDirectoryPart(const path& filename);
path getBaseName(const path& filename, bool keepExtension);
path getRelativePath(const path& filename, const path& directory);

/// The process's current directory, or nothing when it cannot be read.
bool currentDirectory(path& directory);

} // namespace kel::io::paths
