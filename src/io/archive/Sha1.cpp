/*
 * Computes SHA-1 digests and builds HMAC-SHA1 and PBKDF2 on top of them. A digest runs from
 * sha1Begin through any number of sha1Update calls to sha1End, and the last two pass full 64-byte
 * blocks to sha1Compress. An HMAC takes its key pieces first and its message after them; the first
 * message call, or the end, fixes the key. PBKDF2 keys one HMAC state, copies it for each round
 * and wipes its working memory when done.
 */
#include "io/archive/Sha1.h"

#include "kel/core/byteswap.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kel::io
{

void sha1Begin(SSha1Context& context)
{
    // The block buffer needs no clearing: a count of 0 marks it as empty, and bytes are written
    // there before they are hashed.
    context.byteCount = 0;
    context.state[0] = 0x67452301;
    context.state[1] = 0xEFCDAB89;
    context.state[2] = 0x98BADCFE;
    context.state[3] = 0x10325476;
    context.state[4] = 0xC3D2E1F0;
}

void sha1Compress(SSha1Context& context)
{
    u32 w[80];
    for (size_t i = 0; i < 16; ++i)
        w[i] = core::loadU32BE(context.block + 4 * i);
    // Each later word mixes four earlier ones, the nearest three places back, so the words must be
    // made in rising order.
    for (size_t i = 16; i < 80; ++i)
        w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    u32 a = context.state[0], b = context.state[1], c = context.state[2], d = context.state[3], e = context.state[4];
    for (size_t i = 0; i < 80; ++i)
    {
        u32 f, k;
        if (i < 20)
        {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        }
        else if (i < 40)
        {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        }
        else if (i < 60)
        {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        }
        else
        {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const u32 t = std::rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = t;
    }
    // The rounds work on copies because their result is added to the old chaining values, which
    // must still be intact here.
    context.state[0] += a;
    context.state[1] += b;
    context.state[2] += c;
    context.state[3] += d;
    context.state[4] += e;
    // The schedule begins with the raw block, which for an HMAC can be the padded key.
    secureZero(w, sizeof w);
}

void sha1Update(SSha1Context& context, std::span<const u8> data)
{
    while (!data.empty())
    {
        // The fill level of the block follows from byteCount, so no second counter is kept. With
        // 40 bytes held, 100 new ones go in as 24, 64 and 12: two blocks are folded and 12 bytes
        // wait for the next call.
        const size_t used = size_t(context.byteCount % Sha1BlockSize);
        const size_t count = std::min(data.size(), Sha1BlockSize - used);
        std::memcpy(context.block + used, data.data(), count);
        context.byteCount += count;
        data = data.subspan(count);
        if (used + count == Sha1BlockSize)
            sha1Compress(context);
    }
}

void sha1End(SSha1Context& context, std::span<u8, Sha1DigestSize> digest)
{
    // The length field counts message bits only; the padding below goes straight into the block
    // and never into byteCount.
    const u64 bitCount = context.byteCount * 8;
    size_t used = size_t(context.byteCount % Sha1BlockSize);
    context.block[used++] = 0x80;
    // The last 8 bytes belong to the length. With 55 bytes held, `used` is now 56 and one block is
    // enough; with 56 it is 57, so this block is zero-filled and folded, and the length goes into
    // a further one.
    if (used > Sha1BlockSize - 8)
    {
        std::memset(context.block + used, 0, Sha1BlockSize - used);
        sha1Compress(context);
        used = 0;
    }
    std::memset(context.block + used, 0, Sha1BlockSize - 8 - used);
    core::storeU32BE(context.block + 56, u32(bitCount >> 32));
    core::storeU32BE(context.block + 60, u32(bitCount));
    sha1Compress(context);
    for (size_t i = 0; i < 5; ++i)
        core::storeU32BE(digest.data() + 4 * i, context.state[i]);
}

SSha1Digest sha1(std::span<const u8> data)
{
    SSha1Context context;
    sha1Begin(context);
    sha1Update(context, data);
    SSha1Digest digest;
    sha1End(context, digest);
    return digest;
}

// All zero is the starting state, with keyLength 0 for an empty key. The inner hash is begun
// later, when the key outgrows a block or is complete.
void hmacSha1Begin(SHmacSha1Context& context) { secureZero(&context, sizeof context); }

int hmacSha1Key(SHmacSha1Context& context, std::span<const u8> key)
{
    if (context.keyLength < 0)
        return -1;
    const size_t length = size_t(context.keyLength);
    // Pieces of 40 and 30 bytes make 70: the 40 stored bytes are hashed first, then the 30, and
    // later pieces go straight to the hash. A key of exactly 64 bytes is still stored as it is.
    if (length + key.size() > Sha1BlockSize)
    {
        // A key longer than a block is replaced by its digest; from here on it is hashed as it comes.
        if (length <= Sha1BlockSize)
        {
            sha1Begin(context.hash);
            sha1Update(context.hash, std::span(context.keyBlock, length));
        }
        sha1Update(context.hash, key);
    }
    else
    {
        std::copy(key.begin(), key.end(), context.keyBlock + length);
    }
    // Hashed key bytes are counted too, since a total above 64 tells completeKey to take the
    // digest as the key.
    context.keyLength += s32(key.size());
    return 0;
}

static void completeKey(SHmacSha1Context& context)
{
    // Both the data and the end call come through here, so a second pass must not pad the key
    // again.
    if (context.keyLength < 0)
        return;
    size_t length = size_t(context.keyLength);
    if (length > Sha1BlockSize)
    {
        sha1End(context.hash, std::span<u8, Sha1DigestSize>(context.keyBlock, Sha1DigestSize));
        length = Sha1DigestSize;
    }
    // For a hashed key this also clears the stored key bytes that lie behind the 20-byte digest.
    std::memset(context.keyBlock + length, 0, Sha1BlockSize - length);
    for (u8& byte : context.keyBlock)
        byte ^= 0x36;
    sha1Begin(context.hash);
    sha1Update(context.hash, context.keyBlock);
    context.keyLength = -1;
}

void hmacSha1Data(SHmacSha1Context& context, std::span<const u8> data)
{
    completeKey(context);
    sha1Update(context.hash, data);
}

void hmacSha1End(SHmacSha1Context& context, std::span<u8> mac)
{
    completeKey(context);
    SSha1Digest inner;
    sha1End(context.hash, inner);
    // 0x36 ^ 0x6A is 0x5C: the inner pad becomes the outer one.
    for (u8& byte : context.keyBlock)
        byte ^= 0x36 ^ 0x5C;
    // The same hash context serves the outer digest, so the inner one must be finished and saved
    // before this.
    sha1Begin(context.hash);
    sha1Update(context.hash, context.keyBlock);
    sha1Update(context.hash, inner);
    SSha1Digest outer;
    sha1End(context.hash, outer);
    std::copy_n(outer.begin(), std::min(mac.size(), Sha1DigestSize), mac.begin());
    secureZero(inner.data(), inner.size());
    secureZero(outer.data(), outer.size());
}

SSha1Digest hmacSha1(std::span<const u8> key, std::span<const u8> data)
{
    SHmacSha1Context context;
    hmacSha1Begin(context);
    hmacSha1Key(context, key);
    hmacSha1Data(context, data);
    SSha1Digest mac;
    hmacSha1End(context, mac);
    secureZero(&context, sizeof context);
    return mac;
}

void pbkdf2HmacSha1(std::span<const u8> password, std::span<const u8> salt, u32 iterations, std::span<u8> key)
{
    // The keyed state is made once, with its inner pad already hashed, and copied for every round.
    SHmacSha1Context keyed;
    hmacSha1Begin(keyed);
    hmacSha1Key(keyed, password);
    // The empty message completes the key without adding any message bytes.
    hmacSha1Data(keyed, {});

    SHmacSha1Context round;
    SSha1Digest u, block;
    for (u32 index = 1; !key.empty(); ++index)
    {
        u8 counter[4];
        core::storeU32BE(counter, index);
        // Finishing an HMAC turns its key block into the outer pad, so each round needs a fresh
        // copy.
        round = keyed;
        hmacSha1Data(round, salt);
        hmacSha1Data(round, counter);
        hmacSha1End(round, u);
        block = u;
        // The value above is the first round: 1000 iterations make 999 passes here, and 0 gives
        // the same result as 1.
        for (u32 i = 1; i < iterations; ++i)
        {
            round = keyed;
            hmacSha1Data(round, u);
            hmacSha1End(round, u);
            for (size_t j = 0; j < Sha1DigestSize; ++j)
                block[j] ^= u[j];
        }
        // The last block may be cut: a 34-byte key takes 20 bytes from block 1 and 14 from block
        // 2.
        const size_t count = std::min(key.size(), Sha1DigestSize);
        std::copy_n(block.begin(), count, key.begin());
        key = key.subspan(count);
    }
    secureZero(&keyed, sizeof keyed);
    secureZero(&round, sizeof round);
    secureZero(u.data(), u.size());
    secureZero(block.data(), block.size());
}

} // namespace kel::io
