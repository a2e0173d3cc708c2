/*
 * Pins down which renderer index, parameter and vertex-stage flags chooseCorvidRenderer derives
 * from a material. Nothing is drawn: the tests change one material step by step and ask again
 * after each change, so the order of the changes matters. Textures count only by being present and
 * by having an alpha channel or not.
 */
#include "video/software/corvid/SCorvidRendererChoice.h"

#include "kel/video/SMaterial.h"
#include "video/software/corvid/CCorvidTexture.h"

#include "Images.h"

#include <gtest/gtest.h>

namespace kel::video
{
namespace
{

// Each row is asked four times while its material loses its second texture, then its first, and
// then becomes wireframe.
TEST(SCorvidRendererChoice, EachMaterialTypeFindsItsRenderer)
{
    auto opaque = makeRef<CCorvidTexture>(kel::test::makeImage(R8G8B8, 2, 2).get(), "rgb", 0);
    // The first layer needs alpha here: with an opaque texture the alpha-channel reference type
    // turns additive, as the next test shows.
    auto withAlpha = makeRef<CCorvidTexture>(kel::test::makeImage(A8R8G8B8, 2, 2).get(), "argb", 0);
    struct SCase
    {
        s32 type;
        bool second;
        u32 index;
        // The lightmap rows fall back to 6, the index of the solid material, when the second
        // texture is gone.
        u32 indexWithoutSecond;
    } cases[] = {
        {MATERIAL_SOLID, false, 6, 6},
        {MATERIAL_LIGHTMAP, true, 12, 6},
        {MATERIAL_LIGHTMAP_ADD, true, 17, 6},
        {MATERIAL_LIGHTMAP_M2, true, 13, 6},
        {MATERIAL_LIGHTMAP_M4, true, 15, 6},
        {MATERIAL_LIGHTMAP_LIGHTING, true, 12, 6},
        {MATERIAL_LIGHTMAP_LIGHTING_M2, true, 13, 6},
        {MATERIAL_LIGHTMAP_LIGHTING_M4, true, 14, 6},
        {MATERIAL_DETAIL_MAP, true, 16, 6},
        {MATERIAL_SPHERE_MAP, false, 6, 6},
        {MATERIAL_REFLECTION_2_LAYER, true, 12, 6},
        {MATERIAL_TRANSPARENT_ADD, false, 10, 10},
        {MATERIAL_TRANSPARENT_ALPHA_CHANNEL, false, 21, 21},
        {MATERIAL_TRANSPARENT_ALPHA_CHANNEL_REF, false, 20, 20},
        {MATERIAL_TRANSPARENT_VERTEX_ALPHA, false, 11, 11},
        {MATERIAL_TRANSPARENT_REFLECTION_2_LAYER, true, 8, 8},
        {MATERIAL_NORMAL_MAP_SOLID, true, 22, 22},
        {MATERIAL_NORMAL_MAP_TRANSPARENT_ADD, true, 6, 6},
        {MATERIAL_PARALLAX_MAP_TRANSPARENT_VERTEX_ALPHA, true, 22, 22},
        {MATERIAL_ONETEXTURE_BLEND, false, 24, 24},
        {40, false, 6, 6},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.type);
        SMaterial material;
        material.MaterialType = c.type;
        material.TextureLayer[0].Texture = withAlpha.get();
        material.TextureLayer[1].Texture = opaque.get();
        EXPECT_EQ(chooseCorvidRenderer(material, false).index, c.index);
        material.TextureLayer[1].Texture = nullptr;
        EXPECT_EQ(chooseCorvidRenderer(material, false).index, c.indexWithoutSecond);
        // Without a first texture the material type no longer matters: every row gives 2.
        material.TextureLayer[0].Texture = nullptr;
        EXPECT_EQ(chooseCorvidRenderer(material, false).index, 2u);
        // Wireframe is decided before the missing texture, so 7 replaces the 2 just seen.
        material.Wireframe = true;
        EXPECT_EQ(chooseCorvidRenderer(material, false).index, 7u);
    }
}

TEST(SCorvidRendererChoice, DepthWritingTransparencyAndTheVertexStage)
{
    auto opaque = makeRef<CCorvidTexture>(kel::test::makeImage(R8G8B8, 2, 2).get(), "rgb", 0);
    SMaterial material;
    material.TextureLayer[0].Texture = opaque.get();
    material.MaterialType = MATERIAL_TRANSPARENT_ADD;
    // The second argument lets a transparent material write depth: index 9 with it, 10 without.
    EXPECT_EQ(chooseCorvidRenderer(material, true).index, 9u);
    EXPECT_EQ(chooseCorvidRenderer(material, false).index, 10u);
    material.MaterialType = MATERIAL_TRANSPARENT_ALPHA_CHANNEL_REF; // no alpha: additive, writing depth
    material.MaterialTypeParam = 0.1f;
    EXPECT_EQ(chooseCorvidRenderer(material, false).index, 9u);
    // The material's own 0.1 is not handed on in this additive case; the choice carries 0.5.
    EXPECT_EQ(chooseCorvidRenderer(material, false).param, 0.5f);
    material.ZWriteEnable = false;
    EXPECT_EQ(chooseCorvidRenderer(material, false).index, 10u);

    // Starts afresh so that the type, its parameter and the disabled depth writing do not leak
    // into the checks below.
    material = SMaterial();
    material.TextureLayer[0].Texture = opaque.get();
    EXPECT_FALSE(chooseCorvidRenderer(material, false).textureStage);
    core::matrix4 scroll;
    // One element off the identity is enough to require the texture stage.
    scroll[8] = 0.25f;
    material.TextureLayer[0].setTextureMatrix(scroll);
    EXPECT_TRUE(chooseCorvidRenderer(material, false).textureStage);
    material.TextureLayer[0].setTextureMatrix(core::matrix4());
    material.MaterialType = MATERIAL_SPHERE_MAP;
    // The matrix is the identity again, so here it is the sphere map alone that asks for the
    // texture stage.
    const SCorvidRendererChoice sphere = chooseCorvidRenderer(material, false);
    EXPECT_TRUE(sphere.sphereMap[0] && !sphere.sphereMap[1] && sphere.textureStage);
    material.MaterialType = MATERIAL_SOLID;
    EXPECT_FALSE(chooseCorvidRenderer(material, false).sphereMap[0]);
}

} // namespace
} // namespace kel::video
