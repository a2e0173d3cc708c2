#pragma once

#include "kel/core/RefPtr.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IWriteFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kel::test
{

/// A read file over bytes it holds.
class BufferReadFile : public io::IReadFile
{
public:
    BufferReadFile(std::vector<u8> bytes, io::path name) : bytes_(std::move(bytes)), name_(std::move(name)) {}

    s32 read(void* buffer, u32 count) override
    {
        const size_t n = std::min<size_t>(count, bytes_.size() - position_);
        if (n)
            std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return s32(n);
    }
    bool seek(s32 position, bool relative = false) override
    {
        const s64 target = relative ? s64(position_) + position : position;
        if (target < 0 || target > s64(bytes_.size()))
            return false;
        position_ = size_t(target);
        return true;
    }
    s32 getSize() const override { return s32(bytes_.size()); }
    s32 getPos() const override { return s32(position_); }
    const io::path& getFileName() const override { return name_; }

private:
    std::vector<u8> bytes_;
    io::path name_;
    size_t position_ = 0;
};

inline RefPtr<io::IReadFile> readFile(std::vector<u8> bytes, const c8* name = "memory")
{
    return adopt<io::IReadFile>(new BufferReadFile(std::move(bytes), name));
}

/// A write file that keeps what it is given, up to `limit` bytes; writes beyond fall short.
class BufferWriteFile : public io::IWriteFile
{
public:
    explicit BufferWriteFile(io::path name, size_t limit = size_t(-1)) : name_(std::move(name)), limit_(limit) {}

    s32 write(const void* buffer, u32 count) override
    {
        const size_t n = std::min<size_t>(count, limit_ - std::min(limit_, bytes.size()));
        const u8* p = static_cast<const u8*>(buffer);
        bytes.insert(bytes.end(), p, p + n);
        writes.push_back(count);
        return s32(n);
    }
    bool seek(s32, bool = false) override { return false; }
    s32 getPos() const override { return s32(bytes.size()); }
    const io::path& getFileName() const override { return name_; }

    std::vector<u8> bytes;
    /// The size of each write asked for.
    std::vector<u32> writes;

private:
    io::path name_;
    size_t limit_;
};

} // namespace kel::test
