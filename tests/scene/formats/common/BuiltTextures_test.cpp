// Textures that readers build of their own (atlases, lightmaps, colours, pictures that a file holds) while memory
// runs out: each allocation of a load refused in turn, a texture is either whole or missing with the log line
// that names it, and a load that fails for want of memory says so and keeps nothing.

#include "../bsp/BSPLevelBuilder.h"
#include "../csm/CSMFileBuilder.h"
#include "../halflife/MDLFileWriter.h"
#include "../my3d/MY3DFileBuilder.h"
#include "../oct/OctFileBuilder.h"
#include "../smf/SmfFileBuilder.h"
#include "FixedLogger.h"
#include "ImageHoldingDriver.h"
#include "MemoryBudget.h"
#include "PakFixture.h"
#include "TempDirectory.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IBSPLevelMesh.h"
#include "kel/scene/IMeshCache.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IImage.h"
#include "kel/video/ITexture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kel::video
{
namespace
{

struct STexture
{
    std::string name;
    std::vector<u8> content;
};

constexpr std::string_view OutOfMemory = "Not enough memory to load file: ";

struct BuiltTextures : ::testing::Test
{
    test::TempDirectory folder;
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<IVideoDriver> driver = makeRef<CImageHoldingDriver>(fileSystem.get());
    RefPtr<scene::ISceneManager> scene = adopt(scene::createSceneManager(driver.get(), fileSystem.get()));
    test::FixedLogger logger;

    struct SLoad
    {
        bool loaded = false;
        size_t refusals = 0;
        /// The bytes that the load kept after its mesh and textures were let go.
        std::ptrdiff_t kept = 0;
        /// The textures that it left in the cache, in the cache's order.
        std::vector<STexture> textures;
    };

    /// Loads `name` with its `single`-th allocation refused (none for 0), and lets go of what it made.
    SLoad load(const io::path& name, size_t single)
    {
        // Room for the copies of the textures, made first so that the budget counts only what the load keeps.
        SLoad result;
        result.textures.resize(4);
        for (STexture& texture : result.textures)
        {
            texture.name.reserve(240);
            texture.content.reserve(size_t(1) << 17);
        }
        logger.clear();
        test::MemoryBudget budget(size_t(1) << 30, single);
        result.loaded = scene->getMesh(name) != nullptr;
        budget.lift();
        result.refusals = budget.refusals();
        const u32 count = driver->getTextureCount();
        EXPECT_LE(count, result.textures.size());
        for (u32 i = 0; i < count && i < result.textures.size(); ++i)
        {
            const auto* texture = static_cast<const CImageHoldingTexture*>(driver->getTextureByIndex(i));
            result.textures[i].name = texture->getName().view();
            EXPECT_TRUE(texture->copyContent(result.textures[i].content));
        }
        scene->getMeshCache()->clear();
        driver->removeAllTextures();
        result.kept = budget.inUse();
        result.textures.resize(count);
        return result;
    }
};

std::vector<u8> halfLifeModel()
{
    test::MdlFile file;
    file.bones = {{"root", -1}};
    test::MdlModel model;
    model.vertexBones = {0, 0, 0};
    model.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    model.meshes = {{0, {{false, {{0, 0, 0}, {1, 3, 0}, {2, 0, 3}}}}},
                    {1, {{false, {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}}}}}};
    file.bodyParts = {{"body", 1, {model}}};
    file.textures = {{"a.bmp", 4, 4, std::vector<u8>(16, 1)}, {"b.bmp", 2, 2, std::vector<u8>(4, 2)}};
    file.textures[0].palette[3] = 255;
    file.textures[1].palette[8] = 255;
    file.skinReferences = 2;
    file.skins = {{0, 1}};
    return file.bytes();
}

std::vector<u8> octLevel()
{
    test::OctFile file;
    file.vertices = {{0, 0, 0, 0, {0, 0, 0}}, {1, 0, 1, 0, {1, 0, 0}}, {0, 1, 0, 1, {0, 1, 0}}};
    file.faces = {{0, 3, -1, 0}};
    std::vector<u8> pixels(128 * 128 * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = u8(i * 7);
    file.lightmaps = {{0, pixels}};
    return file.bytes();
}

std::vector<u8> quakeLevel()
{
    test::BSPLevelBuilder level;
    level.textures = {"$whiteimage"};
    level.addPolygon({{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}}, 0, 0);
    level.lightmaps.resize(128 * 128 * 3);
    for (size_t i = 0; i < level.lightmaps.size(); ++i)
        level.lightmaps[i] = u8(i * 5);
    return level.bytes();
}

std::vector<u8> csmLevel()
{
    test::csm::CSMFile file;
    file.lightMapPixels = {0xFF204060};
    file.meshes = {{test::csm::triangle("", 1)}};
    return file.bytes();
}

std::vector<u8> dmfLevel()
{
    const std::string text = "DeleD Map File\r\nVersion 1.1;\r\nlevel;0x80FF8040;50\r\n1\r\n"
                             "0;glass;;x;1;1,0xFF00FF00,0;a;b\r\n1\r\nbox;0;1\r\n3\r\n0;0;0\r\n1;0;0\r\n0;1;0\r\n"
                             "1\r\n3;0;0;1;2;0;0;1;0;0;1;0;0;1;0;0;1\r\n0\r\n";
    return {text.begin(), text.end()};
}

std::vector<u8> my3dRoom()
{
    test::my3d::MY3DFile file;
    file.materials = {
        {"a", 0, {}, 0, {255, 255, 255, 255}, test::my3d::embeddedImage(0x53494D50, test::my3d::simpleRuns({3, 1}))}};
    file.meshes = {{0, 1}};
    return file.bytes();
}

std::vector<u8> colladaDocument()
{
    const std::string text =
        "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">"
        "<library_images><image id=\"pixels\" width=\"2\" height=\"2\"><data>FFFF0000 FF00FF00 FF0000FF"
        "</data></image></library_images><library_effects><effect id=\"fx\"><profile_COMMON><technique sid=\"t\">"
        "<lambert><emission><texture texture=\"pixels\"/></emission></lambert></technique></profile_COMMON>"
        "</effect></library_effects><library_materials><material id=\"m\"><instance_effect url=\"#fx\"/>"
        "</material></library_materials><library_geometries><geometry id=\"g\"><mesh><source id=\"p\">"
        "<float_array id=\"pa\" count=\"9\">0 0 0 1 0 0 0 1 0</float_array><technique_common><accessor "
        "source=\"#pa\" count=\"3\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" "
        "type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor></technique_common></source><vertices "
        "id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices><triangles count=\"1\" material=\"m\">"
        "<input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0 1 2</p></triangles></mesh></geometry>"
        "</library_geometries></COLLADA>";
    return {text.begin(), text.end()};
}

TEST_F(BuiltTextures, EachIsWholeOrMissingWithItsNameLoggedWhereverMemoryRunsOut)
{
    const struct
    {
        const char* file;
        std::vector<u8> bytes;
        size_t textures;
        /// The mesh loads without a texture that ran out; otherwise such a texture fails the load, and the one
        /// texture that a load makes has a number of its own in each load.
        bool meshSurvives;
    } cases[] = {
        {"model.mdl", halfLifeModel(), 1, true},   {"room.oct", octLevel(), 1, true},
        {"level.bsp", quakeLevel(), 2, true},      {"hall.csm", csmLevel(), 1, true},
        {"level.dmf", dmfLevel(), 1, true},        {"room.my3d", my3dRoom(), 1, false},
        {"shape.dae", colladaDocument(), 1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const io::path name = folder.write(c.file, c.bytes);
        // A whole load first: the textures to expect, and the room that lives on after a first load.
        const SLoad whole = load(name, 0);
        ASSERT_TRUE(whole.loaded);
        ASSERT_EQ(whole.textures.size(), c.textures);

        size_t alone = 0;
        bool clean = false;
        for (size_t single = 1; !clean && single < 100000; ++single)
        {
            SCOPED_TRACE(single);
            const SLoad run = load(name, single);
            clean = run.refusals == 0;
            if (!run.loaded)
            {
                EXPECT_TRUE(logger.saw(OutOfMemory)) << "a load that failed for want of memory says so";
            }
            else
                for (size_t t = 0; t < whole.textures.size(); ++t)
                {
                    const STexture& expected = whole.textures[t];
                    SCOPED_TRACE(expected.name);
                    const STexture* found = nullptr;
                    for (const STexture& texture : run.textures)
                        if (texture.name == expected.name || !c.meshSurvives)
                            found = &texture;
                    if (found)
                    {
                        EXPECT_EQ(found->content, expected.content) << "a texture is whole or missing";
                    }
                    else
                    {
                        EXPECT_TRUE(c.meshSurvives) << "a load whose texture ran out fails";
                        EXPECT_TRUE(logger.saw(std::string(OutOfMemory) + expected.name));
                        ++alone;
                    }
                }
            // Room that lives on after the first use of a way through a load is not made again.
            if (run.kept > 0)
            {
                EXPECT_LE(load(name, single).kept, 0) << "what the load built is freed";
            }
        }
        EXPECT_TRUE(clean);
        if (c.meshSurvives)
        {
            EXPECT_GT(alone, 0u) << "a texture that ran out fails alone";
        }
    }
}

/// Every buffer of the first `parts` frames of `mesh`: its vertex and index counts and its box.
std::vector<std::string> geometryOf(scene::IAnimatedMesh& mesh, u32 parts)
{
    std::vector<std::string> buffers;
    for (u32 part = 0; part < parts; ++part)
    {
        const scene::IMesh* frame = mesh.getMesh(s32(part));
        for (u32 b = 0; frame && b < frame->getMeshBufferCount(); ++b)
        {
            const scene::IMeshBuffer& buffer = *frame->getMeshBuffer(b);
            const core::box3df& box = buffer.getBoundingBox();
            buffers.push_back(core::format("part %u: %u vertices, %u indices, (%g %g %g)..(%g %g %g)", part,
                                           buffer.getVertexCount(), buffer.getIndexCount(), box.MinEdge.X,
                                           box.MinEdge.Y, box.MinEdge.Z, box.MaxEdge.X, box.MaxEdge.Y, box.MaxEdge.Z)
                                  .chars());
        }
    }
    return buffers;
}

std::vector<u8> lightmapPixels(u8 seed)
{
    std::vector<u8> pixels(128 * 128 * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = u8(i * seed);
    return pixels;
}

// Faces of a texture that is not there, whose buffer shows the lightmap.
std::vector<u8> octOfLightmapOnly()
{
    test::OctFile file;
    file.vertices = {
        {0, 0, 0, 0, {0, 0, 0}}, {1, 0, 1, 0, {1, 0, 0}}, {0, 1, 0, 1, {0, 1, 0}}, {1, 1, 1, 1, {1, 1, 0}}};
    file.faces = {{0, 3, 0, 0}, {1, 3, 0, 0}};
    file.textures = {{0, "absent.png"}};
    file.lightmaps = {{0, lightmapPixels(7)}};
    return file.bytes();
}

// Faces of a picture beside the file, without a lightmap.
std::vector<u8> octOfTextureOnly()
{
    test::OctFile file;
    file.vertices = {{0, 0, 0, 0, {0, 0, 0}}, {1, 0, 1, 0, {1, 0, 0}}, {0, 1, 0, 1, {0, 1, 0}}};
    file.faces = {{0, 3, 0, -1}};
    file.textures = {{0, "picture.png"}};
    return file.bytes();
}

// One texture with a lightmap and without one, and a texture that is not there, which cleaning takes away.
std::vector<u8> quakeLevelOfTwoLightings()
{
    test::BSPLevelBuilder level;
    level.textures = {"$whiteimage", "textures/absent"};
    level.addPolygon({{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}}, 0, 0);
    level.addPolygon({{{2, 0, 0}}, {{3, 0, 0}}, {{2, 1, 0}}, {{3, 1, 0}}}, 0, -1);
    level.addPolygon({{{5, 0, 0}}, {{6, 0, 0}}, {{5, 1, 0}}}, 1, -1);
    level.lightmaps = lightmapPixels(5);
    return level.bytes();
}

// A face of a shader that a script of the level's names: it belongs to the shader part.
std::vector<u8> quakeLevelOfAShader()
{
    test::BSPLevelBuilder level;
    level.textures = {"textures/extra"};
    level.addPolygon({{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}}, 0, -1);
    return level.bytes();
}

// A limb of a picture and one of a texture that is not there: two buffers.
std::vector<u8> smfOfTwoTextures(const io::path& picture, const io::path& absent)
{
    test::Limb textured, plain;
    textured.texture = picture.chars();
    textured.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    textured.triangles = {{0, 1, 2}};
    plain.texture = absent.chars();
    plain.positions = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    plain.triangles = {{0, 1, 2}, {1, 3, 2}};
    return test::smf({textured, plain});
}

TEST_F(BuiltTextures, ALoadThatSucceedsWhileMemoryRunsOutHasAllTheGeometryOfAWholeOne)
{
    auto image = adopt(driver->createImage(A8R8G8B8, {4, 4}));
    image->fill(SColor(0xFF336699));
    ASSERT_TRUE(driver->writeImageToFile(image.get(), folder / "picture.png"));
    // Faces with a lightmap take the solid type, as faces without one do: only the lightmap keeps them apart.
    scene::quake3::SLevelParameters parameters;
    parameters.lightmapMaterialType = MATERIAL_SOLID;
    std::vector<u8> record(120);
    std::memcpy(record.data(), &parameters, record.size());
    EXPECT_EQ(scene->getMesh(folder.write("levelparameter.cfg", record)), nullptr);
    ASSERT_TRUE(fileSystem->addArchive(folder.write(
        "scripts.pak", test::makePak({{"scripts/common.shader", "textures/extra\n{\n{\nmap $lightmap\n}\n}\n"}}))));

    const struct
    {
        const char* file;
        std::vector<u8> bytes;
        u32 parts;
        /// Some load keeps its geometry without a texture that ran out.
        bool keepsWithoutTexture;
    } cases[] = {
        {"lightmapped.oct", octOfLightmapOnly(), 1, true},
        {"textured.oct", octOfTextureOnly(), 1, false},
        {"level.bsp", quakeLevelOfTwoLightings(), scene::quake3::EMP_COUNT, true},
        {"shaded.bsp", quakeLevelOfAShader(), scene::quake3::EMP_COUNT, false},
        {"limbs.smf", smfOfTwoTextures(folder / "picture", folder / "absent"), 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const io::path name = folder.write(c.file, c.bytes);
        scene::IAnimatedMesh* mesh = scene->getMesh(name);
        ASSERT_TRUE(mesh);
        const std::vector<std::string> whole = geometryOf(*mesh, c.parts);
        ASSERT_FALSE(whole.empty());
        const u32 textures = driver->getTextureCount();
        scene->getMeshCache()->clear();
        driver->removeAllTextures();

        bool clean = false, keptWithout = false;
        for (size_t single = 1; !clean && single < 100000; ++single)
        {
            SCOPED_TRACE(single);
            logger.clear();
            test::MemoryBudget budget(size_t(1) << 30, single);
            mesh = scene->getMesh(name);
            budget.lift();
            clean = budget.refusals() == 0;
            if (mesh)
            {
                EXPECT_EQ(geometryOf(*mesh, c.parts), whole);
                keptWithout |= driver->getTextureCount() < textures;
            }
            else
                EXPECT_TRUE(logger.saw(std::string(OutOfMemory) + name.chars()));
            scene->getMeshCache()->clear();
            driver->removeAllTextures();
        }
        EXPECT_TRUE(clean);
        EXPECT_EQ(keptWithout, c.keepsWithoutTexture);
    }
}

} // namespace
} // namespace kel::video
