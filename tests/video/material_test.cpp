/*
 * Pins down how a material behaves as a plain value: its defaults, copying, comparison, flag
 * switching and the override that patches one material with parts of another. No driver is needed;
 * the tests build materials on the stack, change a few fields and read them back. A default
 * SMaterial serves as the yardstick that shows nothing else moved, so the flag and override tests
 * lean on operator==, which has a test of its own.
 */
#include "kel/video/SMaterial.h"
#include "kel/video/SOverrideMaterial.h"

#include <gtest/gtest.h>

namespace kel::video
{
namespace
{

core::matrix4 translation(f32 x)
{
    core::matrix4 m;
    m.setTranslation({x, 0, 0});
    return m;
}

TEST(Material, DefaultsAreTheDocumentedOnes)
{
    const SMaterial m;
    EXPECT_EQ(m.MaterialType, MATERIAL_SOLID);
    EXPECT_EQ(m.AmbientColor.color, 0xFFFFFFFFu);
    EXPECT_EQ(m.DiffuseColor.color, 0xFFFFFFFFu);
    EXPECT_EQ(m.EmissiveColor.color, 0u);
    EXPECT_EQ(m.SpecularColor.color, 0xFFFFFFFFu);
    EXPECT_EQ(m.Thickness, 1.0f);
    EXPECT_EQ(m.ZBuffer, 1);
    EXPECT_EQ(m.AntiAliasing, 1);
    EXPECT_EQ(m.ColorMask, 15);
    EXPECT_EQ(m.ColorMaterial, 1);
    EXPECT_EQ(m.PolygonOffsetDirection, 1);
    EXPECT_TRUE(m.GouraudShading && m.Lighting && m.ZWriteEnable && m.BackfaceCulling && m.UseMipMaps);
    EXPECT_FALSE(m.Wireframe || m.PointCloud || m.FrontfaceCulling || m.FogEnable || m.NormalizeNormals);
    for (const SMaterialLayer& layer : m.TextureLayer)
    {
        EXPECT_TRUE(layer.BilinearFilter);
        EXPECT_FALSE(layer.TrilinearFilter);
        EXPECT_FALSE(layer.hasTextureMatrix());
        // The layer is const here, so the const getter answers: it gives an identity although the
        // layer has no matrix.
        EXPECT_TRUE(layer.getTextureMatrix().isIdentity());
    }
    EXPECT_TRUE(IdentityMaterial == m);
}

TEST(Material, TextureMatricesAreCopiedByValueAndFreedWithTheirLayer)
{
    SMaterial source;
    source.TextureLayer[0].setTextureMatrix(translation(3));
    SMaterial copy = source;
    // The non-const getter hands out the stored matrix itself, so this writes into the copy. If
    // both layers shared one matrix, the source would read 5 below instead of 3.
    copy.TextureLayer[0].getTextureMatrix().setTranslation({5, 0, 0});
    EXPECT_EQ(source.TextureLayer[0].getTextureMatrix().getTranslation().X, 3.0f);
    EXPECT_EQ(copy.TextureLayer[0].getTextureMatrix().getTranslation().X, 5.0f);

    // Assigning a material without matrices frees the target's own.
    SMaterial target;
    target.TextureLayer[2].setTextureMatrix(translation(1));
    target = SMaterial();
    EXPECT_FALSE(target.TextureLayer[2].hasTextureMatrix());

    SMaterial& self = source;
    // Both sides are the same object. An assignment that freed the old matrix before copying would
    // lose the 3.
    source = self;
    EXPECT_EQ(source.TextureLayer[0].getTextureMatrix().getTranslation().X, 3.0f);

    // The non-const getter of a layer without a matrix gives it the identity.
    SMaterial plain;
    EXPECT_TRUE(plain.TextureLayer[3].getTextureMatrix().isIdentity());
    EXPECT_TRUE(plain.TextureLayer[3].hasTextureMatrix());
}

TEST(Material, EqualityComparesEverySettingAndMatricesOnlyWhenBothHaveOne)
{
    SMaterial a, b;
    EXPECT_TRUE(a == b);
    b.Thickness = 2.0f;
    EXPECT_FALSE(a == b);
    b = a;
    b.BlendOperation = BLEND_OPERATION_ADD;
    EXPECT_TRUE(a != b);
    b = a;
    b.TextureLayer[1].LODBias = -1;
    EXPECT_FALSE(a == b);
    b = a;
    // Fields compare as numbers, not as bytes: -0.0f equals the default 0.0f though its sign bit
    // differs.
    b.Shininess = -0.0f;
    EXPECT_TRUE(a == b);

    b = a;
    b.TextureLayer[0].setTextureMatrix(translation(7));
    // A matrix on one side alone is not compared, here none against 7. Equality is therefore not
    // transitive: a material without a matrix equals one with 7 and one with 8, yet those two
    // differ, as the next check shows.
    EXPECT_TRUE(a == b);
    a.TextureLayer[0].setTextureMatrix(translation(8));
    EXPECT_FALSE(a == b);
}

TEST(Material, SetFlagSwitchesEachSettingToItsOnAndOffValue)
{
    struct Case
    {
        EMaterialFlag flag;
        // Widens the one field under test to s32. The lambdas capture nothing, which lets them
        // convert to this plain function pointer.
        s32 (*read)(const SMaterial&);
        s32 on;
        s32 off;
    };
    const Case cases[] = {
        {MATERIAL_FLAG_WIREFRAME, [](const SMaterial& m) -> s32 { return m.Wireframe; }, 1, 0},
        {MATERIAL_FLAG_POINT_CLOUD, [](const SMaterial& m) -> s32 { return m.PointCloud; }, 1, 0},
        {MATERIAL_FLAG_ZBUFFER, [](const SMaterial& m) -> s32 { return m.ZBuffer; }, 1, 0},
        {MATERIAL_FLAG_ANTI_ALIASING, [](const SMaterial& m) -> s32 { return m.AntiAliasing; }, 1, 0},
        {MATERIAL_FLAG_COLOR_MASK, [](const SMaterial& m) -> s32 { return m.ColorMask; }, 15, 0},
        {MATERIAL_FLAG_COLOR_MATERIAL, [](const SMaterial& m) -> s32 { return m.ColorMaterial; }, 1, 0},
        {MATERIAL_FLAG_BLEND_OPERATION, [](const SMaterial& m) -> s32 { return m.BlendOperation; }, 1, 0},
        {MATERIAL_FLAG_POLYGON_OFFSET, [](const SMaterial& m) -> s32 { return m.PolygonOffsetFactor; }, 1, 0},
        {MATERIAL_FLAG_USE_MIP_MAPS, [](const SMaterial& m) -> s32 { return m.UseMipMaps; }, 1, 0},
        {MATERIAL_FLAG_ANISOTROPIC_FILTER,
         [](const SMaterial& m) -> s32 { return m.TextureLayer[3].AnisotropicFilter; }, 255, 0},
        {MATERIAL_FLAG_TEXTURE_WRAP, [](const SMaterial& m) -> s32 { return m.TextureLayer[2].TextureWrapV; }, 1, 0},
        {MATERIAL_FLAG_BILINEAR_FILTER, [](const SMaterial& m) -> s32 { return m.TextureLayer[1].BilinearFilter; }, 1,
         0},
    };
    for (const Case& c : cases)
    {
        SMaterial m;
        // Off comes first, then on: whatever the default, one of the two calls has to change the
        // field. ZBuffer starts at 1 and must drop to 0; Wireframe starts at 0 and must rise to 1.
        m.setFlag(c.flag, false);
        EXPECT_EQ(c.read(m), c.off) << c.flag;
        m.setFlag(c.flag, true);
        EXPECT_EQ(c.read(m), c.on) << c.flag;
        EXPECT_EQ(m.PolygonOffsetDirection, 1) << "the offset flag leaves the direction alone";
    }

    SMaterial m;
    m.setFlag(MATERIAL_FLAG_TRILINEAR_FILTER, true);
    for (const SMaterialLayer& layer : m.TextureLayer)
        EXPECT_TRUE(layer.TrilinearFilter);
    m.setFlag(MATERIAL_FLAG_TRILINEAR_FILTER, false);
    EXPECT_TRUE(m == SMaterial()) << "setting a flag back restores the default";
}

TEST(Material, OverrideTakesOverNamedSettingsAndLayerSettingsOfLayerZeroOnly)
{
    SOverrideMaterial override;
    override.Material.Wireframe = true;
    override.Material.Lighting = false;
    override.Material.PolygonOffsetFactor = 3;
    override.Material.PolygonOffsetDirection = POLYGON_OFFSET_BACK;
    // Every layer of the override differs from the default, so layer 1 staying bilinear at the end
    // shows that its setting was not copied.
    for (SMaterialLayer& layer : override.Material.TextureLayer)
        layer.BilinearFilter = false;
    override.EnableFlags = MATERIAL_FLAG_WIREFRAME | MATERIAL_FLAG_BILINEAR_FILTER | MATERIAL_FLAG_POLYGON_OFFSET;

    SMaterial m;
    override.apply(m);
    EXPECT_TRUE(m == SMaterial()) << "a disabled override changes nothing";

    override.Enabled = true;
    override.apply(m);
    EXPECT_TRUE(m.Wireframe);
    EXPECT_TRUE(m.Lighting) << "not named in the mask";
    EXPECT_EQ(m.PolygonOffsetFactor, 3);
    // One flag carries both offset fields here, unlike setFlag, which leaves the direction as it
    // was.
    EXPECT_EQ(m.PolygonOffsetDirection, POLYGON_OFFSET_BACK);
    EXPECT_FALSE(m.TextureLayer[0].BilinearFilter);
    EXPECT_TRUE(m.TextureLayer[1].BilinearFilter);
}

} // namespace
} // namespace kel::video
