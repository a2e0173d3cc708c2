#pragma once

#include <cstddef>
#include <cstdint>

/// The engine's root namespace; the folders below give the others.
namespace kel
{

using u8 = std::uint8_t;
using s8 = std::int8_t;
using u16 = std::uint16_t;
using s16 = std::int16_t;
using u32 = std::uint32_t;
using s32 = std::int32_t;
using u64 = std::uint64_t;
using s64 = std::int64_t;
using f32 = float;
using f64 = double;

/// 8-bit text character. It may be signed or unsigned on the host: compare its values as `u8`.
using c8 = char;

/// Wide text character: 32 bits on every host the engine runs on.
using wchar = wchar_t;
static_assert(sizeof(wchar) == 4, "wide characters are 32 bits");

/// Four characters packed into one word, the first in the lowest byte: archive, node and writer type codes.
constexpr u32 makeFourCC(c8 a, c8 b, c8 c, c8 d)
{
    return u32(u8(a)) | u32(u8(b)) << 8 | u32(u8(c)) << 16 | u32(u8(d)) << 24;
}

} // namespace kel
