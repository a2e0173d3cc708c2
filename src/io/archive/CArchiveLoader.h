#pragma once

#include "kel/io/IArchiveLoader.h"
#include "kel/io/IFileSystem.h"

#include <array>

namespace kel::io
{

/// One archive format as its loader sees it: a row of the loader table.
struct SArchiveFormat
{
    /// The codes `isLoadableType` accepts; a format with one code gives it twice. The first is the loader's own.
    std::array<EArchiveType, 2> types;
    /// The test on the name alone.
    bool (*isLoadableFileName)(const path& filename);
    /// The test on the content, of a file at position 0 (which it may move). Short files fail it.
    bool (*isLoadableFile)(IReadFile& file);
    /// Builds the archive from a file at position 0: an archive with no entries when the content is not of the
    /// format, null only when it cannot be built at all. The caller owns the result.
    IFileArchive* (*createArchive)(IReadFile* file, bool ignoreCase, bool ignorePaths);
};

/// The loader of every format that lives in one file: what differs from format to format is its row.
class CArchiveLoader : public IArchiveLoader
{
public:
    /// `fileSystem` opens the archives named in `createArchive`; it owns this loader and outlives it.
    CArchiveLoader(IFileSystem* fileSystem, const SArchiveFormat& format) : fileSystem_(fileSystem), format_(format) {}

    bool isLoadableFileName(const path& filename) const override { return format_.isLoadableFileName(filename); }
    bool isLoadableFile(IReadFile* file) const override { return file && format_.isLoadableFile(*file); }
    bool isLoadableType(EArchiveType type) const override
    {
        return type == format_.types[0] || type == format_.types[1];
    }
    IFileArchive* createArchive(const path& filename, bool ignoreCase, bool ignorePaths) const override;
    IFileArchive* createArchiveFromFile(IReadFile* file, bool ignoreCase, bool ignorePaths) const override;

    /// The loader's own type code.
    EArchiveType getType() const { return format_.types[0]; }

private:
    IFileSystem* fileSystem_;
    const SArchiveFormat& format_;
};

} // namespace kel::io
