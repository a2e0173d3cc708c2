#pragma once

#include "kel/io/IReadFile.h"
#include "kel/io/IWriteFile.h"

#include <span>
#include <vector>

namespace kel::io
{

/// A file over a block of memory, readable and (when made over writable memory) writable; both views share
/// one position. It never grows: reads and writes stop at its end, and seeks outside [0, size] are refused.
class CMemoryFile : public IReadFile, public IWriteFile
{
public:
    /// Over `length` bytes at `memory`, freed with delete[] on destruction when `deleteMemoryWhenDropped`.
    /// `writable` is null for memory that must not be written.
    CMemoryFile(const void* memory, void* writable, s32 length, const path& fileName, bool deleteMemoryWhenDropped);
    /// Over bytes the file keeps.
    CMemoryFile(std::vector<u8>&& bytes, const path& fileName);
    ~CMemoryFile() override;

    s32 read(void* buffer, u32 count) override;
    /// Writes into the block; 0 for a file made over read-only memory.
    s32 write(const void* buffer, u32 count) override;
    bool seek(s32 position, bool relative = false) override;
    s32 getSize() const override { return length_; }
    s32 getPos() const override { return position_; }
    /// The bytes from the position to the end, without a copy; valid while the file lives.
    std::span<const u8> unread() const { return {memory_ + position_, size_t(length_ - position_)}; }
    const path& getFileName() const override { return fileName_; }

private:
    /// How many of `count` bytes lie between the position and the end.
    u32 available(u32 count) const;

    const u8* memory_;
    u8* writable_;
    s32 length_;
    s32 position_ = 0;
    path fileName_;
    bool deleteMemoryWhenDropped_;
    std::vector<u8> bytes_;
};

/// A read file over bytes that it keeps: for unpacked archive members.
IReadFile* createMemoryReadFile(std::vector<u8>&& bytes, const path& fileName);

} // namespace kel::io
