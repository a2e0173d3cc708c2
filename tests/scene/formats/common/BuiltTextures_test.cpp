// Textures that readers build of their own (atlases, lightmaps, colours, pictures that a file holds) while memory
// runs out: each allocation of a load refused in turn, a texture is either whole or missing with the log line
// that names it, and a load that fails for want of memory says so and keeps nothing.

#include "../bsp/BSPLevelBuilder.h"
#include "../csm/CSMFileBuilder.h"
#include "../halflife/MDLFileWriter.h"
#include "../my3d/MY3DFileBuilder.h"
#include "../oct/OctFileBuilder.h"
#include "FixedLogger.h"
#include "ImageHoldingDriver.h"
#include "MemoryBudget.h"
#include "TempDirectory.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IMeshCache.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IImage.h"
#include "kel/video/ITexture.h"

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

} // namespace
} // namespace kel::video
