/*
 * Draws one small lit grid with every material type and compares a hash of the resulting colour
 * and depth words with a stored figure. The grid, its two computed textures, the projection and
 * the light are built once and shared by all types. For each type chooseCorvidRenderer picks a
 * renderer and the vertex state that goes with it, and the pipeline then feeds that renderer from
 * the vertex array in the matching layout. Depth comparison, material and parameter are set before
 * the draw, and the scene is hashed after it.
 */
#include "CorvidTesting.h"

#include "kel/video/SMaterial.h"
#include "video/software/corvid/CCorvidVertexPipeline.h"
#include "video/software/corvid/SCorvidRendererChoice.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

namespace kel::video
{
namespace
{

// The texels come from unsigned integer arithmetic alone, so no rounding can differ between
// machines. The seed makes the two textures of the scene differ; changing any factor here changes
// the expected hashes.
RefPtr<CCorvidTexture> patternTexture(u32 width, u32 height, u32 seed)
{
    auto image = kel::test::makeImage(A8R8G8B8, width, height);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
        {
            const u32 v = (x * 37 + y * 91 + seed * 53) ^ (x * y + seed);
            image->setPixel(x, y, SColor((v * 7) & 255, v & 255, (v >> 3) & 255, (x * 255) / width));
        }
    return makeRef<CCorvidTexture>(image.get(), "pattern", CCorvidTexture::FLAG_MIP_MAPS);
}

/// A tilted grid that reaches from behind the near plane into the distance, and past the sides.
std::vector<SVertexTangents> grid(u32 side)
{
    std::vector<SVertexTangents> vertices;
    for (u32 j = 0; j <= side; ++j)
        for (u32 i = 0; i <= side; ++i)
        {
            SVertexTangents v;
            const f32 u = f32(i) / f32(side), w = f32(j) / f32(side);
            // With side 6 the first row lies at z = 0.05, in front of the near plane at 0.25, and
            // the second at about 0.88, so the first strip of cells crosses that plane.
            v.position = {-2.5f + 5.0f * u, -0.4f + 0.3f * std::sin(6.0f * u) + 0.3f * w, 0.05f + 5.0f * w};
            v.normal = core::vector3df(0.2f * u, 1.0f, -0.3f * w);
            v.normal = v.normal * (1.0f / std::sqrt(v.normal.dotProduct(v.normal)));
            v.tangent = {1, 0, 0};
            v.binormal = {0, 0, 1};
            // These figures stay within a byte up to side 10; at side 11 the last one would be 50
            // + 11 * 20 = 270.
            v.color = SColor(255 - j * 20, 200 + i * 5, 100 + j * 15, 50 + i * 20);
            v.texCoords = {u * 3.0f - 0.5f, w * 4.0f};
            vertices.push_back(v);
        }
    return vertices;
}

/// One picture of the same scene for every material type, hashed with its depth buffer. The figures are this
/// machine's; every build and machine must give the same bytes.
TEST(CorvidFixedScene, EveryMaterialTypeDrawsTheSameBytesEverywhere)
{
    static constexpr u64 Expected[MATERIAL_TYPE_COUNT] = {
        0x5b78e43e8cdbf321ull, 0x5b78e43e8cdbf321ull, 0xc8c721b17a8e2752ull, 0x73c966e1b1b06c29ull,
        0x9c149359ecc76f05ull, 0x12cd4d3d1b31e6e6ull, 0xc8c721b17a8e2752ull, 0x9c149359ecc76f05ull,
        0xe7e9f01e5789b1faull, 0x644c7fece9551b7ull,  0x2dd92c8bd119d1a7ull, 0x731b2c4ae82a2a2full,
        0x6c30b8ad26eb11e0ull, 0x65e6ea2ddd536737ull, 0xcd55db20fdf96564ull, 0x87185e3e651e145dull,
        0xcb36f86e5ad8a530ull, 0x990fd43c85760fd6ull, 0x5b78e43e8cdbf321ull, 0x990fd43c85760fd6ull,
        0x990fd43c85760fd6ull, 0x5b78e43e8cdbf321ull, 0x990fd43c85760fd6ull, 0x47a93dce089bf49dull,
    };
    const u32 side = 6;
    const std::vector<SVertexTangents> tangents = grid(side);
    std::vector<SVertexTwoCoords> twoCoords;
    twoCoords.reserve(tangents.size());
    // The second pair swaps the axes and scales them, so a renderer that reads the wrong pair
    // samples other texels and changes the hash.
    for (const SVertexTangents& v : tangents)
        twoCoords.push_back(SVertexTwoCoords(v, core::vector2df(v.texCoords.Y * 0.5f, v.texCoords.X * 0.25f)));
    std::vector<u16> indices;
    for (u16 j = 0; j < side; ++j)
        for (u16 i = 0; i < side; ++i)
        {
            // A row holds side + 1 vertices. For side 6, j = 1, i = 2 the corners are a = 9, b =
            // 10, c = 16, d = 17, giving the triangles 9 16 10 and 10 16 17.
            const u16 a = u16(j * (side + 1) + i), b = u16(a + 1), c = u16(a + side + 1), d = u16(c + 1);
            for (u16 k : {a, c, b, b, c, d})
                indices.push_back(k);
        }
    auto colour = patternTexture(64, 32, 1);
    auto second = patternTexture(16, 16, 2);

    core::matrix4 projection; // x 1.5, y 2, w = z, z' = z - 0.5: the near plane at z = 0.25
    projection[0] = 1.5f;
    projection[5] = 2.0f;
    projection[11] = 1.0f;
    projection[14] = -0.5f;
    // Cleared so that w is z alone. Entry 10 is not set here, yet z' = z - 0.5 needs it to be 1,
    // so the matrix has to start as the identity.
    projection[15] = 0.0f;
    SLight light;
    light.Position = {0.5f, 1.0f, 1.5f};
    light.Radius = 6.0f;
    light.DiffuseColor = {0.9f, 0.8f, 0.6f, 1.0f};
    light.AmbientColor = {0.1f, 0.1f, 0.2f, 1.0f};
    const SCorvidLight lights[1] = {SCorvidLight::from(light)};

    for (s32 type = 0; type < MATERIAL_TYPE_COUNT; ++type)
    {
        SCOPED_TRACE(type);
        // A new scene for each type keeps the colour and depth of the previous one out of the
        // hash.
        test::SCorvidScene scene(61, 47, 0xFF405060);
        SMaterial material;
        material.MaterialType = type;
        material.BackfaceCulling = false;
        material.TextureLayer[0].Texture = colour.get();
        material.TextureLayer[1].Texture = second.get();
        // The blend type takes a pair of factors packed into the float's bits, here 2 and 1 as
        // 0x21, and not the number 33.
        material.MaterialTypeParam = type == MATERIAL_ONETEXTURE_BLEND ? std::bit_cast<f32>(0x21u) : 0.25f;
        const SCorvidRendererChoice choice = chooseCorvidRenderer(material, false);
        auto renderer = scene.renderer(choice.index);
        ASSERT_TRUE(renderer);
        renderer->setZCompare(material.ZBuffer);
        renderer->setMaterial(material);
        renderer->setParam(0, choice.param);

        CCorvidVertexPipeline pipeline;
        pipeline.setViewport(core::rect<s32>(0, 0, 61, 47));
        SCorvidDrawState state;
        state.worldViewProjection = projection;
        state.vertexExtras = choice.vertexExtras;
        state.textureStage = choice.textureStage;
        state.sphereMap[0] = choice.sphereMap[0];
        state.sphereMap[1] = choice.sphereMap[1];
        state.twoPairsFromStandard = type == MATERIAL_REFLECTION_2_LAYER;
        state.lights = lights;
        state.lightCount = 1;
        state.ambientLight = {0.2f, 0.2f, 0.2f, 1.0f};
        // The vertices travel as an untyped pointer, so this one flag has to choose both the array
        // and the vertex type passed with it. Both arrays have the same length and order, which
        // lets one count and one index list serve either.
        const bool tangentVertices = choice.index == 22;
        const void* vertices = tangentVertices ? static_cast<const void*>(tangents.data()) : twoCoords.data();
        const u32 drawn = pipeline.draw(*renderer, material, state, vertices, u32(tangents.size()), indices.data(),
                                        u32(indices.size() / 3), tangentVertices ? VERTEX_TANGENTS : VERTEX_TWO_COORDS,
                                        PRIMITIVE_TRIANGLES, INDEX_16_BIT);
        // The grid submits 6 * 6 * 2 = 72 triangles.
        EXPECT_GT(drawn, 40u);
        // Each buffer is read as 61 * 47 consecutive words from its first element, so rows must
        // follow each other without gaps. The colour hash seeds the depth hash, and depth is
        // compared by its bits, without tolerance.
        u64 hash = test::hashWords(&scene.pixel(0, 0), 61 * 47, 0xCBF29CE484222325ull);
        hash = test::hashWords(reinterpret_cast<const u32*>(&scene.depthAt(0, 0)), 61 * 47, hash);
        EXPECT_EQ(hash, Expected[type]) << std::hex << "0x" << hash << "ull";
    }
}

} // namespace
} // namespace kel::video
