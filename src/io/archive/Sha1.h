#pragma once

#include "kel/core/types.h"

#include <array>
#include <span>

namespace kel::io
{

constexpr size_t Sha1BlockSize = 64;
constexpr size_t Sha1DigestSize = 20;

using SSha1Digest = std::array<u8, Sha1DigestSize>;

/// Clears memory that held key material in a way the compiler may not leave out.
inline void secureZero(void* memory, size_t size)
{
    volatile u8* bytes = static_cast<volatile u8*>(memory);
    while (size--)
        *bytes++ = 0;
}

/// The running state of one SHA-1 digest (FIPS 180-4).
struct SSha1Context
{
    u64 byteCount = 0;
    u32 state[5] = {};
    u8 block[Sha1BlockSize] = {};
};

void sha1Begin(SSha1Context& context);
void sha1Update(SSha1Context& context, std::span<const u8> data);
/// Writes the digest; the context must be begun again before further use.
void sha1End(SSha1Context& context, std::span<u8, Sha1DigestSize> digest);
/// Folds the 64 bytes of `context.block` into the chaining values.
void sha1Compress(SSha1Context& context);
SSha1Digest sha1(std::span<const u8> data);

/// The state of one HMAC-SHA1 (RFC 2104). `keyLength` counts the key bytes given so far and is -1 once the key
/// is complete and message bytes are being hashed.
struct SHmacSha1Context
{
    u8 keyBlock[Sha1BlockSize] = {};
    SSha1Context hash;
    s32 keyLength = 0;
};

void hmacSha1Begin(SHmacSha1Context& context);
/// Adds key bytes; -1 (and the key unchanged) once message bytes were added, else 0.
int hmacSha1Key(SHmacSha1Context& context, std::span<const u8> key);
/// Adds message bytes; the first call completes the key.
void hmacSha1Data(SHmacSha1Context& context, std::span<const u8> data);
/// Writes the first `mac.size()` bytes (at most 20) of the code.
void hmacSha1End(SHmacSha1Context& context, std::span<u8> mac);
SSha1Digest hmacSha1(std::span<const u8> key, std::span<const u8> data);

/// PBKDF2 (RFC 2898, 5.2) with HMAC-SHA1: fills `key` with material derived from `password` and `salt` by
/// `iterations` rounds (at least one is made).
void pbkdf2HmacSha1(std::span<const u8> password, std::span<const u8> salt, u32 iterations, std::span<u8> key);

} // namespace kel::io
