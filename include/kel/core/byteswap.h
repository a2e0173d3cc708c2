#pragma once

#include "kel/core/types.h"

#include <bit>
#include <cstring>

namespace kel
{

/// Reverses the byte order of a value on every host. File readers do not call it: they load with the
/// explicit little- and big-endian helpers of `ByteReader`, which are right on either host.
constexpr u8 byteswap(u8 value) { return value; }
constexpr s8 byteswap(s8 value) { return value; }
constexpr u16 byteswap(u16 value) { return u16(value << 8 | value >> 8); }
constexpr s16 byteswap(s16 value) { return s16(byteswap(u16(value))); }
constexpr u32 byteswap(u32 value)
{
    return value << 24 | (value & 0xFF00u) << 8 | (value >> 8 & 0xFF00u) | value >> 24;
}
constexpr s32 byteswap(s32 value) { return s32(byteswap(u32(value))); }
/// The float whose bit pattern is `value`'s bytes reversed; nothing is converted.
inline f32 byteswap(f32 value) { return std::bit_cast<f32>(byteswap(std::bit_cast<u32>(value))); }

namespace core
{

/// Loads from bytes in a stated byte order, whatever the host's; the caller has checked the bounds.
inline u16 loadU16LE(const u8* p) { return u16(p[0] | p[1] << 8); }
inline u16 loadU16BE(const u8* p) { return u16(p[0] << 8 | p[1]); }
inline u32 loadU32LE(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
inline u32 loadU32BE(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]); }
inline u64 loadU64LE(const u8* p) { return u64(loadU32LE(p)) | u64(loadU32LE(p + 4)) << 32; }
inline u64 loadU64BE(const u8* p) { return u64(loadU32BE(p)) << 32 | u64(loadU32BE(p + 4)); }

inline void storeU16LE(u8* p, u16 v)
{
    p[0] = u8(v);
    p[1] = u8(v >> 8);
}
inline void storeU16BE(u8* p, u16 v)
{
    p[0] = u8(v >> 8);
    p[1] = u8(v);
}
inline void storeU32LE(u8* p, u32 v)
{
    storeU16LE(p, u16(v));
    storeU16LE(p + 2, u16(v >> 16));
}
inline void storeU32BE(u8* p, u32 v)
{
    storeU16BE(p, u16(v >> 16));
    storeU16BE(p + 2, u16(v));
}

} // namespace core
} // namespace kel
