#pragma once

#include "CorvidRaster.h"

namespace kel::video::corvid
{

/// The per-pixel combines. Each `apply` reads the interpolated attributes and the destination pixel and
/// returns false where it leaves the pixel (and its depth) alone. Channel index 1, 2, 3 is red, green, blue.

inline f32 perspective(const f32* v) { return 1024.0f / v[ATTRIBUTE_IW]; }

/// A vertex-colour factor, 0..1024 for 0..1; outside colours are kept to that range.
inline s32 colorFactor(const f32* v, u32 channel, f32 s)
{
    return clampS32(truncToS32(v[ATTRIBUTE_ALPHA + channel] * s), 0, 1024);
}

inline u32 channelOf(u32 pixel, u32 channel) { return (pixel >> (24 - 8 * channel)) & 255; }

template <bool WithAlpha = false>
SSample bilinear(const SShadeContext& context, u32 stage, const f32* v, f32 s)
{
    const u32 u = ATTRIBUTE_U0 + 2 * stage;
    return bilinearSample<WithAlpha>(context.stages[stage], truncToS32(v[u] * s), truncToS32(v[u + 1] * s));
}

inline u32 point(const SShadeContext& context, u32 stage, const f32* v, f32 s)
{
    const u32 u = ATTRIBUTE_U0 + 2 * stage;
    return pointSample(context.stages[stage], truncToS32(v[u] * s), truncToS32(v[u + 1] * s));
}

/// Packs three channels computed by `channel(index)` with the given alpha.
template <class F>
u32 packChannels(u32 alpha, F&& channel)
{
    return packColor(alpha, channel(1), channel(2), channel(3));
}

/// Packs an opaque pixel from both stages' bilinear sums: `channel(S0, S1, index, s)`.
template <class F>
bool twoTextures(const f32* v, u32& pixel, const SShadeContext& context, F&& channel)
{
    const f32 s = perspective(v);
    const SSample t0 = bilinear(context, 0, v, s);
    const SSample t1 = bilinear(context, 1, v, s);
    pixel = packChannels(255, [&](u32 i) { return channel(t0.c[i], t1.c[i], i, s); });
    return true;
}

#if KEL_CORVID_WIDE
inline __m128i bilinearLanes(const SShadeContext& context, u32 stage, const f32* v, f32 s)
{
    const u32 u = ATTRIBUTE_U0 + 2 * stage;
    return bilinearLanes(context.stages[stage], truncToS32(v[u] * s), truncToS32(v[u + 1] * s));
}

/// trunc(a x s) of four pixels, as `truncToS32` gives it one at a time.
inline __m128i truncatedProducts(__m128 a, __m128 s) { return _mm_cvttps_epi32(_mm_mul_ps(a, s)); }

/// `colorFactor` of four pixels: trunc(c x s) kept to 0..1024.
inline __m128i colorFactors(__m128 c, __m128 s)
{
    const __m128i x = _mm_cvttps_epi32(_mm_mul_ps(c, s));
    const __m128i positive = _mm_and_si128(x, _mm_cmpgt_epi32(x, _mm_setzero_si128()));
    const __m128i one = _mm_set1_epi32(1024);
    const __m128i above = _mm_cmpgt_epi32(positive, one);
    return _mm_or_si128(_mm_and_si128(above, one), _mm_andnot_si128(above, positive));
}

/// The nearest texels of four positions, pixel k in lane k.
inline __m128i pointQuad(const SCorvidSampler& stage, __m128i u, __m128i v)
{
    alignas(16) u32 offsets[4];
    if (!stage.powerOfTwo)
    {
        alignas(16) s32 us[4], vs[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(us), u);
        _mm_store_si128(reinterpret_cast<__m128i*>(vs), v);
        return _mm_set_epi32(s32(pointSample(stage, us[3], vs[3])), s32(pointSample(stage, us[2], vs[2])),
                             s32(pointSample(stage, us[1], vs[1])), s32(pointSample(stage, us[0], vs[0])));
    }
    const __m128i column = _mm_srli_epi32(_mm_and_si128(u, _mm_set1_epi32(s32(stage.maskU))), 8);
    const __m128i row = _mm_sll_epi32(_mm_srli_epi32(_mm_and_si128(v, _mm_set1_epi32(s32(stage.maskV))), 10),
                                      _mm_cvtsi32_si128(s32(stage.rowShift)));
    _mm_store_si128(reinterpret_cast<__m128i*>(offsets), _mm_or_si128(row, column));
    return _mm_set_epi32(s32(texelAt(stage, offsets[3])), s32(texelAt(stage, offsets[2])),
                         s32(texelAt(stage, offsets[1])), s32(texelAt(stage, offsets[0])));
}

/// Stores the lanes of `quad` whose bit is set in `mask` as pixels 0 to 3.
inline void storeQuad(u32* pixels, __m128i quad, u32 mask)
{
    if (mask == 0xF)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), quad);
        return;
    }
    alignas(16) u32 lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), quad);
    storeMasked(pixels, lanes, mask);
}

/// 1024 / (1/w) of four pixels.
inline __m128 perspective(const SQuadAttributes& a) { return _mm_div_ps(_mm_set1_ps(1024.0f), a[ATTRIBUTE_IW]); }
#endif

#if KEL_CORVID_OCTETS
/// 1024 / (1/w) of eight pixels.
KEL_CORVID_OCTET_INLINE __m256 perspective(const SOctetAttributes& a)
{
    return _mm256_div_ps(_mm256_set1_ps(1024.0f), a[ATTRIBUTE_IW]);
}

/// trunc(a x s) of eight pixels.
KEL_CORVID_OCTET_INLINE __m256i truncatedProducts(__m256 a, __m256 s)
{
    return _mm256_cvttps_epi32(_mm256_mul_ps(a, s));
}

/// `addressOctet` of eight pixels at stage `Stage`'s coordinates.
template <u32 Stage>
KEL_CORVID_OCTET_INLINE void addressOctet(const SShadeContext& context, const SOctetAttributes& a, __m256 s,
                                          SBilinearOctetAddress& address)
{
    constexpr u32 U = ATTRIBUTE_U0 + 2 * Stage;
    addressOctet(context.stages[Stage], truncatedProducts(a[U], s), truncatedProducts(a[U + 1], s), address);
}
#endif

/// A combine with a wide form runs it where the machine has one, else its scalar form.
template <class Combine>
struct WithWideForm
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
#if KEL_CORVID_WIDE
        return Combine::applyWide(v, pixel, context);
#else
        return Combine::applyScalar(v, pixel, context);
#endif
    }
};

/// Texel times vertex colour.
struct ShadeTexture : WithWideForm<ShadeTexture>
{
    static bool applyScalar(const f32* v, u32& pixel, const SShadeContext& context)
    {
        const f32 s = perspective(v);
        const SSample t = bilinear(context, 0, v, s);
        pixel = packChannels(255, [&](u32 i) { return ((t.c[i] * u32(colorFactor(v, i, s))) >> 20) & 255; });
        return true;
    }

#if KEL_CORVID_WIDE
    /// Sums of at most 261120 times factors of at most 1024 stay below 2^28, so the 32 x 32-bit products of the
    /// even and the odd lanes are exact and each shifted result is a byte. `f` holds the factors of blue,
    /// green and red.
    static __m128i channels(__m128i t, __m128i f)
    {
        const __m128i even = _mm_srli_epi64(_mm_mul_epu32(t, f), 20);
        const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(t, 32), _mm_srli_epi64(f, 32)), 20);
        return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
    }

    static bool applyWide(const f32* v, u32& pixel, const SShadeContext& context)
    {
        const f32 s = perspective(v);
        pixel =
            packOpaque(channels(bilinearLanes(context, 0, v, s),
                                _mm_set_epi32(0, colorFactor(v, 1, s), colorFactor(v, 2, s), colorFactor(v, 3, s))));
        return true;
    }

    [[gnu::always_inline]] static void applyQuad(const SQuadAttributes& a, u32* pixels, u32 mask,
                                                 const SShadeContext& context)
    {
        const __m128 s = perspective(a);
        const __m128i red = colorFactors(a[ATTRIBUTE_RED], s), green = colorFactors(a[ATTRIBUTE_GREEN], s);
        const __m128i blue = colorFactors(a[ATTRIBUTE_BLUE], s);
        // Each pixel's factors as blue, green, red, 0.
        const __m128i blueGreenLow = _mm_unpacklo_epi32(blue, green), blueGreenHigh = _mm_unpackhi_epi32(blue, green);
        const __m128i redLow = _mm_unpacklo_epi32(red, _mm_setzero_si128());
        const __m128i redHigh = _mm_unpackhi_epi32(red, _mm_setzero_si128());
        const __m128i factors[4] = {_mm_unpacklo_epi64(blueGreenLow, redLow), _mm_unpackhi_epi64(blueGreenLow, redLow),
                                    _mm_unpacklo_epi64(blueGreenHigh, redHigh),
                                    _mm_unpackhi_epi64(blueGreenHigh, redHigh)};
        __m128i t[4];
        bilinearQuad(context.stages[0], truncatedProducts(a[ATTRIBUTE_U0], s), truncatedProducts(a[ATTRIBUTE_V0], s),
                     t);
        for (u32 k = 0; k < 4; ++k)
            t[k] = channels(t[k], factors[k]);
        storeQuad(pixels, packOpaqueQuad(t), mask);
    }
#endif
};

/// The vertex colour alone.
struct ShadeGouraud
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext&)
    {
        const f32 w = 1.0f / v[ATTRIBUTE_IW];
        pixel = packChannels(255,
                             [&](u32 i)
                             {
                                 const f32 c = v[ATTRIBUTE_ALPHA + i] * w;
                                 return (u32(clampS32(truncToS32(c * 261120.0f), 0, 261120)) >> 10) & 255;
                             });
        return true;
    }
};

/// The nearest texel word as it stands, alpha included.
struct ShadeTexelCopy
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
        pixel = point(context, 0, v, perspective(v));
        return true;
    }
};

/// Destination plus texel (halved when `Half`), saturated.
template <bool Half>
struct ShadeAdd
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
        const SSample t = bilinear(context, 0, v, perspective(v));
        pixel = packChannels(255, [&](u32 i)
                             { return saturate(s32((Half ? t.c[i] >> 1 : t.c[i]) + (channelOf(pixel, i) << 10))); });
        return true;
    }
};

/// Destination plus texel times the vertex alpha.
struct ShadeVertexAlpha
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
        const f32 s = perspective(v);
        const SSample t = bilinear(context, 0, v, s);
        const u32 f = u32(colorFactor(v, 0, s));
        pixel =
            packChannels(255, [&](u32 i) { return saturate(s32(((t.c[i] * f) >> 10) + (channelOf(pixel, i) << 10))); });
        return true;
    }
};

/// Alpha test, then the destination moved towards texel times colour by the texel's alpha.
struct ShadeAlphaChannel
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
        const f32 s = perspective(v);
        const SSample t = bilinear<true>(context, 0, v, s);
        if (!(t.c[0] > context.alphaReference))
            return false;
        const s32 a = s32(t.c[0] >> 8);
        pixel = packChannels(u32(a) >> 2,
                             [&](u32 i)
                             {
                                 const s32 m = s32((u32(colorFactor(v, i, s)) * t.c[i]) >> 10);
                                 const s32 d = s32(channelOf(pixel, i) << 10);
                                 return u32(((((m - d) * a) >> 10) + d) >> 10) & 255;
                             });
        return true;
    }
};

/// Two textures multiplied, times 1, 2 or 4 and saturated.
template <u32 Factor>
struct ShadeModulate : WithWideForm<ShadeModulate<Factor>>
{
    static constexpr u32 Shift = Factor == 1 ? 24 : (Factor == 2 ? 23 : 22);

    static bool applyScalar(const f32* v, u32& pixel, const SShadeContext& context)
    {
        return twoTextures(v, pixel, context,
                           [](u32 s0, u32 s1, u32, f32) { return std::min(((s0 >> 2) * (s1 >> 2)) >> Shift, 255u); });
    }

#if KEL_CORVID_WIDE
    /// Quartered sums fit 16 bits, so one unsigned high multiply gives each product shifted by 16; saturating
    /// packs keep the result to 255.
    static __m128i channels(__m128i t0, __m128i t1)
    {
        return _mm_srli_epi32(_mm_mulhi_epu16(_mm_srli_epi32(t0, 2), _mm_srli_epi32(t1, 2)), Shift - 16);
    }

    static bool applyWide(const f32* v, u32& pixel, const SShadeContext& context)
    {
        const f32 s = perspective(v);
        pixel = packOpaque(channels(bilinearLanes(context, 0, v, s), bilinearLanes(context, 1, v, s)));
        return true;
    }

    [[gnu::always_inline]] static void applyQuad(const SQuadAttributes& a, u32* pixels, u32 mask,
                                                 const SShadeContext& context)
    {
        const __m128 s = perspective(a);
        __m128i t0[4], t1[4];
        bilinearQuad(context.stages[0], truncatedProducts(a[ATTRIBUTE_U0], s), truncatedProducts(a[ATTRIBUTE_V0], s),
                     t0);
        bilinearQuad(context.stages[1], truncatedProducts(a[ATTRIBUTE_U1], s), truncatedProducts(a[ATTRIBUTE_V1], s),
                     t1);
        for (u32 k = 0; k < 4; ++k)
            t0[k] = channels(t0[k], t1[k]);
        storeQuad(pixels, packOpaqueQuad(t0), mask);
    }
#endif

#if KEL_CORVID_OCTETS
    /// What eight pixels read, formed a group ahead.
    struct SOctetFetch
    {
        SBilinearOctetAddress stages[2];
    };

    KEL_CORVID_OCTET_INLINE static void prepareOctet(const SOctetAttributes& a, SOctetFetch& fetch,
                                                     const SShadeContext& context)
    {
        const __m256 s = perspective(a);
        addressOctet<0>(context, a, s, fetch.stages[0]);
        addressOctet<1>(context, a, s, fetch.stages[1]);
    }

    KEL_CORVID_OCTET_INLINE static void finishOctet(const SOctetFetch& fetch, u32* pixels, u32 mask,
                                                    const SShadeContext& context)
    {
        SOctetPairs t0, t1;
        fetchOctet(context.stages[0], fetch.stages[0], t0);
        fetchOctet(context.stages[1], fetch.stages[1], t1);
        for (u32 k = 0; k < 4; ++k)
            t0[k] = _mm256_srli_epi32(_mm256_mulhi_epu16(_mm256_srli_epi32(t0[k], 2), _mm256_srli_epi32(t1[k], 2)),
                                      Shift - 16);
        storeOctet(pixels, packOpaqueOctet(t0), mask);
    }
#endif
};

/// Two nearest texels multiplied, times 4 and saturated.
struct ShadeModulatePoint4
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
        const f32 s = perspective(v);
        const u32 t0 = point(context, 0, v, s);
        const u32 t1 = point(context, 1, v, s);
        pixel = packChannels(255, [&](u32 i) { return std::min((channelOf(t0, i) * channelOf(t1, i)) >> 6, 255u); });
        return true;
    }

#if KEL_CORVID_WIDE
    /// Bytes times bytes fit 16-bit lanes; shifted by 6 they stay below 1024, and the unsigned saturating pack
    /// keeps them to 255.
    static __m128i combine(__m128i t0, __m128i t1)
    {
        const __m128i zero = _mm_setzero_si128();
        auto product = [](__m128i a, __m128i b) { return _mm_srli_epi16(_mm_mullo_epi16(a, b), 6); };
        const __m128i low = product(_mm_unpacklo_epi8(t0, zero), _mm_unpacklo_epi8(t1, zero));
        const __m128i high = product(_mm_unpackhi_epi8(t0, zero), _mm_unpackhi_epi8(t1, zero));
        return _mm_or_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(s32(0xFF000000u)));
    }

    [[gnu::always_inline]] static void applyQuad(const SQuadAttributes& a, u32* pixels, u32 mask,
                                                 const SShadeContext& context)
    {
        const __m128 s = perspective(a);
        const __m128i t0 =
            pointQuad(context.stages[0], truncatedProducts(a[ATTRIBUTE_U0], s), truncatedProducts(a[ATTRIBUTE_V0], s));
        const __m128i t1 =
            pointQuad(context.stages[1], truncatedProducts(a[ATTRIBUTE_U1], s), truncatedProducts(a[ATTRIBUTE_V1], s));
        storeQuad(pixels, combine(t0, t1), mask);
    }
#endif
};

/// Texture times vertex colour times lightmap, times 4 and saturated.
struct ShadeLightmapLight4
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
        return twoTextures(v, pixel, context,
                           [v](u32 s0, u32 s1, u32 i, f32 s)
                           { return std::min((((s0 * u32(colorFactor(v, i, s))) >> 12) * (s1 >> 2)) >> 22, 255u); });
    }
};

/// Texture plus detail map minus one half, kept to 0..255.
struct ShadeDetail
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
        return twoTextures(v, pixel, context,
                           [](u32 s0, u32 s1, u32, f32)
                           { return u32(clampS32(s32(s0 + s1) - 130560, 0, 261120)) >> 10; });
    }
};

/// Texture plus lightmap, saturated.
struct ShadeLightmapAdd
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
        return twoTextures(v, pixel, context, [](u32 s0, u32 s1, u32, f32) { return std::min((s0 + s1) >> 10, 255u); });
    }
};

/// Texture lit by a normal map against the interpolated light vector, times vertex colour.
struct ShadeNormalMap
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
        const f32 s = perspective(v);
        const SSample t = bilinear(context, 0, v, s);
        const SSample n = bilinear(context, 1, v, s);
        s32 dot = 0;
        for (u32 i = 0; i < 3; ++i)
        {
            const s32 normal = (s32(n.c[i + 1]) - 130560) >> 7;
            const s32 light = clampS32(truncToS32(v[ATTRIBUTE_LIGHT_X + i] * s), 0, 1024);
            dot += (normal * light) >> 10;
        }
        const u32 f = u32(clampS32(dot * 128 + 130560, 0, 261120)) >> 2;
        pixel = packChannels(255, [&](u32 i)
                             { return (((((t.c[i] >> 2) * f) >> 14) * u32(colorFactor(v, i, s))) >> 20) & 255; });
        return true;
    }
};

/// The vertex colour blended over the destination by the vertex alpha; `Perspective` divides by 1/w first.
template <bool Perspective>
struct ShadeColorBlend
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext&)
    {
        const f32 q = Perspective ? 1.0f / v[ATTRIBUTE_IW] : 1.0f;
        auto scaled = [&](u32 channel, f32 scale, s32 high)
        {
            const f32 c = Perspective ? q * v[ATTRIBUTE_ALPHA + channel] : v[ATTRIBUTE_ALPHA + channel];
            return clampS32(truncToS32(c * scale), 0, high);
        };
        const s32 k = scaled(0, 1024.0f, 1024);
        pixel = packChannels(255,
                             [&](u32 i)
                             {
                                 const s32 src = scaled(i, 261120.0f, 261120);
                                 const s32 dst = s32(channelOf(pixel, i) << 10);
                                 return u32((dst + (((src - dst) * k) >> 10)) >> 10) & 255;
                             });
        return true;
    }
};

} // namespace kel::video::corvid
