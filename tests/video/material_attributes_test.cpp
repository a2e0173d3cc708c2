/*
 * Turns materials into named attributes and back through a null driver, and pins down the keys,
 * their order and what a missing key does. The fixture's write() and read() wrap the driver's two
 * conversions; tests either send a material through both or build attributes by hand from empty()
 * and read them. Which names a material type or texture gets depends on the driver's renderers and
 * textures, so one driver serves both directions within a test. The last test covers texture file
 * names written relative to a scene file.
 */
#include "TempDirectory.h"
#include "video/CNullVideoDriver.h"

#include "kel/io/IAttributes.h"
#include "kel/io/SAttributeReadWriteOptions.h"

#include <gtest/gtest.h>

namespace kel::video
{
namespace
{

struct MaterialAttributes : ::testing::Test
{
    // Takes over the reference the driver returns. Without options, texture names are written as
    // they are.
    RefPtr<io::IAttributes> write(const SMaterial& material, const io::SAttributeReadWriteOptions* options = nullptr)
    {
        return adopt(driver->materialToAttributes(material, options));
    }
    // The material comes by value and serves as the starting state: a field whose missing key
    // leaves it alone keeps what the caller passed in, and the caller's own copy is not changed.
    SMaterial read(io::IAttributes* attributes, SMaterial material = SMaterial())
    {
        driver->materialFromAttributes(material, attributes);
        return material;
    }
    RefPtr<io::IAttributes> empty() { return adopt(io::createAttributes(driver.get())); }

    // Must stand before the driver, because members are initialised in the order of declaration
    // and the driver is created from it.
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<IVideoDriver> driver = adopt(createNullDriver(fileSystem.get(), {8, 8}));
};

TEST_F(MaterialAttributes, TheDefaultMaterialInItsKeysAndOrder)
{
    auto attributes = write(SMaterial());
    // The order counts, since names are compared by index. Keys of the texture layers are numbered
    // from 1, while the layers themselves are indexed from 0.
    const std::vector<std::string> expected = {
        "Type",
        "Ambient",
        "Diffuse",
        "Emissive",
        "Specular",
        "Shininess",
        "Param1",
        "Param2",
        "Texture1",
        "Texture2",
        "Texture3",
        "Texture4",
        "Wireframe",
        "GouraudShading",
        "Lighting",
        "ZWriteEnable",
        "ZBuffer",
        "BackfaceCulling",
        "FrontfaceCulling",
        "FogEnable",
        "NormalizeNormals",
        "UseMipMaps",
        "AntiAliasing",
        "ColorMask",
        "ColorMaterial",
        "PolygonOffsetFactor",
        "PolygonOffsetDirection",
        "BilinearFilter1",
        "BilinearFilter2",
        "BilinearFilter3",
        "BilinearFilter4",
        "TrilinearFilter1",
        "TrilinearFilter2",
        "TrilinearFilter3",
        "TrilinearFilter4",
        "AnisotropicFilter1",
        "AnisotropicFilter2",
        "AnisotropicFilter3",
        "AnisotropicFilter4",
        "TextureWrapU1",
        "TextureWrapU2",
        "TextureWrapU3",
        "TextureWrapU4",
        "TextureWrapV1",
        "TextureWrapV2",
        "TextureWrapV3",
        "TextureWrapV4",
        "LODBias1",
        "LODBias2",
        "LODBias3",
        "LODBias4",
    };
    // Fatal, so that the loop does not ask for attributes past the end when the count differs.
    ASSERT_EQ(attributes->getAttributeCount(), expected.size());
    for (u32 i = 0; i < expected.size(); ++i)
        EXPECT_STREQ(attributes->getAttributeName(s32(i)), expected[i].c_str());
    EXPECT_EQ(attributes->getString("Type"), "solid");
    EXPECT_EQ(attributes->getColor("Specular"), SColor(0xFFFFFFFF));
    EXPECT_EQ(attributes->getColor("Emissive"), SColor(0));
    // A layer without a texture still writes its key.
    EXPECT_EQ(attributes->getTexture("Texture1"), nullptr);
    EXPECT_TRUE(attributes->getBool("GouraudShading"));
    EXPECT_FALSE(attributes->getBool("FogEnable"));
    // The depth comparison and the colour mask travel as numbers, 15 being all four plane bits,
    // while the offset direction and the wrap modes travel as names.
    EXPECT_EQ(attributes->getInt("ZBuffer"), 1);
    EXPECT_EQ(attributes->getInt("ColorMask"), 15);
    EXPECT_EQ(attributes->getString("PolygonOffsetDirection"), "Front");
    EXPECT_TRUE(attributes->getBool("BilinearFilter4"));
    EXPECT_EQ(attributes->getString("TextureWrapV3"), "texture_clamp_repeat");
    EXPECT_EQ(attributes->getInt("LODBias2"), 0);
}

TEST_F(MaterialAttributes, EverySettingWithAnAttributeTravelsThere)
{
    // Layer settings are spread over different layers, so that a key written or read with the
    // wrong number shows up in the final comparison.
    SMaterial material;
    material.MaterialType = MATERIAL_TRANSPARENT_VERTEX_ALPHA;
    material.AmbientColor = SColor(0x01020304);
    material.EmissiveColor = SColor(0x80FF0000);
    material.Shininess = 20;
    material.MaterialTypeParam = 0.5f;
    material.MaterialTypeParam2 = -2;
    material.TextureLayer[2].Texture = driver->addEmptyTexture({1, 1}, "stone");
    material.Wireframe = true;
    material.Lighting = false;
    material.ZBuffer = COMPARISON_GREATER;
    material.FogEnable = true;
    material.UseMipMaps = false;
    material.AntiAliasing = ANTI_ALIASING_LINE_SMOOTH;
    material.ColorMask = COLOR_PLANE_RED;
    material.ColorMaterial = COLOR_MATERIAL_SPECULAR;
    material.PolygonOffsetFactor = 5;
    material.PolygonOffsetDirection = POLYGON_OFFSET_BACK;
    material.TextureLayer[1].BilinearFilter = false;
    material.TextureLayer[3].TrilinearFilter = true;
    material.TextureLayer[0].AnisotropicFilter = 16;
    material.TextureLayer[2].TextureWrapU = TEXTURE_CLAMP_MIRROR;
    material.TextureLayer[3].TextureWrapV = TEXTURE_CLAMP_CLAMP_TO_EDGE;
    material.TextureLayer[0].LODBias = -3;

    EXPECT_TRUE(read(write(material).get()) == material);

    // Blend operation, point cloud, thickness and texture matrices have no attribute.
    SMaterial unwritten = material;
    // Each of these four is moved off its default. As read() starts from a fresh material, finding
    // the defaults again proves that the values did not travel.
    unwritten.BlendOperation = BLEND_OPERATION_ADD;
    unwritten.PointCloud = true;
    unwritten.Thickness = 3;
    unwritten.TextureLayer[0].setTextureMatrix(core::matrix4::zero());
    const SMaterial back = read(write(unwritten).get());
    EXPECT_EQ(back.BlendOperation, BLEND_OPERATION_NONE);
    EXPECT_FALSE(back.PointCloud);
    EXPECT_EQ(back.Thickness, 1.0f);
    EXPECT_FALSE(back.TextureLayer[0].hasTextureMatrix());
}

TEST_F(MaterialAttributes, AddedTypesTravelByTheirRenderersName)
{
    // The built-in renderers take the numbers 0 to 23, so added ones count from 24.
    driver->addMaterialRenderer(makeRef<IMaterialRenderer>().get());         // 24, no name
    driver->addMaterialRenderer(makeRef<IMaterialRenderer>().get(), "glow"); // 25
    SMaterial material;
    material.MaterialType = 25;
    auto attributes = write(material);
    // The type is stored by name and looked up again on reading, so it does not depend on the
    // order in which renderers were added.
    EXPECT_EQ(attributes->getString("Type"), "glow");
    EXPECT_EQ(read(attributes.get()).MaterialType, 25);

    // The attributes still say "glow" after the renaming. With no renderer of that name left,
    // reading falls back to type 0.
    driver->setMaterialRendererName(25, "shine");
    EXPECT_EQ(read(attributes.get()).MaterialType, 0) << "a name no renderer has";

    // A missing Type and an empty one must be told apart: the first gives 0 without a search, the
    // second is searched for like other names.
    auto noType = empty();
    EXPECT_EQ(read(noType.get()).MaterialType, 0) << "no Type is type 0, though renderer 24 has the empty name";
    noType->addString("Type", "");
    EXPECT_EQ(read(noType.get()).MaterialType, 24) << "an empty Type finds the unnamed renderer";

    // A number beyond the last renderer has no name and is written as an empty one. Read back with
    // this driver, it would become 24, not 99.
    material.MaterialType = 99;
    EXPECT_EQ(write(material)->getString("Type"), "");
}

TEST_F(MaterialAttributes, MissingKeysGiveTheirDefaultsOrKeepTheField)
{
    SMaterial start;
    // Set against the default, so that a mipmap flag that is on afterwards can come only from the
    // missing key and not from the starting material.
    start.UseMipMaps = false;
    start.ColorMask = COLOR_PLANE_BLUE;
    start.Thickness = 4;
    const SMaterial m = read(empty().get(), start);
    EXPECT_TRUE(m.UseMipMaps) << "on when missing";
    EXPECT_EQ(m.ColorMask, COLOR_PLANE_BLUE) << "kept when missing";
    EXPECT_EQ(m.PolygonOffsetDirection, POLYGON_OFFSET_FRONT);
    EXPECT_EQ(m.Thickness, 4.0f);
    // A fresh material has 1 here, so the missing key overwrites the field with 0 and does not
    // keep it.
    EXPECT_EQ(m.ZBuffer, 0) << "depth test off";
    EXPECT_EQ(m.AntiAliasing, 0);
    EXPECT_EQ(m.DiffuseColor, SColor(0));
    for (const SMaterialLayer& layer : m.TextureLayer)
    {
        // The wrap modes are overwritten too: both directions become 15, and the bilinear filter
        // goes off although a fresh material has it on.
        EXPECT_EQ(layer.TextureWrapU, 15);
        EXPECT_EQ(layer.TextureWrapV, 15);
        EXPECT_FALSE(layer.BilinearFilter);
    }
}

TEST_F(MaterialAttributes, SharedKeysSetAllFourLayers)
{
    auto attributes = empty();
    // The key without a number wins over the numbered one: layer 1 stays unfiltered although
    // "BilinearFilter2" says true.
    attributes->addBool("BilinearFilter", false);
    attributes->addBool("BilinearFilter2", true);
    // A bool under the shared key gives full strength, 255, on each layer, not 1.
    attributes->addBool("AnisotropicFilter", true);
    // Applies to the first layer alone, as its number says.
    attributes->addInt("LODBias1", -3);
    SMaterial m = read(attributes.get());
    for (const SMaterialLayer& layer : m.TextureLayer)
    {
        EXPECT_FALSE(layer.BilinearFilter);
        EXPECT_EQ(layer.AnisotropicFilter, 255);
    }
    EXPECT_EQ(m.TextureLayer[0].LODBias, -3);

    // Starts afresh, because a shared key left over would hide the numbered one. Key 2 then sets
    // the layer at index 1, and the first layer gets 0.
    attributes = empty();
    attributes->addInt("AnisotropicFilter2", 8);
    m = read(attributes.get());
    EXPECT_EQ(m.TextureLayer[1].AnisotropicFilter, 8);
    EXPECT_EQ(m.TextureLayer[0].AnisotropicFilter, 0);

    // The shared wrap form: chosen by "TextureWrap", or by numbered keys alone.
    for (bool withSharedKey : {true, false})
    {
        attributes = empty();
        // The value given here does not reach the layers. With the numbered keys present it merely
        // selects the form in which one key sets both U and V.
        if (withSharedKey)
            attributes->addEnum("TextureWrap", "texture_clamp_clamp", TextureClampNames);
        // Each layer gets its own value, 1 to 4, so that swapped layers or a single value used for
        // all would be noticed.
        for (u32 layer = 0; layer < 4; ++layer)
            attributes->addEnumValue(("TextureWrap" + std::to_string(layer + 1)).c_str(), s32(layer + 1),
                                     TextureClampNames);
        m = read(attributes.get());
        for (u32 layer = 0; layer < 4; ++layer)
        {
            EXPECT_EQ(m.TextureLayer[layer].TextureWrapU, layer + 1) << withSharedKey;
            EXPECT_EQ(m.TextureLayer[layer].TextureWrapV, layer + 1) << withSharedKey;
        }
    }
}

TEST_F(MaterialAttributes, TextureNamesAreWrittenRelativeWhenAsked)
{
    test::TempDirectory directory;
    SMaterial material;
    // The file has to exist on the disk, since other names are not made relative. Its content does
    // not matter: the texture is created empty and just bears this path as its name.
    directory.write("textures/stone.png", "stone");
    material.TextureLayer[0].Texture = driver->addEmptyTexture({1, 1}, directory / "textures/stone.png");
    material.TextureLayer[1].Texture = driver->addEmptyTexture({1, 1}, "made in memory");
    const io::path scene = directory / "scene.kelscene";
    io::SAttributeReadWriteOptions options;
    options.Filename = scene.chars();
    // Giving the scene's file name alone changes nothing; the flag set below is needed as well.
    EXPECT_EQ(write(material, &options)->getString("Texture1"), directory / "textures/stone.png");

    options.Flags = io::ATTRIBUTE_READ_WRITE_RELATIVE_FILE_NAMES;
    auto attributes = write(material, &options);
    EXPECT_EQ(attributes->getString("Texture1"), fileSystem->getRelativePath(directory / "textures/stone.png", scene));
    // The shortened name must still lead to the same texture object, or a scene would lose its
    // textures on loading.
    EXPECT_EQ(attributes->getTexture("Texture1"), material.TextureLayer[0].Texture);
    // A name that is no file on the disk stays as it is.
    EXPECT_EQ(attributes->getString("Texture2"), "made in memory");
    // The text "0" stands for an empty layer, so a reader must not take it for a file name.
    EXPECT_EQ(attributes->getString("Texture3"), "0") << "no texture, no name";
}

} // namespace
} // namespace kel::video
