#pragma once

#include "io/archive/Aes.h"
#include "io/archive/Sha1.h"

#include <span>

namespace kel::io
{

/// The AES scheme of zip entries: AES in counter mode, keyed by PBKDF2-HMAC-SHA1 from the password and a salt,
/// with an HMAC-SHA1 code over the ciphertext. The strength (mode) 1, 2 or 3 gives 128-, 192- or 256-bit keys.
constexpr size_t ZipAesPasswordMax = 128;
constexpr size_t ZipAesVerifierSize = 2;
constexpr size_t ZipAesCodeSize = 10;
constexpr u32 ZipAesIterations = 1000;
constexpr int ZipAesPasswordTooLong = -100;
constexpr int ZipAesBadMode = -101;

constexpr size_t zipAesKeyLength(u32 mode) { return 8 * (mode + 1); }
constexpr size_t zipAesSaltLength(u32 mode) { return 4 * (mode + 1); }

/// The state of one encryption or decryption. It wipes itself when finished and when destroyed.
struct SZipAesContext
{
    /// The counter, least significant byte first in bytes 0 to 7; bytes 8 to 15 stay zero.
    u8 counter[AesBlockSize] = {};
    u8 keystream[AesBlockSize] = {};
    SAesKeySchedule schedule;
    SHmacSha1Context hmac;
    /// The next keystream byte to use; 16 when the block is used up.
    u32 keystreamPosition = AesBlockSize;
    u32 passwordLength = 0;
    u32 mode = 0;

    SZipAesContext() = default;
    SZipAesContext(const SZipAesContext&) = delete;
    SZipAesContext& operator=(const SZipAesContext&) = delete;
    ~SZipAesContext() { secureZero(this, sizeof *this); }
};

/// Sets up `context` for `mode` (1 to 3) from the password and the entry's salt, which must hold
/// `zipAesSaltLength(mode)` bytes, and writes the 2-byte password verifier. 0 on success;
/// `ZipAesPasswordTooLong` for a password over 128 bytes, `ZipAesBadMode` for another mode or salt length, and
/// then nothing is written.
int zipAesInit(u32 mode, std::span<const u8> password, std::span<const u8> salt,
               std::span<u8, ZipAesVerifierSize> verifier, SZipAesContext& context);
/// Adds the ciphertext to the code and decrypts it in place; pieces of any size continue one keystream.
void zipAesDecrypt(SZipAesContext& context, std::span<u8> data);
/// Encrypts in place and adds the ciphertext to the code.
void zipAesEncrypt(SZipAesContext& context, std::span<u8> data);
/// Writes the 10-byte code of the ciphertext and wipes the context; returns the code's length.
int zipAesFinish(SZipAesContext& context, std::span<u8, ZipAesCodeSize> code);

/// True when the two runs are equal, in a time that does not depend on where they differ.
bool equalInConstantTime(std::span<const u8> a, std::span<const u8> b);

} // namespace kel::io
