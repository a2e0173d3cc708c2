/*
 * Finds files by name, first in the mounted archives and then on the disk, and mounts archives
 * through a set of loaders. The order of `fileArchives_` is the search order, so mounting, moving
 * and removing archives decide which of several equal names is opened. A mount looks for an
 * archive already held under the name, then asks the loaders by name or by content, and ends in
 * `mount`, which appends the result. `fileListMode_` decides whether the working directory and the
 * file list come from the disk or from the archives' entries. The XML factories at the end build
 * on `openFile` and `openWriteFile`.
 */
#include "CFileSystem.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IXMLReader.h"
#include "kel/io/IXMLWriter.h"

#include "CMemoryFile.h"
#include "DiskDirectory.h"
#include "DiskReadFile.h"
#include "PathOperations.h"
#include "archive/CFolderArchive.h"
#include "archive/archiveFormats.h"

#include "core/LoadBoundary.h"
#include "kel/core/Logging.h"
#include "kel/io/CFileEntryList.h"

#include <algorithm>
#include <unistd.h>
#include <utility>

namespace kel::io
{

CFileSystem::CFileSystem()
{
    // Called for its effect, not its result: it fills `nativeWorkingDirectory_`, so a later read
    // that fails has a value to fall back on.
    getWorkingDirectory();
    // Oldest first; the newest is asked first.
    for (const SArchiveFormat* format : {&pakArchiveFormat, &npkArchiveFormat, &tarArchiveFormat, &wadArchiveFormat})
        archiveLoaders_.add(adopt<IArchiveLoader>(new CArchiveLoader(this, *format)).get());
    // Registered after the four above and before zip, so among the built-in loaders zip is asked
    // first and the folder loader second.
    archiveLoaders_.add(adopt<IArchiveLoader>(new CFolderArchiveLoader(this)).get());
    archiveLoaders_.add(adopt<IArchiveLoader>(new CArchiveLoader(this, zipArchiveFormat)).get());
}

IReadFile* CFileSystem::openFile(const path& filename)
{
    // Holds a reference to this object until the return, in case something run by the load drops
    // the last one outside.
    const RefPtr<IFileSystem> self(this);
    return core::guardLoad(filename, [&] { return openFromArchivesOrDisk(filename); });
}

// The first archive that gives a file wins, and the disk is reached only when none does. An
// example of the position rule: with archives A, B, C and `i` at 1, B removing A leaves B, C;
// position 1 now holds C and not B, so `i` stays at 1 and C is asked next.
IReadFile* CFileSystem::openFromArchivesOrDisk(const path& filename)
{
    // By position, each archive held for its call: an archive may mount archives (asked in this walk too) or
    // remove itself or others meanwhile.
    for (u32 i = 0; i < fileArchives_.size();)
    {
        const RefPtr<IFileArchive> archive = fileArchives_[i];
        // The engine's own archives let memory running out through to the guard of `openFile`, so that the
        // search ends there and does not go on to a file of that name in a later archive or on the disk.
        auto* own = dynamic_cast<CArchive*>(archive.get());
        if (IReadFile* file = own ? own->openNamed(filename) : archive->openEntry(filename))
            return file;
        // When it, or one before it, went, the next one stands at its place now.
        if (i < fileArchives_.size() && fileArchives_[i] == archive)
            ++i;
    }
    // Such a name opens exactly when its absolute form does, so it is resolved only once the disk has it.
    if (paths::flattensAsTheDiskReads(filename))
        return createReadFile(filename, [&] { return getAbsolutePath(filename); });
    // For other names the two forms may open differently, so the absolute one is built before the
    // disk is asked.
    return createReadFile(getAbsolutePath(filename));
}

// Null memory gives null instead of a file; the length and the ownership flag are handed on as
// given.
IReadFile* CFileSystem::openMemoryReadFile(const void* memory, s32 length, const path& fileName,
                                           bool deleteMemoryWhenDropped)
{
    return memory ? createMemoryReadFile(memory, length, fileName, deleteMemoryWhenDropped) : nullptr;
}

// A null parent gives null; position and size are handed on as given.
IReadFile* CFileSystem::openWindowReadFile(const path& fileName, IReadFile* parent, s32 position, s32 size)
{
    return parent ? createWindowReadFile(fileName, parent, position, size) : nullptr;
}

IWriteFile* CFileSystem::openMemoryWriteFile(void* memory, s32 length, const path& fileName,
                                             bool deleteMemoryWhenDropped)
{
    return memory ? new CMemoryFile(memory, memory, length, fileName, deleteMemoryWhenDropped) : nullptr;
}

// Unlike `openFile`, this neither looks into the archives nor makes the name absolute first.
IWriteFile* CFileSystem::openWriteFile(const path& filename, bool append) { return createWriteFile(filename, append); }

// With "/data" as the directory, "maps.pak" is looked for as "/data/maps.pak", "/data/maps.pak/"
// and "maps.pak". When several archives match, the one mounted first is returned.
s32 CFileSystem::findMountedArchive(const path& filename) const
{
    // An archive's list is named after its file: an absolute name on the disk, a directory ending in '/', or
    // the member name of an archive mounted from inside another.
    const path absolute = getAbsolutePath(filename);
    const path directory = absolute + "/";
    path passed = filename;
    // `CFileEntryList` turns '\\' into '/' in the path it keeps, so the name as given needs the
    // same change to compare equal.
    passed.replace('\\', '/');
    for (u32 i = 0; i < fileArchives_.size(); ++i)
    {
        // An archive without a list has no name to compare and is passed over.
        const IFileEntryList* list = fileArchives_[i]->getFileList();
        if (list && (list->getPath() == absolute || list->getPath() == directory || list->getPath() == passed))
            return s32(i);
    }
    return -1;
}

// When nothing is found, `*archive` is left untouched and the caller goes on to create one.
bool CFileSystem::useMountedArchive(const path& name, const core::stringc& password, IFileArchive** archive)
{
    const s32 index = findMountedArchive(name);
    if (index < 0)
        return false;
    // An empty password means none was given, so it does not wipe one set by an earlier mount.
    if (!password.empty())
        fileArchives_[u32(index)]->password = password;
    // A bare pointer without a reference for the caller: `fileArchives_` keeps the archive alive,
    // so it is good only while the archive stays mounted or the caller takes its own reference.
    if (archive)
        *archive = fileArchives_[u32(index)];
    return true;
}

RefPtr<IFileArchive> CFileSystem::firstArchive(const std::function<IFileArchive*(const IArchiveLoader&)>& create) const
{
    // `create` hands over a reference, which is adopted here. Null means that the loader declined
    // or failed, and the next one is asked.
    for (const IArchiveLoader* loader : archiveLoaders_)
        if (auto archive = adopt(create(*loader)))
            return archive;
    return nullptr;
}

RefPtr<IFileArchive> CFileSystem::archiveByContent(IReadFile* file, EArchiveType type, bool ignoreCase,
                                                   bool ignorePaths) const
{
    return firstArchive(
        [&](const IArchiveLoader& loader) -> IFileArchive*
        {
            // Loaders of other types are skipped before the file is touched.
            if (type != ARCHIVE_UNKNOWN && !loader.isLoadableType(type))
                return nullptr;
            // A test may leave the read position anywhere. Without the first seek, a loader that
            // read 8 bytes would make the next one start at byte 8; without the second, the
            // archive would be created from the middle of the file.
            file->seek(0);
            const bool recognised = loader.isLoadableFile(file);
            file->seek(0);
            return recognised ? loader.createArchiveFromFile(file, ignoreCase, ignorePaths) : nullptr;
        });
}

bool CFileSystem::mount(RefPtr<IFileArchive> archive, const path& name, const core::stringc& password,
                        IFileArchive** mounted)
{
    // Both ways of mounting end here even when no loader gave an archive, so the failure is logged
    // in one place.
    if (!archive)
    {
        Logging::log("Could not create archive for", name, LOG_ERROR);
        return false;
    }
    if (!password.empty())
        archive->password = password;
    // Appended, so the new archive is searched after those mounted before it.
    fileArchives_.push_back(std::move(archive));
    // Only once it is held: a list that could not grow has dropped it.
    if (mounted)
        *mounted = fileArchives_[fileArchives_.size() - 1];
    return true;
}

bool CFileSystem::addArchive(const path& filename, bool ignoreCase, bool ignorePaths, EArchiveType type,
                             const core::stringc& password, IFileArchive** archive)
{
    const RefPtr<IFileSystem> self(this);
    return core::guardLoad(filename,
                           [&] { return createAndMount(filename, ignoreCase, ignorePaths, type, password, archive); });
}

bool CFileSystem::createAndMount(const path& filename, bool ignoreCase, bool ignorePaths, EArchiveType type,
                                 const core::stringc& password, IFileArchive** archive)
{
    // A name already mounted counts as success. No second archive is made, and the type and the
    // two ignore flags have no effect on the existing one.
    if (useMountedArchive(filename, password, archive))
        return true;
    RefPtr<IFileArchive> created;
    // Only these two types are tried by name. `ARCHIVE_ZIP`, for one, goes straight to the content
    // walk, so the file's extension plays no part in this function's choice.
    if (type == ARCHIVE_UNKNOWN || type == ARCHIVE_FOLDER)
    {
        created = firstArchive(
            [&](const IArchiveLoader& loader) {
                return loader.isLoadableFileName(filename) ? loader.createArchive(filename, ignoreCase, ignorePaths)
                                                           : nullptr;
            });
        // Then every loader is asked by content.
        type = ARCHIVE_UNKNOWN;
    }
    // When no loader takes the type, the file is not even opened; `created` stays null and `mount`
    // reports the failure.
    const bool someLoaderTakesType =
        type == ARCHIVE_UNKNOWN || archiveLoaders_.findNewest([&](const IArchiveLoader* loader)
                                                              { return loader->isLoadableType(type); }) != nullptr;
    if (!created && someLoaderTakesType)
    {
        // Opened through the mounted archives too, so an archive may lie inside another.
        if (auto file = adopt(openFile(filename)))
            created = archiveByContent(file, type, ignoreCase, ignorePaths);
    }
    return mount(std::move(created), filename, password, archive);
}

bool CFileSystem::addArchiveFromFile(IReadFile* file, bool ignoreCase, bool ignorePaths, EArchiveType type,
                                     const core::stringc& password, IFileArchive** archive)
{
    const RefPtr<IFileSystem> self(this);
    // A folder has no file to read from, so that type is refused here, without a log entry.
    if (!file || type == ARCHIVE_FOLDER)
        return false;
    return core::guardLoad(file->getFileName(), [&]
                           { return createAndMountFromFile(file, ignoreCase, ignorePaths, type, password, archive); });
}

bool CFileSystem::createAndMountFromFile(IReadFile* file, bool ignoreCase, bool ignorePaths, EArchiveType type,
                                         const core::stringc& password, IFileArchive** archive)
{
    const path& name = file->getFileName();
    if (useMountedArchive(name, password, archive))
        return true;
    RefPtr<IFileArchive> created;
    // With a definite type the names are not asked, and `archiveByContent` narrows the loaders by
    // that type.
    if (type == ARCHIVE_UNKNOWN)
        created = firstArchive(
            [&](const IArchiveLoader& loader) {
                return loader.isLoadableFileName(name) ? loader.createArchiveFromFile(file, ignoreCase, ignorePaths)
                                                       : nullptr;
            });
    if (!created)
        created = archiveByContent(file, type, ignoreCase, ignorePaths);
    return mount(std::move(created), name, password, archive);
}

// On success the caller's reference passes to the file system. On false it stays with the caller,
// who must still release it.
bool CFileSystem::addArchiveObject(IFileArchive* archive)
{
    // Duplicates are told by pointer, not by path: a second object for the same file would be
    // accepted.
    if (!archive || std::find(fileArchives_.begin(), fileArchives_.end(), archive) != fileArchives_.end())
        return false;
    fileArchives_.push_back(adopt(archive));
    return true;
}

bool CFileSystem::removeArchive(u32 index)
{
    // Erasing may destroy the archive; whatever that sets off, this object lasts until the return.
    const RefPtr<IFileSystem> self(this);
    if (index >= fileArchives_.size())
        return false;
    // Later archives move down by one: after index 0 of three is removed, the old 1 and 2 are 0
    // and 1. A loop that removes several should therefore run from the end.
    fileArchives_.erase(index);
    return true;
}

bool CFileSystem::removeArchiveByPath(const path& filename)
{
    const RefPtr<IFileSystem> self(this);
    const s32 index = findMountedArchive(filename);
    // The sign is tested before the cast, since -1 would become a huge index. Only the first match
    // is removed.
    return index >= 0 && removeArchive(u32(index));
}

bool CFileSystem::removeArchiveObject(IFileArchive* archive)
{
    const RefPtr<IFileSystem> self(this);
    const auto found = std::find(fileArchives_.begin(), fileArchives_.end(), archive);
    // The pointer is only compared, not followed, so one that is not mounted simply gives false.
    return found != fileArchives_.end() && removeArchive(u32(found - fileArchives_.begin()));
}

bool CFileSystem::moveArchive(u32 sourceIndex, s32 relative)
{
    const u32 count = fileArchives_.size();
    if (sourceIndex >= count)
        return false;
    // Added in 64 bits, so that a negative step cannot wrap, then held to the valid range: index 2
    // of three moved by -5 gives -3 and so 0. The check above ensures a count of at least 1, which
    // keeps the upper bound from falling below the lower.
    const u32 target = u32(std::clamp<s64>(s64(sourceIndex) + relative, 0, s64(count) - 1));
    RefPtr<IFileArchive>* archives = fileArchives_.begin();
    // Rotating keeps the order of the others, which a swap would not: moving index 3 to 1 turns A,
    // B, C, D into A, D, B, C.
    if (target < sourceIndex)
        std::rotate(archives + target, archives + sourceIndex, archives + sourceIndex + 1);
    else if (target > sourceIndex)
        std::rotate(archives + sourceIndex, archives + sourceIndex + 1, archives + target + 1);
    // False also when the archive already stood at the end it was moved towards.
    return target != sourceIndex;
}

IFileArchive* CFileSystem::getArchive(u32 index)
{
    return index < fileArchives_.size() ? fileArchives_[index].get() : nullptr;
}

// A loader added here is asked before the built-in ones, so it can take over a format they handle.
void CFileSystem::addArchiveLoader(IArchiveLoader* loader) { archiveLoaders_.add(loader); }

IArchiveLoader* CFileSystem::getArchiveLoader(u32 index) const { return archiveLoaders_.get(index); }

bool CFileSystem::addZipArchive(const c8* filename, bool ignoreCase, bool ignorePaths)
{
    return addArchive(path(filename), ignoreCase, ignorePaths, ARCHIVE_ZIP, "", nullptr);
}

// The type does not limit the search to the folder loader: `createAndMount` asks the loaders by
// name and then by content, so an archive file can be mounted through this call too.
bool CFileSystem::addFolderArchive(const c8* filename, bool ignoreCase, bool ignorePaths)
{
    return addArchive(path(filename), ignoreCase, ignorePaths, ARCHIVE_FOLDER, "", nullptr);
}

bool CFileSystem::addPakArchive(const c8* filename, bool ignoreCase, bool ignorePaths)
{
    return addArchive(path(filename), ignoreCase, ignorePaths, ARCHIVE_PAK, "", nullptr);
}

// The reference is to a member that later calls overwrite; copy the text to keep it.
const path& CFileSystem::getWorkingDirectory()
{
    if (fileListMode_ != FILE_LIST_NATIVE)
        return virtualWorkingDirectory_;
    // Read afresh each time; when it cannot be read the last value stays.
    paths::currentDirectory(nativeWorkingDirectory_);
    return nativeWorkingDirectory_;
}

bool CFileSystem::changeWorkingDirectory(const path& newDirectory)
{
    if (fileListMode_ != FILE_LIST_NATIVE)
    {
        // Nothing checks that an archive holds such a directory, so this mode reports success for
        // whatever name is given.
        virtualWorkingDirectory_ = newDirectory;
        flattenPath(virtualWorkingDirectory_, "");
        return true;
    }
    nativeWorkingDirectory_ = newDirectory;
    // This changes the directory of the whole process, so relative names used elsewhere in the
    // program are affected as well.
    return chdir(newDirectory.chars()) == 0;
}

path CFileSystem::getAbsolutePath(const path& filename) const { return paths::getAbsolutePath(filename); }

path CFileSystem::getDirectoryPart(const path& filename) const { return paths::getDirectoryPart(filename); }

path CFileSystem::getBaseName(const path& filename, bool keepExtension) const
{
    return paths::getBaseName(filename, keepExtension);
}

path& CFileSystem::flattenPath(path& directory, const path& root) const { return paths::flattenPath(directory, root); }

path CFileSystem::getRelativePath(const path& filename, const path& directory) const
{
    return paths::getRelativePath(filename, directory);
}

IFileEntryList* CFileSystem::createFileList()
{
    const RefPtr<IFileSystem> self(this);
    path listed = getWorkingDirectory();
    listed.replace('\\', '/');
    // Entry names are made by appending to this text, and the virtual list compares it as a
    // prefix, so the final '/' is needed. An empty directory becomes "/", the top of the virtual
    // tree.
    if (listed.empty() || listed.lastChar() != '/')
        listed.append('/');
    IFileEntryList* list =
        fileListMode_ == FILE_LIST_NATIVE ? createNativeFileList(listed) : createVirtualFileList(listed);
    // Sorting puts directories first and lets `findFile` use its binary search.
    list->sort();
    return list;
}

IFileEntryList* CFileSystem::createNativeFileList(const path& listed) const
{
    auto list = makeRef<CFileEntryList>(listed, false, false);
    list->addEntry(listed + "..", 0, 0, true);
    listDiskDirectory(listed,
                      [&](const SDiskEntry& entry) {
                          // The entry's size has 32 bits. A file of 5368709120 bytes is listed as
                          // 4294967295; a plain cast would wrap it to 1073741824.
                          list->addEntry(listed + path(entry.name), 0, u32(std::min<u64>(entry.size, 0xFFFFFFFF)),
                                         entry.isDirectory);
                      });
    // Hands the reference to the caller; until here the smart pointer would free the list if an
    // exception passed through.
    return list.release();
}

IFileEntryList* CFileSystem::createVirtualFileList(const path& listed) const
{
    auto list = makeRef<CFileEntryList>(listed, false, false);
    list->addEntry(listed + ".", 0, 0, true);
    list->addEntry(listed + "..", 0, 0, true);
    // Counting separators tells direct children from deeper ones. For "maps/", with depth 1,
    // "maps/a.bsp" is listed and "maps/x/b.bsp", with depth 2, is not. A directory stored without
    // its final '/', as "maps/x", has depth 1 and is listed.
    const auto depth = [](const path& name) { return std::count(name.begin(), name.end(), '/'); };
    const auto listedDepth = depth(listed);
    for (const RefPtr<IFileArchive>& archive : fileArchives_)
    {
        const IFileEntryList* entries = archive->getFileList();
        for (u32 j = 0; entries && j < entries->getFileCount(); ++j)
        {
            const path& name = entries->getFullFileName(j);
            // Names of the top directory mostly hold no '/' at all.
            const bool inListed = name.startsWith(listed) && depth(name) == listedDepth;
            // The first test needs a leading '/', so at the top it takes "/a" but not "a", which
            // is taken here.
            const bool atTop = listed == "/" && depth(name) == 0;
            if (inListed || atTop)
                list->addEntry(name, entries->getFileOffset(j), entries->getFileSize(j), entries->isDirectory(j));
        }
    }
    return list.release();
}

IFileEntryList* CFileSystem::createEmptyFileList(const path& listPath, bool ignoreCase, bool ignorePaths)
{
    return new CFileEntryList(listPath, ignoreCase, ignorePaths);
}

// Returns the former mode, so a caller can switch for one listing and then restore it. Each mode
// has its own working directory, which survives the switch.
EFileListMode CFileSystem::setFileListMode(EFileListMode mode) { return std::exchange(fileListMode_, mode); }

bool CFileSystem::fileExists(const path& filename) const
{
    const RefPtr<const IFileSystem> self(this);
    // Archives without a list are passed over here, although `openFile` does ask them.
    for (const RefPtr<IFileArchive>& archive : fileArchives_)
        if (const IFileEntryList* entries = archive->getFileList(); entries && entries->findFile(filename) != -1)
            return true;
    // The disk is asked by opening the file and closing it at once, so a file that exists but
    // cannot be opened counts as absent.
    return adopt(createReadFile(filename)).get() != nullptr;
}

// The first reference belongs to the caller.
IFileSystem* createFileSystem() { return new CFileSystem(); }

} // namespace kel::io

namespace kel::io
{

// The XML and attribute factories: each opens or takes a file and hands it on; readers and writers hold
// their own reference to it.

IXMLReader* CFileSystem::openXMLReader(const path& filename)
{
    // The hold inside `openFile` ends when that call returns, so this one also covers the creation
    // of the reader.
    const RefPtr<IFileSystem> self(this);
    auto file = adopt(openFile(filename));
    return file ? openXMLReaderFromFile(file) : nullptr;
}

IXMLReader* CFileSystem::openXMLReaderFromFile(IReadFile* file)
{
    // The reader is created after the guard of `openFile` has ended, so this step runs under one
    // of its own.
    return file ? core::guardLoad(file->getFileName(), [&] { return createXMLReader(file); }) : nullptr;
}

IXMLReader8* CFileSystem::openXMLReader8(const path& filename)
{
    const RefPtr<IFileSystem> self(this);
    auto file = adopt(openFile(filename));
    return file ? openXMLReader8FromFile(file) : nullptr;
}

IXMLReader8* CFileSystem::openXMLReader8FromFile(IReadFile* file)
{
    return file ? core::guardLoad(file->getFileName(), [&] { return createXMLReader8(file); }) : nullptr;
}

IXMLWriter* CFileSystem::openXMLWriter(const path& filename)
{
    // Without append, so the document does not follow older content in the file.
    auto file = adopt(openWriteFile(filename, false));
    return file ? openXMLWriterFromFile(file) : nullptr;
}

IXMLWriter* CFileSystem::openXMLWriterFromFile(IWriteFile* file) { return file ? createXMLWriter(file) : nullptr; }

// The `io::` is needed: inside the class the bare name would find this method and call it without
// end.
IAttributes* CFileSystem::createAttributes(video::IVideoDriver* driver) { return io::createAttributes(driver); }

} // namespace kel::io
