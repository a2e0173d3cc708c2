#pragma once

#include "kel/core/types.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace kel::test
{

/// Builds a binary fixture field by field, as a format's table lists them.
class ByteBuilder
{
public:
    ByteBuilder& u8le(u8 value)
    {
        bytes_.push_back(value);
        return *this;
    }
    ByteBuilder& u16le(u16 value) { return u8le(u8(value)).u8le(u8(value >> 8)); }
    ByteBuilder& u32le(u32 value) { return u16le(u16(value)).u16le(u16(value >> 16)); }
    ByteBuilder& u16be(u16 value) { return u8le(u8(value >> 8)).u8le(u8(value)); }
    ByteBuilder& u32be(u32 value) { return u16be(u16(value >> 16)).u16be(u16(value)); }
    /// Bytes as a format's table lists them (the low 8 bits of each value).
    ByteBuilder& raw(std::initializer_list<u32> values)
    {
        for (u32 value : values)
            bytes_.push_back(u8(value));
        return *this;
    }
    ByteBuilder& raw(const std::vector<u8>& values)
    {
        bytes_.insert(bytes_.end(), values.begin(), values.end());
        return *this;
    }
    /// The characters of `text`, without a terminator.
    ByteBuilder& text(std::string_view text)
    {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    /// `text` in a field of `width` bytes, padded with zeros (cut when longer).
    ByteBuilder& field(std::string_view text, size_t width)
    {
        const size_t kept = std::min(text.size(), width);
        bytes_.insert(bytes_.end(), text.begin(), text.begin() + std::ptrdiff_t(kept));
        bytes_.resize(bytes_.size() + (width - kept));
        return *this;
    }
    ByteBuilder& zeros(size_t count)
    {
        bytes_.resize(bytes_.size() + count);
        return *this;
    }
    /// Overwrites a little-endian word at `offset`, for a field whose value is known only later.
    ByteBuilder& patch32(size_t offset, u32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes_[offset + size_t(i)] = u8(value >> (8 * i));
        return *this;
    }

    size_t size() const { return bytes_.size(); }
    const std::vector<u8>& bytes() const { return bytes_; }

private:
    std::vector<u8> bytes_;
};

} // namespace kel::test
