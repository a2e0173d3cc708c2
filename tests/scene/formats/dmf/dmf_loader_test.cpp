#include "scene/formats/dmf/CDMFMeshLoader.h"
#include "scene/formats/dmf/DMFText.h"

#include "../LevelScene.h"
#include "CapturingLogger.h"
#include "MemoryFiles.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CSkinMeshBuffer.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace kel;
using namespace kel::scene;

namespace
{

// The lines of a small level: three materials (the second unused), one object with a square, a triangle and
// two faces that name what does not exist, and a water surface.
std::vector<std::string> levelLines(const std::string& version = "1.1")
{
    // A face line holds its corner count, its material, that many vertex numbers, then a u, v pair
    // per corner for the texture and another for the lightmap. The square has 2 + 4 + 8 + 8 = 22
    // fields.
    return {"DeleD Map File;extra",
            "Version " + version + ";",
            "level;0x80FF8040;50",
            "3",
            "0;stone;tex\\;x;1;0,wall.bmp,0;a;b;0,light.bmp,0",
            "1;unused;;x;1;0,wall.bmp,0;a;b",
            "2;glass;;x;1;1,0x8000FF00,4;a;b",
            "2",
            "box;0;1",
            "4",
            "0;0;0",
            "1;0;0",
            "1;1;2",
            "0;1;2",
            "4",
            "4;0;0;1;2;3;0;0;1;0;1;1;0;1;0;0;0.5;0;0.5;0.5;0;0.5",
            "3;2;0;1;2;0;0.25;1;0.25;1;1;0;0;0;0;0;0",
            "3;0;0;1;9;0;0;0;0;0;0;0;0;0;0;0;0",
            "3;7;0;1;2;0;0;0;0;0;0;0;0;0;0;0;0",
            "water_3;0;0",
            "3",
            "0;0;0",
            "1;0;0",
            "0;1;0",
            "1",
            "3;0;0;1;2;0;0;0;0;0;0;0;0;0;0;0;0",
            "0"};
}

std::vector<u8> join(const std::vector<std::string>& lines, const std::string& end = "\r\n", bool lastEnd = true)
{
    std::string text;
    // The last line gets its line end only with lastEnd, so a file can also stop right after its
    // last character.
    for (size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() || lastEnd ? end : "");
    return {text.begin(), text.end()};
}

struct DMFLoader : test::LevelScene
{
    // Built while the fixture is constructed, before SetUp runs, so the base must have scene and
    // fileSystem ready by the end of its own constructor.
    RefPtr<CDMFMeshLoader> loader = makeRef<CDMFMeshLoader>(scene.get(), fileSystem.get());

    void SetUp() override { scene->getParameters()->setString("DMF_TexturePath", (folder / "").data()); }
    RefPtr<IAnimatedMesh> load(const std::vector<u8>& bytes)
    {
        // adopt takes over the reference that createMesh returns. A refused file comes back as
        // null, so callers check the result before they use it.
        return adopt(loader->createMesh(test::readFile(bytes, "level.dmf").get()));
    }
    static CSkinMeshBuffer& skin(IAnimatedMesh* mesh, u32 index)
    {
        // The cast's result is dereferenced at once: the mesh must not be null, the index must be
        // below its buffer count and the buffer must be a CSkinMeshBuffer.
        return *dynamic_cast<CSkinMeshBuffer*>(mesh->getMeshBuffer(index));
    }
};

TEST_F(DMFLoader, BuildsOneBufferPerUsedMaterialWhateverTheLineEnds)
{
    writePicture("tex/wall.bmp");
    writePicture("light.bmp");
    for (const auto& [end, lastEnd] :
         std::vector<std::pair<std::string, bool>>{{"\r\n", true}, {"\n", true}, {"\n", false}})
    {
        SCOPED_TRACE(testing::Message() << end.size() << lastEnd);
        // All passes share one scene and driver. Ambient light and flag are set again each time,
        // so that a pass cannot succeed on what the one before it left behind.
        scene->setAmbientLight(video::SColorf(0, 0, 0, 0));
        driver->setTextureCreationFlag(video::TEXTURE_OPTIMIZED_FOR_SPEED, true);
        auto mesh = load(join(levelLines(), end, lastEnd));
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->getMeshType(), ANIMATED_MESH_UNKNOWN);
        // Material 1 has no face and gets no buffer, so buffer 1 belongs to material 2.
        ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
        EXPECT_EQ(scene->getAmbientLight(), video::SColorf(video::SColor(0x80FF8040)));
        // The transparent material's texture switched to 32 bits only for this load.
        EXPECT_FALSE(driver->getTextureCreationFlag(video::TEXTURE_ALWAYS_32_BIT));
        EXPECT_TRUE(driver->getTextureCreationFlag(video::TEXTURE_OPTIMIZED_FOR_SPEED));

        CSkinMeshBuffer& lit = skin(mesh.get(), 0);
        EXPECT_EQ(lit.vertexType, video::VERTEX_TWO_COORDS);
        // Only the square's corners are here. The face with corner 9 and the water triangle also
        // name material 0, but neither adds a vertex.
        ASSERT_EQ(lit.vertices2TCoords.size(), 4u);
        const std::vector<u16> strip(lit.indices.begin(), lit.indices.end());
        // The triangles zigzag between the two ends of the corner list, beginning with the last
        // corner: 3, 0, 1 and then 3, 1, 2.
        EXPECT_EQ(strip, (std::vector<u16>{3, 0, 1, 3, 1, 2}));
        // The file's third vertex is 1;1;2: z changes its sign on loading, which also puts the
        // bounding box between -2 and 0.
        EXPECT_EQ(lit.vertices2TCoords[2].position, core::vector3df(1, 1, -2));
        // (1, 0, 0) x (1, 1, -2), scaled to unit length.
        EXPECT_NEAR(lit.vertices2TCoords[0].normal.Y, 2 / std::sqrt(5.0f), 1e-6f);
        EXPECT_NEAR(lit.vertices2TCoords[3].normal.Z, 1 / std::sqrt(5.0f), 1e-6f);
        EXPECT_EQ(lit.vertices2TCoords[1].texCoords, core::vector2df(1, 0));
        EXPECT_EQ(lit.vertices2TCoords[1].texCoords2, core::vector2df(0.5f, 0));
        const video::SMaterial& litMaterial = lit.getMaterial();
        EXPECT_EQ(litMaterial.MaterialType, video::MATERIAL_LIGHTMAP_LIGHTING);
        EXPECT_TRUE(named(litMaterial.TextureLayer[0].Texture, "tex/wall.bmp"));
        EXPECT_TRUE(named(litMaterial.TextureLayer[1].Texture, "/light.bmp"));

        CSkinMeshBuffer& glass = skin(mesh.get(), 1);
        EXPECT_EQ(glass.vertexType, video::VERTEX_STANDARD);
        EXPECT_EQ(glass.verticesStandard.size(), 3u);
        EXPECT_EQ(glass.verticesStandard[1].texCoords, core::vector2df(1, 0.25f));
        const video::SMaterial& glassMaterial = glass.getMaterial();
        EXPECT_EQ(glassMaterial.MaterialType, video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL);
        // Red, green and blue are half of the level's light: 0xFF, 0x80 and 0x40 become 128
        // (rounded up), 64 and 32.
        EXPECT_EQ(glassMaterial.AmbientColor, video::SColor(192, 128, 64, 32));
        // This material gives a colour instead of a file, so its texture is named after that
        // colour.
        EXPECT_TRUE(named(glassMaterial.TextureLayer[0].Texture, "#DMF_Color_8000FF00"));
        EXPECT_FALSE(glassMaterial.TextureLayer[1].Texture);
        EXPECT_EQ(mesh->getBoundingBox(), core::box3df(0, 0, -2, 1, 1, 0));
    }
}

TEST_F(DMFLoader, RefusedAndShortFilesGiveNullAndLeaveTheAmbientLight)
{
    const std::vector<std::string> whole = levelLines();
    std::vector<std::vector<std::string>> damaged = {{}, levelLines("0.9"), levelLines("x")};
    damaged[0] = whole;
    // A single space before the semicolon is enough for the first line to be refused.
    damaged[0][0] = "DeleD Map File ;x";
    // The cuts fall before the material count, before the object count, after two of four vertices
    // and after one of four faces. All of them keep the line with the ambient colour, so a loader
    // that applied it too early would be noticed.
    for (size_t keep : {3, 7, 12, 16})
        damaged.emplace_back(whole.begin(), whole.begin() + std::ptrdiff_t(keep));
    for (const auto& lines : damaged)
    {
        scene->setAmbientLight(video::SColorf(0.5f, 0.5f, 0.5f));
        // A new logger for each case makes every refusal give a message of its own.
        test::CapturingLogger log;
        EXPECT_FALSE(load(join(lines))) << lines.size();
        EXPECT_FALSE(log.messages.empty());
        EXPECT_EQ(scene->getAmbientLight(), video::SColorf(0.5f, 0.5f, 0.5f));
    }
    EXPECT_FALSE(load({}));
    // 0.91 loads while 0.9 above does not, so the lowest accepted version lies between them.
    EXPECT_TRUE(load(join(levelLines("0.91"))));
}

TEST_F(DMFLoader, FlipAlphaNegatesVOfTransparentMaterialsOnly)
{
    // Both parameters are set after the fixture has made the loader, so they have to be read when
    // a mesh is loaded. The glass corner at (1, 0.25) then moves to (1, -0.25).
    scene->getParameters()->setBool("DMF_FlipAlpha", true);
    scene->getParameters()->setFloat("DMF_AlphaRef", 0.25f);
    auto mesh = load(join(levelLines()));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(skin(mesh.get(), 1).verticesStandard[1].texCoords, core::vector2df(1, -0.25f));
    EXPECT_EQ(skin(mesh.get(), 1).getMaterial().MaterialTypeParam, 0.25f);
    EXPECT_EQ(skin(mesh.get(), 0).vertices2TCoords[1].texCoords, core::vector2df(1, 0));
}

TEST_F(DMFLoader, OldFilesTurnEachNewTextureOnce)
{
    // Red above black: turned once, the first pixel is black and its red is 0. A second turn would
    // bring the red back, so the checks below notice a texture turned twice.
    auto image = adopt(driver->createImage(video::A8R8G8B8, {1, 2}));
    image->setPixel(0, 0, video::SColor(0xFFF80000));
    image->setPixel(0, 1, video::SColor(0xFF000000));
    ASSERT_TRUE(driver->writeImageToFile(image.get(), folder / "wall.bmp"));
    std::vector<std::string> lines = levelLines("1.0");
    // Both used materials name the same picture, which gives one load two chances to turn it.
    lines[4] = "0;stone;;x;1;0,wall.bmp,0;a;b";
    lines[6] = "2;glass;;x;1;0,wall.bmp,0;a;b";
    auto first = load(join(lines));
    ASSERT_TRUE(first);
    video::ITexture* wall = skin(first.get(), 0).getMaterial().TextureLayer[0].Texture;
    ASSERT_TRUE(wall && wall == skin(first.get(), 1).getMaterial().TextureLayer[0].Texture);
    EXPECT_EQ(redOfFirstPixel(wall), 0u);
    // The second load meets a texture that is already turned and must leave it as it is.
    ASSERT_TRUE(load(join(lines)));
    EXPECT_EQ(redOfFirstPixel(wall), 0u);
}

TEST_F(DMFLoader, PolygonsBecomeStripsAndLargeMaterialsGoOnInFurtherBuffers)
{
    std::vector<std::string> lines = {
        "DeleD Map File", "Version 2", "l;0;0", "1",    "0;m;;x;1;0,,0;a;b", "1", "o;0;1", "5", "0;0;0",
        "1;0;0",          "2;1;0",     "1;2;0", "0;1;0"};
    // With the pentagon this makes 5 + 3 × 22000 = 66005 vertices, more than the 65536 that 16-bit
    // indices can reach, so a second buffer is needed.
    const u32 triangles = 22000;
    lines.push_back(std::to_string(triangles + 1));
    lines.push_back("5;0;0;1;2;3;4");
    for (u32 i = 0; i < triangles; ++i)
        lines.push_back("3;0;0;1;2");
    lines.push_back("0");
    auto mesh = load(join(lines));
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    CSkinMeshBuffer& first = skin(mesh.get(), 0);
    // The pentagon's corners 0 to 4 are taken from both ends in turn: 4, 0, 1, then 4, 1, 3, then
    // 3, 1, 2.
    EXPECT_EQ(std::vector<u16>(first.indices.begin(), first.indices.begin() + 9),
              (std::vector<u16>{4, 0, 1, 4, 1, 3, 3, 1, 2}));
    EXPECT_FALSE(first.getMaterial().TextureLayer[0].Texture);
    u32 vertices = 0;
    for (u32 b = 0; b < 2; ++b)
    {
        CSkinMeshBuffer& part = skin(mesh.get(), b);
        // Indices count from the start of their own buffer, so each must be below that buffer's
        // vertex count.
        for (u16 index : part.indices)
            ASSERT_LT(index, part.getVertexCount());
        EXPECT_EQ(part.getMaterial(), first.getMaterial());
        vertices += part.getVertexCount();
    }
    // The sum shows that no corner was lost or stored twice where the buffers divide.
    EXPECT_EQ(vertices, 5 + 3 * triangles);
}

TEST_F(DMFLoader, FaceLinesClaimingMoreCornersThanTheyHoldAreSkipped)
{
    std::vector<std::string> lines = levelLines();
    // Replaces the face that named corner 9. The line claims two thousand million corners but
    // holds three, so it must add nothing to the square's four.
    lines[17] = "2000000000;0;0;1;2";
    auto mesh = load(join(lines));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(skin(mesh.get(), 0).getVertexCount(), 4u);
}

TEST(DMFText, FieldsKeepEmptyOnesAndTheHeaderCountsCornersOfSolidObjects)
{
    using dmf::splitFields;
    // Empty fields at the front and in the middle count, a separator at the end opens no further
    // field, and spaces around the text are dropped.
    EXPECT_EQ(splitFields("a;;b", ';'), (std::vector<std::string_view>{"a", "", "b"}));
    EXPECT_EQ(splitFields(";a", ';'), (std::vector<std::string_view>{"", "a"}));
    EXPECT_EQ(splitFields(" a ;", ';'), (std::vector<std::string_view>{"a"}));
    EXPECT_TRUE(splitFields("", ';').empty());

    std::vector<std::string> text = levelLines();
    // The views point into the strings of text, which must therefore outlive them and stay
    // unchanged.
    std::vector<std::string_view> lines(text.begin(), text.end());
    dmf::SDmfHeader header;
    ASSERT_TRUE(dmf::readHeader(lines, header));
    EXPECT_EQ(header.materialCount, 3);
    EXPECT_EQ(header.objectCount, 2);
    // The water surface counts as an object, but its face and corners are left out. Faces that
    // name missing things are still counted here: 4 + 3 + 3 + 3 = 13 corners.
    EXPECT_EQ(header.faceCount, 4);
    EXPECT_EQ(header.vertexCount, 13);
    std::vector<dmf::SDmfMaterial> materials;
    dmf::readMaterials(lines, materials, header.materialCount);
    // The backslash becomes a slash and one more slash is added, so an empty directory turns into
    // a single slash.
    EXPECT_EQ(materials[0].directory, "tex//");
    EXPECT_EQ(materials[1].directory, "/");
    // A material line that ends without a lightmap field gets mode 1.
    EXPECT_EQ(materials[1].lightmapMode, 1);
    EXPECT_EQ(materials[0].lightmapFile, "light.bmp");
}

TEST_F(DMFLoader, AcceptsOnlyTheDmfExtension)
{
    // Only what follows the last dot counts, in either case, and a name without a dot has no
    // extension even if it reads dmf.
    for (const auto& [name, accepted] : std::vector<std::pair<const c8*, bool>>{
             {"LEVEL.DMF", true}, {"a.b.dmf", true}, {"level.dmf.bak", false}, {"dmf", false}, {"a.", false}})
        EXPECT_EQ(loader->isLoadableExtension(name), accepted) << name;
}

} // namespace
