/*
 * Computes one blended pixel per call: `apply` filters a texel, combines it with the colour
 * already in the target and overwrites that pixel. `drawSpanWith` calls it once the depth rule has
 * passed, and stores depth only when it returns true. All but BlendR8 go through `blend`, which
 * feeds a per-channel formula and writes alpha 255. There is no four- or eight-pixel form here, so
 * `spanRoutine` picks the single-pixel loop.
 */
#pragma once

#include "CorvidShades.h"

namespace kel::video::corvid
{

/// The nine combines of the blend renderer, one for each supported pair of blend factors. `Equal` is true
/// under the depth comparison "equal", where two of them compute otherwise.
inline u32 bits20(s32 value) { return (u32(value) >> 20) & 255; }

// Always reports the pixel as drawn, so a depth rule that writes stores 1/w even where the formula
// leaves the colour unchanged.
template <class F>
bool blend(const f32* v, u32& pixel, const SShadeContext& context, u32 alpha, F&& channel)
{
    const f32 s = perspective(v);
    const SSample t = bilinear<true>(context, 0, v, s);
    const u32 destination = pixel;
    pixel = packChannels(alpha,
                         [&](u32 i)
                         {
                             return channel(s32(t.c[i]), s32(channelOf(destination, i)), colorFactor(v, i, s),
                                            s32(t.c[0]), s32(channelOf(destination, 0)));
                         });
    return true;
}

// Each routine: S the channel sum, d and da the destination channel and alpha, k the colour factor, A the
// alpha sum.
struct BlendR1
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
        // `bits20` masks instead of clamping, so the product must stay below 2^28: S = 261120, d =
        // 255, k = 1024 gives 260100 * 1024, byte 254.
        return blend(v, pixel, context, 255,
                     [](s32 S, s32 d, s32 k, s32, s32) { return bits20(k * ((S * 4 * d) >> 10)); });
    }
};

struct BlendR2
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
        // Adds S * d to the destination. The product needs u32: at full scale 65280 * 65280
        // exceeds s32. S = 131072 and d = 128 give 65536 + 131072, byte 192.
        return blend(v, pixel, context, 255,
                     [](s32 S, s32 d, s32, s32, s32)
                     { return saturate(s32(((u32(S) >> 2) * (u32(d) << 8)) >> 14) + (d << 10)); });
    }
};

struct BlendR3
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
        // Shifting by 13 rather than 14 doubles the product, so S = 131072 leaves d = 128 at 128
        // and larger sums brighten it.
        return blend(v, pixel, context, 255,
                     [](s32 S, s32 d, s32, s32, s32) { return saturate(s32(((u32(S) >> 2) * (u32(d) << 8)) >> 13)); });
    }
};

struct BlendR4
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
        // Scales d by the tinted source plus the inverse of destination alpha; at da = 255 that
        // inverse is still 4 of 1024, not 0.
        return blend(v, pixel, context, 255,
                     [](s32 S, s32 d, s32 k, s32, s32 da)
                     { return saturate(((((k * S) >> 10) + 255 * (1024 - 4 * da)) * 4 * d) >> 10); });
    }
};

struct BlendR5
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
        // Scales d by the inverse of S. S must not exceed 261120, since a negative product would
        // wrap to a high byte.
        return blend(v, pixel, context, 255, [](s32 S, s32 d, s32, s32, s32) { return bits20((261120 - S) * 4 * d); });
    }
};

struct BlendR6
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
        return blend(v, pixel, context, 255,
                     [](s32 S, s32 d, s32 k, s32 A, s32)
                     { return saturate(((k * S) >> 10) + ((4 * d * (261120 - A)) >> 10)); });
    }
};

template <bool Equal>
struct BlendR7
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
        // Under equal depth the alpha term is dropped and S * d is doubled instead.
        if constexpr (Equal)
            return BlendR3::apply(v, pixel, context);
        return blend(v, pixel, context, 255,
                     [](s32 S, s32 d, s32, s32 A, s32) {
                         return saturate(s32(((u32(S) >> 2) * (u32(d) << 8)) >> 14) +
                                         s32(((u32(A) >> 2) * (u32(d) << 8)) >> 14));
                     });
    }
};

/// Skips texels whose alpha sum is 0; the written alpha byte is the alpha sum's byte.
template <bool Equal>
struct BlendR8
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
        const f32 s = perspective(v);
        const SSample t = bilinear<true>(context, 0, v, s);
        // Returning false also keeps the stored depth unchanged.
        if (t.c[0] == 0)
            return false;
        // Full alpha 261120 becomes 1020, which keeps the product with S inside s32. Sums 1 to 255
        // become 0: the source adds nothing, yet the pixel counts as drawn.
        const s32 a = s32(t.c[0] >> 8);
        const u32 destination = pixel;
        pixel = packChannels(u32(a) >> 2,
                             [&](u32 i)
                             {
                                 const s32 mixed = ((s32(t.c[i]) * a) >> 10) + s32(channelOf(destination, i) << 10);
                                 // With `Equal` the colour factor scales the destination's share
                                 // too; otherwise it is not applied.
                                 return Equal ? saturate((mixed * colorFactor(v, i, s)) >> 10) : saturate(mixed);
                             });
        return true;
    }
};

struct BlendR9
{
    static bool apply(const f32* v, u32& pixel, const SShadeContext& context)
    {
        // The source fades as destination alpha rises, and d is added in full.
        return blend(v, pixel, context, 255,
                     [](s32 S, s32 d, s32 k, s32, s32 da)
                     { return saturate(((k * ((S * (1024 - 4 * da)) >> 10)) >> 10) + (d << 10)); });
    }
};

} // namespace kel::video::corvid
