/*
 * Encrypts single 16-byte AES blocks with lookup tables built at compile time. A key is first
 * expanded into an SAesKeySchedule, which aesEncryptBlock then only reads, so one schedule serves
 * many blocks. State and key are handled as four 32-bit columns, loaded and stored big-endian,
 * with row 0 in the top byte.
 */
#include "io/archive/Aes.h"

#include "kel/core/byteswap.h"

#include <bit>

namespace kel::io
{
namespace
{

// Doubles x in the AES byte field: a bit shifted out at the top is folded back in as 0x1B, so 0x57
// gives 0xAE and 0xAE gives 0x47.
constexpr u8 multiplyBy2(u8 x) { return u8(x << 1 ^ (x & 0x80 ? 0x1B : 0)); }
constexpr u8 rotateByte(u8 x, int shift) { return u8(x << shift | x >> (8 - shift)); }

struct SAesTables
{
    u8 sbox[256] = {};
    /// The SubBytes, ShiftRows and MixColumns of one byte of a column, for each of its four rows.
    u32 round[4][256] = {};
};

constexpr SAesTables makeTables()
{
    SAesTables tables;
    // Walks the multiplicative group by powers of 3 and its inverse at once, then applies the affine map.
    u8 p = 1, q = 1;
    do
    {
        p = u8(p ^ multiplyBy2(p));
        q = u8(q ^ q << 1);
        q = u8(q ^ q << 2);
        q = u8(q ^ q << 4);
        if (q & 0x80)
            q ^= 0x09;
        const u8 affine = u8(q ^ rotateByte(q, 1) ^ rotateByte(q, 2) ^ rotateByte(q, 3) ^ rotateByte(q, 4));
        tables.sbox[p] = u8(affine ^ 0x63);
    } while (p != 1);
    // The loop meets each of the 255 nonzero bytes once before p is 1 again. Zero has no inverse
    // and is never met, so its entry is set by hand.
    tables.sbox[0] = 0x63;

    for (u32 x = 0; x < 256; ++x)
    {
        const u8 s = tables.sbox[x];
        const u8 s2 = multiplyBy2(s);
        // Holds 2s, s, s and 3s from the top byte down. For x = 0, s is 0x63 and the word
        // 0xC66363A5; row 1 is the same word turned by one byte, 0xA5C66363.
        const u32 word = u32(s2) << 24 | u32(s) << 16 | u32(s) << 8 | u32(u8(s2 ^ s));
        for (int row = 0; row < 4; ++row)
            tables.round[row][x] = std::rotr(word, 8 * row);
    }
    return tables;
}

constexpr SAesTables Tables = makeTables();
static_assert(Tables.sbox[0x53] == 0xED && Tables.sbox[0x00] == 0x63 && Tables.sbox[0xFF] == 0x16);

u32 subWord(u32 word)
{
    return u32(Tables.sbox[word >> 24]) << 24 | u32(Tables.sbox[word >> 16 & 0xFF]) << 16 |
           u32(Tables.sbox[word >> 8 & 0xFF]) << 8 | u32(Tables.sbox[word & 0xFF]);
}

template <u32 KeyWords>
int expandKey(const u8* key, SAesKeySchedule& schedule)
{
    // Gives 10, 12 or 14 rounds for 4, 6 or 8 key words. The schedule takes four words more than
    // the rounds use, 60 at most, and schedule.words must hold them.
    constexpr u32 rounds = KeyWords + 6;
    u32* w = schedule.words;
    for (u32 i = 0; i < KeyWords; ++i)
        w[i] = core::loadU32BE(key + 4 * i);
    u8 roundConstant = 1;
    for (u32 i = KeyWords; i < 4 * (rounds + 1); ++i)
    {
        u32 temp = w[i - 1];
        if (i % KeyWords == 0)
        {
            temp = subWord(std::rotl(temp, 8)) ^ u32(roundConstant) << 24;
            roundConstant = multiplyBy2(roundConstant);
        }
        else if (KeyWords > 6 && i % KeyWords == 4)
        {
            temp = subWord(temp);
        }
        w[i] = w[i - KeyWords] ^ temp;
    }
    schedule.rounds = rounds;
    return 0;
}

} // namespace

int aesEncryptKey128(const u8* key, SAesKeySchedule& schedule) { return expandKey<4>(key, schedule); }
int aesEncryptKey192(const u8* key, SAesKeySchedule& schedule) { return expandKey<6>(key, schedule); }
int aesEncryptKey256(const u8* key, SAesKeySchedule& schedule) { return expandKey<8>(key, schedule); }

int aesEncryptKey(const u8* key, u32 keyLength, SAesKeySchedule& schedule)
{
    // The length may be given in bytes or in bits. Any other value returns -1 and leaves the
    // schedule untouched.
    switch (keyLength)
    {
    case 16:
    case 128:
        return aesEncryptKey128(key, schedule);
    case 24:
    case 192:
        return aesEncryptKey192(key, schedule);
    case 32:
    case 256:
        return aesEncryptKey256(key, schedule);
    default:
        return -1;
    }
}

int aesEncryptBlock(const u8* in, u8* out, const SAesKeySchedule& schedule)
{
    const u32 rounds = schedule.rounds;
    if (rounds != 10 && rounds != 12 && rounds != 14)
        return -1;
    const u32* key = schedule.words;
    const auto& t = Tables.round;
    u32 s[4];
    // The whole block is loaded before anything is stored, so in and out may be the same buffer.
    for (int i = 0; i < 4; ++i)
        s[i] = core::loadU32BE(in + 4 * i) ^ key[i];
    for (u32 round = 1; round < rounds; ++round)
    {
        key += 4;
        u32 next[4];
        // Row r of column i comes from column i + r, which is the row shift. Each new column needs
        // bytes of all four old ones, so s is replaced only once next is complete.
        for (int i = 0; i < 4; ++i)
            next[i] = t[0][s[i] >> 24] ^ t[1][s[(i + 1) & 3] >> 16 & 0xFF] ^ t[2][s[(i + 2) & 3] >> 8 & 0xFF] ^
                      t[3][s[(i + 3) & 3] & 0xFF] ^ key[i];
        for (int i = 0; i < 4; ++i)
            s[i] = next[i];
    }
    key += 4;
    const auto& sbox = Tables.sbox;
    for (int i = 0; i < 4; ++i)
    {
        // The last round mixes no columns, so it takes plain sbox bytes instead of the round
        // tables.
        const u32 word = u32(sbox[s[i] >> 24]) << 24 | u32(sbox[s[(i + 1) & 3] >> 16 & 0xFF]) << 16 |
                         u32(sbox[s[(i + 2) & 3] >> 8 & 0xFF]) << 8 | u32(sbox[s[(i + 3) & 3] & 0xFF]);
        core::storeU32BE(out + 4 * i, word ^ key[i]);
    }
    return 0;
}

} // namespace kel::io
