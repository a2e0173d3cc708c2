#pragma once

#include "kel/core/RefPtr.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IWriteFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kel::test
{

/// A memory read file over a copy of `bytes`.
inline RefPtr<io::IReadFile> readFile(const std::vector<u8>& bytes, const c8* name = "memory")
{
    u8* copy = new u8[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), copy);
    return adopt(io::createMemoryReadFile(copy, s32(bytes.size()), name, true));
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
