#pragma once

#include "kel/core/byteswap.h"
#include "kel/core/string.h"

#include <bit>
#include <optional>
#include <span>
#include <string_view>

namespace kel::core
{

/// A bounds-checked cursor over bytes in memory, in either byte order, with a sticky failure.
///
/// A read that would pass the end gives zero (or an empty run), leaves the cursor at the end and marks the
/// reader failed; every later read fails too. Check `ok()` once after a group of reads, and `holds()`
/// before allocating anything from a count read out of the data.
class ByteReader
{
public:
    ByteReader() = default;
    ByteReader(std::span<const u8> bytes) : bytes_(bytes) {}
    ByteReader(const void* bytes, size_t size) : bytes_(static_cast<const u8*>(bytes), size) {}

    /// False once any read has reached past the end (or `fail` was called).
    bool ok() const { return ok_; }
    /// Marks the reader failed, for a reader that finds the data inconsistent.
    void fail()
    {
        ok_ = false;
        position_ = bytes_.size();
    }

    size_t size() const { return bytes_.size(); }
    size_t position() const { return position_; }
    size_t remaining() const { return bytes_.size() - position_; }
    bool atEnd() const { return position_ >= bytes_.size(); }
    std::span<const u8> bytes() const { return bytes_; }

    /// True when `count` records of `recordSize` bytes each still fit, without overflowing.
    bool holds(u64 count, u64 recordSize = 1) const
    {
        return ok_ && (recordSize == 0 || count <= remaining() / recordSize);
    }

    /// Moves to an absolute position; past the end fails.
    bool seek(size_t position)
    {
        if (!ok_ || position > bytes_.size())
        {
            fail();
            return false;
        }
        position_ = position;
        return true;
    }
    bool skip(size_t count) { return take(count) != nullptr || count == 0; }

    /// A reader over the next `count` bytes, which this one skips; failed when they do not fit.
    ByteReader sub(size_t count)
    {
        const u8* p = take(count);
        ByteReader part(p, p ? count : 0);
        part.ok_ = p != nullptr || count == 0;
        return part;
    }
    /// A reader over `count` bytes at `offset` from the start; this one does not move.
    ByteReader at(size_t offset, size_t count) const
    {
        ByteReader part;
        if (ok_ && offset <= bytes_.size() && count <= bytes_.size() - offset)
            part.bytes_ = bytes_.subspan(offset, count);
        else
            part.ok_ = false;
        return part;
    }

    /// The next `count` bytes, or an empty span on failure.
    std::span<const u8> span(size_t count)
    {
        const u8* p = take(count);
        return p ? std::span<const u8>(p, count) : std::span<const u8>();
    }
    /// Copies the next `count` bytes out; false (and nothing written) when they do not fit.
    bool read(void* target, size_t count)
    {
        const u8* p = take(count);
        if (p && count)
            std::memcpy(target, p, count);
        return p != nullptr || count == 0;
    }

    u8 byte()
    {
        return load<1>([](const u8* p) { return p[0]; });
    }
    s8 signedByte() { return s8(byte()); }
    u16 u16le() { return load<2>(loadU16LE); }
    u16 u16be() { return load<2>(loadU16BE); }
    s16 s16le() { return s16(u16le()); }
    s16 s16be() { return s16(u16be()); }
    u32 u32le() { return load<4>(loadU32LE); }
    u32 u32be() { return load<4>(loadU32BE); }
    s32 s32le() { return s32(u32le()); }
    s32 s32be() { return s32(u32be()); }
    u64 u64le() { return load<8>(loadU64LE); }
    u64 u64be() { return load<8>(loadU64BE); }
    f32 f32le() { return std::bit_cast<f32>(u32le()); }
    f32 f32be() { return std::bit_cast<f32>(u32be()); }
    f64 f64le() { return std::bit_cast<f64>(u64le()); }
    f64 f64be() { return std::bit_cast<f64>(u64be()); }

    /// A field of `width` bytes holding text up to its first zero (or the whole field).
    stringc fixedString(size_t width)
    {
        const u8* p = take(width);
        if (!p)
            return stringc();
        const std::string_view field(reinterpret_cast<const c8*>(p), width);
        return stringc(field.substr(0, std::min(field.find('\0'), width)));
    }
    /// Text up to the next zero byte, which is consumed; fails when there is none.
    stringc zeroTerminated()
    {
        const std::string_view rest(reinterpret_cast<const c8*>(bytes_.data() + position_), remaining());
        const size_t length = rest.find('\0');
        if (!ok_ || length == std::string_view::npos)
        {
            fail();
            return stringc();
        }
        position_ += length + 1;
        return stringc(rest.substr(0, length));
    }

private:
    const u8* take(size_t count)
    {
        if (!ok_ || count > remaining())
        {
            fail();
            return nullptr;
        }
        const u8* p = bytes_.data() + position_;
        position_ += count;
        return p;
    }
    template <size_t N, class Load>
    auto load(Load loader) -> decltype(loader(nullptr))
    {
        const u8* p = take(N);
        return p ? loader(p) : 0;
    }

    std::span<const u8> bytes_;
    size_t position_ = 0;
    bool ok_ = true;
};

} // namespace kel::core
