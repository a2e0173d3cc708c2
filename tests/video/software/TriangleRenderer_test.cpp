/*
 * Draws small triangles with the software triangle renderers into a 16-bit image and compares the
 * pixels with worked-out values. A Scene holds the target, depth buffer, texture and view port;
 * its draw() makes a fresh renderer through createMember(), so no renderer state passes from one
 * draw to the next, while pixels and depths do. Depth starts at 0 and a tested pixel passes only
 * with a larger value, so a written depth hides later draws at the same depth until the buffer is
 * cleared. The random tests use fixed seeds and check rules rather than exact pictures.
 */
#include "video/software/ITriangleRenderer.h"

#include "kel/core/RefPtr.h"
#include "video/image/CImage.h"
#include "video/software/ISoftwareZBuffer.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace kel::video
{
namespace
{

// The values run from 0 without gaps because the random test loops from 0 up to MEMBER_COUNT. A
// new member goes before MEMBER_COUNT and needs its own case in createMember(), or it falls to the
// default there.
enum EMember
{
    FLAT,
    FLAT_WIRE,
    GOURAUD,
    GOURAUD_WIRE,
    TEXTURE_FLAT,
    TEXTURE_FLAT_WIRE,
    TEXTURE_GOURAUD,
    TEXTURE_GOURAUD_WIRE,
    TEXTURE_GOURAUD_NO_Z,
    TEXTURE_GOURAUD_ADD,
    MEMBER_COUNT
};

// The caller owns the returned reference, which Scene::draw() adopts. TEXTURE_GOURAUD_NO_Z is made
// without the depth buffer; TEXTURE_GOURAUD_ADD, like a number outside the enum, lands in the
// default.
ITriangleRenderer* createMember(s32 member, ISoftwareZBuffer* z)
{
    switch (member)
    {
    case FLAT:
        return createRendererFlat(z);
    case FLAT_WIRE:
        return createRendererFlatWire(z);
    case GOURAUD:
        return createRendererGouraud(z);
    case GOURAUD_WIRE:
        return createRendererGouraudWire(z);
    case TEXTURE_FLAT:
        return createRendererTextureFlat(z);
    case TEXTURE_FLAT_WIRE:
        return createRendererTextureFlatWire(z);
    case TEXTURE_GOURAUD:
        return createRendererTextureGouraud(z);
    case TEXTURE_GOURAUD_WIRE:
        return createRendererTextureGouraudWire(z);
    case TEXTURE_GOURAUD_NO_Z:
        return createRendererTextureGouraudNoZ();
    default:
        return createRendererTextureGouraudAdd(z);
    }
}

// By default a vertex is opaque white at depth 100, which passes against a cleared buffer. U and V
// count 256 to a texel, so 64 * 256 is texel column 64.
SScreenVertex vertex(s32 x, s32 y, u16 color = 0xFFFF, s16 z = 100, s32 u = 0, s32 v = 0)
{
    SScreenVertex result;
    result.X = x;
    result.Y = y;
    result.U = u;
    result.V = v;
    result.Z = z;
    result.Color = color;
    return result;
}

/// A target, its depth buffer and a texture, drawn on by one renderer at a time.
struct Scene
{
    // The depth buffer takes the target's size, because a renderer given one of another size draws
    // nothing. Pixels start at 0 and texels at 0xFFFF, so without further setup a pixel that is
    // not 0 has been drawn.
    Scene(u32 width, u32 height, u32 textureWidth = 1, u32 textureHeight = 1)
        : target(makeRef<CImage>(A1R5G5B5, core::dimension2d<u32>(width, height))),
          z(adopt(createSoftwareZBuffer({width, height}))),
          texture(makeRef<CImage>(A1R5G5B5, core::dimension2d<u32>(textureWidth, textureHeight))),
          viewPort(0, 0, s32(width), s32(height))
    {
        fill(0);
        z->clear();
        std::fill_n(texels(), textureWidth * textureHeight, u16(0xFFFF));
    }

    u16* pixels() { return static_cast<u16*>(target->lock()); }
    u16* texels() { return static_cast<u16*>(texture->lock()); }
    // Pixels lie row after row without padding: in a target 12 wide, (2, 3) is element 38. Neither
    // coordinate is checked, so both must lie inside the target.
    u16 at(s32 x, s32 y) { return pixels()[y * s32(target->getDimension().Width) + x]; }
    s16 depth(s32 x, s32 y) { return z->lock()[y * s32(target->getDimension().Width) + x]; }
    void fill(u16 value) { std::fill_n(pixels(), target->getImageDataSizeInPixels(), value); }

    // Three indices make a triangle, and the division drops an incomplete last one. With `culling`
    // on, counter-clockwise triangles are left out.
    void draw(s32 member, const std::vector<SScreenVertex>& vertices, const std::vector<u16>& indices,
              bool culling = true)
    {
        auto renderer = adopt(createMember(member, z.get()));
        renderer->setRenderTarget(target.get(), viewPort);
        renderer->setTexture(texture.get());
        renderer->setBackfaceCulling(culling);
        renderer->drawIndexedTriangleList(vertices.data(), s32(vertices.size()), indices.data(),
                                          s32(indices.size() / 3));
    }

    /// Pixels that differ from `value`.
    u32 countOther(u16 value)
    {
        u32 n = 0;
        for (u32 i = 0; i < target->getImageDataSizeInPixels(); ++i)
            n += pixels()[i] != value;
        return n;
    }

    RefPtr<CImage> target;
    RefPtr<ISoftwareZBuffer> z;
    RefPtr<CImage> texture;
    core::rect<s32> viewPort;
};

TEST(TriangleRenderer, EachMemberWritesItsPixel)
{
    // A triangle over the 4 x 4 target's pixel (1, 1), drawn onto 0x8421 with texel 0x7C1F.
    struct Case
    {
        s32 member;
        u16 color;
        u16 expected;
    };
    // 0x4210 holds 16 in each colour field, so 31 x 16 >> 5 gives 15 for red and blue while green
    // stays 0: 0x8000 | 15 << 10 | 15 is 0xBC0F.
    const Case cases[] = {
        {FLAT, 0x7C00, 0x7C00},            // the colour as stored, top bit clear
        {GOURAUD, 0xFFFF, 0xFFFF},         // 31 at 11 fraction bits survives
        {GOURAUD, 0x0421, 0x8421},         // always opaque
        {TEXTURE_FLAT, 0, 0x7C1F},         // the texel as stored
        {TEXTURE_GOURAUD, 0xFFFF, 0xF81E}, // 31 x 31 >> 5 = 30
        {TEXTURE_GOURAUD, 0x0000, 0x8000},
        {TEXTURE_GOURAUD_NO_Z, 0x4210, 0xBC0F}, // 31 x 16 >> 5 = 15
        {TEXTURE_GOURAUD_ADD, 0, 0xFC3F},       // min(31, 1 + 31), 1 + 0, min(31, 1 + 31)
    };
    for (const Case& c : cases)
    {
        // A new scene starts at depth 0, so the depth left by one case can't reject the next.
        Scene scene(4, 4);
        scene.fill(0x8421);
        scene.texels()[0] = 0x7C1F;
        scene.draw(c.member, {vertex(0, 0, c.color), vertex(4, 0, c.color), vertex(0, 4, c.color)}, {0, 1, 2});
        EXPECT_EQ(scene.at(1, 1), c.expected) << "member " << c.member;
    }

    Scene white(4, 4);
    // White on white loses a step as well: 31 x 31 >> 5 is 30 in each field, and 0x8000 | 30 << 10
    // | 30 << 5 | 30 is 0xFBDE.
    white.draw(TEXTURE_GOURAUD, {vertex(0, 0), vertex(4, 0), vertex(0, 4)}, {0, 1, 2});
    EXPECT_EQ(white.at(1, 1), 0xFBDE);
}

TEST(TriangleRenderer, AddSaturatesAndLeavesDepth)
{
    Scene scene(4, 4);
    // Red is already 31 and the texel adds 31 more, which must stop at 31 and not carry into the
    // top bit. Pixel (1, 1) lies on the diagonal both triangles share, but a second add would
    // change nothing: red and blue are full and green adds 0.
    scene.fill(0xFC00);
    scene.texels()[0] = 0x7C1F;
    const std::vector<SScreenVertex> quad = {vertex(0, 0), vertex(4, 0), vertex(4, 4), vertex(0, 4)};
    scene.draw(TEXTURE_GOURAUD_ADD, quad, {0, 1, 2, 0, 2, 3});
    EXPECT_EQ(scene.at(1, 1), 0xFC1F);
    EXPECT_EQ(scene.depth(1, 1), 0);
    // An opaque triangle behind it still draws over it.
    std::vector<SScreenVertex> behind = quad;
    // Depth 1 beats the untouched 0 but would lose to the quad's 100, had the add renderer written
    // it.
    for (SScreenVertex& v : behind)
        v.Z = 1;
    scene.draw(FLAT, behind, {0, 1, 2, 0, 2, 3});
    EXPECT_EQ(scene.at(1, 1), 0xFFFF);
}

TEST(TriangleRenderer, DepthRules)
{
    const std::vector<u16> indices = {0, 1, 2};
    const auto at = [](s16 z, u16 color) {
        return std::vector<SScreenVertex>{vertex(0, 0, color, z), vertex(8, 0, color, z), vertex(0, 8, color, z)};
    };

    Scene scene(8, 8);
    scene.draw(FLAT, at(5, 0x801F), indices);
    scene.draw(FLAT, at(5, 0x83E0), indices); // equal depth fails
    EXPECT_EQ(scene.at(1, 1), 0x801F);
    EXPECT_EQ(scene.depth(1, 1), 5);
    // Depth 0 would lose to the stored 5 if it were tested, and would replace the 5 if it were
    // written.
    scene.draw(TEXTURE_GOURAUD_NO_Z, at(0, 0xFFFF), indices); // no test, no write
    EXPECT_EQ(scene.at(1, 1), 0xFBDE);
    EXPECT_EQ(scene.depth(1, 1), 5);

    Scene negative(8, 8);
    negative.draw(FLAT, at(-1, 0xFFFF), indices);
    EXPECT_EQ(negative.countOther(0), 0u);

    // Depth 0 at the top falling to -8 at the bottom: only rows whose depth is still 1 or more appear.
    Scene ramp(8, 8);
    // Depth drops by 1 a row from 4 at row 0: row 3 is at 1 and passes, row 4 only equals the
    // cleared 0, and row 5 is at -1.
    ramp.draw(FLAT, {vertex(0, 0, 0xFFFF, 4), vertex(8, 0, 0xFFFF, 4), vertex(0, 8, 0xFFFF, -4)}, indices);
    EXPECT_EQ(ramp.at(0, 0), 0xFFFF);
    EXPECT_EQ(ramp.at(0, 5), 0);
}

TEST(TriangleRenderer, CullingKeepsClockwiseTriangles)
{
    const std::vector<SScreenVertex> vertices = {vertex(0, 0), vertex(8, 0), vertex(0, 8)};
    for (bool culling : {true, false})
    {
        Scene clockwise(8, 8), counter(8, 8);
        clockwise.draw(FLAT, vertices, {0, 1, 2}, culling);
        // Swapping two indices turns the winding round without moving a vertex, so with culling
        // off both scenes must count the same pixels.
        counter.draw(FLAT, vertices, {0, 2, 1}, culling);
        EXPECT_NE(clockwise.countOther(0), 0u);
        EXPECT_EQ(counter.countOther(0), culling ? 0u : clockwise.countOther(0));
    }
}

TEST(TriangleRenderer, EdgesAndViewPort)
{
    // A right triangle: rows 0 to 7 drawn, the bottom vertex's row 8 not.
    Scene scene(12, 12);
    scene.draw(FLAT, {vertex(0, 0), vertex(8, 0), vertex(0, 8)}, {0, 1, 2});
    EXPECT_EQ(scene.at(0, 7), 0xFFFF);
    EXPECT_EQ(scene.at(0, 8), 0);

    // Nothing in column LowerRight.X or row LowerRight.Y of the view port, nor before its corner.
    Scene cut(12, 12);
    cut.viewPort = core::rect<s32>(2, 3, 6, 7);
    // The long side runs where x + y = 20, and the farthest view port pixel, (5, 6), has a sum of
    // 11. The triangle therefore covers the whole port, and only clipping shapes the result:
    // columns 2 to 5 and rows 3 to 6.
    cut.draw(FLAT, {vertex(-20, -20), vertex(40, -20), vertex(-20, 40)}, {0, 1, 2});
    for (s32 y = 0; y < 12; ++y)
        for (s32 x = 0; x < 12; ++x)
            EXPECT_EQ(cut.at(x, y), cut.viewPort.isPointInside({x, y}) && x < 6 && y < 7 ? 0xFFFF : 0)
                << x << ", " << y;

    // Degenerate triangles draw nothing.
    Scene flat(8, 8);
    // With culling off, an empty result can't come from the winding. The first triangle has no
    // width, the second no height.
    flat.draw(FLAT, {vertex(3, 0), vertex(3, 5), vertex(3, 8)}, {0, 1, 2}, false);
    flat.draw(FLAT, {vertex(0, 3), vertex(5, 3), vertex(8, 3)}, {0, 1, 2}, false);
    EXPECT_EQ(flat.countOther(0), 0u);
}

TEST(TriangleRenderer, FlatColourIsTheTopVertexWithTheSmallerX)
{
    Scene scene(8, 8);
    // Row y is 8 - y pixels wide, so 8 + 7 + ... + 1 = 36 pixels are drawn, in the colour of (0,
    // 0). That vertex stands last in the list and shares the top row with (8, 0), so neither list
    // order nor height alone would pick it.
    scene.draw(FLAT, {vertex(8, 0, 0x83E0), vertex(0, 8, 0xFFFF), vertex(0, 0, 0x801F)}, {0, 1, 2});
    EXPECT_EQ(scene.countOther(0x801F), 64u - 36u);
}

TEST(TriangleRenderer, ClampedSpansRestartValuesAtTheViewPortAndLeftClipSpansContinue)
{
    // Texel column c holds c; U runs from column 0 at x = 0 to column 64 at x = 64.
    Scene full(64, 4, 64, 1), cut(64, 4, 64, 1);
    for (Scene* s : {&full, &cut})
        for (u16 c = 0; c < 64; ++c)
            s->texels()[c] = u16(0x8000 | c);
    // U grows by 256, one column, with each pixel. TEXTURE_FLAT begins a cut span with the value
    // of its uncut left end, so pixel 10 shows column 0 instead of 10. TEXTURE_GOURAUD moves the
    // value on by the skipped pixels, so its picture stays in place.
    cut.viewPort = core::rect<s32>(10, 0, 64, 4);
    const std::vector<SScreenVertex> quad = {vertex(0, 0, 0xFFFF, 9, 0), vertex(64, 0, 0xFFFF, 9, 64 * 256),
                                             vertex(64, 4, 0xFFFF, 9, 64 * 256), vertex(0, 4, 0xFFFF, 9, 0)};
    const std::vector<u16> indices = {0, 1, 2, 0, 2, 3};
    full.draw(TEXTURE_FLAT, quad, indices);
    cut.draw(TEXTURE_FLAT, quad, indices);
    EXPECT_EQ(full.at(10, 1) & 63, 10);
    EXPECT_EQ(cut.at(10, 1) & 63, 0);

    Scene full6(64, 4, 64, 1), cut6(64, 4, 64, 1);
    for (Scene* s : {&full6, &cut6})
        for (u16 c = 0; c < 64; ++c)
            s->texels()[c] = u16(0x8000 | c);
    cut6.viewPort = cut.viewPort;
    full6.draw(TEXTURE_GOURAUD, quad, indices);
    cut6.draw(TEXTURE_GOURAUD, quad, indices);
    // This renderer darkens the texel by the vertex colour, so the column can't be read back from
    // the low bits as above; the uncut drawing serves as the expected value.
    for (s32 x = 10; x < 64; ++x)
        EXPECT_EQ(cut6.at(x, 1), full6.at(x, 1)) << x;
}

TEST(TriangleRenderer, TextureCoordinatesWrap)
{
    Scene scene(2, 2, 4, 4);
    for (u16 i = 0; i < 16; ++i)
        scene.texels()[i] = u16(0x8000 | i);
    // U = width x 256 is column 0; U = -1 is the last column.
    for (auto [u, column] : {std::pair(4 * 256, 0), std::pair(-1, 3)})
    {
        // Both rounds draw at depth 9 and equal depth fails, so without this the second would
        // leave the first one's pixels.
        scene.z->clear();
        scene.draw(TEXTURE_FLAT, {vertex(0, 0, 0, 9, u, 256), vertex(2, 0, 0, 9, u, 256), vertex(0, 2, 0, 9, u, 256)},
                   {0, 1, 2});
        // V = 256 is row 1, whose texels start at index 4. U = -1 lies in column -1, which wraps
        // to 3, so the pixel holds 0x8000 | 7.
        EXPECT_EQ(scene.at(0, 0), 0x8000 | (4 + column)) << u;
    }
}

TEST(TriangleRenderer, WireframesDrawTheEdgePixelsInsideTheViewPort)
{
    Scene scene(16, 16);
    scene.viewPort = core::rect<s32>(2, 0, 14, 16);
    // The view port keeps columns 2 to 13. The side at x = 0 lies left of it and must vanish
    // rather than move to its border, which leaves only a slanted side in each row. The one from
    // (0, 0) to (16, 8) moves two columns a row and still draws no more than one pixel there.
    scene.draw(FLAT_WIRE, {vertex(0, 0), vertex(16, 8), vertex(0, 15)}, {0, 1, 2});
    for (s32 y = 0; y < 16; ++y)
    {
        u32 drawn = 0;
        for (s32 x = 0; x < 16; ++x)
            drawn += scene.at(x, y) != 0;
        EXPECT_EQ(scene.at(0, y), 0) << y;
        EXPECT_EQ(scene.at(1, y), 0) << y;
        EXPECT_LE(drawn, 1u) << y;
    }
    EXPECT_EQ(scene.at(14, 8), 0);
    EXPECT_NE(scene.countOther(0), 0u);
}

/// A jittered grid of points over an area larger than the view, cut into two triangles a cell, clockwise.
void triangulate(std::mt19937& random, s32 width, s32 height, std::vector<SScreenVertex>& vertices,
                 std::vector<u16>& indices)
{
    const s32 cells = 7, left = -13, top = -11, right = width + 9, bottom = height + 12;
    std::uniform_int_distribution<s32> jitter(-3, 3);
    for (s32 j = 0; j <= cells; ++j)
        for (s32 i = 0; i <= cells; ++i)
        {
            // Only inner points are jittered. The outer ones stay on the rectangle, which reaches
            // at least 9 pixels past the view on each side, so the grid has no gap of its own at
            // the border.
            const bool inner = i > 0 && j > 0 && i < cells && j < cells;
            vertices.push_back(vertex(left + (right - left) * i / cells + (inner ? jitter(random) : 0),
                                      top + (bottom - top) * j / cells + (inner ? jitter(random) : 0)));
        }
    for (s32 j = 0; j < cells; ++j)
        for (s32 i = 0; i < cells; ++i)
        {
            // The points are numbered row by row, 8 to a row: cell (0, 0) has a = 0, b = 1, c = 8,
            // d = 9 and gives {0, 1, 9} and {0, 9, 8}. Both run clockwise, so culling keeps them,
            // and they share the diagonal from a to d.
            const u16 a = u16(j * (cells + 1) + i), b = u16(a + 1), c = u16(a + cells + 1), d = u16(c + 1);
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
}

TEST(TriangleRenderer, ATriangulationOverhangingTheViewLeavesNoHole)
{
    // Spans end at trunc(right + 0.5) but start at trunc(left), so a shared edge whose position has a fraction
    // of one half or more is drawn by both triangles (and a sliver between two such edges by three); but no
    // pixel is ever left out.
    std::mt19937 random(11);
    for (auto [width, height] : {std::pair(61, 37), std::pair(100, 100), std::pair(17, 93)})
    {
        Scene scene{u32(width), u32(height)};
        // The add renderer turns the blue field into a counter: the texel adds 1 for each triangle
        // that draws the pixel, up to 31. It leaves depth at 0, so no triangle hides a later one.
        scene.fill(0x8000);
        scene.texels()[0] = 0x0001;
        std::vector<SScreenVertex> vertices;
        std::vector<u16> indices;
        triangulate(random, width, height, vertices, indices);
        scene.draw(TEXTURE_GOURAUD_ADD, vertices, indices);
        u32 doubled = 0;
        for (s32 y = 0; y < height; ++y)
            for (s32 x = 0; x < width; ++x)
            {
                const u16 count = scene.at(x, y) & 31;
                EXPECT_GE(count, 1) << x << ", " << y;
                doubled += count > 1;
            }
        // Some doubling is accepted, but at 61 x 37 fewer than 564 of the 2257 pixels may be drawn
        // more than once.
        EXPECT_LT(doubled, u32(width * height) / 4);
    }
}

TEST(TriangleRenderer, WildTrianglesStayInsideTheViewPort)
{
    // Odd sizes, view ports partly outside the target, and coordinates from the tiny to the extreme: only the
    // view port cut to the target changes, and an out-of-range index is skipped.
    std::mt19937 random(5);
    std::uniform_int_distribution<s32> any(std::numeric_limits<s32>::min(), std::numeric_limits<s32>::max());
    std::uniform_int_distribution<s32> near(-40, 80);
    std::uniform_int_distribution<s32> scale(0, 3);
    const auto coordinate = [&]
    {
        // About a quarter of the values span the whole s32 range, a quarter are large but reach
        // only 80 * 1000003 = 80000240, which still fits, and half stay near the view, so one
        // triangle can mix extreme and ordinary corners.
        switch (scale(random))
        {
        case 0:
            return any(random);
        case 1:
            return near(random) * 1000003;
        default:
            return near(random);
        }
    };
    for (auto [width, height] : {std::pair(1, 1), std::pair(3, 7), std::pair(33, 17), std::pair(65, 1)})
        for (s32 member = 0; member < MEMBER_COUNT; ++member)
        {
            Scene scene{u32(width), u32(height), 8, 4};
            // The upper left falls in -5 to 10 and the lower right in -40 to 80, so the view port
            // can start outside the target, reach past it or be empty.
            scene.viewPort = core::rect<s32>(near(random) / 8, near(random) / 8, near(random), near(random));
            scene.fill(0x1234);
            std::vector<SScreenVertex> vertices;
            vertices.reserve(300);
            // The order in which the arguments are evaluated is up to the compiler, so one seed
            // can give other triangles elsewhere. The checks below don't depend on which ones come
            // out.
            for (s32 i = 0; i < 300; ++i)
                vertices.push_back(
                    vertex(coordinate(), coordinate(), u16(any(random)), s16(any(random)), any(random), any(random)));
            std::vector<u16> indices;
            indices.reserve(900);
            for (s32 i = 0; i < 900; ++i)
                indices.push_back(u16(i % 300));
            // The vertices end at 299, so 300 is the first index out of range. It spoils the
            // second triangle only; the others must still be handled.
            indices[4] = 300;
            scene.draw(member, vertices, indices, member % 2 == 0);

            core::rect<s32> visible = scene.viewPort;
            visible.clipAgainst(core::rect<s32>(0, 0, width, height));
            for (s32 y = 0; y < height; ++y)
                for (s32 x = 0; x < width; ++x)
                {
                    const bool inside = visible.UpperLeftCorner.X <= x && x < visible.LowerRightCorner.X &&
                                        visible.UpperLeftCorner.Y <= y && y < visible.LowerRightCorner.Y;
                    if (!inside)
                    {
                        // Pixels inside go unchecked because they depend on the random triangles;
                        // outside, the fill value must survive. The assertion ends the test at the
                        // first bad pixel instead of reporting each one.
                        ASSERT_EQ(scene.at(x, y), 0x1234) << member << " at " << x << ", " << y;
                    }
                }
        }
}

TEST(TriangleRenderer, MissingPiecesDrawNothing)
{
    // The renderers are set up by hand because Scene::draw() supplies every piece. One lacks a
    // texture, one a depth buffer of the target's size and one a target; the single count at the
    // end covers all three.
    Scene scene(4, 4);
    const std::vector<SScreenVertex> vertices = {vertex(0, 0), vertex(4, 0), vertex(0, 4)};
    auto textured = adopt(createRendererTextureGouraud(scene.z.get()));
    textured->setRenderTarget(scene.target.get(), scene.viewPort);
    const u16 indices[] = {0, 1, 2};
    textured->drawIndexedTriangleList(vertices.data(), 3, indices, 1); // no texture
    auto wrongSize = adopt(createSoftwareZBuffer({3, 4}));
    auto flat = adopt(createRendererFlat(wrongSize.get()));
    flat->setRenderTarget(scene.target.get(), scene.viewPort);
    flat->drawIndexedTriangleList(vertices.data(), 3, indices, 1);
    auto noTarget = adopt(createRendererFlat(scene.z.get()));
    noTarget->drawIndexedTriangleList(vertices.data(), 3, indices, 1);
    EXPECT_EQ(scene.countOther(0), 0u);
}

} // namespace
} // namespace kel::video
