#pragma once

#include "CArchive.h"

#include "kel/core/RefPtr.h"

namespace kel::io
{

/// The base of the archives that live in one file: it holds the file and opens a member as a window over the
/// member's bytes, which `addEntry` gave as offset and size. A format whose members need unpacking overrides
/// `openIndexed`.
class CWindowArchive : public CArchive
{
public:
    /// The list takes the file's name (empty without a file).
    CWindowArchive(IReadFile* file, bool ignoreCase, bool ignorePaths, EArchiveType type);

protected:
    /// A window over [offset, offset + size) of the archive file, named with the entry's full name; null for an
    /// index out of range, a directory, or without a file.
    IReadFile* openIndexed(u32 index) override;

    /// The archive file, or null.
    IReadFile* archiveFile() const { return archiveFile_.get(); }

private:
    RefPtr<IReadFile> archiveFile_;
};

/// What a format whose members are stored as they are gives as `SArchiveFormat::createArchive`: a
/// `CWindowArchive` of type `Type`, filled by `readDirectory` and then sorted.
template <EArchiveType Type, void (*readDirectory)(IReadFile& file, CFileEntryList& entries)>
IFileArchive* createWindowArchive(IReadFile* file, bool ignoreCase, bool ignorePaths)
{
    if (!file)
        return nullptr;
    auto archive = makeRef<CWindowArchive>(file, ignoreCase, ignorePaths, Type);
    readDirectory(*file, *archive);
    archive->sort();
    return archive.release();
}

} // namespace kel::io
