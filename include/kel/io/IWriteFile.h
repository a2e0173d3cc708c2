#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/string.h"

namespace kel::io
{

/// A writable file: on disk or in memory.
class IWriteFile : public virtual IReferenceCounted
{
public:
    /// Writes `count` bytes from `buffer`. Returns how many were written; fewer means failure.
    virtual s32 write(const void* buffer, u32 count) = 0;
    /// Moves to `position` from the start, or by it from the current position when `relative`.
    virtual bool seek(s32 position, bool relative = false) = 0;
    virtual s32 getPos() const = 0;
    /// The name the file was created with.
    virtual const path& getFileName() const = 0;
};

/// Opens a disk file for writing, emptying it unless `append`. Null when it cannot be opened.
IWriteFile* createWriteFile(const path& fileName, bool append);

} // namespace kel::io
