#pragma once

#include "kel/core/types.h"

namespace kel::io
{

constexpr size_t AesBlockSize = 16;

/// The round keys of the AES forward cipher (FIPS-197): 4 x (rounds + 1) words, and the round count (10, 12 or
/// 14; 0 while no key is set).
struct SAesKeySchedule
{
    u32 words[60] = {};
    u32 rounds = 0;
};

/// Sets up the schedule for a key of `keyLength` bytes or bits (16 or 128, 24 or 192, 32 or 256); -1 for any
/// other length, 0 on success.
int aesEncryptKey(const u8* key, u32 keyLength, SAesKeySchedule& schedule);
int aesEncryptKey128(const u8* key, SAesKeySchedule& schedule);
int aesEncryptKey192(const u8* key, SAesKeySchedule& schedule);
int aesEncryptKey256(const u8* key, SAesKeySchedule& schedule);

/// Encrypts one 16-byte block (`in` and `out` may be the same); -1 and no output when the schedule holds no key.
int aesEncryptBlock(const u8* in, u8* out, const SAesKeySchedule& schedule);

} // namespace kel::io
