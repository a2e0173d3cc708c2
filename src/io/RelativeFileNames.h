#pragma once

#include "kel/core/string.h"

namespace kel::io
{

class IFileSystem;
struct SAttributeReadWriteOptions;

/// The text to store for a file name inside a saved file (a scene, a mesh's materials). When the options ask
/// for relative names and name a directory, a name that is a file on the disk is written relative to that
/// directory; any other name (an archive entry, a generated mesh, a texture made in memory) is written as it
/// is, since making it absolute would invent a disk path for it.
path fileNameForWriting(const IFileSystem& fileSystem, const path& name, const SAttributeReadWriteOptions* options);

/// The name to open for a file name read from a file whose directory is `directory`: the name under that
/// directory when such a file exists (on the disk or in an archive), else the name as written. The empty name,
/// "0" (no texture), an absolute name and an empty directory give the name unchanged.
path fileNameForReading(const IFileSystem& fileSystem, const path& name, const path& directory);

} // namespace kel::io
