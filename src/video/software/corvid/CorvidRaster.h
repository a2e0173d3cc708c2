#pragma once

#include "CorvidFixed.h"
#include "ICorvidTriangleRenderer.h"

#include <algorithm>
#include <cmath>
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

/// What the per-pixel combines read besides the attributes.
struct SShadeContext
{
    const SCorvidTextureStage* stages = nullptr;
    /// Alpha-test threshold in the scale of a filtered alpha sum.
    u32 alphaReference = 0;
};

using STarget = ICorvidTriangleRenderer::STarget;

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
/// when carried, 1/w) that is not finite is skipped. `span(y, left, right)` draws one row.
template <u32 Carried, class Span>
void walkTriangle(const SCorvidVertex* a, const SCorvidVertex* b, const SCorvidVertex* c, s32 height, Span&& span)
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
    const f32 invHeight[3] = {1.0f / (c->y - a->y), 1.0f / (b->y - a->y), 1.0f / (c->y - b->y)};
    const f32 cross = (b->x - a->x) * (c->y - a->y) - (c->x - a->x) * (b->y - a->y);
    const u32 longSide = cross > 0.0f ? 0 : 1;

    SAttributes edge[2]{}, slope[2]{}, side[2]{};
    auto runRows = [&](s32 first, s32 end)
    {
        for (s32 y = first; y < end; ++y)
        {
            for (u32 i = 0; i < ATTRIBUTE_COUNT; ++i)
                if (Mask & (1u << i))
                {
                    side[longSide][i] = edge[0][i];
                    side[1 - longSide][i] = edge[1][i];
                }
            span(y, side[0], side[1]);
            for (u32 i = 0; i < ATTRIBUTE_COUNT; ++i)
                if (Mask & (1u << i))
                {
                    edge[0][i] += slope[0][i];
                    edge[1][i] += slope[1][i];
                }
        }
    };

    s32 first = ceilClamped(a->y, 0, height);
    s32 end = ceilClamped(b->y, 0, height);
    f32 d = f32(first) - a->y;
    for (u32 i = 0; i < ATTRIBUTE_COUNT; ++i)
        if (Mask & (1u << i))
        {
            slope[0][i] = (pc[i] - pa[i]) * invHeight[0];
            slope[1][i] = (pb[i] - pa[i]) * invHeight[1];
            edge[0][i] = pa[i] + slope[0][i] * d;
            edge[1][i] = pa[i] + slope[1][i] * d;
        }
    if (first < end)
        runRows(first, end);

    first = std::max(end, ceilClamped(b->y, 0, height));
    end = ceilClamped(c->y, 0, height);
    if (first >= end)
        return;
    d = f32(first) - b->y;
    for (u32 i = 0; i < ATTRIBUTE_COUNT; ++i)
        if (Mask & (1u << i))
        {
            slope[1][i] = (pc[i] - pb[i]) * invHeight[2];
            edge[0][i] = pa[i] + slope[0][i] * (b->y - a->y);
            edge[0][i] = edge[0][i] + slope[0][i] * d;
            edge[1][i] = pb[i] + slope[1][i] * d;
        }
    runRows(first, end);
}

/// Depth rules. `pass` sees the stored value and the pixel's 1/w; `Writes` stores 1/w where the pixel is drawn.
struct NoDepth
{
    static constexpr bool Uses = false;
    static constexpr bool Writes = false;
    bool pass(f32, f32) { return true; }
};

struct DepthTest
{
    static constexpr bool Uses = true;
    static constexpr bool Writes = false;
    bool pass(f32 stored, f32 iw) { return stored <= iw; }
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
};

/// One row: columns ceil(left) to ceil(right) - 1 kept to the target, every attribute advanced by one
/// addition per pixel. `Shade::apply` computes the pixel and says whether it was drawn.
template <u32 Carried, class Depth, class Shade>
void drawSpanWith(const STarget& target, s32 y, const f32* left, const f32* right, const SShadeContext& context)
{
    constexpr u32 Mask = Carried & ~1u;
    const s32 first = ceilClamped(left[ATTRIBUTE_X], 0, target.width);
    const s32 end = ceilClamped(right[ATTRIBUTE_X], 0, target.width);
    if (end - first <= 0)
        return;
    const f32 invWidth = 1.0f / (right[ATTRIBUTE_X] - left[ATTRIBUTE_X]);
    const f32 d = f32(first) - left[ATTRIBUTE_X];
    SAttributes value{}, step{};
    for (u32 i = 0; i < ATTRIBUTE_COUNT; ++i)
        if (Mask & (1u << i))
        {
            step[i] = (right[i] - left[i]) * invWidth;
            value[i] = left[i] + step[i] * d;
        }
    const size_t row = size_t(y) * size_t(target.width);
    u32* pixel = target.pixels + row;
    f32* depth = Depth::Uses ? target.depth + row : nullptr;
    Depth rule;
    for (s32 x = first; x < end; ++x)
    {
        if (rule.pass(Depth::Uses ? depth[x] : 0.0f, value[ATTRIBUTE_IW]) && Shade::apply(value, pixel[x], context))
        {
            if constexpr (Depth::Writes)
                depth[x] = value[ATTRIBUTE_IW];
        }
        for (u32 i = 0; i < ATTRIBUTE_COUNT; ++i)
            if (Mask & (1u << i))
                value[i] += step[i];
    }
}

using SpanRoutine = void (*)(const STarget&, s32, const f32*, const f32*, const SShadeContext&);

/// The span routine for a target: without a depth buffer every pixel passes and nothing is stored.
template <u32 Carried, class Depth, class Shade>
SpanRoutine spanRoutine(const STarget& target)
{
    if (Depth::Uses && !target.depth)
        return &drawSpanWith<Carried, NoDepth, Shade>;
    return &drawSpanWith<Carried, Depth, Shade>;
}

/// Draws a triangle with one span routine for every row.
template <u32 Carried>
void fillTriangle(const STarget& target, SpanRoutine routine, const SShadeContext& context, const SCorvidVertex& a,
                  const SCorvidVertex& b, const SCorvidVertex& c)
{
    if (!target.pixels || !routine)
        return;
    walkTriangle<Carried>(&a, &b, &c, target.height,
                          [&](s32 y, const f32* left, const f32* right) { routine(target, y, left, right, context); });
}

} // namespace kel::video::corvid
