/*
 * Draws a quad over the whole window with the built-in material types and compares the middle
 * pixel with a formula worked out on the CPU. A table pairs types and parameters with their
 * formulas; one method clears the frame, draws a case, reads the pixel back and compares. Further
 * tests run the same cases after another material or a 2D drawing, so that GL state left over from
 * the earlier draw shows up as a wrong colour. The last test asks the material renderers whether
 * they count as transparent.
 */
#include "OpenGLFixture.h"

#include "video/image/CImage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <string>

using namespace kel;
using namespace kel::video;

namespace
{

/// A colour as the combiners compute with it: four channels from 0 to 1.
struct Rgba
{
    f32 r, g, b, a;

    // The operators do not clamp, so a sum or a scaled product may pass 1. A formula calls
    // clamped() where the result has to be cut to the range.
    Rgba operator*(const Rgba& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Rgba operator+(const Rgba& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Rgba scaled(f32 s) const { return {r * s, g * s, b * s, a * s}; }
    Rgba clamped() const
    {
        auto c = [](f32 v) { return std::clamp(v, 0.0f, 1.0f); };
        return {c(r), c(g), c(b), c(a)};
    }
    SColor color() const
    {
        // Rounds to the nearest step instead of cutting off: 0.5 x 255 = 127.5 becomes 128. The
        // clamp comes first, so no channel can spill over a byte. Alpha is fixed at 0xFF, as the
        // comparison leaves it out.
        auto byte = [](f32 v) { return u32(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        return SColor(0xFF, byte(r), byte(g), byte(b));
    }
};

Rgba fromColor(SColor c)
{
    return {f32(c.getRed()) / 255.0f, f32(c.getGreen()) / 255.0f, f32(c.getBlue()) / 255.0f,
            f32(c.getAlpha()) / 255.0f};
}

/// Mixes `source` over `destination` by the factor `f`: source x f + destination x (1 - f).
Rgba mix(const Rgba& source, const Rgba& destination, f32 f)
{
    return {source.r * f + destination.r * (1 - f), source.g * f + destination.g * (1 - f),
            source.b * f + destination.b * (1 - f), 1.0f};
}

// Within each colour red, green and blue differ, so swapped channels change the pixel. The two
// alphas differ as well, 0x80 (about 0.5) for the vertices and 0x99 (0.6) for the texture, so
// blending by the wrong one shows.
const SColor Background(0xFF4080C0);
const SColor VertexColor(0x80CC9966);
const SColor Texel0(0x9980BFFF);
const SColor OpaqueTexel0(0xFF80BFFF);
const SColor OpaqueVertexColor(0xFFCC9966);
const SColor Texel1(0xFF4080BF);

/// The packed blend parameter of "onetexture_blend".
f32 blendParameter(u32 source, u32 destination, u32 modulate, u32 alphaSource)
{
    // Four bits each, from the bottom up: destination, source, modulate, alpha source. Modulate 3
    // with alpha source 1 gives 0x1300 plus the two factors. The bits are carried over unchanged
    // by the cast; a numeric conversion to float would give other bits. A field above 15 would run
    // into its neighbour.
    return std::bit_cast<f32>(destination | source << 4 | modulate << 8 | alphaSource << 12);
}

struct MaterialCase
{
    const char* name;
    s32 type;
    f32 parameter;
    /// Draws with an opaque texture and opaque vertices.
    bool opaque;
    /// What the pixel must be, from the vertex colour v, the textures t0 and t1 and the background d.
    std::function<Rgba(Rgba v, Rgba t0, Rgba t1, Rgba d)> expected;
};

const std::vector<MaterialCase>& materialCases()
{
    // Built once and returned by reference, so references to single cases stay valid. Some tests
    // take entry 0 as "solid", so that case has to stay first.
    static const std::vector<MaterialCase> cases = {
        {"solid", MATERIAL_SOLID, 0, false, [](Rgba v, Rgba t0, Rgba, Rgba) { return t0 * v; }},
        {"solid_2layer", MATERIAL_SOLID_2_LAYER, 0, false,
         [](Rgba v, Rgba t0, Rgba t1, Rgba) { return mix(t1, t0 * v, v.a); }},
        {"lightmap", MATERIAL_LIGHTMAP, 0, false, [](Rgba, Rgba t0, Rgba t1, Rgba) { return t0 * t1; }},
        {"lightmap_add", MATERIAL_LIGHTMAP_ADD, 0, false,
         [](Rgba, Rgba t0, Rgba t1, Rgba) { return (t0 + t1).clamped(); }},
        {"lightmap_m2", MATERIAL_LIGHTMAP_M2, 0, false,
         [](Rgba, Rgba t0, Rgba t1, Rgba) { return (t0 * t1).scaled(2).clamped(); }},
        {"lightmap_m4", MATERIAL_LIGHTMAP_M4, 0, false,
         [](Rgba, Rgba t0, Rgba t1, Rgba) { return (t0 * t1).scaled(4).clamped(); }},
        {"lightmap_light", MATERIAL_LIGHTMAP_LIGHTING, 0, false,
         [](Rgba v, Rgba t0, Rgba t1, Rgba) { return t0 * v * t1; }},
        {"lightmap_light_m2", MATERIAL_LIGHTMAP_LIGHTING_M2, 0, false,
         [](Rgba v, Rgba t0, Rgba t1, Rgba) { return (t0 * v * t1).scaled(2).clamped(); }},
        {"lightmap_light_m4", MATERIAL_LIGHTMAP_LIGHTING_M4, 0, false,
         [](Rgba v, Rgba t0, Rgba t1, Rgba) { return (t0 * v * t1).scaled(4).clamped(); }},
        {"detail_map", MATERIAL_DETAIL_MAP, 0, false,
         [](Rgba v, Rgba t0, Rgba t1, Rgba) {
             // Red as an example: 0.502 x 0.8 + 0.251 - 0.5 = 0.153, which is 39 of 255. Detail
             // texels under one half darken the surface and those above it brighten it.
             return (t0 * v + t1 + Rgba{-0.5f, -0.5f, -0.5f, 0}).clamped();
         }},
        {"sphere_map", MATERIAL_SPHERE_MAP, 0, false, [](Rgba v, Rgba t0, Rgba, Rgba) { return t0 * v; }},
        {"reflection_2layer", MATERIAL_REFLECTION_2_LAYER, 0, false,
         [](Rgba v, Rgba t0, Rgba t1, Rgba) { return t1 * t0 * v; }},
        {"trans_add", MATERIAL_TRANSPARENT_ADD, 0, false,
         [](Rgba v, Rgba t0, Rgba, Rgba d)
         {
             // Adds the source and weakens the background by it, so the result cannot pass 1 and
             // needs no clamp. Red: 0.402 + 0.251 x (1 - 0.402) = 0.552, which is 141 of 255.
             const Rgba s = t0 * v;
             return Rgba{s.r + d.r * (1 - s.r), s.g + d.g * (1 - s.g), s.b + d.b * (1 - s.b), 1};
         }},
        {"trans_alphach", MATERIAL_TRANSPARENT_ALPHA_CHANNEL, 0, false,
         [](Rgba v, Rgba t0, Rgba, Rgba d) { return mix(t0 * v, d, t0.a); }},
        {"trans_alphach above its reference", MATERIAL_TRANSPARENT_ALPHA_CHANNEL, 0.7f, false,
         [](Rgba, Rgba, Rgba, Rgba d) { return d; }},
        {"trans_alphach_ref cut out", MATERIAL_TRANSPARENT_ALPHA_CHANNEL_REF, 0, false,
         [](Rgba, Rgba, Rgba, Rgba d) { return d; }},
        {"trans_alphach_ref kept", MATERIAL_TRANSPARENT_ALPHA_CHANNEL_REF, 0, true,
         [](Rgba v, Rgba t0, Rgba, Rgba) { return t0 * v; }},
        {"trans_vertex_alpha", MATERIAL_TRANSPARENT_VERTEX_ALPHA, 0, false,
         [](Rgba v, Rgba t0, Rgba, Rgba d) { return mix(t0 * v, d, v.a); }},
        {"trans_reflection_2layer", MATERIAL_TRANSPARENT_REFLECTION_2_LAYER, 0, false,
         [](Rgba v, Rgba t0, Rgba t1, Rgba d) { return mix(t1 * t0 * v, d, v.a); }},
        {"onetexture_blend one zero x2", MATERIAL_ONETEXTURE_BLEND,
         blendParameter(BLEND_FACTOR_ONE, BLEND_FACTOR_ZERO, 2, 0), false,
         [](Rgba v, Rgba t0, Rgba, Rgba) { return (t0 * v).scaled(2).clamped(); }},
        {"onetexture_blend by texture alpha", MATERIAL_ONETEXTURE_BLEND,
         blendParameter(BLEND_FACTOR_SOURCE_ALPHA, BLEND_FACTOR_ONE_MINUS_SOURCE_ALPHA, 1, 2), false,
         [](Rgba v, Rgba t0, Rgba, Rgba d) { return mix(t0 * v, d, t0.a); }},
        {"onetexture_blend by vertex alpha, modulate 3 counts as 1", MATERIAL_ONETEXTURE_BLEND,
         blendParameter(BLEND_FACTOR_SOURCE_ALPHA, BLEND_FACTOR_ONE_MINUS_SOURCE_ALPHA, 3, 1), false,
         [](Rgba v, Rgba t0, Rgba, Rgba d) { return mix(t0 * v, d, v.a); }},
        {"onetexture_blend zero zero", MATERIAL_ONETEXTURE_BLEND, 0.0f, false,
         [](Rgba, Rgba, Rgba, Rgba) {
             // A parameter of 0.0f has no bits set, so both factors are zero: neither the texture
             // nor the background gets through, and the pixel is black.
             return Rgba{0, 0, 0, 1};
         }},
    };
    return cases;
}

class OpenGLMaterialTest : public test::OpenGLDriverTest
{
protected:
    void SetUp() override
    {
        OpenGLDriverTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function, not this one.
        // Without this check the lines below would go on to use a driver that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        texture0_ = uniformTexture("t0", Texel0);
        opaqueTexture0_ = uniformTexture("opaque t0", OpaqueTexel0);
        texture1_ = uniformTexture("t1", Texel1);
    }

    ITexture* uniformTexture(const char* name, SColor color)
    {
        // One colour throughout, so neither texture coordinates nor filtering can change the value
        // that the formulas take as t0 or t1.
        const auto image = makeRef<CImage>(A8R8G8B8, core::dimension2d<u32>(2, 2));
        image->fill(color);
        return driver_->addTextureFromImage(name, image.get(), nullptr);
    }

    SMaterial material(const MaterialCase& c) const
    {
        SMaterial m;
        m.MaterialType = c.type;
        m.MaterialTypeParam = c.parameter;
        // Without lighting the vertex colour itself goes into the formulas as v, and without
        // culling the winding of the quad does not matter.
        m.Lighting = false;
        m.BackfaceCulling = false;
        m.TextureLayer[0].Texture = c.opaque ? opaqueTexture0_ : texture0_;
        // Set for one-layer types too: they must ignore the second texture, and a type that lets
        // it through fails its formula.
        m.TextureLayer[1].Texture = texture1_;
        return m;
    }

    /// A quad over the whole window, in clip space.
    void drawQuad(const SMaterial& m, SColor color = VertexColor)
    {
        driver_->setMaterial(m);
        const SVertex vertices[4] = {
            {{-1, -1, 0}, {0, 0, 1}, color, {0, 1}},
            {{-1, 1, 0}, {0, 0, 1}, color, {0, 0}},
            {{1, 1, 0}, {0, 0, 1}, color, {1, 0}},
            {{1, -1, 0}, {0, 0, 1}, color, {1, 1}},
        };
        // Two triangles sharing the diagonal from corner 0 to corner 2. The 2 in the call below
        // counts triangles, not indices.
        const u16 indices[6] = {0, 1, 2, 0, 2, 3};
        driver_->drawVertexPrimitiveList(vertices, 4, indices, 2, VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
    }

    /// Draws the case on a cleared frame and compares the middle pixel with its formula.
    void expectCase(const MaterialCase& c)
    {
        // The clear colour is the d of the formulas. Without the clear, a transparent case would
        // blend over whatever was drawn before.
        driver_->beginScene(true, true, Background, SExposedWindowData(), nullptr);
        drawQuad(material(c), c.opaque ? OpaqueVertexColor : VertexColor);
        const SColor expected =
            c.expected(fromColor(c.opaque ? OpaqueVertexColor : VertexColor),
                       fromColor(c.opaque ? OpaqueTexel0 : Texel0), fromColor(Texel1), fromColor(Background))
                .color();
        const SColor seen = pixel(Width / 2, Height / 2);
        // Two steps of 255 leave room for the GL's own rounding between texture stages and
        // blending.
        EXPECT_NEAR(seen.getRed(), expected.getRed(), 2.0) << c.name;
        EXPECT_NEAR(seen.getGreen(), expected.getGreen(), 2.0) << c.name;
        EXPECT_NEAR(seen.getBlue(), expected.getBlue(), 2.0) << c.name;
    }

    ITexture* texture0_ = nullptr;
    ITexture* opaqueTexture0_ = nullptr;
    ITexture* texture1_ = nullptr;
};

TEST_F(OpenGLMaterialTest, EachTypeDrawsItsFormula)
{
    for (const MaterialCase& c : materialCases())
        expectCase(c);
}

TEST_F(OpenGLMaterialTest, NoTypeDependsOnTheTypeDrawnBeforeIt)
{
    // Runs every ordered pair, 23 x 23 = 529, a case after itself included.
    for (const MaterialCase& before : materialCases())
        for (const MaterialCase& c : materialCases())
        {
            SCOPED_TRACE(std::string("after ") + before.name);
            driver_->beginScene(true, true, Background, SExposedWindowData(), nullptr);
            // expectCase clears the frame again, so of this draw only its GL state is left to
            // disturb the next one.
            drawQuad(material(before));
            expectCase(c);
        }
}

TEST_F(OpenGLMaterialTest, NoTypeDependsOnThe2DDrawingBeforeIt)
{
    // A blended image, an opaque image, a translucent rectangle and a line: with and without a
    // texture, with and without alpha. The 2D drawing sits between the frame's start and the case,
    // with no material set in between.
    const std::function<void()> drawings[] = {
        [&] {
            driver_->draw2DImage(texture0_, {0, 0}, core::rect<s32>(0, 0, 2, 2), nullptr, SColor(0x80FFFFFF), true);
        },
        [&] {
            driver_->draw2DImage(texture1_, {0, 0}, core::rect<s32>(0, 0, 2, 2), nullptr, SColor(0xFFFFFFFF), false);
        },
        [&] { driver_->draw2DRectangle(SColor(0x80FF0000), core::rect<s32>(0, 0, 4, 4), nullptr); },
        [&] {
            driver_->draw2DLine({0, 0}, {5, 5}, SColor(0xFF00FF00));
        },
    };
    for (const auto& drawing : drawings)
        for (const MaterialCase& c : materialCases())
        {
            driver_->beginScene(true, true, Background, SExposedWindowData(), nullptr);
            drawing();
            expectCase(c);
        }
}

TEST_F(OpenGLMaterialTest, AnEqualMaterialDrawnAgainLeavesUnusedLayersUnbound)
{
    // "solid" uses one layer; the second draw of the same material must not pick up layer 1 again.
    const MaterialCase& solid = materialCases()[0];
    // The material carries a texture in layer 1 that "solid" has no use for. The second call sets
    // an equal material, so a driver that skips unchanged materials takes its short way here.
    expectCase(solid);
    expectCase(solid);
    EXPECT_EQ(driver_->getStageTexture(1), nullptr);
}

TEST_F(OpenGLMaterialTest, A3DDrawAfter2DUsesItsOwnTextureWithoutANewMaterial)
{
    const MaterialCase& solid = materialCases()[0];
    driver_->beginScene(true, true, Background, SExposedWindowData(), nullptr);
    driver_->setMaterial(material(solid));
    // Puts another texture on the first stage after the material was set. No setMaterial follows,
    // so the 3D draw itself has to bring the material's texture back. Red tells them apart: 102
    // with the right texel, 51 with this one.
    driver_->draw2DImage(texture1_, {0, 0}, core::rect<s32>(0, 0, 2, 2), nullptr, SColor(0xFFFFFFFF), false);
    const SVertex vertices[4] = {
        {{-1, -1, 0}, {0, 0, 1}, VertexColor, {0, 1}},
        {{-1, 1, 0}, {0, 0, 1}, VertexColor, {0, 0}},
        {{1, 1, 0}, {0, 0, 1}, VertexColor, {1, 0}},
        {{1, -1, 0}, {0, 0, 1}, VertexColor, {1, 1}},
    };
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    driver_->drawVertexPrimitiveList(vertices, 4, indices, 2, VERTEX_STANDARD, PRIMITIVE_TRIANGLES, INDEX_16_BIT);
    const SColor expected = (fromColor(Texel0) * fromColor(VertexColor)).color();
    const SColor seen = pixel(Width / 2, Height / 2);
    EXPECT_NEAR(seen.getRed(), expected.getRed(), 2.0);
    EXPECT_NEAR(seen.getBlue(), expected.getBlue(), 2.0);
}

TEST_F(OpenGLMaterialTest, TransparencyDecidesThePass)
{
    for (s32 type = 0; type < MATERIAL_NORMAL_MAP_SOLID; ++type)
    {
        // MATERIAL_TRANSPARENT_ALPHA_CHANNEL_REF is left out on purpose: it keeps or drops whole
        // pixels and does not mix with the background, so it does not count as transparent.
        const bool transparent = type == MATERIAL_TRANSPARENT_ADD || type == MATERIAL_TRANSPARENT_ALPHA_CHANNEL ||
                                 type == MATERIAL_TRANSPARENT_VERTEX_ALPHA ||
                                 type == MATERIAL_TRANSPARENT_REFLECTION_2_LAYER;
        EXPECT_EQ(driver_->getMaterialRenderer(u32(type))->isTransparent(), transparent) << type;
    }
    // Lies outside the range of the loop, so it is asked by itself.
    EXPECT_TRUE(driver_->getMaterialRenderer(MATERIAL_ONETEXTURE_BLEND)->isTransparent());
}

} // namespace
