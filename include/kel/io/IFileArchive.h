#pragma once

#include "kel/io/IFileEntryList.h"
#include "kel/io/IReadFile.h"

namespace kel::io
{

/// An archive type code: four characters, the first in the lowest byte (see `makeFourCC`). Other codes than
/// these may be given to loaders that answer them.
enum EArchiveType : u32
{
    /// ZIP and PK3 archives.
    ARCHIVE_ZIP = makeFourCC('Z', 'I', 'P', 0),
    /// A gzip file, read as an archive of one entry.
    ARCHIVE_GZIP = makeFourCC('g', 'z', 'i', 'p'),
    ARCHIVE_PAK = makeFourCC('P', 'A', 'K', 0),
    ARCHIVE_NPK = makeFourCC('N', 'P', 'K', 0),
    ARCHIVE_TAR = makeFourCC('T', 'A', 'R', 0),
    /// WAD2 and WAD3 texture archives.
    ARCHIVE_WAD = makeFourCC('W', 'A', 'D', 0),
    /// A directory of the disk mounted as an archive.
    ARCHIVE_FOLDER = makeFourCC('f', 'l', 'd', 'r'),
    /// No type given: every loader is tried by name and content.
    ARCHIVE_UNKNOWN = makeFourCC('u', 'n', 'k', 'n'),
};

/// A mounted archive: opens its members as read files and shows its member list.
class IFileArchive : public virtual IReferenceCounted
{
public:
    /// Opens the member of that name (ASCII case ignored), or null when it is absent or a directory.
    /// The caller owns the file, which stays readable after the archive is gone.
    virtual IReadFile* openEntry(const path& filename) = 0;
    /// Opens the member at `index` of `getFileList`, or null for an index out of range or a directory.
    virtual IReadFile* openEntryByIndex(u32 index) = 0;
    /// The archive's own member list, valid while the archive lives (no reference for the caller). Its
    /// `getPath` is the archive's file name.
    virtual const IFileEntryList* getFileList() const = 0;
    /// The archive's type code; `ARCHIVE_UNKNOWN` unless the class tells its own.
    virtual EArchiveType getType() const { return ARCHIVE_UNKNOWN; }

    /// The password for encrypted members; the file system sets it when mounting with a password.
    core::stringc password;
};

} // namespace kel::io
