/*
 * Runs the hashing, key-derivation, cipher and ZIP encryption functions on fixed inputs and
 * compares the results as lowercase hex text. The hash and HMAC tests take each row twice, once in
 * a single call and once through a context fed in pieces, so both paths must agree with the same
 * expected digits. The ZIP tests call zipAesInit first, then encrypt or decrypt, then
 * zipAesFinish. There the writer's verifier and code are kept and compared with those of several
 * readers that start again from the same password and salt.
 */
#include "io/archive/ZipAes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kel;
using namespace kel::io;

namespace
{

// The length comes from the view, so a zero byte inside the text is kept as long as the caller
// gives the view an explicit length.
std::vector<u8> bytes(std::string_view text) { return std::vector<u8>(text.begin(), text.end()); }
std::vector<u8> repeated(u8 value, size_t count) { return std::vector<u8>(count, value); }

// Writes the high half of each byte first, so 0x0B becomes "0b". The digits must stay lowercase
// because the expected values are compared as text.
std::string hex(std::span<const u8> data)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (u8 byte : data)
    {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Takes two digits at a time: "2b7e" gives 0x2B and 0x7E. An odd last digit is dropped, and a pair
// such as "zz" makes std::stoi throw.
std::vector<u8> fromHex(std::string_view text)
{
    std::vector<u8> data;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        data.push_back(u8(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return data;
}

} // namespace

TEST(Sha1, MatchesThePublishedDigests)
{
    // The table below holds only a view of this string, so it must outlive the loop.
    const std::string million(1000000, 'a');
    const std::pair<std::string_view, const char*> cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {million, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& [text, digest] : cases)
    {
        EXPECT_EQ(hex(sha1(bytes(text))), digest) << text.size() << " bytes";

        // Uneven pieces cross the block boundaries at every offset.
        SSha1Context context;
        sha1Begin(context);
        const std::vector<u8> data = bytes(text);
        // Pieces grow 1, 2, 3 up to 97 and then start again at 1, as 97 % 97 + 1 is 1. The
        // position must advance before the piece changes, which the order of the comma expressions
        // ensures. "abc" goes in as "a" and "bc"; for the empty text no update is made at all, so
        // begin followed directly by end must give the digest too.
        for (size_t position = 0, piece = 1; position < data.size(); position += piece, piece = piece % 97 + 1)
            sha1Update(context, std::span(data).subspan(position, std::min(piece, data.size() - position)));
        SSha1Digest pieces;
        sha1End(context, pieces);
        EXPECT_EQ(hex(pieces), digest) << text.size() << " bytes in pieces";
    }
}

TEST(HmacSha1, MatchesTheRfc2202Cases)
{
    std::vector<u8> key4;
    for (u8 i = 1; i <= 25; ++i)
        key4.push_back(i);
    const struct
    {
        std::vector<u8> key, data;
        const char* mac;
    } cases[] = {
        {repeated(0x0B, 20), bytes("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
        {bytes("Jefe"), bytes("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {repeated(0xAA, 20), repeated(0xDD, 50), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {key4, repeated(0xCD, 50), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {repeated(0x0C, 20), bytes("Test With Truncation"), "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {repeated(0xAA, 80), bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {repeated(0xAA, 80), bytes("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(hex(hmacSha1(c.key, c.data)), c.mac);

        // The same key given in two pieces that straddle the block size, and a code cut to 12 bytes.
        SHmacSha1Context context;
        hmacSha1Begin(context);
        // An 80-byte key is cut into 60 and 20 bytes, so the second piece passes the 64-byte block
        // of SHA-1. Shorter keys go whole into the first piece, and the empty second piece must
        // still be accepted.
        const size_t split = std::min<size_t>(c.key.size(), 60);
        EXPECT_EQ(hmacSha1Key(context, std::span(c.key).first(split)), 0);
        EXPECT_EQ(hmacSha1Key(context, std::span(c.key).subspan(split)), 0);
        hmacSha1Data(context, c.data);
        // The refused call must leave the context untouched, since the code taken from it below
        // still has to match.
        EXPECT_EQ(hmacSha1Key(context, c.key), -1) << "key bytes after message bytes";
        // The size of the array asks for the shortened code: 12 bytes are the first 24 hex digits
        // of the full one.
        u8 cut[12];
        hmacSha1End(context, cut);
        EXPECT_EQ(hex(cut), std::string(c.mac, 24));
    }
}

TEST(Pbkdf2HmacSha1, MatchesTheRfc6070Cases)
{
    const struct
    {
        // Views rather than C strings, so that the last row keeps the zero byte inside its
        // password and salt.
        std::string_view password, salt;
        u32 iterations;
        const char* key;
    } cases[] = {
        {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string_view("pass\0word", 9), std::string_view("sa\0lt", 5), 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto& c : cases)
    {
        // The expected digits set how much key is asked for. 50 digits ask for 25 bytes, more than
        // one 20-byte SHA-1 output, so that row needs a second block, cut to 5 bytes.
        std::vector<u8> key(std::string_view(c.key).size() / 2);
        pbkdf2HmacSha1(bytes(c.password), bytes(c.salt), c.iterations, key);
        EXPECT_EQ(hex(key), c.key) << c.password << " " << c.iterations;
    }
}

TEST(Aes, MatchesTheFips197Examples)
{
    const struct
    {
        const char *key, *plain, *cipher;
    } cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
         "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& c : cases)
    {
        const std::vector<u8> key = fromHex(c.key);
        // The key length may be given in bytes or in bits: 16 and 128 must build the same
        // schedule.
        for (u32 length : {u32(key.size()), u32(key.size() * 8)})
        {
            SAesKeySchedule schedule;
            ASSERT_EQ(aesEncryptKey(key.data(), length, schedule), 0);
            std::vector<u8> block = fromHex(c.plain);
            // Input and output are the same buffer, so encrypting in place is covered too.
            ASSERT_EQ(aesEncryptBlock(block.data(), block.data(), schedule), 0);
            EXPECT_EQ(hex(block), c.cipher) << "key length " << length;
        }
    }

    SAesKeySchedule empty;
    // Only out[0] starts at 1; it shows whether the refused call wrote over the output.
    u8 block[16] = {}, out[16] = {1};
    EXPECT_EQ(aesEncryptBlock(block, out, empty), -1);
    EXPECT_EQ(out[0], 1) << "no output without a key";
    // None of these is a valid length in bytes or in bits. The key buffer holds just 16 bytes, so
    // 20 and 64 have to be refused before that many are read.
    for (u32 length : {0u, 15u, 20u, 64u})
        EXPECT_EQ(aesEncryptKey(block, length, empty), -1);
}

TEST(ZipAes, RefusesOverLongPasswordsAndUnknownStrengths)
{
    const std::vector<u8> salt(16, 7);
    // A known filling, so that a refused call that writes a verifier is noticed below.
    u8 verifier[2] = {0x55, 0x55};
    SZipAesContext context;
    // Strength and salt fit each other here, which leaves the 129th password byte as the only
    // reason to refuse.
    EXPECT_EQ(zipAesInit(3, repeated('p', 129), salt, verifier, context), ZipAesPasswordTooLong);
    EXPECT_EQ(zipAesInit(0, bytes("p"), std::span(salt).first(4), verifier, context), ZipAesBadMode);
    EXPECT_EQ(zipAesInit(4, bytes("p"), std::span(salt).first(16), verifier, context), ZipAesBadMode);
    EXPECT_EQ(zipAesInit(1, bytes("p"), salt, verifier, context), ZipAesBadMode) << "salt of another strength";
    EXPECT_EQ(verifier[0], 0x55);
    EXPECT_EQ(verifier[1], 0x55);

    // 128 bytes is the longest password accepted.
    EXPECT_EQ(zipAesInit(3, repeated('p', 128), salt, verifier, context), 0);
    EXPECT_EQ(zipAesInit(1, {}, std::span(salt).first(8), verifier, context), 0) << "an empty password";
}

TEST(ZipAes, PiecesContinueOneKeystreamAndFinishingWipesTheContext)
{
    std::vector<u8> plain(100000);
    // The i / 251 term keeps the pattern from repeating every 256 bytes: plain[0] is 0 but
    // plain[256] is 1. A keystream or data offset that is wrong by 256 would otherwise be harder
    // to see.
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = u8(i * 7 + i / 251);
    const std::vector<u8> salt = fromHex("0102030405060708090a0b0c");
    const std::vector<u8> password = bytes("secret");

    u8 verifier[2], code[10];
    SZipAesContext writer;
    ASSERT_EQ(zipAesInit(2, password, salt, verifier, writer), 0);
    std::vector<u8> cipher = plain;
    zipAesEncrypt(writer, cipher);
    EXPECT_EQ(zipAesFinish(writer, code), 10);
    // Looks at the object's raw bytes, so padding must be zero as well as the fields.
    const u8* raw = reinterpret_cast<const u8*>(&writer);
    EXPECT_TRUE(std::all_of(raw, raw + sizeof writer, [](u8 b) { return b == 0; }));
    EXPECT_NE(cipher, plain);

    // Pieces of 1 and 17 bytes stop inside the 16-byte AES blocks, so the reader has to carry an
    // unfinished keystream block from one call to the next.
    for (size_t piece : {size_t(32768), size_t(1), size_t(17), cipher.size()})
    {
        SZipAesContext reader;
        u8 readerVerifier[2], readerCode[10];
        ASSERT_EQ(zipAesInit(2, password, salt, readerVerifier, reader), 0);
        EXPECT_EQ(hex(readerVerifier), hex(verifier));
        std::vector<u8> data = cipher;
        for (size_t position = 0; position < data.size(); position += piece)
            zipAesDecrypt(reader, std::span(data).subspan(position, std::min(piece, data.size() - position)));
        zipAesFinish(reader, readerCode);
        EXPECT_EQ(data, plain) << "pieces of " << piece;
        EXPECT_TRUE(equalInConstantTime(readerCode, code)) << "pieces of " << piece;
    }
}
