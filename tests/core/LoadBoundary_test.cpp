// Loads that run out of memory: each public load answers null or false, frees what it built, logs the file, and
// the engine goes on. Memory runs out for real through `MemoryBudget`, whose refusals are those of the global
// allocation operators that every allocation of the engine goes through.

#include "../scene/formats/SoftwareScene.h"
#include "../scene/formats/b3d/B3dWriter.h"
#include "../scene/formats/bsp/BSPLevelBuilder.h"
#include "../scene/formats/lmts/LMTSFileBuilder.h"
#include "../scene/formats/oct/OctFileBuilder.h"
#include "../scene/formats/ogre/OgreFileBuilder.h"
#include "FixedLogger.h"
#include "MemoryBudget.h"
#include "PakFixture.h"
#include "kel/core/ILogger.h"
#include "kel/core/Logging.h"
#include "kel/gui/IGUIButton.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IXMLReader.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IBSPLevelMesh.h"
#include "kel/scene/IMeshCache.h"
#include "kel/video/ETextureCreationFlag.h"

#include <array>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

using namespace kel;

namespace
{

constexpr std::string_view OutOfMemory = "Not enough memory to load file: ";

struct LoadBoundary : test::SoftwareScene
{
    RefPtr<gui::IGUIEnvironment> gui = adopt(gui::createGUIEnvironment(fileSystem.get(), driver.get(), nullptr));
    test::FixedLogger logger;

    /// A mesh that any reader would load: one triangle.
    io::path smallMesh = folder.write("small.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");

    /// Archives mounted before the loads, which stay.
    u32 keptArchives = 0;

    io::EFileListMode fileListMode()
    {
        const io::EFileListMode mode = fileSystem->setFileListMode(io::FILE_LIST_NATIVE);
        fileSystem->setFileListMode(mode);
        return mode;
    }

    /// Forgets what a load may keep by right: cached meshes and textures, fonts, nodes, elements, archives.
    void forgetLoads()
    {
        scene->getMeshCache()->clear();
        scene->clear();
        driver->removeAllTextures();
        gui->clear();
        while (fileSystem->getArchiveCount() > keptArchives)
            fileSystem->removeArchive(keptArchives);
    }
};

/// A Quake 3 level whose patch faces all name one grid of `side` x `side` control points.
std::vector<u8> bspOfSharedPatches(s32 side, s32 faces)
{
    test::BSPLevelBuilder level;
    level.textures = {"textures/plain"};
    std::vector<test::BSPVertex> grid(size_t(side * side));
    for (s32 i = 0; i < side * side; ++i)
        grid[size_t(i)].position = {f32(i % side), f32(i / side), 0};
    level.addPatch(side, side, grid);
    for (s32 f = 1; f < faces; ++f)
        level.faces.push_back(level.faces[0]);
    return level.bytes();
}

/// An LMTS level of `subsets` subsets that all span the same `triangles` triangles.
std::vector<u8> lmtsOfSharedTriangles(u32 triangles, u16 subsets)
{
    test::LMTSFile file;
    file.triangles = triangles;
    file.subsets.assign(subsets, test::Subset{0, triangles});
    return file.bytes();
}

/// An OCT level of `faces` polygons that all are the same `corners` vertices.
std::vector<u8> octOfSharedPolygons(u32 corners, u32 faces)
{
    test::OctFile file;
    for (u32 i = 0; i < corners; ++i)
        file.vertices.push_back({0, 0, 0, 0, {f32(i), f32(i * i % 7), 0}});
    file.faces.assign(faces, test::OctFace{0, corners, -1, -1});
    return file.bytes();
}

/// An Ogre mesh of `subMeshes` submeshes, each one triangle over the same `vertices` shared vertices.
std::vector<u8> ogreOfSharedVertices(u32 vertices, u32 subMeshes)
{
    test::ogre::Mesh mesh;
    for (u32 i = 0; i < vertices; ++i)
        mesh.sharedVertices.push_back({{f32(i), f32(i % 3), 0}});
    mesh.subMeshes.assign(subMeshes, test::ogre::SubMesh{});
    return mesh.bytes();
}

TEST_F(LoadBoundary, FilesThatBuildFarMoreThanTheyHoldFailCleanlyAndTheNextLoadSucceeds)
{
    // Each file is small; its reader copies the one vertex range once for every record that names it.
    const struct
    {
        const char* name;
        std::vector<u8> bytes;
    } cases[] = {
        {"patches.bsp", bspOfSharedPatches(65, 64)},
        {"subsets.lmts", lmtsOfSharedTriangles(2000, 400)},
        {"polygons.oct", octOfSharedPolygons(3000, 1000)},
        {"submeshes.mesh", ogreOfSharedVertices(20000, 300)},
    };
    constexpr size_t Limit = size_t(48) << 20;
    for (const auto& hostile : cases)
    {
        SCOPED_TRACE(hostile.name);
        ASSERT_LT(hostile.bytes.size(), size_t(1) << 20);
        const io::path name = folder.write(hostile.name, hostile.bytes);
        logger.clear();
        test::MemoryBudget budget(Limit);
        EXPECT_EQ(scene->getMesh(name), nullptr);
        EXPECT_GT(budget.refusals(), 0u);
        EXPECT_TRUE(logger.saw(std::string(OutOfMemory) + name.chars()));
        // It had built up to the limit and gave it all back.
        EXPECT_GT(budget.peak(), std::ptrdiff_t(Limit / 2));
        EXPECT_LT(budget.inUse(), 1024) << "loaders keep no more than small settings between loads";
        // Within the same budget the engine goes on.
        scene::IAnimatedMesh* small = scene->getMesh(smallMesh);
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(small->getMesh(0)->getMeshBuffer(0)->getIndexCount(), 3u);
        scene->getMeshCache()->clear();
    }
}

TEST_F(LoadBoundary, EveryLoadFailsCleanlyWhereverMemoryRunsOut)
{
    // Fixtures made by the engine itself, before any budget.
    auto image = adopt(driver->createImage(video::A8R8G8B8, {8, 8}));
    image->fill(video::SColor(0xFF336699));
    const io::path png = folder / "picture.png", bmp = folder / "picture.bmp";
    for (const io::path& picture : {png, bmp})
        ASSERT_TRUE(driver->writeImageToFile(image.get(), picture));
    scene->addEmptySceneNode()->setName("kept");
    scene->addCubeSceneNode(2.0f);
    const io::path sceneFile = folder / "scene.xml", guiFile = folder / "gui.xml";
    ASSERT_TRUE(scene->saveScene(sceneFile));
    gui->addButton({1, 2, 30, 40}, nullptr, 7, L"press");
    gui->addWindow({5, 5, 60, 60}, false, L"window"); // which makes its own buttons
    ASSERT_TRUE(gui->saveGUI(guiFile));
    const io::path font = folder.write("font.xml", "<?xml version=\"1.0\"?>\n<font type=\"bitmap\">\n"
                                                   "<Texture index=\"0\" filename=\"picture.bmp\" />\n"
                                                   "<c c=\"A\" r=\"0,0,4,4\" />\n</font>\n");
    const io::path pak = folder.write("pack.pak", test::makePak({{"inside.txt", "some text"}}));
    const io::path level = folder.write("level.bsp", bspOfSharedPatches(3, 2));
    // Shader names are compared in lower case, so the script lies where the letters of the folder do not matter.
    const io::path scripts = folder.write(
        "scripts.pak", test::makePak({{"scripts/extra.shader", "textures/extra\n{\n{\nmap $lightmap\n}\n}\n"}}));
    ASSERT_TRUE(fileSystem->addArchive(scripts));
    keptArchives = 1;
    const core::stringc script = "scripts/extra.shader", shader = "textures/extra", missing = "scripts/none.shader";
    RefPtr<scene::IBSPLevelMesh> bsp;
    // Readers that change the driver's texture flags for their textures: the flags come back however they end.
    test::B3dWriter b3d;
    b3d.begin("BB3D").i(1).begin("TEXS").str("picture.png").i(8).i(1).f({0, 0, 1, 1, 0}).end();
    b3d.begin("BRUS").i(1).str("brush").f({1, 1, 1, 1, 0}).i(1).i(0).i(0).end();
    b3d.node("n", {}).begin("MESH").i(-1).vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    b3d.begin("TRIS").i(0).i(0).i(1).i(2).end().end().end().end();
    const io::path model = folder.write("model.b3d", b3d.bytes());
    test::OctFile oct;
    oct.vertices = {{0, 0, 0, 0, {0, 0, 0}}, {1, 0, 1, 0, {1, 0, 0}}, {0, 1, 0, 1, {0, 1, 0}}};
    oct.faces = {{0, 3, 0, 0}};
    oct.textures = {{0, "picture.png"}};
    oct.lightmaps = {{0, std::vector<u8>(128 * 128 * 3, 200)}};
    const io::path room = folder.write("room.oct", oct.bytes());

    const io::path member = "inside.txt";
    RefPtr<io::IReadFile> opened;
    RefPtr<io::IXMLReader> reader;
    const struct
    {
        const char* what;
        std::function<bool()> load;
        /// Makes ready, outside the budget, what the load needs afresh each time.
        std::function<void()> prepare = [] {};
    } loads[] = {
        {"mesh", [&] { return scene->getMesh(smallMesh) != nullptr; }},
        {"level", [&] { return scene->getMesh(level) != nullptr; }},
        // Each with the flags set otherwise than the reader sets them for its textures.
        {"b3d", [&] { return scene->getMesh(model) != nullptr; },
         [&]
         {
             driver->setTextureCreationFlag(video::TEXTURE_ALWAYS_16_BIT, true);
             driver->setTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS, false);
         }},
        {"oct", [&] { return scene->getMesh(room) != nullptr; },
         [&] { driver->setTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS, true); }},
        {"texture", [&] { return driver->getTexture(png) != nullptr; }},
        {"image", [&] { return adopt(driver->createImageFromFile(bmp)) != nullptr; }},
        {"archive", [&] { return fileSystem->addArchive(pak); }},
        {"member", [&] { return fileSystem->addArchive(pak) && (opened = adopt(fileSystem->openFile(member))); }},
        {"xml", [&] { return bool(reader = adopt(fileSystem->openXMLReader(sceneFile))); }},
        {"scene", [&] { return scene->loadScene(sceneFile) && scene->findSceneNodeByName("kept"); }},
        {"gui", [&] { return gui->loadGUI(guiFile) && gui->getRootGUIElement()->getElementFromId(7, true); }},
        {"font", [&] { return gui->getFont(font) != nullptr; }, [&] { gui->removeFont(gui->getFont(font)); }},
        {"shader",
         [&]
         {
             bsp->getShader(script, true);
             return bsp->getShader(shader) != nullptr;
         },
         // A level of its own each time, since a level reads a script once.
         [&]
         {
             scene->getMeshCache()->clear();
             bsp = dynamic_cast<scene::IBSPLevelMesh*>(scene->getMesh(level));
             ASSERT_NE(bsp, nullptr);
             // The table's room for the names of scripts tried exists already.
             EXPECT_EQ(bsp->getShader(missing, true), nullptr);
         }},
        // Last, as the level loader keeps the setting: a level that reads every script of the script folder.
        {"all scripts", [&] { return scene->getMesh(level) != nullptr; },
         [&]
         {
             scene::quake3::SLevelParameters parameters;
             parameters.loadAllShaders = 1;
             std::vector<u8> record(120);
             std::memcpy(record.data(), &parameters, record.size());
             scene->getMesh(folder.write("levelparameter.cfg", record));
         }},
    };
    for (const auto& entry : loads)
    {
        SCOPED_TRACE(entry.what);
        // Once in full first, so that what lives on after the first use (containers' room) exists already.
        entry.prepare();
        ASSERT_TRUE(entry.load());
        opened = nullptr;
        reader = nullptr;
        forgetLoads();
        bool clean = false;
        for (size_t single = 1; !clean && single < 100000; ++single)
        {
            SCOPED_TRACE(single);
            entry.prepare();
            forgetLoads();
            logger.clear();
            u32 flags = 0;
            for (u32 flag = 1; flag <= video::TEXTURE_ALLOW_NON_POWER_OF_TWO; flag <<= 1)
                flags |= driver->getTextureCreationFlag(flag) ? flag : 0;
            const io::path directory = fileSystem->getWorkingDirectory();
            const io::EFileListMode listMode = fileListMode();
            test::MemoryBudget budget(size_t(1) << 30, single);
            const bool loaded = entry.load();
            budget.lift();
            clean = budget.refusals() == 0;
            for (u32 flag = 1; flag <= video::TEXTURE_ALLOW_NON_POWER_OF_TWO; flag <<= 1)
                EXPECT_EQ(driver->getTextureCreationFlag(flag), (flags & flag) != 0) << "texture flag " << flag;
            EXPECT_EQ(fileSystem->getWorkingDirectory(), directory);
            EXPECT_EQ(fileListMode(), listMode);
            if (!loaded)
            {
                EXPECT_TRUE(logger.saw("Not enough memory")) << "a load that failed for want of memory says so";
            }
            EXPECT_TRUE(loaded || budget.refusals() > 0);
            opened = nullptr;
            reader = nullptr;
            forgetLoads();
            if (!loaded)
            {
                // Less when the load let go of what an earlier one had left (a font's old sprite bank).
                ASSERT_LE(budget.inUse(), 0) << "what the failed load built is freed";
            }
        }
        EXPECT_TRUE(clean);
    }
}

} // namespace
