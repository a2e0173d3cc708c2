/*
 * Rasterizes indexed screen-space triangles into a 16-bit surface, with the inner loops fixed at
 * compile time by a pixel, a row and a depth rule. A draw call locks its buffers once into an
 * `SFrame`; each triangle is then culled, sorted by row and walked downwards between one long edge
 * and two short ones. `walk` steps the edges, `fillRow` turns them into columns, `span` steps the
 * values across and `plot` tests depth and stores the pixel. Bounds are settled before `plot`,
 * which checks none itself.
 */
#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/math.h"
#include "kel/video/IImage.h"
#include "video/software/ISoftwareZBuffer.h"
#include "video/software/ITriangleRenderer.h"

#include <algorithm>
#include <utility>

namespace kel::video
{

/// The values carried along the edges and across a span, by position in a quantity array.
enum EScreenQuantity : u32
{
    QUANTITY_DEPTH,
    QUANTITY_RED,
    QUANTITY_GREEN,
    QUANTITY_BLUE,
    QUANTITY_TEXEL_U,
    QUANTITY_TEXEL_V,
    QUANTITY_COUNT
};

constexpr u32 quantityBit(EScreenQuantity q) { return u32(1) << q; }
constexpr u32 ColorQuantities = quantityBit(QUANTITY_RED) | quantityBit(QUANTITY_GREEN) | quantityBit(QUANTITY_BLUE);
constexpr u32 TexelQuantities = quantityBit(QUANTITY_TEXEL_U) | quantityBit(QUANTITY_TEXEL_V);

/// Integer steps wrap, as 32-bit two's complement arithmetic does, whatever the coordinates.
constexpr s32 wrapAdd(s32 a, s32 b) { return s32(u32(a) + u32(b)); }
constexpr s32 wrapSub(s32 a, s32 b) { return s32(u32(a) - u32(b)); }
// The product is taken modulo 2^32, so a jump of n steps gives exactly what n calls of `wrapAdd`
// would, even after a wrap.
constexpr s32 wrapMul(s64 n, s32 step) { return s32(u32(u64(n)) * u32(step)); }

/// A texture as the pixel rules sample it: coordinates with 8 fraction bits, wrapped by masks.
struct STexels
{
    const u16* texels = nullptr;
    s32 width = 0;
    // A side minus one, which wraps properly only for powers of two: side 256 gives 255, and
    // column 260 reads column 4.
    u32 xMask = 0;
    u32 yMask = 0;

    // The shift drops the fraction, so one texel is read without filtering: u = 640 is column 2. A
    // u of -1 shifts to -1, which the mask turns into the last column.
    u16 fetch(s32 u, s32 v) const { return texels[size_t(u32(v >> 8) & yMask) * u32(width) + (u32(u >> 8) & xMask)]; }
};

/// The texel modulated by the vertex colour (8 fraction bits), each channel (t x v) >> 5, always opaque.
inline u16 modulate(u16 texel, s32 r, s32 g, s32 b)
{
    const u32 tr = (texel >> 10) & 31, tg = (texel >> 5) & 31, tb = texel & 31;
    const u32 vr = u32(r >> 8), vg = u32(g >> 8), vb = u32(b >> 8);
    // A product of two 5-bit values has 10 bits, of which the upper five are kept. Green's already
    // lie in place, red's move up by 5 and blue's down by 5. Full against full is 31 x 31 = 961,
    // which gives 30, so even a white vertex darkens a full texel by one step.
    return u16(0x8000 | ((tr * vr * 32) & 0x7C00) | ((tg * vg) & 0x03E0) | (((tb * vb) >> 5) & 0x001F));
}

/// The pixel rules: which quantities they read, their colour's fraction bits, whether they sample.
struct PixelFlat
{
    static constexpr u32 Quantities = 0;
    static constexpr s32 ColorBits = 0;
    static constexpr bool Textured = false;
    static u16 shade(const s32*, const STexels&, u16, u16 flat) { return flat; }
};

struct PixelGouraud
{
    static constexpr u32 Quantities = ColorQuantities;
    // Fraction bits keep small colour steps alive: 0 to 31 over 100 pixels is 63488 / 100, a step
    // of 634, where whole numbers would step by 0.
    static constexpr s32 ColorBits = 11;
    static constexpr bool Textured = false;
    static u16 shade(const s32* q, const STexels&, u16, u16)
    {
        // Masking each channel keeps a value that has stepped outside 0 to 31 from spilling into
        // its neighbours.
        return u16(0x8000 | (((q[QUANTITY_RED] >> 11) & 31) << 10) | (((q[QUANTITY_GREEN] >> 11) & 31) << 5) |
                   ((q[QUANTITY_BLUE] >> 11) & 31));
    }
};

struct PixelTexel
{
    static constexpr u32 Quantities = TexelQuantities;
    static constexpr s32 ColorBits = 0;
    static constexpr bool Textured = true;
    // The texel is stored as it is, alpha bit included; the vertex colour has no effect.
    static u16 shade(const s32* q, const STexels& t, u16, u16)
    {
        return t.fetch(q[QUANTITY_TEXEL_U], q[QUANTITY_TEXEL_V]);
    }
};

struct PixelModulate
{
    static constexpr u32 Quantities = ColorQuantities | TexelQuantities;
    // Must match the shift by 8 in `modulate`.
    static constexpr s32 ColorBits = 8;
    static constexpr bool Textured = true;
    static u16 shade(const s32* q, const STexels& t, u16, u16)
    {
        return modulate(t.fetch(q[QUANTITY_TEXEL_U], q[QUANTITY_TEXEL_V]), q[QUANTITY_RED], q[QUANTITY_GREEN],
                        q[QUANTITY_BLUE]);
    }
};

struct PixelAdd
{
    static constexpr u32 Quantities = TexelQuantities;
    static constexpr s32 ColorBits = 0;
    static constexpr bool Textured = true;
    static u16 shade(const s32* q, const STexels& t, u16 destination, u16)
    {
        const u16 texel = t.fetch(q[QUANTITY_TEXEL_U], q[QUANTITY_TEXEL_V]);
        u16 result = 0x8000;
        // Each channel is added and capped by itself, so no carry reaches the next one: 20 + 15
        // gives 31.
        for (u32 shift : {10u, 5u, 0u})
            result |= u16(std::min(31u, ((destination >> shift) & 31u) + ((texel >> shift) & 31u)) << shift);
        return result;
    }
};

/// The depth rules: a pixel is drawn only where the stored depth is below the running one.
struct DepthTestAndWrite
{
    static constexpr bool Test = true;
    static constexpr bool Write = true;
};
// With nothing stored, later triangles are tested against the depth that was there before.
struct DepthTestOnly
{
    static constexpr bool Test = true;
    static constexpr bool Write = false;
};
struct DepthNone
{
    static constexpr bool Test = false;
    static constexpr bool Write = false;
};

/// How a row between the two edges is drawn.
enum ERowRule
{
    /// Ends clamped to the view port, values spread over the visible part.
    ROW_CLAMPED,
    /// Ends clipped to the view port, values continuing the unclipped span.
    ROW_LEFT_CLIP,
    /// Only the two edge pixels.
    ROW_EDGE_POINTS
};

/// What every renderer keeps: surface, view port, depth buffer, texture and the culling switch.
class CTriangleRendererState : public ITriangleRenderer
{
public:
    explicit CTriangleRendererState(ISoftwareZBuffer* zBuffer) : zBuffer_(zBuffer) {}

    void setRenderTarget(IImage* surface, const core::rect<s32>& viewPort) override;
    void setBackfaceCulling(bool on = true) override { backfaceCulling_ = on; }
    void setTexture(IImage* texture) override;

protected:
    /// The pointers and limits of one draw call; the view port is cut to the surface.
    struct SFrame
    {
        u16* surface = nullptr;
        // In pixels, not bytes; `fillRow` finds the depth rows with it too.
        s32 surfacePitch = 0;
        s16* depth = nullptr;
        STexels texels;
        core::rect<s32> viewPort;
    };

    /// Locks what a draw needs; false, with nothing locked, when something is missing or nothing is visible.
    bool lockFrame(SFrame& frame, bool textured, bool depth);
    // Takes the flags of the `lockFrame` call it ends, so that exactly the locks taken are
    // released.
    void unlockFrame(bool textured, bool depth);

    RefPtr<IImage> surface_;
    core::rect<s32> viewPort_;
    RefPtr<ISoftwareZBuffer> zBuffer_;
    s32 surfaceWidth_ = 0;
    s32 surfaceHeight_ = 0;
    bool backfaceCulling_ = true;
    s32 textureWidth_ = 0;
    u32 textureXMask_ = 0;
    u32 textureYMask_ = 0;
    RefPtr<IImage> texture_;
};

/// One renderer: the shared triangle walk over a pixel rule, a row rule and a depth rule. All of it is
/// integer per pixel; edge positions and reciprocals are single floats, truncated toward zero on conversion.
template <class Pixel, ERowRule Row, class Depth>
class TTriangleRenderer final : public CTriangleRendererState
{
public:
    using CTriangleRendererState::CTriangleRendererState;

    void drawIndexedTriangleList(const SScreenVertex* vertices, s32 vertexCount, const u16* indices,
                                 s32 triangleCount) override
    {
        if (!vertices || !indices || vertexCount <= 0 || triangleCount <= 0)
            return;
        SFrame frame;
        if (!lockFrame(frame, Pixel::Textured, Depth::Test))
            return;
        // Widened before multiplying, because three times a count above 715827882 no longer fits
        // in s32.
        for (size_t i = 0, end = size_t(triangleCount) * 3; i < end; i += 3)
        {
            if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount)
                continue;
            drawTriangle(frame, vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
        }
        unlockFrame(Pixel::Textured, Depth::Test);
    }

private:
    // Quantities outside this set are never stepped, so a pixel rule that reads one must name it
    // in its `Quantities`.
    static constexpr u32 Used = Pixel::Quantities | (Depth::Test ? quantityBit(QUANTITY_DEPTH) : 0);
    static constexpr bool uses(u32 q) { return (Used >> q) & 1; }

    struct SEdge
    {
        f32 x = 0;
        f32 xStep = 0;
        s32 q[QUANTITY_COUNT] = {};
        s32 step[QUANTITY_COUNT] = {};
    };

    // Colours get the pixel rule's fraction bits here, so that edges and spans can step all
    // quantities alike. Depth gets none, and texel coordinates arrive with theirs.
    static void load(const SScreenVertex& v, s32* q)
    {
        q[QUANTITY_DEPTH] = v.Z;
        q[QUANTITY_RED] = ((v.Color >> 10) & 31) << Pixel::ColorBits;
        q[QUANTITY_GREEN] = ((v.Color >> 5) & 31) << Pixel::ColorBits;
        q[QUANTITY_BLUE] = (v.Color & 31) << Pixel::ColorBits;
        q[QUANTITY_TEXEL_U] = v.U;
        q[QUANTITY_TEXEL_V] = v.V;
    }

    // Converting a float beyond the s32 range directly is undefined in C++, and edges of far-off
    // vertices can produce one.
    static s32 trunc(f32 value) { return core::saturatingCast<s32>(value); }

    // Sets the position and values only; the steps keep their old content until `aim`.
    static void start(SEdge& edge, const SScreenVertex& v)
    {
        edge.x = f32(v.X);
        load(v, edge.q);
    }

    /// Steps per row from `from` to `to`, `rows` rows apart.
    static void aim(SEdge& edge, const SScreenVertex& from, const SScreenVertex& to, s64 rows)
    {
        // `rows` must not be 0; `drawTriangle` checks the row distance before each call.
        const f32 reciprocal = 1.0f / f32(rows);
        // Subtracting in 64 bits keeps far-apart coordinates from overflowing.
        edge.xStep = f32(s64(to.X) - from.X) * reciprocal;
        s32 a[QUANTITY_COUNT], b[QUANTITY_COUNT];
        load(from, a);
        load(to, b);
        for (u32 k = 0; k < QUANTITY_COUNT; ++k)
            if (uses(k))
                edge.step[k] = trunc(f32(s64(b[k]) - a[k]) * reciprocal);
    }

    // A jump over several rows gives the same integer values as single steps; only the float
    // column may round differently.
    static void advance(SEdge& edge, s64 rows)
    {
        edge.x += rows == 1 ? edge.xStep : f32(rows) * edge.xStep;
        for (u32 k = 0; k < QUANTITY_COUNT; ++k)
            if (uses(k))
                edge.q[k] = wrapAdd(edge.q[k], wrapMul(rows, edge.step[k]));
    }

    /// Tests and writes depth, then the pixel where the test passes.
    static void plot(const SFrame& frame, u16* row, s16* depthRow, s32 x, const s32* q, u16 flat)
    {
        if constexpr (Depth::Test)
        {
            // Equal depth fails, so of two pixels at the same depth the first drawn stays. After a
            // clear to 0, pixels with depth 0 or less are not drawn.
            if (!(s32(depthRow[x]) < q[QUANTITY_DEPTH]))
                return;
            if constexpr (Depth::Write)
                depthRow[x] = s16(u16(u32(q[QUANTITY_DEPTH])));
        }
        row[x] = Pixel::shade(q, frame.texels, row[x], flat);
    }

    // The values run from `left` to `right` over `width` columns, of which `skipped` lie before
    // `from`. `width` must be positive.
    static void span(const SFrame& frame, u16* row, s16* depthRow, s32 from, s32 to, const s32* left, const s32* right,
                     s64 width, s64 skipped, u16 flat)
    {
        s32 q[QUANTITY_COUNT] = {}, step[QUANTITY_COUNT] = {};
        const f32 reciprocal = 1.0f / f32(width);
        for (u32 k = 0; k < QUANTITY_COUNT; ++k)
            if (uses(k))
            {
                // The truncated step repeats, so the end value may not be reached: depth 0 to 250
                // over 100 columns steps by 2 and is 198 at the last pixel.
                step[k] = trunc(f32(s64(right[k]) - left[k]) * reciprocal);
                q[k] = wrapAdd(left[k], wrapMul(skipped, step[k]));
            }
        for (s32 x = from; x < to; ++x)
        {
            plot(frame, row, depthRow, x, q, flat);
            for (u32 k = 0; k < QUANTITY_COUNT; ++k)
                if (uses(k))
                    q[k] = wrapAdd(q[k], step[k]);
        }
    }

    static void fillRow(const SFrame& frame, s32 y, const SEdge& left, const SEdge& right, u16 flat)
    {
        u16* row = frame.surface + size_t(y) * u32(frame.surfacePitch);
        s16* depthRow = frame.depth ? frame.depth + size_t(y) * u32(frame.surfacePitch) : nullptr;
        const core::rect<s32>& port = frame.viewPort;
        // The left end is cut down and the right one rounded. In filled rows the right column is
        // left out: edges at 3.7 and 8.6 give 3 and 9, filling columns 3 to 8.
        const s32 lx = trunc(left.x);
        const s32 rx = trunc(right.x + 0.5f);
        if constexpr (Row == ROW_EDGE_POINTS)
        {
            // Each edge sets at most one pixel per row, so a shallow edge shows as separate
            // points. Here the right column itself is drawn.
            if (port.UpperLeftCorner.X <= lx && lx < port.LowerRightCorner.X)
                plot(frame, row, depthRow, lx, left.q, flat);
            if (port.UpperLeftCorner.X <= rx && rx < port.LowerRightCorner.X)
                plot(frame, row, depthRow, rx, right.q, flat);
        }
        else
        {
            const s32 from = std::clamp(lx, port.UpperLeftCorner.X, port.LowerRightCorner.X);
            const s32 to = std::clamp(rx, port.UpperLeftCorner.X, port.LowerRightCorner.X);
            // Past this test the unclipped right end also lies beyond the left one, so both widths
            // below are positive.
            if (from >= to)
                return;
            // With ends at -10 and 30 and a view port starting at 0, the clamped rule spreads the
            // values over 30 columns and puts the left value at column 0. The clipping rule
            // spreads them over 40 and skips 10, so column 0 is a quarter of the way along.
            if constexpr (Row == ROW_CLAMPED)
                span(frame, row, depthRow, from, to, left.q, right.q, s64(to) - from, 0, flat);
            else
                span(frame, row, depthRow, from, to, left.q, right.q, s64(rx) - lx, s64(from) - lx, flat);
        }
    }

    /// Draws rows `row` up to `end`, first skipping in one step those above the view port.
    static void walk(const SFrame& frame, s64& row, s32 end, SEdge& left, SEdge& right, u16 flat)
    {
        end = std::min(end, frame.viewPort.LowerRightCorner.Y);
        if (row < frame.viewPort.UpperLeftCorner.Y)
        {
            // Stopping the jump at `end` keeps the long edge in step with `row` when this whole
            // part lies above the view port, so the next part can go on from there.
            const s64 n = std::min<s64>(end, frame.viewPort.UpperLeftCorner.Y) - row;
            if (n > 0)
            {
                advance(left, n);
                advance(right, n);
                row += n;
            }
        }
        for (; row < end; ++row)
        {
            fillRow(frame, s32(row), left, right, flat);
            advance(left, 1);
            advance(right, 1);
        }
    }

    void drawTriangle(const SFrame& frame, const SScreenVertex& a, const SScreenVertex& b, const SScreenVertex& c) const
    {
        if (backfaceCulling_)
        {
            // Compares the two halves of a cross product, whose sign tells the winding. For a (0,
            // 0), b (10, 0), c (0, 10), clockwise on the screen, it is 0 against -100 and the
            // triangle stays; swapping b and c gives -100 against 0 and skips it. Unsigned
            // products avoid signed overflow.
            const s32 lhs = s32(u32(wrapSub(c.X, a.X)) * u32(wrapSub(c.Y, b.Y)));
            const s32 rhs = s32(u32(wrapSub(c.Y, a.Y)) * u32(wrapSub(c.X, b.X)));
            if (lhs < rhs)
                return;
        }
        // One vertex at depth 0 or more is enough to go on. The test also applies to renderers
        // without a depth buffer.
        if (a.Z < 0 && b.Z < 0 && c.Z < 0)
            return;

        const SScreenVertex* p[3] = {&a, &b, &c};
        const auto order = [&p](auto key)
        {
            // The first two comparisons bring the smallest to the front, the third orders the
            // other two.
            for (auto [lo, hi] : {std::pair(0, 1), std::pair(0, 2), std::pair(1, 2)})
                if (key(*p[lo]) > key(*p[hi]))
                    std::swap(p[lo], p[hi]);
        };
        order([](const SScreenVertex& v) { return v.X; });
        const s32 minX = p[0]->X, maxX = p[2]->X;
        if (minX == maxX)
            return;
        order([](const SScreenVertex& v) { return v.Y; });
        const SScreenVertex& top = *p[0];
        const SScreenVertex& middle = *p[1];
        const SScreenVertex& bottom = *p[2];

        const core::rect<s32>& port = frame.viewPort;
        if (!(port.UpperLeftCorner.Y < bottom.Y && top.Y < port.LowerRightCorner.Y && port.UpperLeftCorner.X < maxX &&
              minX < port.LowerRightCorner.X))
            return;
        const s64 height = s64(bottom.Y) - top.Y;
        // Must come before `aim`, which divides by the height.
        if (height == 0)
            return;

        SEdge longEdge, shortEdge;
        start(longEdge, top);
        aim(longEdge, top, bottom, height);
        start(shortEdge, top);
        // With the middle vertex on the top row, the first walk covers no rows and the short edge
        // is set up only below.
        if (middle.Y != top.Y)
            aim(shortEdge, top, middle, s64(middle.Y) - top.Y);
        // The long edge's column at the middle vertex's row, minus that vertex's column. For top
        // (0, 0), middle (6, 5), bottom (0, 10) it is 0.5 x 0 + (0 - 6) = -6, so the long edge is
        // on the left.
        const f32 side =
            (f32(s64(middle.Y) - top.Y) / f32(height)) * f32(s64(bottom.X) - top.X) + f32(s64(top.X) - middle.X);
        // References, so re-aiming the short edge at the middle vertex updates the correct side.
        SEdge& left = side < 0 ? longEdge : shortEdge;
        SEdge& right = side < 0 ? shortEdge : longEdge;
        // Of two vertices on the top row this is the left one, because the sort by X came first.
        const u16 flat = top.Color;

        s64 row = top.Y;
        walk(frame, row, middle.Y, left, right, flat);
        if (bottom.Y == middle.Y)
            return;
        // If the first walk stopped at the view port's bottom, `row` already equals the cut end of
        // the second, which then draws nothing.
        start(shortEdge, middle);
        aim(shortEdge, middle, bottom, s64(bottom.Y) - middle.Y);
        walk(frame, row, bottom.Y, left, right, flat);
    }
};

} // namespace kel::video
