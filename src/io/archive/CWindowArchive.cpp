#include "CWindowArchive.h"

#include <algorithm>

namespace kel::io
{

CWindowArchive::CWindowArchive(IReadFile* file, bool ignoreCase, bool ignorePaths, EArchiveType type)
    : CArchive(file ? file->getFileName() : path(), ignoreCase, ignorePaths, type),
      archiveFile_(file)
{
}

IReadFile* CWindowArchive::openIndexed(u32 index)
{
    if (index >= getFileCount() || isDirectory(index) || !archiveFile_)
        return nullptr;
    // Files are smaller than 2 GiB: a member reaching further is cut by the window.
    const u32 limit = 0x7FFFFFFF;
    return createWindowReadFile(getFullFileName(index), archiveFile_, s32(std::min(getFileOffset(index), limit)),
                                s32(std::min(getFileSize(index), limit)));
}

} // namespace kel::io
