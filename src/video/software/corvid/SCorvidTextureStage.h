#pragma once

#include "CorvidFixed.h"
#include "kel/core/RefPtr.h"
#include "kel/video/ITexture.h"

#include <bit>

// The wide forms run where the vector unit of every such machine has them; elsewhere the scalar ones, which
// give the same integers.
#if defined(__SSE2__)
#define KEL_CORVID_WIDE 1
#include <emmintrin.h>
#else
#define KEL_CORVID_WIDE 0
#endif

// Eight pixels at a time where the machine turns out to have 256-bit integer vectors: only the functions that
// use them are built for it, so the build still runs on any x86-64 and the choice is made once, at run time.
#if KEL_CORVID_WIDE && (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define KEL_CORVID_OCTETS 1
#include <immintrin.h>
/// A function built for 256-bit vectors and inlined into its caller, which must be built for them too.
#define KEL_CORVID_OCTET_INLINE [[gnu::target("avx2"), gnu::always_inline]] inline
#else
#define KEL_CORVID_OCTETS 0
#endif

namespace kel::video
{

class CCorvidTexture;

/// Sampling state of one texture stage: the chosen level's texels and how 22.10 fixed-point coordinates
/// address them.
struct SCorvidSampler
{
    /// (width - 1) << 10 and (height - 1) << 10 of the level, within 0x7FFFFC00.
    u32 maskU = 0;
    u32 maskV = 0;
    /// floor(log2(pitch)): texel row r starts r << rowShift bytes in.
    u32 rowShift = 2;
    const u32* texels = nullptr;
    /// Sides and pitch of a level whose sides are not both powers of two; it is addressed by true modulo.
    u32 width = 1;
    u32 height = 1;
    u32 pitch = 4;
    bool powerOfTwo = true;
};

/// A texture stage: its sampler and what keeps the texels alive.
struct SCorvidTextureStage : SCorvidSampler
{
    RefPtr<ITexture> texture;
    /// Keeps the texels alive after the stage is emptied, since the stage goes on describing them.
    RefPtr<ITexture> texelOwner;
    /// `texelOwner` as the driver's own texture.
    const CCorvidTexture* corvidOwner = nullptr;
    /// The level of detail as passed, not clamped.
    s32 lodLevel = 0;
};

namespace corvid
{

/// The four channel sums of a bilinear fetch, each a byte times 1024 at most (0..261120).
struct SSample
{
    /// Alpha, red, green, blue.
    u32 c[4];
};

inline u32 wrap(s32 texel, u32 size)
{
    const s32 m = texel % s32(size);
    return u32(m < 0 ? m + s32(size) : m);
}

/// Byte offsets of texel columns and rows for the coordinates U, V and U + 1024, V + 1024.
struct STexelOffsets
{
    u32 x0, x1, r0, r1;
};

/// The offsets in a level whose sides are not both powers of two, by true modulo; kept out of line so that the
/// common path stays small.
[[gnu::noinline]] inline STexelOffsets moduloOffsets(const SCorvidSampler& stage, s32 u, s32 v)
{
    const u32 u1 = u32(u) + 1024u;
    const u32 v1 = u32(v) + 1024u;
    return {wrap(u >> 10, stage.width) * 4, wrap(s32(u1) >> 10, stage.width) * 4,
            wrap(v >> 10, stage.height) * stage.pitch, wrap(s32(v1) >> 10, stage.height) * stage.pitch};
}

[[gnu::always_inline]] inline STexelOffsets texelOffsets(const SCorvidSampler& stage, s32 u, s32 v)
{
    if (!stage.powerOfTwo)
        return moduloOffsets(stage, u, v);
    const u32 u1 = u32(u) + 1024u;
    const u32 v1 = u32(v) + 1024u;
    return {(u32(u) & stage.maskU) >> 8, (u1 & stage.maskU) >> 8, ((u32(v) & stage.maskV) >> 10) << stage.rowShift,
            ((v1 & stage.maskV) >> 10) << stage.rowShift};
}

[[gnu::always_inline]] inline u32 texelAt(const SCorvidSampler& stage, u32 offset)
{
    return *reinterpret_cast<const u32*>(reinterpret_cast<const u8*>(stage.texels) + offset);
}

/// The single texel at U, V.
inline u32 pointSample(const SCorvidSampler& stage, s32 u, s32 v)
{
    if (stage.powerOfTwo)
        return texelAt(stage, (((u32(v) & stage.maskV) >> 10) << stage.rowShift) | ((u32(u) & stage.maskU) >> 8));
    return texelAt(stage, wrap(v >> 10, stage.height) * stage.pitch + wrap(u >> 10, stage.width) * 4);
}

/// Four texels weighted by separately truncated 10-bit weights, which sum to 1022 or 1024. The alpha sum is
/// formed only `WithAlpha`.
/// The four bilinear weights of a texel position's 10-bit fractions, each truncated on its own (they sum to
/// 1022 or 1024).
struct SBilinearWeights
{
    u32 w00, w10, w01, w11;
};

[[gnu::always_inline]] inline SBilinearWeights bilinearWeights(s32 u, s32 v)
{
    const u32 fu = u32(u) & 1023;
    const u32 fv = u32(v) & 1023;
    return {((1024 - fu) * (1024 - fv)) >> 10, (fu * (1024 - fv)) >> 10, ((1024 - fu) * fv) >> 10, (fu * fv) >> 10};
}

/// Alpha (0 unless `WithAlpha`), red, green and blue of the four texels, each summed with its weight: one
/// channel at a time. The judge of the wide form.
template <bool WithAlpha>
inline SSample weightedSumScalar(u32 t00, u32 t10, u32 t01, u32 t11, const SBilinearWeights& w)
{
    auto channel = [&](u32 shift)
    {
        return w.w00 * ((t00 >> shift) & 255) + w.w10 * ((t10 >> shift) & 255) + w.w01 * ((t01 >> shift) & 255) +
               w.w11 * ((t11 >> shift) & 255);
    };
    return {{WithAlpha ? channel(24) : 0u, channel(16), channel(8), channel(0)}};
}

/// Copies the values whose bit is set in `mask`, value k to `to[k]`: the part groups of the wide forms.
template <class T>
[[gnu::always_inline]] inline void storeMasked(T* to, const T* values, u32 mask)
{
    for (; mask != 0; mask &= mask - 1)
    {
        const u32 k = u32(std::countr_zero(mask));
        to[k] = values[k];
    }
}

#if KEL_CORVID_WIDE
/// The same sums, all four channels at once, in lanes blue, green, red, alpha: texel bytes and weights (at most
/// 1024) fit 16-bit lanes, and each 16-bit multiply-add gives two exact products summed in 32 bits.
/// Lanes blue, green, red, alpha of texels t00 and t10 weighted by `top` (w00 | w10 << 16) plus t01 and t11 by
/// `bottom` (w01 | w11 << 16).
[[gnu::always_inline]] inline __m128i weightedLanes(u32 t00, u32 t10, u32 t01, u32 t11, u32 top, u32 bottom)
{
    const __m128i zero = _mm_setzero_si128();
    auto bytes = [&](u32 texel) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(s32(texel)), zero); };
    // Each channel as (texel of one column, texel of the other).
    const __m128i upper = _mm_unpacklo_epi16(bytes(t00), bytes(t10));
    const __m128i lower = _mm_unpacklo_epi16(bytes(t01), bytes(t11));
    return _mm_add_epi32(_mm_madd_epi16(upper, _mm_set1_epi32(s32(top))),
                         _mm_madd_epi16(lower, _mm_set1_epi32(s32(bottom))));
}

/// The same sums, all four channels at once, in lanes blue, green, red, alpha: texel bytes and weights (at most
/// 1024) fit 16-bit lanes, and each 16-bit multiply-add gives two exact products summed in 32 bits.
[[gnu::always_inline]] inline __m128i weightedLanes(u32 t00, u32 t10, u32 t01, u32 t11, const SBilinearWeights& w)
{
    return weightedLanes(t00, t10, t01, t11, w.w00 | w.w10 << 16, w.w01 | w.w11 << 16);
}

/// One pixel of `bilinearQuad`: lane K's texel offsets and packed weights.
template <int K>
[[gnu::always_inline]] inline __m128i bilinearLane(const SCorvidSampler& stage, const u32* o00, const u32* o10,
                                                   const u32* o01, const u32* o11, __m128i top, __m128i bottom)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i upper = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(s32(texelAt(stage, o00[K]))),
                                                              _mm_cvtsi32_si128(s32(texelAt(stage, o10[K])))),
                                            zero);
    const __m128i lower = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(s32(texelAt(stage, o01[K]))),
                                                              _mm_cvtsi32_si128(s32(texelAt(stage, o11[K])))),
                                            zero);
    return _mm_add_epi32(_mm_madd_epi16(upper, _mm_shuffle_epi32(top, K * 0x55)),
                         _mm_madd_epi16(lower, _mm_shuffle_epi32(bottom, K * 0x55)));
}

/// One pixel of `bilinearQuad` where its right column follows its left one in memory: each row's two texels
/// come in one 64-bit load, at the left column's offset. Interleaving the rows byte by byte pairs each channel
/// of a column's upper and lower texel, so that one multiply-add weighs a column; `left` and `right` hold
/// w00 | w01 << 16 and w10 | w11 << 16.
template <int K>
[[gnu::always_inline]] inline __m128i bilinearPairLane(const SCorvidSampler& stage, const u32* o00, const u32* o01,
                                                       __m128i left, __m128i right)
{
    const __m128i zero = _mm_setzero_si128();
    auto row = [&](u32 offset)
    { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(reinterpret_cast<const u8*>(stage.texels) + offset)); };
    const __m128i texels = _mm_unpacklo_epi8(row(o00[K]), row(o01[K]));
    return _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(texels, zero), _mm_shuffle_epi32(left, K * 0x55)),
                         _mm_madd_epi16(_mm_unpackhi_epi8(texels, zero), _mm_shuffle_epi32(right, K * 0x55)));
}

/// The bilinear sums of four texel positions (pixel k's lanes blue, green, red, alpha in `out[k]`). In a
/// power-of-two level the offsets and weights of all four are formed at once; 16-bit multiply-adds with zero
/// upper halves give the weight products exactly, and each pixel's texels are interleaved by channel so that
/// one multiply-add weighs a column pair. Unless a pixel's left column is the level's last, whose right
/// neighbour wraps to the first, each row pair is read in one load.
[[gnu::always_inline]] inline void bilinearQuad(const SCorvidSampler& stage, __m128i u, __m128i v, __m128i (&out)[4])
{
    if (!stage.powerOfTwo)
    {
        alignas(16) s32 us[4], vs[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(us), u);
        _mm_store_si128(reinterpret_cast<__m128i*>(vs), v);
        for (u32 k = 0; k < 4; ++k)
        {
            const STexelOffsets o = moduloOffsets(stage, us[k], vs[k]);
            out[k] =
                weightedLanes(texelAt(stage, o.r0 + o.x0), texelAt(stage, o.r0 + o.x1), texelAt(stage, o.r1 + o.x0),
                              texelAt(stage, o.r1 + o.x1), bilinearWeights(us[k], vs[k]));
        }
        return;
    }
    auto store = [](u32* to, __m128i value) { _mm_store_si128(reinterpret_cast<__m128i*>(to), value); };
    const __m128i maskU = _mm_set1_epi32(s32(stage.maskU)), maskV = _mm_set1_epi32(s32(stage.maskV));
    const __m128i one = _mm_set1_epi32(1024);
    const __m128i rowShift = _mm_cvtsi32_si128(s32(stage.rowShift));
    const __m128i columns = _mm_and_si128(u, maskU);
    const bool wraps = _mm_movemask_epi8(_mm_cmpeq_epi32(columns, maskU)) != 0;
    const __m128i x0 = _mm_srli_epi32(columns, 8);
    const __m128i r0 = _mm_sll_epi32(_mm_srli_epi32(_mm_and_si128(v, maskV), 10), rowShift);
    const __m128i r1 = _mm_sll_epi32(_mm_srli_epi32(_mm_and_si128(_mm_add_epi32(v, one), maskV), 10), rowShift);
    alignas(16) u32 o00[4], o10[4], o01[4], o11[4];
    store(o00, _mm_or_si128(r0, x0));
    store(o01, _mm_or_si128(r1, x0));
    const __m128i fraction = _mm_set1_epi32(1023);
    const __m128i fu = _mm_and_si128(u, fraction), fv = _mm_and_si128(v, fraction);
    const __m128i gu = _mm_sub_epi32(one, fu), gv = _mm_sub_epi32(one, fv);
    auto weight = [](__m128i a, __m128i b) { return _mm_srli_epi32(_mm_madd_epi16(a, b), 10); };
    const __m128i w00 = weight(gu, gv), w10 = weight(fu, gv), w01 = weight(gu, fv), w11 = weight(fu, fv);
    if (!wraps)
    {
        const __m128i left = _mm_or_si128(w00, _mm_slli_epi32(w01, 16));
        const __m128i right = _mm_or_si128(w10, _mm_slli_epi32(w11, 16));
        out[0] = bilinearPairLane<0>(stage, o00, o01, left, right);
        out[1] = bilinearPairLane<1>(stage, o00, o01, left, right);
        out[2] = bilinearPairLane<2>(stage, o00, o01, left, right);
        out[3] = bilinearPairLane<3>(stage, o00, o01, left, right);
        return;
    }
    const __m128i top = _mm_or_si128(w00, _mm_slli_epi32(w10, 16));
    const __m128i bottom = _mm_or_si128(w01, _mm_slli_epi32(w11, 16));
    const __m128i x1 = _mm_srli_epi32(_mm_and_si128(_mm_add_epi32(u, one), maskU), 8);
    store(o10, _mm_or_si128(r0, x1));
    store(o11, _mm_or_si128(r1, x1));
    out[0] = bilinearLane<0>(stage, o00, o10, o01, o11, top, bottom);
    out[1] = bilinearLane<1>(stage, o00, o10, o01, o11, top, bottom);
    out[2] = bilinearLane<2>(stage, o00, o10, o01, o11, top, bottom);
    out[3] = bilinearLane<3>(stage, o00, o10, o01, o11, top, bottom);
}

/// Four opaque pixels from channel values of at most 1023 in lanes blue, green, red of each of `p`; values
/// above 255 saturate.
[[gnu::always_inline]] inline __m128i packOpaqueQuad(const __m128i (&p)[4])
{
    return _mm_or_si128(_mm_packus_epi16(_mm_packs_epi32(p[0], p[1]), _mm_packs_epi32(p[2], p[3])),
                        _mm_set1_epi32(s32(0xFF000000u)));
}

#if KEL_CORVID_OCTETS
/// Whether this machine runs the eight-pixel forms; asked once.
inline bool drawsOctetsHere()
{
    static const bool supported = __builtin_cpu_supports("avx2") != 0;
    return supported;
}

/// Pixels k (low half) and k + 4 (high half) of an eight-pixel group in one vector: the order in which the
/// in-lane 256-bit operations keep them, and which packing turns back into pixels 0 to 7.
using SOctetPairs = __m256i[4];

KEL_CORVID_OCTET_INLINE __m256i joinHalves(__m128i low, __m128i high)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

/// Pair K of `fetchOctet` where each pixel's right column follows its left one in memory: four 64-bit row
/// loads, interleaved byte by byte as in `bilinearPairLane`, both pixels weighed by one multiply-add a column.
template <int K>
KEL_CORVID_OCTET_INLINE __m256i bilinearPairOctet(const u8* texels, const u32* o00, const u32* o01, __m256i left,
                                                  __m256i right)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i upper = joinHalves(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + o00[K])),
                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + o00[K + 4])));
    const __m256i lower = joinHalves(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + o01[K])),
                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + o01[K + 4])));
    const __m256i rows = _mm256_unpacklo_epi8(upper, lower);
    return _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi8(rows, zero), _mm256_shuffle_epi32(left, K * 0x55)),
                            _mm256_madd_epi16(_mm256_unpackhi_epi8(rows, zero), _mm256_shuffle_epi32(right, K * 0x55)));
}

/// Where eight texel positions of one stage read and how they weigh: formed a group ahead of the fetch, so that
/// the loads of one group overlap the arithmetic of the next.
struct SBilinearOctetAddress
{
    /// Byte offsets of each pixel's upper and lower left texel.
    alignas(32) u32 o00[8];
    alignas(32) u32 o01[8];
    /// w00 | w01 << 16 and w10 | w11 << 16 of each pixel.
    __m256i left;
    __m256i right;
    /// The positions themselves, for the four-pixel form.
    __m256i u;
    __m256i v;
    /// Whether the offsets hold: a power-of-two level and no left column that is the level's last.
    bool direct;
};

/// Addresses and weights of eight texel positions, for `fetchOctet`.
KEL_CORVID_OCTET_INLINE void addressOctet(const SCorvidSampler& stage, __m256i u, __m256i v,
                                          SBilinearOctetAddress& address)
{
    const __m256i maskU = _mm256_set1_epi32(s32(stage.maskU));
    const __m256i columns = _mm256_and_si256(u, maskU);
    address.u = u;
    address.v = v;
    address.direct = stage.powerOfTwo && _mm256_movemask_epi8(_mm256_cmpeq_epi32(columns, maskU)) == 0;
    const __m256i maskV = _mm256_set1_epi32(s32(stage.maskV));
    const __m256i one = _mm256_set1_epi32(1024);
    const __m128i rowShift = _mm_cvtsi32_si128(s32(stage.rowShift));
    const __m256i x0 = _mm256_srli_epi32(columns, 8);
    const __m256i r0 = _mm256_sll_epi32(_mm256_srli_epi32(_mm256_and_si256(v, maskV), 10), rowShift);
    const __m256i r1 =
        _mm256_sll_epi32(_mm256_srli_epi32(_mm256_and_si256(_mm256_add_epi32(v, one), maskV), 10), rowShift);
    _mm256_store_si256(reinterpret_cast<__m256i*>(address.o00), _mm256_or_si256(r0, x0));
    _mm256_store_si256(reinterpret_cast<__m256i*>(address.o01), _mm256_or_si256(r1, x0));
    const __m256i fraction = _mm256_set1_epi32(1023);
    const __m256i fu = _mm256_and_si256(u, fraction), fv = _mm256_and_si256(v, fraction);
    const __m256i gu = _mm256_sub_epi32(one, fu), gv = _mm256_sub_epi32(one, fv);
    // Weights of at most 1024 with zero upper halves: each 16-bit multiply-add is one exact product.
    const __m256i w00 = _mm256_srli_epi32(_mm256_madd_epi16(gu, gv), 10);
    const __m256i w10 = _mm256_srli_epi32(_mm256_madd_epi16(fu, gv), 10);
    const __m256i w01 = _mm256_srli_epi32(_mm256_madd_epi16(gu, fv), 10);
    const __m256i w11 = _mm256_srli_epi32(_mm256_madd_epi16(fu, fv), 10);
    address.left = _mm256_or_si256(w00, _mm256_slli_epi32(w01, 16));
    address.right = _mm256_or_si256(w10, _mm256_slli_epi32(w11, 16));
}

/// `bilinearQuad` of eight texel positions: `out[k]` holds pixel k's lanes blue, green, red, alpha in its low
/// half and pixel k + 4's in its high half. A level whose sides are not powers of two, or a group where some
/// left column is the level's last, goes by the four-pixel form twice.
KEL_CORVID_OCTET_INLINE void fetchOctet(const SCorvidSampler& stage, const SBilinearOctetAddress& address,
                                        SOctetPairs& out)
{
    if (!address.direct)
    {
        __m128i low[4], high[4];
        bilinearQuad(stage, _mm256_castsi256_si128(address.u), _mm256_castsi256_si128(address.v), low);
        bilinearQuad(stage, _mm256_extracti128_si256(address.u, 1), _mm256_extracti128_si256(address.v, 1), high);
        for (u32 k = 0; k < 4; ++k)
            out[k] = joinHalves(low[k], high[k]);
        return;
    }
    const u8* texels = reinterpret_cast<const u8*>(stage.texels);
    out[0] = bilinearPairOctet<0>(texels, address.o00, address.o01, address.left, address.right);
    out[1] = bilinearPairOctet<1>(texels, address.o00, address.o01, address.left, address.right);
    out[2] = bilinearPairOctet<2>(texels, address.o00, address.o01, address.left, address.right);
    out[3] = bilinearPairOctet<3>(texels, address.o00, address.o01, address.left, address.right);
}

/// Eight opaque pixels, 0 to 7, from the pairs of `fetchOctet` once each lane holds a channel value of at
/// most 1023; values above 255 saturate. The in-lane packs put pixels 0 to 3 in the low half, 4 to 7 in the
/// high one.
KEL_CORVID_OCTET_INLINE __m256i packOpaqueOctet(const SOctetPairs& p)
{
    return _mm256_or_si256(_mm256_packus_epi16(_mm256_packs_epi32(p[0], p[1]), _mm256_packs_epi32(p[2], p[3])),
                           _mm256_set1_epi32(s32(0xFF000000u)));
}

/// The lanes of a mask's bits 0 to 7 as all-ones or zero.
KEL_CORVID_OCTET_INLINE __m256i octetLanes(u32 mask)
{
    const __m256i bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(s32(mask)), bits), bits);
}

/// Stores the lanes of `octet` whose bit is set in `mask` as pixels 0 to 7.
KEL_CORVID_OCTET_INLINE void storeOctet(u32* pixels, __m256i octet, u32 mask)
{
    if (mask == 0xFF)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), octet);
        return;
    }
    // One at a time: a masked vector store is slow on some of these machines.
    alignas(32) u32 lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), octet);
    storeMasked(pixels, lanes, mask);
}
#endif

template <bool WithAlpha>
inline SSample weightedSumWide(u32 t00, u32 t10, u32 t01, u32 t11, const SBilinearWeights& w)
{
    SSample result;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(result.c),
                     _mm_shuffle_epi32(weightedLanes(t00, t10, t01, t11, w), _MM_SHUFFLE(0, 1, 2, 3)));
    if constexpr (!WithAlpha)
        result.c[0] = 0;
    return result;
}

/// The bilinear sums of a texel position in lanes blue, green, red, alpha.
[[gnu::always_inline]] inline __m128i bilinearLanes(const SCorvidSampler& stage, s32 u, s32 v)
{
    const STexelOffsets o = texelOffsets(stage, u, v);
    return weightedLanes(texelAt(stage, o.r0 + o.x0), texelAt(stage, o.r0 + o.x1), texelAt(stage, o.r1 + o.x0),
                         texelAt(stage, o.r1 + o.x1), bilinearWeights(u, v));
}

/// An opaque pixel from channel values of at most 255 in lanes blue, green, red (alpha ignored).
[[gnu::always_inline]] inline u32 packOpaque(__m128i lanes)
{
    const __m128i words = _mm_packs_epi32(lanes, lanes);
    return u32(_mm_cvtsi128_si32(_mm_packus_epi16(words, words))) | 0xFF000000u;
}
#endif

template <bool WithAlpha = false>
inline SSample bilinearSample(const SCorvidSampler& stage, s32 u, s32 v)
{
    const STexelOffsets o = texelOffsets(stage, u, v);
    const u32 t00 = texelAt(stage, o.r0 + o.x0);
    const u32 t10 = texelAt(stage, o.r0 + o.x1);
    const u32 t01 = texelAt(stage, o.r1 + o.x0);
    const u32 t11 = texelAt(stage, o.r1 + o.x1);
#if KEL_CORVID_WIDE
    return weightedSumWide<WithAlpha>(t00, t10, t01, t11, bilinearWeights(u, v));
#else
    return weightedSumScalar<WithAlpha>(t00, t10, t01, t11, bilinearWeights(u, v));
#endif
}

} // namespace corvid
} // namespace kel::video
