#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/string.h"

namespace kel::io
{

/// A readable file: on disk, in memory, or a window into another file. Sizes and positions are signed 32-bit.
class IReadFile : public virtual IReferenceCounted
{
public:
    /// Reads up to `count` bytes into `buffer`. Returns how many were read: fewer at the end, 0 on failure.
    virtual s32 read(void* buffer, u32 count) = 0;
    /// Moves to `position` from the start, or by it from the current position when `relative`.
    virtual bool seek(s32 position, bool relative = false) = 0;
    /// The size in bytes.
    virtual s32 getSize() const = 0;
    /// The position in bytes from the start.
    virtual s32 getPos() const = 0;
    /// The name the file was created with.
    virtual const path& getFileName() const = 0;
};

/// Opens a disk file for reading: a regular file only, smaller than 2 GiB. Null when it cannot be opened.
IReadFile* createReadFile(const path& fileName);

/// A file over `length` bytes at `memory` (which must hold them), freed with delete[] on the last drop when
/// `deleteMemoryWhenDropped`. Reads stop at the end; seeks outside [0, length] are refused.
IReadFile* createMemoryReadFile(const void* memory, s32 length, const path& fileName, bool deleteMemoryWhenDropped);

/// A file over the bytes [start, start + size) of `parent`, cut to what the parent holds; it holds the parent.
/// Each read positions the parent; seeks are clamped to the window. A null parent gives an empty file.
IReadFile* createWindowReadFile(const path& fileName, IReadFile* parent, s32 start, s32 size);

} // namespace kel::io
