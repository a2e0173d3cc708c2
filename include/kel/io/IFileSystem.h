#pragma once

#include "kel/io/IArchiveLoader.h"
#include "kel/io/IFileArchive.h"
#include "kel/io/IFileEntryList.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IWriteFile.h"

namespace kel::video
{
class IVideoDriver;
} // namespace kel::video

namespace kel::io
{

class IAttributes;
template <class T>
class IXMLReaderOf;
using IXMLReader = IXMLReaderOf<wchar>;
using IXMLReader8 = IXMLReaderOf<c8>;
class IXMLWriter;

/// Which working directory and listing the file system uses.
enum EFileListMode : u32
{
    /// The disk's current directory and its contents.
    FILE_LIST_NATIVE = 0,
    /// A directory inside the mounted archives; any value but 0 acts as this.
    FILE_LIST_VIRTUAL = 1,
};

/// The engine's one entry point to files: opens them from the mounted archives (in mount order), then from
/// the disk; mounts and unmounts archives through its loaders; lists directories; works on path texts.
///
/// Every creating call hands one reference to the caller. Paths take '/' and '\' and are built with '/'.
class IFileSystem : public virtual IReferenceCounted
{
public:
    /// Opens a file from the first mounted archive that has it (ASCII case ignored), else the regular disk
    /// file of that name. Null when none has it. An archive asked may mount archives, which are asked too, or
    /// remove archives, which are not.
    virtual IReadFile* openFile(const path& filename) = 0;
    /// A file over `length` bytes at `memory`, freed with delete[] on the last drop when
    /// `deleteMemoryWhenDropped`. Null for null memory.
    virtual IReadFile* openMemoryReadFile(const void* memory, s32 length, const path& fileName,
                                          bool deleteMemoryWhenDropped = false) = 0;
    /// A file over [position, position + size) of `parent` (cut to the parent's end), which it holds. Null
    /// for a null parent.
    virtual IReadFile* openWindowReadFile(const path& fileName, IReadFile* parent, s32 position, s32 size) = 0;
    /// A writable file over `length` bytes at `memory`; it never grows. Null for null memory.
    virtual IWriteFile* openMemoryWriteFile(void* memory, s32 length, const path& fileName,
                                            bool deleteMemoryWhenDropped = false) = 0;
    /// Opens a disk file for writing, emptying it unless `append`. Null when it cannot be opened.
    virtual IWriteFile* openWriteFile(const path& filename, bool append = false) = 0;

    /// Mounts the archive `filename`, found with the loaders by `type`, or by name and then content for
    /// `ARCHIVE_UNKNOWN` and `ARCHIVE_FOLDER`. An archive mounted already is not mounted again; either way a
    /// non-empty `password` is given to it and `archive` (when not null) receives it. False, with a logged
    /// reason, when no loader makes an archive.
    virtual bool addArchive(const path& filename, bool ignoreCase = true, bool ignorePaths = true,
                            EArchiveType type = ARCHIVE_UNKNOWN, const core::stringc& password = "",
                            IFileArchive** archive = nullptr) = 0;
    /// Mounts the archive in an open file, which stays the caller's; as `addArchive`, except that a null file
    /// or `ARCHIVE_FOLDER` gives false at once.
    virtual bool addArchiveFromFile(IReadFile* file, bool ignoreCase = true, bool ignorePaths = true,
                                    EArchiveType type = ARCHIVE_UNKNOWN, const core::stringc& password = "",
                                    IFileArchive** archive = nullptr) = 0;
    /// Mounts an archive object, taking over the caller's reference. False (and the reference stays the
    /// caller's) for null or an archive mounted already.
    virtual bool addArchiveObject(IFileArchive* archive) = 0;
    virtual u32 getArchiveCount() const = 0;
    /// Unmounts the archive at `index`; later ones move down. False for an index out of range.
    virtual bool removeArchive(u32 index) = 0;
    /// Unmounts the first archive mounted under that name (as given, or made absolute). False when none is.
    virtual bool removeArchiveByPath(const path& filename) = 0;
    virtual bool removeArchiveObject(IFileArchive* archive) = 0;
    /// Moves the archive at `sourceIndex` by `relative` places in the search order, stopping at either end.
    /// False when nothing moved.
    virtual bool moveArchive(u32 sourceIndex, s32 relative) = 0;
    /// The mounted archive at `index`, or null; no reference for the caller.
    virtual IFileArchive* getArchive(u32 index) = 0;

    /// Adds a loader, which is then asked before all others. The file system grabs it; null is ignored. A
    /// loader added while the loaders are asked is asked from the next search on.
    virtual void addArchiveLoader(IArchiveLoader* loader) = 0;
    virtual u32 getArchiveLoaderCount() const = 0;
    /// The loader at `index` (0 is the oldest), or null; no reference for the caller.
    virtual IArchiveLoader* getArchiveLoader(u32 index) const = 0;
    /// `addArchive` with the type `ARCHIVE_ZIP`; a null name is the empty one.
    virtual bool addZipArchive(const c8* filename, bool ignoreCase = true, bool ignorePaths = true) = 0;
    /// `addArchive` with the type `ARCHIVE_FOLDER`: mounts a directory of the disk.
    virtual bool addFolderArchive(const c8* filename, bool ignoreCase = true, bool ignorePaths = true) = 0;
    /// `addArchive` with the type `ARCHIVE_PAK`.
    virtual bool addPakArchive(const c8* filename, bool ignoreCase = true, bool ignorePaths = true) = 0;

    /// The working directory of the list mode: the disk's (read afresh) or the one inside the archives.
    virtual const path& getWorkingDirectory() = 0;
    /// Changes the working directory of the list mode. On the disk, false when it cannot be entered.
    virtual bool changeWorkingDirectory(const path& newDirectory) = 0;

    /// The name resolved on the disk; a name that does not resolve is joined to the disk's working directory
    /// and flattened. Ends in '/' exactly when the name does.
    virtual path getAbsolutePath(const path& filename) const = 0;
    /// The text before the last separator: "." when there is none, empty when it is the first character.
    virtual path getDirectoryPart(const path& filename) const = 0;
    /// The text after the last separator, without its last extension unless `keepExtension`.
    virtual path getBaseName(const path& filename, bool keepExtension = true) const = 0;
    /// Removes "." and resolves ".." in `directory` without asking the disk, and returns it. The result ends in
    /// '/' (unless empty); a leading '/' stands for `root`.
    virtual path& flattenPath(path& directory, const path& root = "/") const = 0;
    /// `filename` relative to the directory `directory`, both made absolute first; `filename` itself when
    /// either is empty.
    virtual path getRelativePath(const path& filename, const path& directory) const = 0;

    /// Lists the working directory of the list mode, sorted: on the disk with "..", in the archives with "."
    /// and "..".
    virtual IFileEntryList* createFileList() = 0;
    /// A new empty list for the caller to fill.
    virtual IFileEntryList* createEmptyFileList(const path& listPath, bool ignoreCase, bool ignorePaths) = 0;
    /// Sets the list mode and returns the one set before.
    virtual EFileListMode setFileListMode(EFileListMode mode) = 0;
    /// True when a mounted archive has a file of that name (ASCII case ignored), or the name, as given, is a
    /// regular disk file that can be read.
    virtual bool fileExists(const path& filename) const = 0;

    /// A wide-character XML reader over the named file (opened with `openFile`), or null.
    virtual IXMLReader* openXMLReader(const path& filename) = 0;
    /// A wide-character XML reader over `file`, or null for a null file.
    virtual IXMLReader* openXMLReaderFromFile(IReadFile* file) = 0;
    /// An 8-bit XML reader over the named file, or null.
    virtual IXMLReader8* openXMLReader8(const path& filename) = 0;
    /// An 8-bit XML reader over `file`, or null for a null file.
    virtual IXMLReader8* openXMLReader8FromFile(IReadFile* file) = 0;
    /// An XML writer over the named disk file, created or emptied; null when it cannot be opened.
    virtual IXMLWriter* openXMLWriter(const path& filename) = 0;
    /// An XML writer over `file`, which it holds, or null for a null file.
    virtual IXMLWriter* openXMLWriterFromFile(IWriteFile* file) = 0;
    /// A new empty attribute container whose textures come from `driver` (may be null).
    virtual IAttributes* createAttributes(video::IVideoDriver* driver = nullptr) = 0;
};

/// A new file system with the built-in archive loaders, for the device to own.
IFileSystem* createFileSystem();

} // namespace kel::io
