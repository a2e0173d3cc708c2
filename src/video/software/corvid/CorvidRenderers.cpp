/*
 * Draws triangles and lines in software, with a separate renderer class for each way of combining
 * textures, vertex colours and the destination. A caller gets a renderer from a create function or
 * by table index, sets its depth comparison or parameter where it has one, then draws. The shading
 * renderers lock the target for each triangle, pick a span routine built from a depth rule and a
 * shade, and hand it to fillTriangle together with the current stages. The stencil counter and the
 * line renderer work on the buffers directly. Depth is held as 1/w, so a larger value is nearer.
 * Settings stay in members and apply to later draws until they are set again.
 */
#include "CorvidBlendShades.h"
#include "kel/core/Logging.h"
#include "kel/core/format.h"

#include <bit>
#include <cmath>

namespace kel::video
{
namespace corvid
{
namespace
{

/// A filled renderer as one row of the table: what it carries, how it tests depth and what it computes.
template <u32 Carried, class Depth, class Shade>
class TriangleRenderer : public ICorvidTriangleRenderer
{
public:
    using ICorvidTriangleRenderer::ICorvidTriangleRenderer;

    // The three template arguments fix everything except the target, so drawing needs no per-pixel
    // choice of mode. Carried must include whatever Shade and Depth read: a shade that divides by
    // 1/w, for instance, needs CarryIw.
    void drawTriangle(const SCorvidVertex& a, const SCorvidVertex& b, const SCorvidVertex& c) override
    {
        const STarget target = lockTarget();
        // The second context field is the alpha reference. It is zero here because none of the
        // shades used with this template reads it. The same Carried set goes to the filler and the
        // routine so that both agree on which attributes are interpolated.
        fillTriangle<Carried>(target, spanRoutine<Carried, Depth, Shade>(target), SShadeContext{stages_, 0}, a, b, c);
    }
};

// Texture coordinates travel multiplied by 1/w, and the shades divide that out per pixel, so both
// textured sets have to include CarryIw.
constexpr u32 Textured = CarryIw | CarryTexture0;
constexpr u32 TwoTextures = CarryIw | CarryTexture0 | CarryTexture1;

using CCorvidRendererGouraud = TriangleRenderer<CarryIw | CarryColor, DepthTestAndWrite, ShadeGouraud>;
using CCorvidRendererTexture = TriangleRenderer<Textured | CarryColor, DepthTestAndWrite, ShadeTexture>;
using CCorvidRendererTextureAdd = TriangleRenderer<Textured, DepthTestAndWrite, ShadeAdd<false>>;
using CCorvidRendererTextureAddNoZWrite = TriangleRenderer<Textured, DepthTest, ShadeAdd<true>>;
using CCorvidRendererVertexAlpha = TriangleRenderer<Textured | CarryColor, DepthTest, ShadeVertexAlpha>;
using CCorvidRendererLightmap = TriangleRenderer<TwoTextures, DepthLeadingStrictAndWrite, ShadeModulate<1>>;
using CCorvidRendererLightmapM2 = TriangleRenderer<TwoTextures, DepthLeadingStrictAndWrite, ShadeModulate<2>>;
using CCorvidRendererLightmapLightM4 =
    TriangleRenderer<TwoTextures | CarryColor, DepthTestAndWrite, ShadeLightmapLight4>;
using CCorvidRendererDetailMap = TriangleRenderer<TwoTextures | CarryColor, DepthTestAndWrite, ShadeDetail>;
using CCorvidRendererLightmapAdd = TriangleRenderer<TwoTextures, DepthTestAndWrite, ShadeLightmapAdd>;
using CCorvidRendererNormalMap =
    TriangleRenderer<TwoTextures | CarryColor | CarryLight, DepthTestAndWrite, ShadeNormalMap>;
using CCorvidRendererTable18 = TriangleRenderer<CarryIw | CarryColor, DepthTestAndWrite, ShadeColorBlend<true>>;
using CCorvidRendererTable19 = TriangleRenderer<CarryColor, NoDepth, ShadeColorBlend<false>>;
// Never chosen by a material: the doubled modulation with the common depth test and both stages carried.
using CCorvidRendererTable25 = TriangleRenderer<TwoTextures, DepthTestAndWrite, ShadeModulate<2>>;

/// The nearest texel as it stands; tests depth unless the material's comparison is off, never writes it.
class CCorvidRendererTextureNoZWrite : public ICorvidTriangleRenderer
{
public:
    using ICorvidTriangleRenderer::ICorvidTriangleRenderer;

    // Only zero against nonzero matters here. Unlike in the blend renderer, "equal" gets no
    // routine of its own and tests like any other nonzero mode.
    void setZCompare(u32 mode) override { testDepth_ = mode != 0; }

    void drawTriangle(const SCorvidVertex& a, const SCorvidVertex& b, const SCorvidVertex& c) override
    {
        const STarget target = lockTarget();
        // The choice is made again for each triangle, so a changed comparison takes effect at the
        // next draw. Neither routine writes depth, and the shade copies the whole texel word,
        // alpha included.
        const SpanRoutine routine = testDepth_ ? spanRoutine<Textured, DepthTest, ShadeTexelCopy>(target)
                                               : spanRoutine<Textured, NoDepth, ShadeTexelCopy>(target);
        fillTriangle<Textured>(target, routine, SShadeContext{stages_, 0}, a, b, c);
    }

private:
    bool testDepth_ = true;
};

/// Point-samples both textures, with a strict leading run, when stage 0 is drawn at level 3 or more.
class CCorvidRendererLightmapM4 : public ICorvidTriangleRenderer
{
public:
    using ICorvidTriangleRenderer::ICorvidTriangleRenderer;

    // The level is read from stage 0 at each draw, so one renderer can switch paths between
    // triangles as its stage changes. The two paths differ in more than filtering: the
    // point-sampled one also uses the leading-strict depth rule, the bilinear one the common test.
    void drawTriangle(const SCorvidVertex& a, const SCorvidVertex& b, const SCorvidVertex& c) override
    {
        const STarget target = lockTarget();
        // Level 2 still takes the bilinear path and level 3 is the first to take the point-sampled
        // one. Both multiply by 4 and saturate, so the brightness scale is the same on either side
        // of the switch.
        const SpanRoutine routine =
            stages_[0].lodLevel > 2 ? spanRoutine<TwoTextures, DepthLeadingStrictAndWrite, ShadeModulatePoint4>(target)
                                    : spanRoutine<TwoTextures, DepthTestAndWrite, ShadeModulate<4>>(target);
        fillTriangle<TwoTextures>(target, routine, SShadeContext{stages_, 0}, a, b, c);
    }
};

/// Blends by the texel's alpha after an alpha test against the material parameter.
template <class Depth>
class CCorvidRendererTextureAlphaBase : public ICorvidTriangleRenderer
{
public:
    using ICorvidTriangleRenderer::ICorvidTriangleRenderer;

    // The reference is brought to the scale of the bilinear alpha sums, where 255 is 261120. A
    // value of 0.5 gives floor(128) << 10 = 131072. A value of 1.0 gives 262144, above the largest
    // sum, so no pixel passes. The parameter index is ignored.
    void setParam(u32, f32 value) override { alphaReference_ = u32(truncToS32(std::floor(value * 256.0f))) << 10; }

    void drawTriangle(const SCorvidVertex& a, const SCorvidVertex& b, const SCorvidVertex& c) override
    {
        const STarget target = lockTarget();
        // The reference travels in the shade context because the span routine is a plain function
        // without access to this object. A pixel that fails the alpha test keeps both its colour
        // and its depth, also in the variant that writes depth.
        fillTriangle<Textured | CarryColor>(target,
                                            spanRoutine<Textured | CarryColor, Depth, ShadeAlphaChannel>(target),
                                            SShadeContext{stages_, alphaReference_}, a, b, c);
    }

private:
    // With zero the test still drops texels whose alpha is zero, since the shade asks for a sum
    // strictly greater than the reference.
    u32 alphaReference_ = 0;
};

using CCorvidRendererTextureAlpha = CCorvidRendererTextureAlphaBase<DepthTestAndWrite>;
using CCorvidRendererTextureAlphaNoZWrite = CCorvidRendererTextureAlphaBase<DepthTest>;

/// One of nine combines chosen by the blend factors packed into the material parameter.
class CCorvidRendererTextureBlend : public ICorvidTriangleRenderer
{
public:
    using ICorvidTriangleRenderer::ICorvidTriangleRenderer;

    // The mode is kept as given and reduced to three cases only when a triangle is drawn.
    void setZCompare(u32 mode) override { mode_ = mode; }

    // The float is a carrier for bits, so its numeric value means nothing here. Bits 4 to 7 hold
    // the source factor and bits 0 to 3 the destination factor. Packed bits 0x46 give source 4 and
    // destination 6, which is routine 6.
    void setParam(u32, f32 value) override
    {
        const u32 packed = std::bit_cast<u32>(value);
        const s32 source = s32((packed >> 4) & 15);
        const s32 destination = s32(packed & 15);
        static constexpr struct
        {
            s32 source, destination;
            u32 routine;
        } Pairs[] = {{2, 0, 0}, {2, 1, 1}, {2, 6, 2}, {2, 9, 3}, {0, 5, 4}, {1, 7, 5}, {4, 6, 6}, {6, 1, 7}, {9, 1, 8}};
        // Both factors have to match. The third number of a row is the case that routine()
        // selects, so the two have to be changed together.
        for (const auto& pair : Pairs)
            if (pair.source == source && pair.destination == destination)
            {
                routine_ = pair.routine;
                return;
            }
        // An unsupported pair still draws, with the combine of the pair 2, 0, and is reported.
        routine_ = 0;
        reportMissing(source, destination);
    }

    void drawTriangle(const SCorvidVertex& a, const SCorvidVertex& b, const SCorvidVertex& c) override
    {
        // The initial value 9 means that no pair has been set, so nothing is drawn until the first
        // setParam. This also keeps routine() from seeing a number above 8, which it would treat
        // as 8.
        if (routine_ > 8)
            return;
        const STarget target = lockTarget();
        // Comparison 0 draws untested; 2 is "equal"; every other acts as "less or equal".
        const u32 mode = mode_ == 0 ? 0 : (mode_ == 2 ? 2 : 1);
        fillTriangle<Carried>(target, routine(mode, target), SShadeContext{stages_, 0}, a, b, c);
    }

private:
    static constexpr u32 Carried = Textured | CarryColor;

    // Expects a mode already reduced to 0, 1 or 2. ShadeEqual lets a combine use another form
    // under "equal"; where it is left out, the same shade serves all three modes.
    template <class Shade, class ShadeEqual = Shade>
    static SpanRoutine choose(u32 mode, const STarget& target)
    {
        if (mode == 0)
            return spanRoutine<Carried, NoDepth, Shade>(target);
        if (mode == 2)
            return spanRoutine<Carried, DepthEqualAndWrite, ShadeEqual>(target);
        return spanRoutine<Carried, DepthTestAndWrite, Shade>(target);
    }

    // Maps the routine number and the reduced mode to one compiled span routine. Numbers 7 and 8
    // fall through the switch: 7 needs a depth rule that choose() does not offer, and 8 is the
    // final return.
    SpanRoutine routine(u32 mode, const STarget& target) const
    {
        switch (routine_)
        {
        case 0:
            return choose<BlendR1>(mode, target);
        case 1:
            return choose<BlendR2>(mode, target);
        case 2:
            return choose<BlendR3>(mode, target);
        case 3:
            return choose<BlendR4>(mode, target);
        case 4:
            return choose<BlendR5>(mode, target);
        case 5:
            return choose<BlendR6>(mode, target);
        case 6:
            return choose<BlendR7<false>, BlendR7<true>>(mode, target);
        default:
            break;
        }
        if (routine_ == 7)
        {
            // The destination-alpha-free add writes depth only under "equal".
            if (mode == 0)
                return spanRoutine<Carried, NoDepth, BlendR8<false>>(target);
            if (mode == 2)
                return spanRoutine<Carried, DepthEqualAndWrite, BlendR8<true>>(target);
            // This is where the pair departs from choose(): the common comparison tests depth but
            // leaves it unchanged.
            return spanRoutine<Carried, DepthTest, BlendR8<false>>(target);
        }
        return choose<BlendR9>(mode, target);
    }

    static void reportMissing(s32 source, s32 destination)
    {
        // Shared by every instance: one message while the same unsupported pair stays in use.
        static s32 remembered[2] = {0, 0};
        // The test comes before the names are built, so a material that sets the same pair for
        // each draw costs two comparisons and no formatting. Two unsupported pairs used in turn
        // are each logged again at every change.
        if (remembered[0] == source && remembered[1] == destination)
            return;
        static constexpr const c8* Names[] = {"gl_zero",
                                              "gl_one",
                                              "gl_dst_color",
                                              "gl_one_minus_dst_color",
                                              "gl_src_color",
                                              "gl_one_minus_src_color",
                                              "gl_src_alpha",
                                              "gl_one_minus_src_alpha",
                                              "gl_dst_alpha",
                                              "gl_one_minus_dst_alpha",
                                              "gl_src_alpha_saturate"};
        // A factor is four bits wide and can reach 15, while the names end at 10. Codes 11 to 15
        // are printed as numbers instead of reading past the array.
        auto name = [](s32 code) { return code <= 10 ? core::stringc(Names[code]) : core::format("%d", code); };
        Logging::log(core::format("missing shader: %s %s", name(source), name(destination)).chars(), LOG_INFORMATION);
        remembered[0] = source;
        remembered[1] = destination;
    }

    // One stands for "less or equal", so a renderer whose comparison is never set tests and, for
    // most pairs, writes depth.
    u32 mode_ = 1;
    // One past the last valid routine, which drawTriangle takes as "nothing chosen yet".
    u32 routine_ = 9;
};

/// Counts shadow-volume faces hidden behind the depth buffer: +1 or -1 where the stored depth is greater.
class CCorvidRendererStencilShadow : public ICorvidTriangleRenderer
{
public:
    using ICorvidTriangleRenderer::ICorvidTriangleRenderer;

    // Parameter 1 selects the counting direction: 1 counts up, 2 counts down. Other indices and
    // other values leave the current direction as it is.
    void setParam(u32 index, f32 value) override
    {
        if (index != 1)
            return;
        // The range check comes before the conversion because converting a float outside the range
        // of u32 is undefined. NaN fails both comparisons and becomes 0, which changes nothing.
        const u32 choice = value >= 0.0f && value < 4294967296.0f ? u32(value) : 0;
        // Adding 0xFFFFFFFF in unsigned arithmetic wraps round and takes one away, so the pixel
        // loop needs a single addition for both directions.
        if (choice == 1 || choice == 2)
            step_ = choice == 1 ? 1u : 0xFFFFFFFFu;
    }

    void drawTriangle(const SCorvidVertex& a, const SCorvidVertex& b, const SCorvidVertex& c) override
    {
        const STarget target = lockTarget();
        // A zero step would leave each count as it was, so a renderer without a chosen direction
        // returns before walking the triangle.
        if (!target.pixels || !target.stencil || !target.depth || step_ == 0)
            return;
        // Only 1/w is interpolated, as no colour is computed. The walker hands over one span per
        // row, and the lambda does the horizontal clipping itself.
        walkTriangle<CarryIw>(&a, &b, &c, target.height,
                              [&](const SCorvidSpan& span)
                              {
                                  const f32* left = span.side[0];
                                  const f32* right = span.side[1];
                                  // The range runs from first up to but not including end. Both
                                  // edges are rounded by the same function, so two triangles that
                                  // share an edge never count a pixel on it twice, which would
                                  // upset the balance of +1 and -1.
                                  const s32 first = ceilClamped(left[ATTRIBUTE_X], 0, target.width);
                                  const s32 end = ceilClamped(right[ATTRIBUTE_X], 0, target.width);
                                  // Leaving on an empty range also protects the division below,
                                  // since a span without width has no slope.
                                  if (end - first <= 0)
                                      return;
                                  const f32 slope = (right[ATTRIBUTE_IW] - left[ATTRIBUTE_IW]) *
                                                    (1.0f / (right[ATTRIBUTE_X] - left[ATTRIBUTE_X]));
                                  // The left edge usually lies between pixels, so 1/w is moved on
                                  // to the first column. For an edge at 2.3 and first at 3 this
                                  // adds 0.7 of the slope. After clipping at column 0 the same
                                  // term covers the whole skipped part.
                                  f32 iw = left[ATTRIBUTE_IW] + slope * (f32(first) - left[ATTRIBUTE_X]);
                                  const size_t row = size_t(span.y) * size_t(target.width);
                                  for (s32 x = first; x < end; ++x)
                                  {
                                      // Greater stored depth means something nearer already covers
                                      // the pixel. Equal depth does not count, and the depth
                                      // buffer itself is only read.
                                      if (target.depth[row + size_t(x)] > iw)
                                          target.stencil[row + size_t(x)] += step_;
                                      iw += slope;
                                  }
                              });
    }

private:
    // Zero until setParam has chosen a direction.
    u32 step_ = 0;
};

/// floor((a b + add) / d) and its remainder, exact for factors below 2^34 (their product needs 128 bits).
void mulDivMod(u64 a, u64 b, u64 add, u64 d, u64& quotient, u64& remainder)
{
    constexpr u64 Low = 0xFFFFFFFFu;
    // Each factor is split into 32-bit halves, so none of these partial products can overflow 64
    // bits.
    const u64 p0 = (a & Low) * (b & Low), p1 = (a & Low) * (b >> 32), p2 = (a >> 32) * (b & Low);
    // Three terms below 2^32 are added, which fits easily; whatever exceeds 32 bits is carried
    // into the high word below.
    const u64 middle = (p0 >> 32) + (p1 & Low) + (p2 & Low);
    u64 low = (p0 & Low) | (middle << 32);
    u64 high = (a >> 32) * (b >> 32) + (p1 >> 32) + (p2 >> 32) + (middle >> 32);
    low += add;
    // After an unsigned addition the sum is smaller than the addend exactly when it wrapped, which
    // is the carry into the high word.
    high += low < add ? 1 : 0;
    quotient = remainder = 0;
    // Binary long division, one bit of the 128-bit dividend at a time from the top. The remainder
    // is below d before each step, so one subtraction is enough. Doubling it must not overflow,
    // which holds for the divisors used here. A zero d is not allowed.
    for (int bit = 127; bit >= 0; --bit)
    {
        remainder = remainder << 1 | ((bit >= 64 ? high >> (bit - 64) : low >> bit) & 1);
        if (remainder >= d)
        {
            remainder -= d;
            // Quotient bits from 64 up are dropped. The line code never produces them, because its
            // quotient cannot exceed the number of steps skipped.
            if (bit < 64)
                quotient |= u64(1) << bit;
        }
    }
}

/// Lines by Bresenham's rule, and triangles as their three edges.
class CCorvidRendererWire : public ICorvidTriangleRenderer
{
public:
    using ICorvidTriangleRenderer::ICorvidTriangleRenderer;

    void drawTriangle(const SCorvidVertex& a, const SCorvidVertex& b, const SCorvidVertex& c) override
    {
        // The records carry colours times 1/w; the line takes plain colours.
        SCorvidVertex v[3] = {a, b, c};
        // The division is done on copies, as the caller's vertices are constant. drawLine does no
        // such division, so the vertices given to it must already hold plain colours.
        for (SCorvidVertex& vertex : v)
            for (f32& channel : vertex.color)
                channel = channel / vertex.iw;
        const SCorvidVertex* p[3] = {&v[0], &v[1], &v[2]};
        // Three compare-and-swap steps order the pointers by rising y, as line() requires. Heights
        // 5, 3, 1 become 3, 5, 1, then 3, 1, 5, then 1, 3, 5.
        if (p[0]->y > p[1]->y)
            std::swap(p[0], p[1]);
        if (p[2]->y < p[1]->y)
            std::swap(p[1], p[2]);
        if (p[0]->y > p[1]->y)
            std::swap(p[0], p[1]);
        line(*p[0], *p[1]);
        line(*p[1], *p[2]);
        line(*p[0], *p[2]);
    }

    void drawLine(const SCorvidVertex& a, const SCorvidVertex& b) override
    {
        // With equal heights the given order stays, and line() handles either horizontal
        // direction. The order matters for more than direction: the colour is taken from the first
        // point.
        if (a.y > b.y)
            line(b, a);
        else
            line(a, b);
    }

private:
    // Requires a.y not greater than b.y, since only x has a step that can be negative. The pixel
    // of b is left out, so consecutive segments do not draw their joint twice.
    void line(const SCorvidVertex& a, const SCorvidVertex& b)
    {
        const STarget target = lockTarget();
        // Infinite or NaN coordinates have no pixel position and would make the step counts below
        // meaningless.
        if (!target.pixels || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
            return;
        // The coordinates are widened to 64 bits because the difference of two 32-bit values can
        // need 33 bits.
        const s64 x0 = truncToS32(a.x), y0 = truncToS32(a.y);
        const s64 x1 = truncToS32(b.x), y1 = truncToS32(b.y);
        s64 dx = x1 - x0;
        const s64 stepX = dx < 0 ? -1 : 1;
        dx = dx < 0 ? -dx : dx;
        const s64 dy = y1 - y0;
        // The axis with the longer distance advances at each step, which leaves no gaps. A tie
        // goes to x. From here on m is at most n.
        const bool majorY = dy > dx;
        const s64 n = majorY ? dy : dx;
        const s64 m = majorY ? dx : dy;
        // Both ends fall in the same pixel. Nothing is drawn, and the divisions by n below are
        // avoided.
        if (n == 0)
            return;
        // The whole line takes the colour of its first point. The factor 261120 is 255 times 1024,
        // so a channel of 0.5 becomes 130560 and, after the shift, 127.
        auto channel = [&](u32 i)
        { return (u32(clampS32(truncToS32(a.color[i] * 261120.0f), 0, 261120)) >> 10) & 255; };
        const u32 color = packChannels(255, channel);
        const f32 dz = (b.iw - a.iw) / f32(n);

        // Only the steps whose major coordinate lies inside the target are walked; inside lines walk them all.
        const s64 majorStart = majorY ? y0 : x0;
        const s64 majorStep = majorY ? 1 : stepX;
        const s64 majorSize = majorY ? target.height : target.width;
        s64 first = 0, end = n;
        if (majorStep > 0)
        {
            // Going forward, step i sits at majorStart + i, so i must be at least -majorStart and
            // below majorSize - majorStart.
            first = std::max<s64>(first, -majorStart);
            end = std::min<s64>(end, majorSize - majorStart);
        }
        else
        {
            // Going backward, step i sits at majorStart - i. With a start of 700 and a size of
            // 640, first becomes 61, which is column 639, the last one inside.
            first = std::max<s64>(first, majorStart - (majorSize - 1));
            end = std::min<s64>(end, majorStart + 1);
        }
        if (first >= end)
            return;
        // Minor steps taken before step `first`: the e > n rule in closed form, with 64-bit products.
        s64 minorSteps = 0;
        s64 e = 0;
        if (first > 0)
        {
            u64 quotient = 0, remainder = 0;
            // Adding n - 1 before dividing by 2n reproduces the strict e > n test. With n = 10, m
            // = 3 and first = 4, (24 + 9) / 20 gives 1 minor step and remainder 13.
            mulDivMod(u64(2 * m), u64(first), u64(n - 1), u64(2 * n), quotient, remainder);
            minorSteps = s64(quotient);
            // Takes the added n - 1 off again. In the same example e is 13 - 9 = 4, as the loop
            // would leave it after running through 6, -8, -2 and 4.
            e = s64(remainder) - (n - 1);
        }
        f32 z = first == 0 ? a.iw : a.iw + dz * f32(first);
        for (s64 i = first; i < end; ++i)
        {
            const s64 major = majorStart + majorStep * i;
            // When y is the minor axis it moves by +1, which is right only because the callers
            // order the points by y.
            const s64 minor = (majorY ? x0 : y0) + (majorY ? stepX : 1) * minorSteps;
            const s64 x = majorY ? minor : major;
            const s64 y = majorY ? major : minor;
            // Clipping covered the major axis only, so the minor coordinate can still lie outside.
            // Such a step draws nothing but must still advance e and z.
            if (x >= 0 && x < target.width && y >= 0 && y < target.height)
            {
                const size_t index = size_t(y) * size_t(target.width) + size_t(x);
                // Without a depth buffer each pixel inside the target is drawn. With one, equal
                // depth passes, so a line lying exactly on a drawn surface shows.
                if (!target.depth || target.depth[index] <= z)
                {
                    if (target.depth)
                        target.depth[index] = z;
                    target.pixels[index] = color;
                }
            }
            e += 2 * m;
            // Before the addition e is at most n and 2m is at most 2n, so one subtraction brings
            // it back to n or less. The line therefore moves at most one pixel sideways per step.
            if (e > n)
            {
                ++minorSteps;
                e -= 2 * n;
            }
            z += dz;
        }
    }
};

} // namespace
} // namespace corvid

// Like the create functions after it, this returns a newly allocated renderer as a raw pointer, so
// the caller is responsible for releasing it.
ICorvidTriangleRenderer* createCorvidRendererGouraud(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererGouraud(depth, stencil);
}

ICorvidTriangleRenderer* createCorvidRendererTexture(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererTexture(depth, stencil);
}

ICorvidTriangleRenderer* createCorvidRendererWire(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererWire(depth, stencil);
}

ICorvidTriangleRenderer* createCorvidRendererTextureNoZWrite(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererTextureNoZWrite(depth, stencil);
}

ICorvidTriangleRenderer* createCorvidRendererTextureAdd(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererTextureAdd(depth, stencil);
}

// Besides leaving depth unwritten, this variant adds only half of the texel, so it is not
// interchangeable with createCorvidRendererTextureAdd.
ICorvidTriangleRenderer* createCorvidRendererTextureAddNoZWrite(ICorvidDepthBuffer* depth,
                                                                ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererTextureAddNoZWrite(depth, stencil);
}

ICorvidTriangleRenderer* createCorvidRendererVertexAlpha(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererVertexAlpha(depth, stencil);
}

ICorvidTriangleRenderer* createCorvidRendererLightmap(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererLightmap(depth, stencil);
}

ICorvidTriangleRenderer* createCorvidRendererLightmapM2(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererLightmapM2(depth, stencil);
}

ICorvidTriangleRenderer* createCorvidRendererLightmapLightM4(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererLightmapLightM4(depth, stencil);
}

ICorvidTriangleRenderer* createCorvidRendererLightmapM4(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererLightmapM4(depth, stencil);
}

ICorvidTriangleRenderer* createCorvidRendererDetailMap(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererDetailMap(depth, stencil);
}

ICorvidTriangleRenderer* createCorvidRendererLightmapAdd(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererLightmapAdd(depth, stencil);
}

ICorvidTriangleRenderer* createCorvidRendererTable18(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererTable18(depth, stencil);
}

// Carries neither 1/w nor depth: colours are interpolated linearly on the screen, used without
// division, and drawn over whatever is there.
ICorvidTriangleRenderer* createCorvidRendererTable19(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererTable19(depth, stencil);
}

ICorvidTriangleRenderer* createCorvidRendererTextureAlpha(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererTextureAlpha(depth, stencil);
}

ICorvidTriangleRenderer* createCorvidRendererTextureAlphaNoZWrite(ICorvidDepthBuffer* depth,
                                                                  ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererTextureAlphaNoZWrite(depth, stencil);
}

ICorvidTriangleRenderer* createCorvidRendererNormalMap(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererNormalMap(depth, stencil);
}

// The result draws nothing until setParam is called with index 1 and a value of 1 or 2.
ICorvidTriangleRenderer* createCorvidRendererStencilShadow(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererStencilShadow(depth, stencil);
}

// The result draws nothing until setParam has supplied a pair of blend factors.
ICorvidTriangleRenderer* createCorvidRendererTextureBlend(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererTextureBlend(depth, stencil);
}

ICorvidTriangleRenderer* createCorvidRendererTable25(ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    return new corvid::CCorvidRendererTable25(depth, stencil);
}

// Creates a renderer from its number. The result is null for a number past the table and for one
// without a renderer, so callers have to check it.
ICorvidTriangleRenderer* createCorvidRenderer(u32 index, ICorvidDepthBuffer* depth, ICorvidStencilBuffer* stencil)
{
    using Factory = ICorvidTriangleRenderer* (*)(ICorvidDepthBuffer*, ICorvidStencilBuffer*);
    // The position in the table is the renderer's number: Gouraud is 2 and the texture blend is
    // 24. Empty positions must stay, because removing one would shift the numbers after it.
    static constexpr Factory Table[27] = {
        nullptr,
        nullptr,
        &createCorvidRendererGouraud,
        nullptr,
        nullptr,
        nullptr,
        &createCorvidRendererTexture,
        &createCorvidRendererWire,
        &createCorvidRendererTextureNoZWrite,
        &createCorvidRendererTextureAdd,
        &createCorvidRendererTextureAddNoZWrite,
        &createCorvidRendererVertexAlpha,
        &createCorvidRendererLightmap,
        &createCorvidRendererLightmapM2,
        &createCorvidRendererLightmapLightM4,
        &createCorvidRendererLightmapM4,
        &createCorvidRendererDetailMap,
        &createCorvidRendererLightmapAdd,
        &createCorvidRendererTable18,
        &createCorvidRendererTable19,
        &createCorvidRendererTextureAlpha,
        &createCorvidRendererTextureAlphaNoZWrite,
        &createCorvidRendererNormalMap,
        &createCorvidRendererStencilShadow,
        &createCorvidRendererTextureBlend,
        &createCorvidRendererTable25,
        nullptr,
    };
    // The bound is tested first, so an index past the end never reads the table.
    return index < 27 && Table[index] ? Table[index](depth, stencil) : nullptr;
}

} // namespace kel::video
