#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/Registry.h"
#include "kel/core/array.h"
#include "kel/io/IFileSystem.h"

#include <functional>

namespace kel::io
{

/// The file system: mounted archives searched in mount order before the disk, loaders asked newest first.
class CFileSystem : public IFileSystem
{
public:
    /// Reads the disk's working directory and creates the built-in loaders.
    CFileSystem();

    IReadFile* openFile(const path& filename) override;
    IReadFile* openMemoryReadFile(const void* memory, s32 length, const path& fileName,
                                  bool deleteMemoryWhenDropped) override;
    IReadFile* openWindowReadFile(const path& fileName, IReadFile* parent, s32 position, s32 size) override;
    IWriteFile* openMemoryWriteFile(void* memory, s32 length, const path& fileName,
                                    bool deleteMemoryWhenDropped) override;
    IWriteFile* openWriteFile(const path& filename, bool append) override;

    bool addArchive(const path& filename, bool ignoreCase, bool ignorePaths, EArchiveType type,
                    const core::stringc& password, IFileArchive** archive) override;
    bool addArchiveFromFile(IReadFile* file, bool ignoreCase, bool ignorePaths, EArchiveType type,
                            const core::stringc& password, IFileArchive** archive) override;
    bool addArchiveObject(IFileArchive* archive) override;
    u32 getArchiveCount() const override { return fileArchives_.size(); }
    bool removeArchive(u32 index) override;
    bool removeArchiveByPath(const path& filename) override;
    bool removeArchiveObject(IFileArchive* archive) override;
    bool moveArchive(u32 sourceIndex, s32 relative) override;
    IFileArchive* getArchive(u32 index) override;

    void addArchiveLoader(IArchiveLoader* loader) override;
    u32 getArchiveLoaderCount() const override { return archiveLoaders_.count(); }
    IArchiveLoader* getArchiveLoader(u32 index) const override;
    bool addZipArchive(const c8* filename, bool ignoreCase, bool ignorePaths) override;
    bool addFolderArchive(const c8* filename, bool ignoreCase, bool ignorePaths) override;
    bool addPakArchive(const c8* filename, bool ignoreCase, bool ignorePaths) override;

    const path& getWorkingDirectory() override;
    bool changeWorkingDirectory(const path& newDirectory) override;
    path getAbsolutePath(const path& filename) const override;
    path getDirectoryPart(const path& filename) const override;
    path getBaseName(const path& filename, bool keepExtension) const override;
    path& flattenPath(path& directory, const path& root) const override;
    path getRelativePath(const path& filename, const path& directory) const override;

    IFileEntryList* createFileList() override;
    IFileEntryList* createEmptyFileList(const path& listPath, bool ignoreCase, bool ignorePaths) override;
    EFileListMode setFileListMode(EFileListMode mode) override;
    bool fileExists(const path& filename) const override;

    IXMLReader* openXMLReader(const path& filename) override;
    IXMLReader* openXMLReaderFromFile(IReadFile* file) override;
    IXMLReader8* openXMLReader8(const path& filename) override;
    IXMLReader8* openXMLReader8FromFile(IReadFile* file) override;
    IXMLWriter* openXMLWriter(const path& filename) override;
    IXMLWriter* openXMLWriterFromFile(IWriteFile* file) override;
    IAttributes* createAttributes(video::IVideoDriver* driver) override;

private:
    /// The bodies of `openFile`, `addArchive` and `addArchiveFromFile`, which run them inside the load boundary.
    IReadFile* openFromArchivesOrDisk(const path& filename);
    bool createAndMount(const path& filename, bool ignoreCase, bool ignorePaths, EArchiveType type,
                        const core::stringc& password, IFileArchive** archive);
    bool createAndMountFromFile(IReadFile* file, bool ignoreCase, bool ignorePaths, EArchiveType type,
                                const core::stringc& password, IFileArchive** archive);
    /// The index of the archive mounted under `filename` (as given, absolute, or absolute with '/'), or -1.
    s32 findMountedArchive(const path& filename) const;
    /// For `addArchive` and `addArchiveFromFile`: true when `name` is mounted already, handing out the archive.
    bool useMountedArchive(const path& name, const core::stringc& password, IFileArchive** archive);
    /// Asks the loaders, newest first, until one gives an archive.
    RefPtr<IFileArchive> firstArchive(const std::function<IFileArchive*(const IArchiveLoader&)>& create) const;
    /// The content walk: each loader that takes `type` (any, for `ARCHIVE_UNKNOWN`) and recognises the file.
    RefPtr<IFileArchive> archiveByContent(IReadFile* file, EArchiveType type, bool ignoreCase, bool ignorePaths) const;
    bool mount(RefPtr<IFileArchive> archive, const path& name, const core::stringc& password, IFileArchive** mounted);
    IFileEntryList* createNativeFileList(const path& listed) const;
    IFileEntryList* createVirtualFileList(const path& listed) const;

    EFileListMode fileListMode_ = FILE_LIST_NATIVE;
    path nativeWorkingDirectory_;
    path virtualWorkingDirectory_;
    core::Registry<IArchiveLoader> archiveLoaders_;
    core::array<RefPtr<IFileArchive>> fileArchives_;
};

} // namespace kel::io
