/*
 * Runs small hand-made vertex lists through the vertex pipeline and checks what comes out at the
 * far end: the count that draw returns and the screen-space vertices handed to a recording
 * renderer. A test builds an SPipeline, sets its material and draw state, draws, and then reads
 * the recorded triangles. Culling, clipping, texture coordinates, lighting and tangent-space light
 * vectors are checked in this way. Recorded triangles pile up over the draws of one SPipeline, so
 * a test that reads triangle 0 uses a fresh fixture or clears the list first.
 */
#include "video/software/corvid/CCorvidVertexPipeline.h"

#include "kel/video/SMaterial.h"
#include "video/software/corvid/CCorvidTexture.h"

#include "Images.h"

#include <gtest/gtest.h>

#include <vector>

namespace kel::video
{
namespace
{

/// Keeps the triangles it is handed.
class CRecordingRenderer : public ICorvidTriangleRenderer
{
public:
    CRecordingRenderer() : ICorvidTriangleRenderer(nullptr, nullptr) {}
    void drawTriangle(const SCorvidVertex& a, const SCorvidVertex& b, const SCorvidVertex& c) override
    {
        // The corners are copied into the record, so they can still be read after draw has
        // returned.
        triangles.push_back({a, b, c});
    }
    struct STriangle
    {
        SCorvidVertex a, b, c;
    };
    std::vector<STriangle> triangles;
};

/// A pipeline for a 100 x 100 view with clip space equal to the vertex positions.
struct SPipeline
{
    SPipeline() { pipeline.setViewport(core::rect<s32>(0, 0, 100, 100)); }

    // Returns the pipeline's own count of triangles drawn. An empty index list is passed on as a
    // null pointer, and the vertices are then taken in their order.
    u32 draw(const std::vector<SVertex>& vertices, const std::vector<u16>& indices, u32 primitives, EPrimitiveType type)
    {
        return pipeline.draw(renderer, material, state, vertices.data(), u32(vertices.size()),
                             indices.empty() ? nullptr : indices.data(), primitives, VERTEX_STANDARD, type,
                             INDEX_16_BIT);
    }

    CCorvidVertexPipeline pipeline;
    CRecordingRenderer renderer;
    SMaterial material;
    SCorvidDrawState state;
};

// The normal points along +z. The directional light case further down depends on this, since it
// shines along -z and expects a cosine of 1.
SVertex at(f32 x, f32 y, f32 z = 0.0f) { return SVertex(x, y, z, 0, 0, 1, SColor(0xFFFFFFFF), 0, 0); }

TEST(CCorvidVertexPipeline, PlanesClassifyAndAVertexOnAPlaneIsInside)
{
    // Sets bit n when the point is on the inner side of plane n, that is when its dot product with
    // the plane is not positive. A result of 0x3F means inside all six.
    auto inside = [](const f32(&p)[4])
    {
        u32 bits = 0;
        for (u32 plane = 0; plane < 6; ++plane)
        {
            const f32* c = CCorvidVertexPipeline::ClipPlanes[plane];
            bits |= (c[0] * p[0] + c[1] * p[1] + c[2] * p[2] + c[3] * p[3] <= 0.0f ? 1u : 0u) << plane;
        }
        return bits;
    };
    EXPECT_EQ(inside({0, 0, 0, 1}), 0x3Fu);
    // Only bit 2 is missing, so plane 2 is x = w: there 2 - 1 = 1 is positive. With x = 1 in the
    // next check the product is 0, which counts as inside.
    EXPECT_EQ(inside({2, 0, 0, 1}), 0x3Fu & ~4u);
    EXPECT_EQ(inside({1, 0, 0, 1}), 0x3Fu);

    SPipeline p;
    p.material.BackfaceCulling = false;
    EXPECT_EQ(p.draw({at(-1, -1), at(1, -1), at(1, 1)}, {}, 1, PRIMITIVE_TRIANGLES), 1u);
    const SCorvidVertex& corner = p.renderer.triangles.at(0).c;
    // (x1 - x0 - 0.75) / 2 + (x0 + x1) / 2 - 0.5, and y upward to rows downward.
    EXPECT_FLOAT_EQ(corner.x, 99.125f);
    EXPECT_FLOAT_EQ(corner.y, -0.125f);
}

TEST(CCorvidVertexPipeline, ATriangleAcrossTheNearPlaneIsAFanOfTwo)
{
    SPipeline p;
    p.material.BackfaceCulling = false;
    // The first corner is at z = -3 with w = 1, outside z = -w, and the other two are inside.
    // Cutting that corner off leaves four corners, which make a fan of two triangles.
    EXPECT_EQ(p.draw({at(-0.5f, -0.5f, -3), at(0.5f, -0.5f, 0), at(0, 0.5f, 0)}, {}, 1, PRIMITIVE_TRIANGLES), 2u);
    EXPECT_EQ(p.renderer.triangles.size(), 2u);
    // Entirely beyond one plane: nothing.
    EXPECT_EQ(p.draw({at(2, 0), at(3, 0), at(2, 1)}, {}, 1, PRIMITIVE_TRIANGLES), 0u);
}

TEST(CCorvidVertexPipeline, StripsQuadsAndLongFansDrawEveryTriangleFacingTheViewer)
{
    // A 4 x 1 row of cells in a strip, a quad list and a quad strip, all wound the same way on screen.
    std::vector<SVertex> strip;
    // Builds ten vertices in pairs, upper then lower, at x = -0.8, -0.4, 0, 0.4 and 0.8. They give
    // 8 strip triangles or 4 quads.
    for (u32 i = 0; i <= 4; ++i)
    {
        strip.push_back(at(-0.8f + 0.4f * f32(i), 0.5f));
        strip.push_back(at(-0.8f + 0.4f * f32(i), -0.5f));
    }
    for (bool back : {true, false})
    {
        SCOPED_TRACE(back);
        SPipeline p;
        p.material.BackfaceCulling = back;
        p.material.FrontfaceCulling = !back;
        const u32 strips = p.draw(strip, {}, 8, PRIMITIVE_TRIANGLE_STRIP);
        const u32 quadStrips = p.draw(strip, {}, 4, PRIMITIVE_QUAD_STRIP);
        // Neighbouring strip triangles have opposite index winding, which the pipeline must even
        // out. If it did not, culling one side would drop every other triangle and give 4 instead
        // of 8 or 0.
        EXPECT_TRUE(strips == 8 || strips == 0) << strips;
        EXPECT_EQ(quadStrips, strips);
        std::vector<u16> quads;
        // The order 0, 1, 3, 2 walks round a cell instead of zigzagging: cell 0 becomes 0 1 3 2
        // and cell 1 becomes 2 3 5 4, facing the same way as the strip.
        for (u16 i = 0; i < 4; ++i)
            for (u16 k : {0, 1, 3, 2})
                quads.push_back(u16(2 * i + k));
        EXPECT_EQ(p.draw(strip, quads, 4, PRIMITIVE_QUADS), strips);
    }

    // A fan of 40 triangles round the centre, through more vertices than any small cache holds.
    std::vector<SVertex> fan{at(0, 0)};
    // Adds 41 rim points, with angles from 0 to 6.0 radians. That is short of a full turn, so no
    // rim point repeats.
    for (u32 i = 0; i <= 40; ++i)
    {
        const f32 angle = f32(i) * 0.15f;
        fan.push_back(at(0.9f * std::cos(angle), 0.9f * std::sin(angle)));
    }
    SPipeline p;
    p.material.BackfaceCulling = false;
    EXPECT_EQ(p.draw(fan, {}, 40, PRIMITIVE_TRIANGLE_FAN), 40u);
    // An index past the vertices skips its triangle only.
    EXPECT_EQ(p.draw(fan, {0, 1, 2, 0, 2, 99}, 2, PRIMITIVE_TRIANGLES), 1u);
}

TEST(CCorvidVertexPipeline, AVertexOnAPlaneDoesNotMakeAClippedPolygonVanish)
{
    // Clipping at x = w repeats the vertex on the plane first, so the first three points coincide.
    const std::vector<SVertex> triangle = {at(3, 0), at(1, -0.5f), at(0, 0.5f)};
    u32 drawn = 0;
    for (bool back : {true, false})
    {
        SPipeline p;
        p.material.BackfaceCulling = back;
        p.material.FrontfaceCulling = !back;
        // The sum over both culling modes leaves open which way the triangle faces. It must only
        // survive one of them, which fails if the facing is taken from points that coincide and so
        // span no area.
        drawn += p.draw(triangle, {}, 1, PRIMITIVE_TRIANGLES);
    }
    EXPECT_GT(drawn, 0u);
}

TEST(CCorvidVertexPipeline, CullingSeesTheSameFacingInsideTheViewAndAcrossAPlane)
{
    // The same winding on screen, once inside every plane and once across x = w, each also turned round.
    const std::vector<SVertex> inside = {at(-0.5f, -0.5f), at(0.5f, -0.5f), at(0, 0.5f)};
    const std::vector<SVertex> across = {at(-0.5f, -0.5f), at(3, -0.5f), at(0, 0.5f)};
    // Exchanging corners 1 and 2 turns the winding round. The list is taken by value, so the
    // caller's vertices stay as they were.
    auto reversed = [](std::vector<SVertex> v)
    {
        std::swap(v[1], v[2]);
        return v;
    };
    for (bool back : {true, false})
    {
        SCOPED_TRACE(back);
        SPipeline p;
        p.material.BackfaceCulling = back;
        p.material.FrontfaceCulling = !back;
        // Only drawn or not drawn is compared, because clipping may turn one triangle into two and
        // the counts would then differ.
        const bool insideDrawn = p.draw(inside, {}, 1, PRIMITIVE_TRIANGLES) > 0;
        EXPECT_NE(insideDrawn, p.draw(reversed(inside), {}, 1, PRIMITIVE_TRIANGLES) > 0);
        EXPECT_EQ(insideDrawn, p.draw(across, {}, 1, PRIMITIVE_TRIANGLES) > 0);
        EXPECT_NE(insideDrawn, p.draw(reversed(across), {}, 1, PRIMITIVE_TRIANGLES) > 0);
        // Fixes which side is which. The three comparisons above would also hold if the pipeline
        // had the two culling flags exchanged.
        EXPECT_EQ(insideDrawn, !back) << "wound as these, triangles face away from the viewer";
    }
}

TEST(CCorvidVertexPipeline, ClampModesActPerVertexAndMirrorLeavesTheValue)
{
    SPipeline p;
    p.material.BackfaceCulling = false;
    p.material.TextureLayer[0].TextureWrapU = TEXTURE_CLAMP_MIRROR;
    p.material.TextureLayer[0].TextureWrapV = TEXTURE_CLAMP_CLAMP;
    auto image = kel::test::makeImage(A8R8G8B8, 4, 4);
    auto texture = makeRef<CCorvidTexture>(image.get(), "t", 0);
    p.material.TextureLayer[0].Texture = texture.get();
    std::vector<SVertex> v = {at(-0.5f, -0.5f), at(0.5f, -0.5f), at(0, 0.5f)};
    v[0].texCoords = {0.7f, 1.7f};
    core::matrix4 scale;
    scale[0] = 2.0f;
    // The state holds only the address, so the matrix must live until the draw is done. It doubles
    // s from 0.7 to 1.4 and leaves t at 1.7.
    p.state.textureMatrix[0] = &scale;
    p.draw(v, {}, 1, PRIMITIVE_TRIANGLES);
    ASSERT_EQ(p.renderer.triangles.size(), 1u);
    // s = 1.4 stays under the mirror mode, t = 1.7 clamps to 1; texels of a 4-texel level are 3.75 a unit.
    EXPECT_FLOAT_EQ(p.renderer.triangles[0].a.tex[0][0], 1.4f * 3.75f);
    EXPECT_FLOAT_EQ(p.renderer.triangles[0].a.tex[0][1], 3.75f);
}

TEST(CCorvidVertexPipeline, LightingSumsTheLightsAndKeepsColoursInRange)
{
    struct SCase
    {
        const char* name;
        SLight light;
        u32 lights;
        f32 red;
        // Used twice for each case, as the ambient light and as the emissive colour, hence the two
        // terms of 0.25 in the sums below.
        f32 base = 0.25f;
    };
    SLight far;
    far.Position = {0, 0, 50};
    far.Radius = 10;
    far.AmbientColor = {0.125f, 0, 0, 1};
    SLight near = far;
    near.Position = {-0.5f, -0.5f, 0.01f};
    // With its own ambient and the case's base both zero, only the distance-dependent part of this
    // light is left to influence red.
    near.AmbientColor = {0, 0, 0, 1};
    SLight sun;
    sun.Type = LIGHT_DIRECTIONAL;
    sun.Direction = {0, 0, -1};
    sun.DiffuseColor = {0.5f, 0, 0, 1};
    const SCase cases[] = {
        {"no light: ambient light and emissive", SLight(), 0, 0.25f + 0.25f},
        {"beyond the radius: its ambient alone", far, 1, 0.25f + 0.25f + 0.125f},
        {"nearer than 1 / radius: no lower bound, clamped", near, 1, 0.0f, 0.0f},
        {"directional: the normal's cosine", sun, 1, 0.25f + 0.25f + 0.5f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SPipeline p;
        p.material.BackfaceCulling = false;
        p.material.Lighting = true;
        // 0.25 becomes the byte 64, and 64 / 255 is about 0.251. The tolerance of 0.002 below
        // leaves room for this rounding.
        p.material.EmissiveColor = SColor(255, u32(c.base * 256.0f), 0, 0);
        p.state.ambientLight = {c.base, 0, 0, 1};
        const SCorvidLight light = SCorvidLight::from(c.light);
        p.state.lights = &light;
        p.state.lightCount = c.lights;
        p.draw({at(-0.5f, -0.5f), at(0.5f, -0.5f), at(0, 0.5f)}, {}, 1, PRIMITIVE_TRIANGLES);
        ASSERT_EQ(p.renderer.triangles.size(), 1u);
        EXPECT_NEAR(p.renderer.triangles[0].a.color[1], c.red, 0.002f);
    }
}

TEST(CCorvidVertexPipeline, EveryColourByteIsTimesTheFloatOneOver255LitOrNot)
{
    // Unlit, every channel; lit without lights, the alpha (red, green and blue come from the lighting).
    const f32 k = 1.0f / 255.0f;
    u32 wrong = 0;
    for (const bool lit : {false, true})
        for (u32 b = 0; b < 256; ++b)
        {
            SPipeline p;
            p.material.BackfaceCulling = false;
            p.material.Lighting = lit;
            SVertex corner = at(-0.5f, -0.5f);
            // Each channel runs through all 256 byte values as b does, in a different order, so a
            // mixed-up channel shows. For b = 1 the bytes are 1, 254, 91 and 7.
            corner.color = SColor(b, 255 - b, b ^ 0x5A, (b * 7) & 255);
            p.draw({corner, at(0.5f, -0.5f), at(0, 0.5f)}, {}, 1, PRIMITIVE_TRIANGLES);
            ASSERT_EQ(p.renderer.triangles.size(), 1u);
            const f32* got = p.renderer.triangles[0].a.color;
            const SColor c = corner.color;
            wrong += got[0] != f32(c.getAlpha()) * k;
            if (!lit)
                wrong += (got[1] != f32(c.getRed()) * k) + (got[2] != f32(c.getGreen()) * k) +
                         (got[3] != f32(c.getBlue()) * k);
        }
    EXPECT_EQ(wrong, 0u);
}

TEST(CCorvidVertexPipeline, TheLightVectorIsTakenInTheTurnedTangentFrame)
{
    SPipeline p;
    p.material.BackfaceCulling = false;
    p.material.Lighting = false;
    p.state.vertexExtras = true;
    SVertexTangents v[3];
    const f32 corners[3][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}};
    for (u32 i = 0; i < 3; ++i)
    {
        v[i].position = {corners[i][0], corners[i][1], 0};
        v[i].normal = {0, 0, 1};
        v[i].tangent = {1, 0, 0};
        v[i].binormal = {0, 1, 0};
        v[i].texCoords = {0.25f, 0.75f};
        v[i].color = SColor(0xFFFFFFFF);
    }
    // Calls the pipeline directly, since SPipeline::draw is fixed to standard vertices. The list
    // is cleared first because this fixture draws twice and triangle 0 must be the latest one.
    auto draw = [&]
    {
        p.renderer.triangles.clear();
        p.pipeline.draw(p.renderer, p.material, p.state, v, 3, nullptr, 1, VERTEX_TANGENTS, PRIMITIVE_TRIANGLES,
                        INDEX_16_BIT);
        return p.renderer.triangles.at(0).a;
    };
    // Without a light: the flat vector.
    SCorvidVertex a = draw();
    EXPECT_EQ(a.light[0], 0.5f);
    EXPECT_EQ(a.light[2], 0.5f);
    // A light straight along the tangent of a node turned a quarter about z lies along its binormal.
    SLight side;
    side.Type = LIGHT_DIRECTIONAL;
    side.Direction = {0, -1, 0}; // towards the light: +y
    const SCorvidLight light = SCorvidLight::from(side);
    p.state.lights = &light;
    p.state.lightCount = 1;
    core::matrix4 turn; // x -> y, y -> -x
    turn[0] = 0;
    turn[1] = 1;
    turn[4] = -1;
    turn[5] = 0;
    p.state.world = &turn;
    a = draw();
    // The turn carries the tangent to +y, straight at the light, and a component of 1 is stored as
    // 1. The turned binormal and the normal are perpendicular to the light, and 0 is stored as
    // 0.5. Without the turn this first component would be 0.5.
    EXPECT_NEAR(a.light[0], 1.0f, 1e-6f);
    EXPECT_NEAR(a.light[1], 0.5f, 1e-6f);
    EXPECT_NEAR(a.light[2], 0.5f, 1e-6f);
}

} // namespace
} // namespace kel::video
