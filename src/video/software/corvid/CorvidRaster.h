#pragma once

#include "CorvidFixed.h"
#include "ICorvidTriangleRenderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <type_traits>
#include <utility>

namespace kel::video::corvid
{

/// Positions of the interpolated attributes; a renderer names the ones it carries by a mask of these bits.
enum EAttribute : u32
{
    ATTRIBUTE_X = 0,
    ATTRIBUTE_IW = 1,
    ATTRIBUTE_ALPHA = 2,
    ATTRIBUTE_RED = 3,
    ATTRIBUTE_GREEN = 4,
    ATTRIBUTE_BLUE = 5,
    ATTRIBUTE_U0 = 6,
    ATTRIBUTE_V0 = 7,
    ATTRIBUTE_U1 = 8,
    ATTRIBUTE_V1 = 9,
    ATTRIBUTE_LIGHT_X = 10,
    ATTRIBUTE_LIGHT_Y = 11,
    ATTRIBUTE_LIGHT_Z = 12,
    ATTRIBUTE_COUNT = 13,
};

inline constexpr u32 CarryIw = 1u << ATTRIBUTE_IW;
inline constexpr u32 CarryColor = 0xFu << ATTRIBUTE_ALPHA;
inline constexpr u32 CarryTexture0 = 3u << ATTRIBUTE_U0;
inline constexpr u32 CarryTexture1 = 3u << ATTRIBUTE_U1;
inline constexpr u32 CarryLight = 7u << ATTRIBUTE_LIGHT_X;

using SAttributes = f32[ATTRIBUTE_COUNT];

} // namespace kel::video::corvid

namespace kel::video
{

/// One row as a span routine receives it: where it meets the left (0) and right (1) edge, with the attributes
/// there, all premultiplied by 1/w.
struct SCorvidSpan
{
    s32 y = 0;
    corvid::SAttributes side[2] = {};
};

/// One triangle's edge walk: the long edge (0) from top to bottom and the current short edge (1), their
/// values and per-row slopes.
struct SCorvidEdgeSetup
{
    /// The span side that receives the long edge.
    u32 longSide = 0;
    f32 invHeight[3] = {};
    corvid::SAttributes value[2] = {};
    corvid::SAttributes slope[2] = {};
};

} // namespace kel::video

namespace kel::video::corvid
{

/// What the per-pixel combines read besides the attributes.
struct SShadeContext
{
    SShadeContext(const SCorvidTextureStage* textureStages, u32 reference)
        : stages{textureStages[0], textureStages[1]},
          alphaReference(reference)
    {
    }

    /// Copies, so that the pixel stores of a span cannot be taken to change them.
    SCorvidSampler stages[2];
    /// Alpha-test threshold in the scale of a filtered alpha sum.
    u32 alphaReference = 0;
};

using STarget = ICorvidTriangleRenderer::STarget;

/// Calls `f(i)` for each attribute `i` in `Mask`, unrolled at compile time.
template <u32 Mask, class F>
inline void forEachAttribute(F&& f)
{
    [&]<u32... I>(std::integer_sequence<u32, I...>)
    {
        (
            [&]
            {
                if constexpr ((Mask & (1u << I)) != 0)
                    f(I);
            }(),
            ...);
    }
    (std::make_integer_sequence<u32, ATTRIBUTE_COUNT>{});
}

inline void loadAttributes(const SCorvidVertex& v, SAttributes& p)
{
    p[ATTRIBUTE_X] = v.x;
    p[ATTRIBUTE_IW] = v.iw;
    for (u32 i = 0; i < 4; ++i)
        p[ATTRIBUTE_ALPHA + i] = v.color[i];
    p[ATTRIBUTE_U0] = v.tex[0][0];
    p[ATTRIBUTE_V0] = v.tex[0][1];
    p[ATTRIBUTE_U1] = v.tex[1][0];
    p[ATTRIBUTE_V1] = v.tex[1][1];
    for (u32 i = 0; i < 3; ++i)
        p[ATTRIBUTE_LIGHT_X + i] = v.light[i];
}

/// Walks the rows of a triangle by the ceiling fill rule: sorted by y, the long edge from top to bottom on the
/// side given by the sign of the cross product, each attribute advanced by one addition per row, the long edge
/// evaluated anew at the middle vertex. Rows outside 0..height are left out; a triangle with a coordinate (or,
/// when carried, 1/w) that is not finite is skipped. `span(SCorvidSpan)` draws one row.
template <u32 Carried, class Span>
void walkTriangle(const SCorvidVertex* a, const SCorvidVertex* b, const SCorvidVertex* c, s32 height, Span&& drawSpan)
{
    constexpr u32 Mask = Carried | 1u;
    for (const SCorvidVertex* v : {a, b, c})
        if (!std::isfinite(v->x) || !std::isfinite(v->y) || ((Mask & CarryIw) && !std::isfinite(v->iw)))
            return;
    if (a->y > b->y)
        std::swap(a, b);
    if (c->y < b->y)
        std::swap(b, c);
    if (a->y > b->y)
        std::swap(a, b);

    SAttributes pa{}, pb{}, pc{};
    loadAttributes(*a, pa);
    loadAttributes(*b, pb);
    loadAttributes(*c, pc);
    SCorvidEdgeSetup edge;
    edge.invHeight[0] = 1.0f / (c->y - a->y);
    edge.invHeight[1] = 1.0f / (b->y - a->y);
    edge.invHeight[2] = 1.0f / (c->y - b->y);
    const f32 cross = (b->x - a->x) * (c->y - a->y) - (c->x - a->x) * (b->y - a->y);
    edge.longSide = cross > 0.0f ? 0 : 1;

    SCorvidSpan span;
    auto runRows = [&](s32 first, s32 end)
    {
        for (s32 y = first; y < end; ++y)
        {
            forEachAttribute<Mask>(
                [&](u32 i)
                {
                    span.side[edge.longSide][i] = edge.value[0][i];
                    span.side[1 - edge.longSide][i] = edge.value[1][i];
                });
            span.y = y;
            drawSpan(span);
            forEachAttribute<Mask>(
                [&](u32 i)
                {
                    edge.value[0][i] += edge.slope[0][i];
                    edge.value[1][i] += edge.slope[1][i];
                });
        }
    };

    s32 first = ceilClamped(a->y, 0, height);
    s32 end = ceilClamped(b->y, 0, height);
    f32 d = f32(first) - a->y;
    forEachAttribute<Mask>(
        [&](u32 i)
        {
            edge.slope[0][i] = (pc[i] - pa[i]) * edge.invHeight[0];
            edge.slope[1][i] = (pb[i] - pa[i]) * edge.invHeight[1];
            edge.value[0][i] = pa[i] + edge.slope[0][i] * d;
            edge.value[1][i] = pa[i] + edge.slope[1][i] * d;
        });
    if (first < end)
        runRows(first, end);

    first = std::max(end, ceilClamped(b->y, 0, height));
    end = ceilClamped(c->y, 0, height);
    if (first >= end)
        return;
    d = f32(first) - b->y;
    forEachAttribute<Mask>(
        [&](u32 i)
        {
            edge.slope[1][i] = (pc[i] - pb[i]) * edge.invHeight[2];
            edge.value[0][i] = pa[i] + edge.slope[0][i] * (b->y - a->y);
            edge.value[0][i] = edge.value[0][i] + edge.slope[0][i] * d;
            edge.value[1][i] = pb[i] + edge.slope[1][i] * d;
        });
    runRows(first, end);
}

/// Depth rules. `pass` sees the stored value and the pixel's 1/w; `Writes` stores 1/w where the pixel is drawn.
struct NoDepth
{
    static constexpr bool Uses = false;
    static constexpr bool Writes = false;
    bool pass(f32, f32) { return true; }
#if KEL_CORVID_WIDE
    /// `pass` of four pixels as bits 0 to 3, in order.
    u32 passQuad(__m128, __m128) { return 0xF; }
#endif
#if KEL_CORVID_OCTETS
    /// `pass` of eight pixels as bits 0 to 7, in order.
    KEL_CORVID_OCTET_INLINE u32 passOctet(__m256, __m256) { return 0xFF; }
#endif
};

struct DepthTest
{
    static constexpr bool Uses = true;
    static constexpr bool Writes = false;
    bool pass(f32 stored, f32 iw) { return stored <= iw; }
#if KEL_CORVID_WIDE
    u32 passQuad(__m128 stored, __m128 iw) { return u32(_mm_movemask_ps(_mm_cmple_ps(stored, iw))); }
#endif
#if KEL_CORVID_OCTETS
    KEL_CORVID_OCTET_INLINE u32 passOctet(__m256 stored, __m256 iw)
    {
        return u32(_mm256_movemask_ps(_mm256_cmp_ps(stored, iw, _CMP_LE_OS)));
    }
#endif
};

struct DepthTestAndWrite : DepthTest
{
    static constexpr bool Writes = true;
};

/// Equal depth only, as for a second pass over the same geometry.
struct DepthEqualAndWrite
{
    static constexpr bool Uses = true;
    static constexpr bool Writes = true;
    bool pass(f32 stored, f32 iw) { return stored == iw; }
};

struct DepthEqual : DepthEqualAndWrite
{
    static constexpr bool Writes = false;
};

/// The common test, except that a row's leading pixels at equal depth are not drawn either.
struct DepthLeadingStrictAndWrite
{
    static constexpr bool Uses = true;
    static constexpr bool Writes = true;
    bool leading = true;
    bool pass(f32 stored, f32 iw)
    {
        if (leading)
        {
            if (!(stored < iw))
                return false;
            leading = false;
        }
        return stored <= iw;
    }
#if KEL_CORVID_WIDE
    /// Before the first strictly nearer pixel nothing passes; from it on the common test holds.
    u32 passQuad(__m128 stored, __m128 iw)
    {
        const u32 common = u32(_mm_movemask_ps(_mm_cmple_ps(stored, iw)));
        if (!leading)
            return common;
        const u32 strict = u32(_mm_movemask_ps(_mm_cmplt_ps(stored, iw)));
        if (strict == 0)
            return 0;
        leading = false;
        return common & (0xFu << std::countr_zero(strict));
    }
#endif
#if KEL_CORVID_OCTETS
    KEL_CORVID_OCTET_INLINE u32 passOctet(__m256 stored, __m256 iw)
    {
        const u32 common = u32(_mm256_movemask_ps(_mm256_cmp_ps(stored, iw, _CMP_LE_OS)));
        if (!leading)
            return common;
        const u32 strict = u32(_mm256_movemask_ps(_mm256_cmp_ps(stored, iw, _CMP_LT_OS)));
        if (strict == 0)
            return 0;
        leading = false;
        return common & (0xFFu << std::countr_zero(strict));
    }
#endif
};

#if KEL_CORVID_WIDE
/// Four neighbouring pixels' attributes: lane k of each vector is pixel k.
using SQuadAttributes = __m128[ATTRIBUTE_COUNT];

/// Whether a span can hand its pixels to `Shade` four at a time: the combine has `applyQuad` (which reads and
/// writes only the pixels whose bit is set in its mask) and the depth rule `passQuad`.
template <class Depth, class Shade>
constexpr bool drawsQuads()
{
    return requires { &Shade::applyQuad; }
    &&requires(Depth rule) { rule.passQuad(__m128(), __m128()); };
}

/// Up to four depths from `depth` on, 0 in the lanes past `count`; read in registers, since a vector load over
/// values stored one at a time would wait for them.
[[gnu::always_inline]] inline __m128 loadDepths(const f32* depth, s32 count)
{
    // An unaligned 64-bit load of the first two.
    auto pair = [depth] { return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(depth))); };
    switch (count)
    {
    case 1:
        return _mm_load_ss(depth);
    case 2:
        return pair();
    case 3:
        return _mm_movelh_ps(pair(), _mm_load_ss(depth + 2));
    default:
        return _mm_loadu_ps(depth);
    }
}

/// Draws the pixels from column `x` to `end` four at a time, the last group masked to what is left of the row,
/// and returns `end`. The attributes are held four to a vector and advanced by one addition per pixel, exactly
/// as one at a time, then turned round so that each vector holds one attribute of four pixels; lanes past the
/// end are worked out but neither tested against the buffers nor stored.
template <u32 Mask, class Depth, class Shade>
[[gnu::always_inline]] inline s32 drawQuads(s32 x, s32 end, const SAttributes& value, const SAttributes& step,
                                            u32* pixel, f32* depth, Depth& rule, const SShadeContext& context)
{
    constexpr u32 Count = std::popcount(Mask);
    constexpr u32 Vectors = (Count + 3) / 4;
    constexpr auto Order = []
    {
        std::array<u32, Vectors * 4> order{};
        u32 n = 0;
        for (u32 i = 0; i < ATTRIBUTE_COUNT; ++i)
            if ((Mask >> i) & 1)
                order[n++] = i;
        return order;
    }();
    // Gathered in registers: a vector load over separately stored values would wait for them, once a span.
    auto pick = [&](const SAttributes& from, u32 j) { return j < Count ? from[Order[j]] : 0.0f; };
    __m128 packed[Vectors], packedStep[Vectors];
    for (u32 q = 0; q < Vectors; ++q)
    {
        packed[q] =
            _mm_setr_ps(pick(value, 4 * q), pick(value, 4 * q + 1), pick(value, 4 * q + 2), pick(value, 4 * q + 3));
        packedStep[q] =
            _mm_setr_ps(pick(step, 4 * q), pick(step, 4 * q + 1), pick(step, 4 * q + 2), pick(step, 4 * q + 3));
    }
    for (; x < end; x += 4)
    {
        const u32 inside = end - x >= 4 ? 0xFu : (1u << (end - x)) - 1;
        __m128 rows[Vectors][4];
        for (u32 k = 0; k < 4; ++k)
            for (u32 q = 0; q < Vectors; ++q)
            {
                rows[q][k] = packed[q];
                packed[q] = _mm_add_ps(packed[q], packedStep[q]);
            }
        // Attributes not carried read 0, as in the walk a pixel at a time.
        SQuadAttributes lanes;
        for (u32 i = 0; i < ATTRIBUTE_COUNT; ++i)
            if (((Mask >> i) & 1) == 0)
                lanes[i] = _mm_setzero_ps();
        for (u32 q = 0; q < Vectors; ++q)
        {
            _MM_TRANSPOSE4_PS(rows[q][0], rows[q][1], rows[q][2], rows[q][3]);
            for (u32 j = 0; j < 4 && 4 * q + j < Count; ++j)
                lanes[Order[4 * q + j]] = rows[q][j];
        }
        __m128 stored = _mm_setzero_ps();
        if constexpr (Depth::Uses)
        {
            stored = loadDepths(depth + x, end - x);
        }
        const u32 mask = rule.passQuad(stored, lanes[ATTRIBUTE_IW]) & inside;
        if (mask == 0)
            continue;
        Shade::applyQuad(lanes, pixel + x, mask, context);
        if constexpr (Depth::Writes)
        {
            if (mask == 0xF)
                _mm_storeu_ps(depth + x, lanes[ATTRIBUTE_IW]);
            else
            {
                alignas(16) f32 iw[4];
                _mm_store_ps(iw, lanes[ATTRIBUTE_IW]);
                storeMasked(depth + x, iw, mask);
            }
        }
    }
    return end;
}
#endif

/// Where a row's drawing starts: columns `first` to `end` - 1 kept to the target, the attributes at `first` and
/// their steps a pixel, and the row's pixels and depths. Only the carried attributes are set; a caller that
/// reads the others clears them first.
struct SSpanStart
{
    s32 first;
    s32 end;
    SAttributes value;
    SAttributes step;
    u32* pixel;
    f32* depth;
};

/// Sets `start` for a row and asks for the next row's pixels early; false when the row draws no pixel.
template <u32 Mask, bool UsesDepth>
[[gnu::always_inline]] inline bool startSpan(const STarget& target, const SCorvidSpan& span, SSpanStart& start)
{
    const f32* left = span.side[0];
    const f32* right = span.side[1];
    start.first = ceilClamped(left[ATTRIBUTE_X], 0, target.width);
    start.end = ceilClamped(right[ATTRIBUTE_X], 0, target.width);
    if (start.end - start.first <= 0)
        return false;
    const f32 invWidth = 1.0f / (right[ATTRIBUTE_X] - left[ATTRIBUTE_X]);
    const f32 d = f32(start.first) - left[ATTRIBUTE_X];
    // A plain loop, unrolled: the routines built for wider vectors inline no lambda of this one.
#pragma GCC unroll 16
    for (u32 i = 0; i < ATTRIBUTE_COUNT; ++i)
        if ((Mask >> i) & 1)
        {
            start.step[i] = (right[i] - left[i]) * invWidth;
            start.value[i] = left[i] + start.step[i] * d;
        }
    const size_t row = size_t(span.y) * size_t(target.width);
    start.pixel = target.pixels + row;
    start.depth = UsesDepth ? target.depth + row : nullptr;
#if KEL_CORVID_WIDE
    // The next row of a triangle mostly covers the same columns: ask for its pixels and depths early, since
    // both buffers are far larger than the caches.
    if (span.y + 1 < target.height)
        for (s32 column = start.first & ~15; column < start.end; column += 16)
        {
            _mm_prefetch(reinterpret_cast<const char*>(start.pixel + target.width + column), _MM_HINT_T0);
            if constexpr (UsesDepth)
                _mm_prefetch(reinterpret_cast<const char*>(start.depth + target.width + column), _MM_HINT_T0);
        }
#endif
    return true;
}

/// One row: columns ceil(left) to ceil(right) - 1 kept to the target, every attribute advanced by one
/// addition per pixel. `Shade::apply` computes the pixel and says whether it was drawn; where the machine and
/// the combine allow, whole groups of four pixels go to `Shade::applyQuad` first, with the same results.
template <u32 Carried, class Depth, class Shade, bool Quads = true>
void drawSpanWith(const STarget& target, const SCorvidSpan& span, const SShadeContext& shared)
{
    const SShadeContext context = shared;
    constexpr u32 Mask = Carried & ~1u;
    SSpanStart start;
    // Attributes not carried read 0.
    std::fill(std::begin(start.value), std::end(start.value), 0.0f);
    std::fill(std::begin(start.step), std::end(start.step), 0.0f);
    if (!startSpan<Mask, Depth::Uses>(target, span, start))
        return;
    SAttributes& value = start.value;
    u32* pixel = start.pixel;
    f32* depth = start.depth;
    const s32 end = start.end;
    s32 x = start.first;
    Depth rule;
#if KEL_CORVID_WIDE
    if constexpr (Quads && drawsQuads<Depth, Shade>())
        x = drawQuads<Mask, Depth, Shade>(x, end, value, start.step, pixel, depth, rule, context);
#endif
    for (; x < end; ++x)
    {
        if (rule.pass(Depth::Uses ? depth[x] : 0.0f, value[ATTRIBUTE_IW]) && Shade::apply(value, pixel[x], context))
        {
            if constexpr (Depth::Writes)
                depth[x] = value[ATTRIBUTE_IW];
        }
        forEachAttribute<Mask>([&](u32 i) { value[i] += start.step[i]; });
    }
}

#if KEL_CORVID_OCTETS
/// Four-pixel attributes' eight-pixel form: lane k of each vector is pixel k.
using SOctetAttributes = __m256[ATTRIBUTE_COUNT];

/// Whether a span can hand its pixels to `Shade` eight at a time, as `drawsQuads` asks for four: the combine
/// has `prepareOctet` and `finishOctet` and the depth rule `passOctet`.
template <class Depth, class Shade>
constexpr bool drawsOctets()
{
    return requires { &Shade::finishOctet; }
    &&requires(Depth rule) { rule.passOctet(__m256(), __m256()); };
}

/// Turns eight vectors round, so that lane k of vector j becomes lane j of vector k.
KEL_CORVID_OCTET_INLINE void transposeOctet(__m256 (&r)[8])
{
    __m256 t[8], q[8];
    for (u32 k = 0; k < 8; k += 2)
    {
        t[k] = _mm256_unpacklo_ps(r[k], r[k + 1]);
        t[k + 1] = _mm256_unpackhi_ps(r[k], r[k + 1]);
    }
    for (u32 k = 0; k < 8; k += 4)
    {
        q[k] = _mm256_shuffle_ps(t[k], t[k + 2], _MM_SHUFFLE(1, 0, 1, 0));
        q[k + 1] = _mm256_shuffle_ps(t[k], t[k + 2], _MM_SHUFFLE(3, 2, 3, 2));
        q[k + 2] = _mm256_shuffle_ps(t[k + 1], t[k + 3], _MM_SHUFFLE(1, 0, 1, 0));
        q[k + 3] = _mm256_shuffle_ps(t[k + 1], t[k + 3], _MM_SHUFFLE(3, 2, 3, 2));
    }
    for (u32 k = 0; k < 4; ++k)
    {
        r[k] = _mm256_permute2f128_ps(q[k], q[k + 4], 0x20);
        r[k + 4] = _mm256_permute2f128_ps(q[k], q[k + 4], 0x31);
    }
}

/// Eight pixels as far as the texel loads: which of them pass, their 1/w and what the combine will read.
template <class Shade>
struct SOctetGroup
{
    u32 mask;
    __m256 iw;
    typename Shade::SOctetFetch fetch;
};

/// The carried attributes (at most eight) of a span, held in one vector in `Order` and advanced by one addition
/// per pixel, exactly as one at a time.
template <u32 Mask>
struct SOctetWalk
{
    static constexpr u32 Count = std::popcount(Mask);
    static_assert(Count <= 8, "eight attributes fill a vector");
    static constexpr auto Order = []
    {
        std::array<u32, 8> order{};
        u32 n = 0;
        for (u32 i = 0; i < ATTRIBUTE_COUNT; ++i)
            if ((Mask >> i) & 1)
                order[n++] = i;
        return order;
    }();

    KEL_CORVID_OCTET_INLINE static __m256 pack(const SAttributes& from)
    {
        // Gathered in registers: a vector load over separately stored values would wait for them.
        alignas(32) f32 lanes[8] = {};
        for (u32 j = 0; j < Count; ++j)
            lanes[j] = from[Order[j]];
        return _mm256_setr_ps(lanes[0], lanes[1], lanes[2], lanes[3], lanes[4], lanes[5], lanes[6], lanes[7]);
    }

    __m256 packed;
    __m256 step;

    /// The next eight pixels' attributes, one vector each; those not carried read 0, as one at a time.
    KEL_CORVID_OCTET_INLINE void next(SOctetAttributes& lanes)
    {
        __m256 rows[8];
        for (u32 k = 0; k < 8; ++k)
        {
            rows[k] = packed;
            packed = _mm256_add_ps(packed, step);
        }
        transposeOctet(rows);
        for (u32 i = 0; i < ATTRIBUTE_COUNT; ++i)
            if (((Mask >> i) & 1) == 0)
                lanes[i] = _mm256_setzero_ps();
        for (u32 j = 0; j < Count; ++j)
            lanes[Order[j]] = rows[j];
    }
};

/// The group at column `x`: its depth test (with the lanes past `end` left out) and its texel addresses.
template <u32 Mask, class Depth, class Shade>
KEL_CORVID_OCTET_INLINE void prepareGroup(SOctetWalk<Mask>& walk, s32 x, s32 end, const f32* depth, Depth& rule,
                                          const SShadeContext& context, SOctetGroup<Shade>& group)
{
    const s32 left = end - x;
    const u32 inside = left >= 8 ? 0xFFu : (1u << left) - 1;
    SOctetAttributes lanes;
    walk.next(lanes);
    __m256 stored = _mm256_setzero_ps();
    if constexpr (Depth::Uses)
        stored = inside == 0xFF ? _mm256_loadu_ps(depth + x) : _mm256_maskload_ps(depth + x, octetLanes(inside));
    group.mask = rule.passOctet(stored, lanes[ATTRIBUTE_IW]) & inside;
    group.iw = lanes[ATTRIBUTE_IW];
    if (group.mask != 0)
        Shade::prepareOctet(lanes, group.fetch, context);
}

/// `drawQuads` eight pixels at a time, the last group masked to what is left of the row. Each group's depth
/// test and texel addresses are formed while the group before it loads its texels and is stored; the groups
/// cover different pixels, so the order of the results is not changed.
template <u32 Mask, class Depth, class Shade>
KEL_CORVID_OCTET_INLINE void drawOctets(const SSpanStart& start, Depth& rule, const SShadeContext& context)
{
    SOctetWalk<Mask> walk{SOctetWalk<Mask>::pack(start.value), SOctetWalk<Mask>::pack(start.step)};
    u32* pixel = start.pixel;
    f32* depth = start.depth;
    SOctetGroup<Shade> groups[2];
    u32 current = 0;
    prepareGroup<Mask, Depth, Shade>(walk, start.first, start.end, depth, rule, context, groups[0]);
    for (s32 x = start.first; x < start.end; x += 8, current ^= 1)
    {
        if (x + 8 < start.end)
            prepareGroup<Mask, Depth, Shade>(walk, x + 8, start.end, depth, rule, context, groups[current ^ 1]);
        const SOctetGroup<Shade>& group = groups[current];
        const u32 mask = group.mask;
        if (mask == 0)
            continue;
        Shade::finishOctet(group.fetch, pixel + x, mask, context);
        if constexpr (Depth::Writes)
        {
            if (mask == 0xFF)
                _mm256_storeu_ps(depth + x, group.iw);
            else
            {
                alignas(32) f32 iw[8];
                _mm256_store_ps(iw, group.iw);
                storeMasked(depth + x, iw, mask);
            }
        }
    }
}

/// `drawSpanWith` eight pixels at a time, for machines where `drawsOctetsHere`; the same pixels and depths.
template <u32 Carried, class Depth, class Shade>
[[gnu::target("avx2")]] void drawSpanOctets(const STarget& target, const SCorvidSpan& span, const SShadeContext& shared)
{
    const SShadeContext context = shared;
    constexpr u32 Mask = Carried & ~1u;
    SSpanStart start;
    if (!startSpan<Mask, Depth::Uses>(target, span, start))
        return;
    Depth rule;
    drawOctets<Mask, Depth, Shade>(start, rule, context);
}

/// `drawSpanWith` four pixels at a time, built for the machines where `drawsOctetsHere`, for the combines that
/// have no eight-pixel form: the same operations in the same order, in the shorter code of those machines. The
/// groups cover the whole row, so the attributes not carried are never read and the sampling state is read
/// where it lies rather than copied for every row.
template <u32 Carried, class Depth, class Shade>
[[gnu::target("avx2")]] void drawSpanQuadsAvx2(const STarget& target, const SCorvidSpan& span,
                                               const SShadeContext& context)
{
    constexpr u32 Mask = Carried & ~1u;
    SSpanStart start;
    if (!startSpan<Mask, Depth::Uses>(target, span, start))
        return;
    Depth rule;
    drawQuads<Mask, Depth, Shade>(start.first, start.end, start.value, start.step, start.pixel, start.depth, rule,
                                  context);
}
#endif

using SpanRoutine = void (*)(const STarget&, const SCorvidSpan&, const SShadeContext&);

/// The span routine for a target: without a depth buffer every pixel passes and nothing is stored.
template <u32 Carried, class Depth, class Shade>
SpanRoutine spanRoutine(const STarget& target)
{
    if (Depth::Uses && !target.depth)
        return spanRoutine<Carried, NoDepth, Shade>(target);
#if KEL_CORVID_OCTETS
    if constexpr (drawsOctets<Depth, Shade>())
        if (drawsOctetsHere())
            return &drawSpanOctets<Carried, Depth, Shade>;
    if constexpr (drawsQuads<Depth, Shade>())
        if (drawsOctetsHere())
            return &drawSpanQuadsAvx2<Carried, Depth, Shade>;
#endif
    return &drawSpanWith<Carried, Depth, Shade>;
}

/// Draws a triangle with one span routine for every row.
template <u32 Carried>
void fillTriangle(const STarget& target, SpanRoutine routine, const SShadeContext& context, const SCorvidVertex& a,
                  const SCorvidVertex& b, const SCorvidVertex& c)
{
    if (!target.pixels || !routine)
        return;
    walkTriangle<Carried>(&a, &b, &c, target.height, [&](const SCorvidSpan& span) { routine(target, span, context); });
}

} // namespace kel::video::corvid
