/*
 * Encrypts or decrypts zip entry data in place and authenticates its ciphertext. zipAesInit
 * derives the AES key, the HMAC key and the password verifier in one run; the data calls then
 * advance the keystream and the code together, and zipAesFinish gives the code and wipes the
 * state.
 */
#include "io/archive/ZipAes.h"

#include <algorithm>

namespace kel::io
{

int zipAesInit(u32 mode, std::span<const u8> password, std::span<const u8> salt,
               std::span<u8, ZipAesVerifierSize> verifier, SZipAesContext& context)
{
    if (password.size() > ZipAesPasswordMax)
        return ZipAesPasswordTooLong;
    // The mode check also keeps the derived lengths within the 66-byte buffer below.
    if (mode < 1 || mode > 3 || salt.size() != zipAesSaltLength(mode))
        return ZipAesBadMode;

    secureZero(&context, sizeof context);
    // The wipe left this at 0, which would use the all-zero keystream block and leave the first 16
    // bytes unencrypted.
    context.keystreamPosition = AesBlockSize;
    context.mode = mode;
    context.passwordLength = u32(password.size());
    hmacSha1Begin(context.hmac);

    const size_t keyLength = zipAesKeyLength(mode);
    u8 derived[2 * 32 + ZipAesVerifierSize];
    // Mode 1 derives 34 bytes: 16 for AES, 16 for the HMAC and 2 for the verifier. Mode 3 fills
    // all 66.
    const std::span<u8> material(derived, 2 * keyLength + ZipAesVerifierSize);
    pbkdf2HmacSha1(password, salt, ZipAesIterations, material);
    aesEncryptKey(derived, u32(keyLength), context.schedule);
    hmacSha1Key(context.hmac, material.subspan(keyLength, keyLength));
    std::copy_n(derived + 2 * keyLength, ZipAesVerifierSize, verifier.begin());
    secureZero(derived, sizeof derived);
    return 0;
}

static void applyKeystream(SZipAesContext& context, std::span<u8> data)
{
    for (u8& byte : data)
    {
        if (context.keystreamPosition == AesBlockSize)
        {
            // The counter is incremented before its first use, so the first block encrypts the value 1.
            for (size_t i = 0; i < 8; ++i)
                if (++context.counter[i] != 0)
                    break;
            aesEncryptBlock(context.counter, context.keystream, context.schedule);
            context.keystreamPosition = 0;
        }
        byte ^= context.keystream[context.keystreamPosition++];
    }
}

void zipAesDecrypt(SZipAesContext& context, std::span<u8> data)
{
    // The code covers the ciphertext, so it must be updated before the bytes are overwritten;
    // encryption does it afterwards.
    hmacSha1Data(context.hmac, data);
    applyKeystream(context, data);
}

void zipAesEncrypt(SZipAesContext& context, std::span<u8> data)
{
    applyKeystream(context, data);
    hmacSha1Data(context.hmac, data);
}

int zipAesFinish(SZipAesContext& context, std::span<u8, ZipAesCodeSize> code)
{
    hmacSha1End(context.hmac, code);
    // After this the context must go through zipAesInit again before further use.
    secureZero(&context, sizeof context);
    return int(ZipAesCodeSize);
}

bool equalInConstantTime(std::span<const u8> a, std::span<const u8> b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the full length with no early exit; only unequal sizes return
    // at once.
    u8 difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= u8(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace kel::io
