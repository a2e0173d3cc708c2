/*
 * Checks the software renderers one at a time on small scenes, with triangles and lines given
 * straight in screen coordinates so that no vertex pipeline takes part. Uniform textures and
 * colours turn most expected pixels into figures that can be worked out by hand. The first tests
 * check colour formulas, the later ones depth, the fill rule, stencil counting and line stepping.
 * Depth is held as 1/w, so a larger value is nearer and the starting value 0 lies behind every
 * face drawn here. A renderer is picked by its number and gets its state before the draw.
 */
#include "CorvidTesting.h"

#include "CapturingLogger.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace kel::video
{
namespace
{

using test::SCorvidScene;
using test::uniformTexture;

/// One pixel of one material's formula: textures and colours uniform, texel-aligned, 1/w = 1.
struct SFormula
{
    const char* name;
    u32 renderer;
    // Texels, destination and result are words with alpha in the top byte, then red, green and
    // blue.
    u32 texel0;
    u32 texel1;
    u32 destination;
    u32 expected;
    // The order is alpha, red, green, blue: {1, 1, 0, 0} is opaque red.
    f32 color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Goes to parameter 0: an alpha reference for renderers 20 and 21, a packed factor pair for
    // 24.
    f32 param = 0.0f;
    // Comparison 0 draws without a depth test, as the last case checks.
    u32 zCompare = 1;
    // Applies to texture 0 only; texture 1 is set with 0 in every case. The cases named "point"
    // use 3.
    s32 lod = 0;
    f32 light[3] = {0.0f, 0.0f, 0.0f};
};

// The destination factor has to stay below 16, or it would run into the source bits. Source 2 with
// destination 1 gives 0x21.
u32 blendBits(u32 source, u32 destination) { return source << 4 | destination; }

// Keeps the bits and not the value: 0x21 becomes a float of about 4.6e-44. It has to be handed on
// by plain copying, since arithmetic that flushes such tiny numbers to zero would lose the pair.
f32 blendParam(u32 source, u32 destination) { return std::bit_cast<f32>(blendBits(source, destination)); }

// Value and alpha must not exceed 255, because nothing is masked and a larger value would spill
// into the next channel. grey(255, 129) is 0x81FFFFFF.
u32 grey(u32 value, u32 alpha = 255) { return alpha << 24 | value << 16 | value << 8 | value; }

// Each case gets its own scene, so destination and depth start afresh, and all 15 pixels must hold
// the expected word, which also catches errors at the edges of a row.
TEST(CorvidRenderers, EachMaterialTypeGivesTheFiguresOfItsFormula)
{
    // The figures record truncation as well as the formula. Half of 255 is 127.5 and is expected
    // as 127; the m4 lightmap of 64 by 64 is 64 * 64 / 256 * 4 = 64; detail subtracts 128 from the
    // sum, so 100 + 128 gives 100 and 0 + 0 stops at 0. Doubled textures divide the product by
    // 128: 200 * 100 / 128 = 156.25 becomes 156. Blend pair (2, 1) adds the product to the
    // destination: 100 + 128 * 100 / 256 = 150. Results one below the ideal, such as 254 or 199,
    // are intended, so a change to rounding shows up here.
    const SFormula cases[] = {
        {"texture: white by white", 6, grey(255), 0, 0, grey(255)},
        {"texture: half colour halves", 6, grey(255), 0, 0, grey(127), {1.0f, 0.5f, 0.5f, 0.5f}},
        {"gouraud: red, none, half blue", 2, 0, 0, 0, 0xFFFF007F, {0.0f, 1.0f, 0.0f, 0.5f}},
        {"gouraud: negative colour is black", 2, 0, 0, 0, 0xFF000000, {1.0f, -0.01f, -0.01f, -0.01f}},
        {"no depth write: texel word as it stands", 8, 0x80112233, 0, grey(9), 0x80112233},
        {"add: 100 + 100", 9, grey(100), 0, grey(100), grey(200)},
        {"add: 200 + 100 saturates", 9, grey(200), 0, grey(100), grey(255)},
        {"add without depth: half of 100 over 100", 10, grey(100), 0, grey(100), grey(150)},
        {"add without depth: white over black", 10, grey(255), 0, 0, grey(127)},
        {"vertex alpha: half of 100 over 100", 11, grey(100), 0, grey(100), grey(150), {0.5f, 0.0f, 1.0f, 1.0f}},
        {"vertex alpha: alpha 0 adds nothing", 11, grey(100), 0, grey(100), grey(100), {0.0f, 1.0f, 1.0f, 1.0f}},
        {"alpha channel: opaque white over black", 20, grey(255), 0, 0, grey(254, 255)},
        {"alpha channel: clear texel fails reference 0", 20, grey(255, 0), 0, grey(7), grey(7)},
        {"alpha channel: 128 fails reference 0.5", 20, grey(255, 128), 0, grey(7), grey(7), {1, 1, 1, 1}, 0.5f},
        {"alpha channel: 129 passes reference 0.5", 20, grey(255, 129), 0, 0, grey(128, 129), {1, 1, 1, 1}, 0.5f},
        {"alpha channel: 1.0 lets nothing through", 21, grey(255), 0, grey(7), grey(7), {1, 1, 1, 1}, 1.0f},
        {"lightmap: 128 x 128", 12, grey(128), grey(128), 0, grey(64)},
        {"lightmap: 255 x 255", 12, grey(255), grey(255), 0, grey(254)},
        {"lightmap m2: 128 x 128", 13, grey(128), grey(128), 0, grey(128)},
        {"lightmap m2: 200 x 200", 13, grey(200), grey(200), 0, grey(255)},
        {"lightmap m4: 64 x 64", 15, grey(64), grey(64), 0, grey(64)},
        {"lightmap m4: 128 x 128", 15, grey(128), grey(128), 0, grey(255)},
        {"lightmap m4 point: 64 x 64", 15, grey(64), grey(64), 0, grey(64), {1, 1, 1, 1}, 0.0f, 1, 3},
        {"lightmap m4 point: 128 x 128", 15, grey(128), grey(128), 0, grey(255), {1, 1, 1, 1}, 0.0f, 1, 3},
        {"lightmap light m4: half colour", 14, grey(128), grey(128), 0, grey(128), {1.0f, 0.5f, 0.5f, 0.5f}},
        {"detail: 128 + 128", 16, grey(128), grey(128), 0, grey(128)},
        {"detail: 100 + 128", 16, grey(100), grey(128), 0, grey(100)},
        {"detail: 0 + 0", 16, grey(0), grey(0), 0, grey(0)},
        {"detail: 255 + 255", 16, grey(255), grey(255), 0, grey(255)},
        {"lightmap add: 200 + 100", 17, grey(200), grey(100), 0, grey(255)},
        {"normal map: light (0.5, 0.5, 1)",
         22,
         grey(255),
         0xFF8080FF,
         0,
         grey(254),
         {1, 1, 1, 1},
         0,
         1,
         0,
         {0.5f, 0.5f, 1.0f}},
        {"normal map: light (0.5, 0.5, 0.5)",
         22,
         grey(255),
         0xFF8080FF,
         0,
         grey(191),
         {1, 1, 1, 1},
         0,
         1,
         0,
         {0.5f, 0.5f, 0.5f}},
        {"normal map: light (0.5, 0.5, 0)",
         22,
         grey(255),
         0xFF8080FF,
         0,
         grey(127),
         {1, 1, 1, 1},
         0,
         1,
         0,
         {0.5f, 0.5f, 0.0f}},
        {"normal map: light (0, 0, 0)", 22, grey(255), 0xFF8080FF, 0, grey(127)},
        {"normal map: light from behind is black",
         22,
         grey(255),
         0xFF000000,
         0,
         grey(0),
         {1, 1, 1, 1},
         0,
         1,
         0,
         {1.0f, 1.0f, 1.0f}},
        {"colour blend: opaque red", 19, 0, 0, grey(9), 0xFFFF0000, {1.0f, 1.0f, 0.0f, 0.0f}},
        {"colour blend: clear red keeps", 19, 0, 0, grey(9), grey(9), {0.0f, 1.0f, 0.0f, 0.0f}},
        {"colour blend: half red over black", 19, 0, 0, 0, 0xFF7F0000, {0.5f, 1.0f, 0.0f, 0.0f}},
        {"colour blend: alpha byte 128 over black", 19, 0, 0, 0, 0xFF7F0000, {128.0f / 255.0f, 1.0f, 0.0f, 0.0f}},
        {"colour blend with depth: half red", 18, 0, 0, 0, 0xFF7F0000, {0.5f, 1.0f, 0.0f, 0.0f}},
        {"two textures doubled: 128, 128", 25, grey(128), grey(128), 0, grey(128)},
        {"two textures doubled: 64, 64", 25, grey(64), grey(64), 0, grey(32)},
        {"two textures doubled: 128, 255", 25, grey(128), grey(255), 0, grey(255)},
        {"two textures doubled: 255, 1", 25, grey(255), grey(1), 0, grey(1)},
        {"two textures doubled: 200, 100", 25, grey(200), grey(100), 0, grey(156)},
        {"blend R1: 255 over 200", 24, grey(255), 0, grey(200), grey(199), {1, 1, 1, 1}, blendParam(2, 0)},
        {"blend R2: 128 over 100", 24, grey(128), 0, grey(100), grey(150), {1, 1, 1, 1}, blendParam(2, 1)},
        {"blend R3: 128 over 100", 24, grey(128), 0, grey(100), grey(100), {1, 1, 1, 1}, blendParam(2, 6)},
        {"blend R3: 255 over 200", 24, grey(255), 0, grey(200), grey(255), {1, 1, 1, 1}, blendParam(2, 6)},
        {"blend R4: 128 over 100, opaque", 24, grey(128), 0, grey(100), grey(50), {1, 1, 1, 1}, blendParam(2, 9)},
        {"blend R4: 128 over 100, clear", 24, grey(128), 0, grey(100, 0), grey(149), {1, 1, 1, 1}, blendParam(2, 9)},
        {"blend R5: black over 200", 24, grey(0), 0, grey(200), grey(199), {1, 1, 1, 1}, blendParam(0, 5)},
        {"blend R5: white over 200", 24, grey(255), 0, grey(200), grey(0), {1, 1, 1, 1}, blendParam(0, 5)},
        {"blend R6: clear black over 100", 24, grey(0, 0), 0, grey(100), grey(99), {1, 1, 1, 1}, blendParam(1, 7)},
        {"blend R6: opaque 200 over 100", 24, grey(200), 0, grey(100), grey(200), {1, 1, 1, 1}, blendParam(1, 7)},
        {"blend R8: opaque writes alpha 255",
         24,
         grey(100),
         0,
         grey(100, 0),
         grey(199),
         {1, 1, 1, 1},
         blendParam(6, 1)},
        {"blend R8: alpha 128 writes 128",
         24,
         grey(0, 128),
         0,
         grey(0, 0),
         grey(0, 128),
         {1, 1, 1, 1},
         blendParam(6, 1)},
        {"blend R9: 200 over opaque 100", 24, grey(200), 0, grey(100), grey(100), {1, 1, 1, 1}, blendParam(9, 1)},
        {"blend: comparison 0 draws untested",
         24,
         grey(128),
         0,
         grey(100),
         grey(150),
         {1, 1, 1, 1},
         blendParam(2, 1),
         0},
    };
    for (const SFormula& c : cases)
    {
        SCOPED_TRACE(c.name);
        SCorvidScene scene(5, 3, c.destination);
        auto renderer = scene.renderer(c.renderer);
        ASSERT_TRUE(renderer);
        auto t0 = uniformTexture(c.texel0);
        auto t1 = uniformTexture(c.texel1);
        renderer->setZCompare(c.zCompare);
        renderer->setParam(0, c.param);
        renderer->setTexture(0, t0.get(), c.lod);
        // Set for single-texture renderers too; their cases leave texel1 at 0.
        renderer->setTexture(1, t1.get(), 0);
        test::drawFullScreen(*renderer, 5, 3, 1.0f, c.color, c.light);
        for (u32 y = 0; y < 3; ++y)
            for (u32 x = 0; x < 5; ++x)
                ASSERT_EQ(scene.pixel(x, y), c.expected) << x << ", " << y;
    }
}

// The exact sums of the additive cases hold for texel-aligned coordinates only. Off the texel grid
// the weights are cut, and a flat white texture over black loses one step.
TEST(CorvidRenderers, BilinearWeightsTruncateSoAFlatWhiteAdds254)
{
    SCorvidScene scene(4, 4, 0xFF000000);
    auto renderer = scene.renderer(9);
    auto texture = uniformTexture(grey(255));
    renderer->setTexture(0, texture.get(), 0);
    SCorvidVertex v[3] = {test::vertex(0, 0), test::vertex(40, 0), test::vertex(0, 40)};
    // All three corners share one coordinate, so it is constant over the triangle and every pixel
    // gets the same weights.
    for (SCorvidVertex& corner : v)
        corner.tex[0][0] = corner.tex[0][1] = 1.0f / 1024.0f; // fu = fv = 1
    renderer->drawTriangle(v[0], v[1], v[2]);
    EXPECT_EQ(scene.pixel(1, 1), grey(254));
}

// First checks whether a second draw at equal depth replaces the pixel, then which renderers hide
// farther faces and which write depth.
TEST(CorvidRenderers, DepthRulesOfTheRenderers)
{
    // Drawn twice at one depth: the strict leading run of the lightmap renderers skips whole rows.
    struct SCase
    {
        u32 renderer;
        s32 lod;
        // Renderer 15 appears twice because its answer depends on the level of detail: with 3 it
        // rejects equal depth, with 0 it accepts it.
        bool drawsAgain;
    } cases[] = {{9, 0, true}, {12, 0, false}, {13, 0, false}, {15, 3, false}, {15, 0, true}, {6, 0, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.renderer);
        SCorvidScene scene(4, 4);
        auto renderer = scene.renderer(c.renderer);
        auto texture = uniformTexture(grey(128));
        renderer->setTexture(0, texture.get(), c.lod);
        renderer->setTexture(1, texture.get(), 0);
        test::drawFullScreen(*renderer, 4, 4, 0.5f);
        EXPECT_EQ(scene.depthAt(2, 2), 0.5f);
        // A marker that is not a grey, put in by hand after the first draw. If it survives the
        // second draw, the renderer skipped the pixel.
        scene.pixel(2, 2) = 0xFF000001;
        test::drawFullScreen(*renderer, 4, 4, 0.5f);
        EXPECT_EQ(scene.pixel(2, 2) != 0xFF000001, c.drawsAgain);
    }

    // Nearer depth hides; the renderers without depth write leave the buffer, and 8 still tests it.
    for (u32 index : {2u, 6u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 20u, 21u, 22u, 24u, 25u})
    {
        SCOPED_TRACE(index);
        SCorvidScene scene(4, 4, grey(3));
        for (u32 y = 0; y < 4; ++y)
            for (u32 x = 0; x < 4; ++x)
                scene.depthAt(x, y) = 0.75f;
        auto renderer = scene.renderer(index);
        auto texture = uniformTexture(grey(128));
        // Needed by renderer 24, which takes its factors from here. For 20, which reads the same
        // parameter as an alpha reference, these bits are a number just above 0, so the opaque
        // texel still passes.
        renderer->setParam(0, blendParam(2, 1));
        renderer->setTexture(0, texture.get(), 0);
        renderer->setTexture(1, texture.get(), 0);
        // 0.5 is farther than the stored 0.75 and must change nothing; the draw at 1.0 is nearer
        // and must show.
        test::drawFullScreen(*renderer, 4, 4, 0.5f);
        EXPECT_EQ(scene.pixel(1, 1), grey(3));
        test::drawFullScreen(*renderer, 4, 4, 1.0f);
        EXPECT_NE(scene.pixel(1, 1), grey(3));
        // These four leave 0.75 in place although they have just drawn a nearer face, so later
        // faces are still tested against the old depth.
        const bool writes = index != 8 && index != 10 && index != 11 && index != 21;
        EXPECT_EQ(scene.depthAt(1, 1), writes ? 1.0f : 0.75f);
    }
}

TEST(CorvidRenderers, WithoutDepthBufferEveryPixelPasses)
{
    SCorvidScene scene(4, 4);
    // The false leaves the renderer without the scene's depth buffer; the 0 read at the end shows
    // that neither draw wrote to it.
    auto renderer = scene.renderer(6, false);
    auto texture = uniformTexture(grey(128));
    renderer->setTexture(0, texture.get(), 0);
    test::drawFullScreen(*renderer, 4, 4);
    test::drawFullScreen(*renderer, 4, 4, 0.25f);
    EXPECT_EQ(scene.pixel(3, 3), grey(128));
    EXPECT_EQ(scene.depthAt(3, 3), 0.0f);
}

// The renderer has to remember each pair it has reported, not just the last one: (2, 3) is set
// three times, once after a valid pair, and gives one message.
TEST(CorvidRenderers, TheBlendRendererReportsAMissingPairOnce)
{
    SCorvidScene scene;
    auto renderer = scene.renderer(24);
    // Has to exist before the first setParam, because the messages come from that call and not
    // from drawing.
    kel::test::CapturingLogger log;
    renderer->setParam(0, blendParam(2, 1));
    renderer->setParam(0, blendParam(2, 0));
    EXPECT_TRUE(log.messages.empty());
    renderer->setParam(0, blendParam(2, 3));
    renderer->setParam(0, blendParam(2, 3));
    renderer->setParam(0, blendParam(2, 1));
    renderer->setParam(0, blendParam(2, 3));
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "missing shader: gl_dst_color gl_one_minus_dst_color");
    EXPECT_EQ(log.levels[0], LOG_INFORMATION);
    // A different missing pair is reported in its own right. Factor 12 has no name in the message
    // and appears as a number.
    renderer->setParam(0, blendParam(12, 0));
    EXPECT_TRUE(log.has("missing shader: 12 gl_zero"));
    // Mode "equal" draws only where the depth is exactly the triangle's.
    renderer->setParam(0, blendParam(2, 1));
    renderer->setZCompare(2);
    auto texture = uniformTexture(grey(128));
    renderer->setTexture(0, texture.get(), 0);
    // Only this pixel gets the triangle's depth. The pixel at (2, 2) keeps the starting 0, fails
    // the "equal" test and stays at 100, while this one becomes 100 + 128 * 100 / 256 = 150.
    scene.depthAt(1, 1) = 0.5f;
    scene.pixel(1, 1) = scene.pixel(2, 2) = grey(100);
    test::drawFullScreen(*renderer, 8, 8, 0.5f);
    EXPECT_EQ(scene.pixel(1, 1), grey(150));
    EXPECT_EQ(scene.pixel(2, 2), grey(100));
}

// Samples lie at whole coordinates; left and top edges belong to a triangle, right and bottom
// edges do not. Both triangles touch x = 5, and only the blue one, whose left edge it is, may fill
// it. Otherwise neighbouring triangles would draw shared pixels twice or leave gaps.
TEST(CorvidRenderers, FillRuleGivesASharedEdgeToTheRightTriangle)
{
    SCorvidScene scene(12, 12);
    auto renderer = scene.renderer(19);
    const f32 red[4] = {1, 1, 0, 0};
    const f32 blue[4] = {1, 0, 0, 1};
    renderer->drawTriangle(test::vertex(0, 0, 1, red), test::vertex(5, 0, 1, red), test::vertex(5, 10, 1, red));
    renderer->drawTriangle(test::vertex(5, 0, 1, blue), test::vertex(10, 0, 1, blue), test::vertex(5, 10, 1, blue));
    for (u32 y = 0; y < 10; ++y)
        EXPECT_EQ(scene.pixel(5, y), 0xFF0000FF) << y;
    EXPECT_EQ(scene.pixel(4, 0), 0xFFFF0000);
    EXPECT_EQ(scene.pixel(5, 10), 0u);        // bottom edge excluded
    EXPECT_EQ(scene.pixel(0, 0), 0xFFFF0000); // top-left sample point on both edges
    // Flat and narrower than a sample point: nothing.
    SCorvidScene empty(12, 12);
    auto flat = empty.renderer(19);
    flat->drawTriangle(test::vertex(1, 3, 1, red), test::vertex(9, 3, 1, red), test::vertex(4, 3, 1, red));
    // Between x = 3.2 and 3.8 there is no whole number, so no sample is hit although the triangle
    // is eight rows high.
    flat->drawTriangle(test::vertex(3.2f, 1, 1, red), test::vertex(3.8f, 1, 1, red), test::vertex(3.5f, 9, 1, red));
    for (u32 y = 0; y < 12; ++y)
        for (u32 x = 0; x < 12; ++x)
            EXPECT_EQ(empty.pixel(x, y), 0u);
}

// A face is counted only where it lies strictly behind the stored depth. Parameter 1 chooses the
// direction, 1 for up and 2 for down, and colour and depth stay untouched.
TEST(CorvidRenderers, StencilCountsFacesHiddenBehindTheDepth)
{
    SCorvidScene scene(4, 4);
    auto renderer = scene.renderer(23);
    scene.depthAt(1, 1) = 0.75f;
    scene.depthAt(2, 1) = 0.5f;
    // The fraction is dropped: 1.9 has to act as 1, as 2.5 further down acts as 2.
    renderer->setParam(1, 1.9f);
    test::drawFullScreen(*renderer, 4, 4, 0.5f);
    EXPECT_EQ(scene.stencilAt(1, 1), 1u);
    EXPECT_EQ(scene.stencilAt(2, 1), 0u); // equal depth
    EXPECT_EQ(scene.stencilAt(3, 3), 0u); // nothing drawn there
    // Values outside the two directions must be ignored and leave counting up in force, and
    // parameter 0 must have no influence, so the next draw takes the count from 1 to 2.
    for (f32 keep : {3.0f, -1.0f})
        renderer->setParam(1, keep);
    renderer->setParam(0, 1.0f);
    test::drawFullScreen(*renderer, 4, 4, 0.5f);
    EXPECT_EQ(scene.stencilAt(1, 1), 2u);
    renderer->setParam(1, 2.5f);
    // Three draws take the count from 2 to 1, to 0 and then round to 0xFFFFFFFF: it wraps and does
    // not stop at 0.
    for (int i = 0; i < 3; ++i)
        test::drawFullScreen(*renderer, 4, 4, 0.5f);
    EXPECT_EQ(scene.stencilAt(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(scene.pixel(1, 1), 0u);
    EXPECT_EQ(scene.depthAt(1, 1), 0.75f);
}

TEST(CorvidRenderers, WireLinesFollowTheStepRule)
{
    SCorvidScene scene(12, 4);
    auto renderer = scene.renderer(7);
    const f32 white[4] = {1, 1, 1, 1};
    // Cut to whole pixels the ends are x = 0 and x = 10 in row 0. Ten steps light 1 to 10, and the
    // end at 0 stays dark.
    renderer->drawLine(test::vertex(0.9f, 0.9f, 1, white), test::vertex(10.2f, 0.2f, 1, white));
    for (u32 x = 0; x < 12; ++x)
        EXPECT_EQ(scene.pixel(x, 0), x >= 1 && x <= 10 ? 0xFFFFFFFFu : 0u) << x;
    // The colour of a triangle's edges is its plain colour, not the premultiplied one.
    SCorvidScene far(12, 12);
    auto wire = far.renderer(7);
    // Half of 255 is cut to 127; multiplied by the 1/w of 0.25 it would come out near 31.
    const f32 grey50[4] = {1, 0.5f, 0.5f, 0.5f};
    wire->drawTriangle(test::vertex(1, 1, 0.25f, grey50), test::vertex(9, 1, 0.25f, grey50),
                       test::vertex(1, 9, 0.25f, grey50));
    EXPECT_EQ(far.pixel(4, 1), grey(127));
    // A line far outside walks only what lies inside.
    wire->drawLine(test::vertex(-2e9f, 5.5f, 1, white), test::vertex(2e9f, 5.5f, 1, white));
    EXPECT_EQ(far.pixel(11, 5), 0xFFFFFFFFu);

    // A line entering from far away lights the pixels that the whole step rule, walked from its start, lights.
    SCorvidScene skipped(12, 8);
    auto line = skipped.renderer(7);
    line->drawLine(test::vertex(-1000.5f, 0.5f, 1, white), test::vertex(1000.5f, 6.5f, 1, white));
    std::vector<u32> expected(12 * 8, 0);
    // The start (-1000.5, 0.5) cut toward zero. The end becomes (1000, 6), which gives the 2000
    // steps and 6 rows below; the end pixel itself is not lit.
    s64 x = -1000, y = 0, e = 0;
    const s64 n = 2000, m = 6;
    for (s64 i = 0; i < n; ++i)
    {
        // Pixels outside are left out of the picture, but x, y and e still advance for them.
        if (x >= 0 && x < 12 && y >= 0 && y < 8)
            expected[size_t(y * 12 + x)] = 0xFFFFFFFF;
        ++x;
        e += 2 * m;
        // A tie stays in the old row: after 500 steps e is exactly 2000, and row 2 begins one step
        // later. The visible columns 0 to 11 come after 1000 to 1011 steps and all fall in row 3.
        if (e > n)
        {
            ++y;
            e -= 2 * n;
        }
    }
    for (u32 py = 0; py < 8; ++py)
        for (u32 px = 0; px < 12; ++px)
            EXPECT_EQ(skipped.pixel(px, py), expected[py * 12 + px]) << px << ", " << py;
}

} // namespace
} // namespace kel::video
