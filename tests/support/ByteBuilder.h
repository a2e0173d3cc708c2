#pragma once

#include "kel/core/types.h"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace kel::test
{

/// Builds the bytes of a small file fixture.
struct ByteBuilder
{
    std::vector<u8> bytes;

    ByteBuilder& add(std::initializer_list<u32> values)
    {
        for (u32 v : values)
            bytes.push_back(u8(v));
        return *this;
    }
    ByteBuilder& text(std::string_view text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    ByteBuilder& zeros(size_t count)
    {
        bytes.insert(bytes.end(), count, 0);
        return *this;
    }
    ByteBuilder& u16le(u32 v) { return add({v, v >> 8}); }
    ByteBuilder& u32le(u32 v) { return add({v, v >> 8, v >> 16, v >> 24}); }
    ByteBuilder& u16be(u32 v) { return add({v >> 8, v}); }
    ByteBuilder& u32be(u32 v) { return add({v >> 24, v >> 16, v >> 8, v}); }
};

} // namespace kel::test
