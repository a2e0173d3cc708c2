/*
 * Feeds small Ogre material scripts, held as string literals, to readOgreMaterialScript and
 * compares the records it fills with the expected ones. Tests of a single setting go through
 * passOf, which wraps pass lines in a complete material and hands back the parsed pass. The last
 * test calls the reader directly, because it needs several materials, cut-off text and the logged
 * messages. Many scripts put a second keyword after the tested one, to show that a value list
 * stops where its line ends.
 */
#include "scene/formats/ogre/OgreMaterialScript.h"

#include "CapturingLogger.h"

#include <gtest/gtest.h>
#include <string>

namespace kel::scene::ogre
{
namespace
{

// The first pass of a one-material script whose pass holds `passBody`.
SOgrePassRecord passOf(const std::string& passBody)
{
    core::array<SOgreMaterialRecord> materials;
    // The line break after passBody ends its last line, so a value list or a // comment there
    // cannot run into the closing brace.
    readOgreMaterialScript("material M\n{\n technique\n {\n  pass\n  {\n" + passBody + "\n  }\n }\n}\n", materials);
    EXPECT_EQ(materials.size(), 1u);
    // ASSERT macros need a function returning void, so a missing level gives back a default record
    // here and the caller's comparisons run on that instead of indexing an empty array.
    if (materials.empty() || materials[0].techniques.empty() || materials[0].techniques[0].passes.empty())
        return {};
    return materials[0].techniques[0].passes[0];
}

TEST(OgreMaterialScript, ColoursFollowTheirKeywordRules)
{
    struct Case
    {
        const c8* line;
        u32 ambient, diffuse, specular, emissive;
        f32 shininess;
    };
    // Colours are packed as alpha, red, green, blue. A slot the line does not name keeps its
    // default: white for ambient, diffuse and specular, 0 for emissive. Components are rounded, so
    // 0.5 * 255 = 127.5 becomes 0x80 and 0.3 * 255 = 76.5 becomes 0x4D. A missing fourth number
    // means alpha 0xFF. Black ambient or diffuse would be kept as written by a plain conversion,
    // but the diffuse rows expect white.
    const Case cases[] = {
        {"ambient 1 0 0", 0xFFFF0000, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0},
        {"ambient 1 0 0 0.5", 0x80FF0000, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0},
        {"diffuse 0 0 0", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0},
        {"diffuse 0 0 0 0", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0},
        {"diffuse vertexcolour", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0},
        // Out of range components are clamped, not wrapped.
        {"diffuse 1.01 -0.5 0.5", 0xFFFFFFFF, 0xFFFF0080, 0xFFFFFFFF, 0, 0},
        // Black stays black where it means no light.
        {"emissive 0 0 0\nspecular 0 0 0 0 7", 0xFFFFFFFF, 0xFFFFFFFF, 0x00000000, 0xFF000000, 7},
        {"emissive 0 0.5 1", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF0080FF, 0},
        // The last number of a specular line is the shininess; four numbers are a colour and a shininess.
        {"specular 1 1 1 1 12.5", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 12.5f},
        {"specular 0.3 0.3 0.2 5.5\ndiffuse 1 0 0", 0xFFFFFFFF, 0xFFFF0000, 0xFF4D4D33, 0, 5.5f},
        {"specular 1 0 0\nambient 0 1 0", 0xFF00FF00, 0xFFFFFFFF, 0xFFFF0000, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Each row is parsed as a script of its own, so no colour carries over from the row
        // before.
        const video::SMaterial m = passOf(c.line).material;
        EXPECT_EQ(m.AmbientColor.color, c.ambient) << c.line;
        EXPECT_EQ(m.DiffuseColor.color, c.diffuse) << c.line;
        EXPECT_EQ(m.SpecularColor.color, c.specular) << c.line;
        EXPECT_EQ(m.EmissiveColor.color, c.emissive) << c.line;
        EXPECT_EQ(m.Shininess, c.shininess) << c.line;
    }
}

TEST(OgreMaterialScript, PassSwitchesAndBlends)
{
    EXPECT_EQ(passOf("depth_func less").material.ZBuffer, video::COMPARISON_LESS);
    // ZBuffer holds the comparison and the switch in one field: turning the check off shows as
    // COMPARISON_NEVER, in the place where depth_func stores its function.
    EXPECT_EQ(passOf("depth_check off").material.ZBuffer, video::COMPARISON_NEVER);
    EXPECT_FALSE(passOf("depth_write off").material.ZWriteEnable);
    EXPECT_FALSE(passOf("lighting off").material.Lighting);
    EXPECT_FALSE(passOf("shading flat").material.GouraudShading);
    EXPECT_TRUE(passOf("polygon_mode wireframe").material.Wireframe);
    EXPECT_EQ(passOf("colour_write off").material.ColorMask, video::COLOR_PLANE_NONE);
    // The number is the second value, after the comparison word, and 0.5 has an exact float form,
    // so plain equality is enough.
    EXPECT_EQ(passOf("alpha_rejection greater_equal 0.5").material.MaterialTypeParam, 0.5f);
    EXPECT_EQ(passOf("scene_blend add").material.MaterialType, video::MATERIAL_TRANSPARENT_ADD);
    EXPECT_EQ(passOf("scene_blend alpha_blend").material.MaterialType, video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL);
    // Two blend factors are one setting; a one-word value outside the table takes nothing from the next line.
    EXPECT_FALSE(passOf("scene_blend one one\nlighting off").material.Lighting);
    // The second line is a probe. Lighting becomes false only if "lighting" is still there to be
    // read as a keyword; a reader that took it as the second blend factor would leave the default.
    EXPECT_FALSE(passOf("scene_blend replace\nlighting off").material.Lighting);
    EXPECT_FALSE(passOf("cull_hardware none\nlighting off").material.Lighting);
}

TEST(OgreMaterialScript, TextureUnitsFillLayersAndNames)
{
    // The units differ in layout on purpose: braces on one line or several, a unit with a name, a
    // quoted file name with a space, and extra words after the file name that must not count as
    // files.
    const SOgrePassRecord pass = passOf(R"(
        texture_unit { texture "my wall.png" 2d 0 }
        texture_unit second
        {
            texture light.png
            filtering anisotropic
        }
        texture_unit { texture c.png
            filtering linear linear point }
        texture_unit { texture d.png
            filtering none }
        texture_unit { texture e.png
            filtering point point point
            max_anisotropy 8 }
    )");
    // The file list grows past the four layers checked below, so the fifth name is kept although
    // its filter settings go nowhere.
    ASSERT_EQ(pass.textureFiles.size(), 5u);
    EXPECT_EQ(pass.textureFiles[0], "my wall.png");
    EXPECT_EQ(pass.textureFiles[4], "e.png");
    const video::SMaterial& m = pass.material;
    EXPECT_EQ(m.MaterialType, video::MATERIAL_LIGHTMAP); // a second texture
    EXPECT_FALSE(m.TextureLayer[1].BilinearFilter);
    EXPECT_FALSE(m.TextureLayer[1].TrilinearFilter);
    EXPECT_EQ(m.TextureLayer[1].AnisotropicFilter, 2);
    EXPECT_TRUE(m.TextureLayer[2].BilinearFilter);
    EXPECT_FALSE(m.TextureLayer[2].TrilinearFilter);
    EXPECT_FALSE(m.TextureLayer[3].BilinearFilter);
    // An explicit "filtering none" sets 1, which differs from the 0 that layer 0 keeps because its
    // unit has no filtering line.
    EXPECT_EQ(m.TextureLayer[3].AnisotropicFilter, 1);
    // The fifth unit has no layer to change.
    EXPECT_EQ(m.TextureLayer[0].AnisotropicFilter, 0);
}

TEST(OgreMaterialScript, CommentsEndWords)
{
    // The comment starts in the middle of a word and must cut it to "wall.png". The unknown word
    // on the next line may neither join that name nor count as a second file.
    const SOgrePassRecord pass = passOf("// a comment line\ntexture_unit\n{\ntexture wall.png//x\nabc\n}");
    ASSERT_EQ(pass.textureFiles.size(), 1u);
    EXPECT_EQ(pass.textureFiles[0], "wall.png");
}

TEST(OgreMaterialScript, ScriptLevelWordsAndEnds)
{
    test::CapturingLogger log;
    core::array<SOgreMaterialRecord> materials;
    // The program block holds a nested brace pair. It has to be skipped as a whole, or its inner
    // closing brace would end it early and material A would be misread.
    readOgreMaterialScript("vertex_program vp glsl { source a.vert default_params { param x } }\n"
                           "material A { technique { pass { lighting off } } }\n"
                           "import * from other.material\nmaterial B { }",
                           materials);
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(materials[0].name, "A");
    EXPECT_FALSE(materials[0].techniques[0].passes[0].material.Lighting);
    EXPECT_TRUE(log.saw("Unknown material group"));
    EXPECT_TRUE(log.saw("import"));

    // Cut off inside a pass, or ending on its last brace: what was read stays, nothing else is said.
    log.clear();
    // The reader appends to the array, as the two calls below rely on, so the materials of the
    // first script must go before counting again.
    materials.clear();
    readOgreMaterialScript("material A { technique { pass { lighting off", materials);
    readOgreMaterialScript("material B { technique { pass { } } }", materials);
    ASSERT_EQ(materials.size(), 2u);
    // "off" is the very last word of the cut text, with no line break after it, and still takes
    // effect.
    EXPECT_FALSE(materials[0].techniques[0].passes[0].material.Lighting);
    EXPECT_EQ(materials[1].name, "B");
    EXPECT_TRUE(log.messages.empty());
}

} // namespace
} // namespace kel::scene::ogre
