#pragma once

#include "kel/io/IWriteFile.h"

#include <bit>
#include <cmath>
#include <string_view>
#include <vector>

namespace kel::io
{

/// The one buffered sink in front of an `IWriteFile`: collects bytes and writes them in large blocks, and
/// remembers a failed or short write. Every writer ends with `finish()` and returns what it says.
class WriteBuffer
{
public:
    explicit WriteBuffer(IWriteFile* file, size_t capacity = 64 * 1024) : file_(file) { buffer_.reserve(capacity); }
    WriteBuffer(const WriteBuffer&) = delete;
    WriteBuffer& operator=(const WriteBuffer&) = delete;
    /// Writes what is still buffered. Nothing leaves it: a write that throws here (a file whose write takes
    /// memory, while memory runs out) would end the process, above all while a writer unwinds.
    ~WriteBuffer()
    {
        try
        {
            flush();
        }
        catch (...)
        {
        }
    }

    /// False once any write has failed, or when there is no file.
    bool ok() const { return ok_ && file_; }

    void bytes(const void* data, size_t count)
    {
        const u8* p = static_cast<const u8*>(data);
        if (buffer_.size() + count > buffer_.capacity())
        {
            flush();
            if (count >= buffer_.capacity())
            {
                put(p, count);
                return;
            }
        }
        buffer_.insert(buffer_.end(), p, p + count);
    }
    void text(std::string_view text) { bytes(text.data(), text.size()); }
    void byte(u8 value)
    {
        if (buffer_.size() == buffer_.capacity())
            flush();
        buffer_.push_back(value);
    }
    void u16le(u16 v)
    {
        const u8 b[2] = {u8(v), u8(v >> 8)};
        bytes(b, 2);
    }
    void u16be(u16 v)
    {
        const u8 b[2] = {u8(v >> 8), u8(v)};
        bytes(b, 2);
    }
    void u32le(u32 v)
    {
        const u8 b[4] = {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)};
        bytes(b, 4);
    }
    void u32be(u32 v)
    {
        const u8 b[4] = {u8(v >> 24), u8(v >> 16), u8(v >> 8), u8(v)};
        bytes(b, 4);
    }

    /// An IEEE single, little-endian. Every NaN is stored as the one quiet NaN 0x7FC00000: the sign and payload
    /// that arithmetic gives one depend on the machine (x86-64 sets the sign, PowerPC does not).
    void f32le(f32 v) { u32le(std::isnan(v) ? 0x7FC00000u : std::bit_cast<u32>(v)); }

    /// Writes what is buffered.
    void flush()
    {
        if (!buffer_.empty())
            put(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
    /// Flushes and tells whether every byte reached the file.
    [[nodiscard]] bool finish()
    {
        flush();
        return ok();
    }

private:
    void put(const u8* data, size_t count)
    {
        if (!ok())
            return;
        while (count > 0)
        {
            const u32 chunk = u32(std::min<size_t>(count, 1u << 30));
            s32 written = 0;
            try
            {
                written = file_->write(data, chunk);
            }
            // The write goes on failing to the caller, and the bytes are not offered again when the buffer
            // is finished or destroyed.
            catch (...)
            {
                ok_ = false;
                throw;
            }
            if (written != s32(chunk))
            {
                ok_ = false;
                return;
            }
            data += chunk;
            count -= chunk;
        }
    }

    IWriteFile* file_;
    std::vector<u8> buffer_;
    bool ok_ = true;
};

} // namespace kel::io
