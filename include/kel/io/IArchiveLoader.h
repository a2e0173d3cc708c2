#pragma once

#include "kel/io/IFileArchive.h"

namespace kel::io
{

/// Recognises one archive format, by file name, content or type code, and mounts archives of it.
class IArchiveLoader : public virtual IReferenceCounted
{
public:
    /// A cheap test on the name alone; opens nothing.
    virtual bool isLoadableFileName(const path& filename) const = 0;
    /// A test of the content of `file`, which is at position 0; it may move the position. False for null.
    virtual bool isLoadableFile(IReadFile* file) const = 0;
    virtual bool isLoadableType(EArchiveType type) const = 0;
    /// Opens `filename` through the file system (so it may lie inside a mounted archive) and mounts it.
    /// Null when it cannot be opened or is not of this format. The caller owns the archive.
    virtual IFileArchive* createArchive(const path& filename, bool ignoreCase, bool ignorePaths) const = 0;
    /// Mounts the archive in `file` (at position 0), which the archive holds while it needs it. Null for a null
    /// file or another format. The caller owns the archive.
    virtual IFileArchive* createArchiveFromFile(IReadFile* file, bool ignoreCase, bool ignorePaths) const = 0;
};

} // namespace kel::io
