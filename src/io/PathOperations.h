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

/// True when the disk takes `filename` as `getAbsolutePath` would flatten it: it holds no '\' and no "." or
/// ".." segment, so that a failed open of the name means its absolute form does not open either.
bool flattensAsTheDiskReads(const path& filename);

/// The process's current directory, or nothing when it cannot be read.
bool currentDirectory(path& directory);

} // namespace kel::io::paths
