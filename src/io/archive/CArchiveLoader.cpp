#include "CArchiveLoader.h"

#include "kel/core/RefPtr.h"

namespace kel::io
{

IFileArchive* CArchiveLoader::createArchive(const path& filename, bool ignoreCase, bool ignorePaths) const
{
    // Through the file system, so that an archive lying inside a mounted one can be mounted by name.
    auto file = adopt(fileSystem_->openFile(filename));
    return file ? createArchiveFromFile(file, ignoreCase, ignorePaths) : nullptr;
}

IFileArchive* CArchiveLoader::createArchiveFromFile(IReadFile* file, bool ignoreCase, bool ignorePaths) const
{
    if (!file)
        return nullptr;
    file->seek(0);
    return format_.createArchive(file, ignoreCase, ignorePaths);
}

} // namespace kel::io
