/*
 * Serves reads, writes and seeks from one block of memory, either the caller's or a vector moved
 * into the object. A transfer asks available() how much fits, copies that much and moves the
 * position on. seek() keeps the position within [0, length_], and the unsigned subtraction in
 * available() relies on that.
 */
#include "CMemoryFile.h"

#include "kel/core/RefPtr.h"

#include <algorithm>
#include <cstring>

namespace kel::io
{

CMemoryFile::CMemoryFile(const void* memory, void* writable, s32 length, const path& fileName,
                         bool deleteMemoryWhenDropped)
    : memory_(static_cast<const u8*>(memory)),
      writable_(static_cast<u8*>(writable)),
      length_(memory ? std::max(length, 0) : 0),
      fileName_(fileName),
      deleteMemoryWhenDropped_(deleteMemoryWhenDropped)
{
}

CMemoryFile::CMemoryFile(std::vector<u8>&& bytes, const path& fileName)
    : memory_(nullptr),
      writable_(nullptr),
      length_(0),
      fileName_(fileName),
      deleteMemoryWhenDropped_(false),
      bytes_(std::move(bytes))
{
    // Set here because bytes_ is declared last, so the initialiser list fills it only after
    // memory_. The vector frees the bytes, hence the false delete flag.
    memory_ = bytes_.data();
    length_ = s32(std::min<size_t>(bytes_.size(), 0x7FFFFFFF));
}

CMemoryFile::~CMemoryFile()
{
    if (deleteMemoryWhenDropped_)
        delete[] memory_;
}

u32 CMemoryFile::available(u32 count) const { return std::min(count, u32(length_ - position_)); }

s32 CMemoryFile::read(void* buffer, u32 count)
{
    const u32 amount = available(count);
    if (amount == 0)
        return 0;
    std::memcpy(buffer, memory_ + position_, amount);
    position_ += s32(amount);
    return s32(amount);
}

s32 CMemoryFile::write(const void* buffer, u32 count)
{
    // A null writable_ counts as no room, so the write returns 0 and the position stays.
    const u32 amount = writable_ ? available(count) : 0;
    if (amount == 0)
        return 0;
    std::memcpy(writable_ + position_, buffer, amount);
    position_ += s32(amount);
    return s32(amount);
}

bool CMemoryFile::seek(s32 position, bool relative)
{
    // Summed in 64 bits, so a large relative step cannot overflow before the range check.
    const s64 target = relative ? s64(position_) + position : position;
    if (target < 0 || target > length_)
        return false;
    position_ = s32(target);
    return true;
}

IReadFile* createMemoryReadFile(const void* memory, s32 length, const path& fileName, bool deleteMemoryWhenDropped)
{
    return new CMemoryFile(memory, nullptr, length, fileName, deleteMemoryWhenDropped);
}

IReadFile* createMemoryReadFile(std::vector<u8>&& bytes, const path& fileName)
{
    return new CMemoryFile(std::move(bytes), fileName);
}

} // namespace kel::io
