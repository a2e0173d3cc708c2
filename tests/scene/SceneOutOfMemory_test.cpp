// Scenes built while memory runs out: each allocation is refused in turn through `MemoryBudget`, whose operators
// replace this program's global ones. A scene load answers false, leaves the scene as it was, keeps no byte, and
// the next load gives what a clean one gives; a node that runs out while it is made goes with its scene.

#include "FixedLogger.h"
#include "MemoryBudget.h"
#include "video/CNullVideoDriver.h"

#include "kel/io/IAttributes.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IWriteFile.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/EAnimatorType.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IAnimatedMeshSceneNode.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/IMeshCache.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ISceneNode.h"
#include "kel/scene/ISceneNodeAnimator.h"
#include "kel/scene/ISceneNodeAnimatorFactory.h"
#include "kel/scene/ISceneNodeFactory.h"
#include "kel/video/IImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

namespace kel::scene
{
namespace
{

struct SceneOutOfMemory : ::testing::Test
{
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    RefPtr<ISceneManager> scene = adopt(createSceneManager(driver.get(), fileSystem.get(), nullptr, nullptr));

    std::string save()
    {
        std::string bytes(1 << 16, '\0');
        auto file = adopt(fileSystem->openMemoryWriteFile(bytes.data(), s32(bytes.size()), "scene.kel", false));
        EXPECT_TRUE(scene->saveScene(file.get()));
        bytes.resize(size_t(file->getPos()));
        return bytes;
    }

    RefPtr<io::IReadFile> open(const std::string& bytes)
    {
        return adopt(fileSystem->openMemoryReadFile(bytes.data(), s32(bytes.size()), "scene.kel", false));
    }

    /// Runs `build` with the first, then the second, ... allocation refused, until one runs with none refused.
    /// `build` answers whether it built, which it must not after a refusal unless `mayDoWithout` (a call that
    /// can do without what was refused); after each run that failed, `inspect` judges the scene that it left,
    /// and once the scene is cleared every byte must have come back.
    template <class Build, class Inspect>
    void refuseEachAllocation(Build build, Inspect inspect, bool mayDoWithout = false)
    {
        bool done = false;
        for (size_t single = 1; !done && single < 20000; ++single)
        {
            SCOPED_TRACE("allocation " + std::to_string(single));
            test::MemoryBudget budget(size_t(1) << 30, single);
            const bool built = build();
            budget.lift();
            done = budget.refusals() == 0;
            EXPECT_TRUE(!built || done || mayDoWithout) << "a build that ran out of memory reported success";
            if (!built)
                inspect();
            scene->clear();
            if (!built)
            {
                ASSERT_EQ(budget.inUse(), 0) << "bytes kept by a build that failed";
            }
        }
        EXPECT_TRUE(done);
    }

    /// Runs `call` with the first, then the second, ... allocation refused, until it runs with none refused.
    /// `call` answers whether it completed, which a call may although an allocation was refused (when it can do
    /// without what was refused); after each run `failed()` or `completed(refused)` judges what it left and puts
    /// back what the next run starts from. The fixture's scene is left alone.
    template <class Call, class Failed, class Completed>
    void refuseEachAllocationOf(Call call, Failed failed, Completed completed)
    {
        for (size_t single = 1, refusals = 1; refusals != 0 && single < 20000; ++single)
        {
            SCOPED_TRACE("allocation " + std::to_string(single));
            bool done = false;
            {
                test::MemoryBudget budget(size_t(1) << 30, single);
                done = call();
                budget.lift();
                refusals = budget.refusals();
            }
            if (done)
                completed(refusals != 0);
            else
                failed();
        }
    }

    /// Loads `clean` with each allocation refused in turn.
    void loadWithEachAllocationRefused(const std::string& clean)
    {
        // Once in full first, so that what lives on after the first load (containers' room) exists already.
        ASSERT_TRUE(scene->loadScene(open(clean).get()));
        ASSERT_TRUE(save() == clean);
        scene->clear();
        RefPtr<io::IReadFile> file = open(clean);
        refuseEachAllocation(
            [&]
            {
                const bool loaded = scene->loadScene(file.get());
                file->seek(0);
                return loaded;
            },
            [&]
            {
                EXPECT_TRUE(scene->getRootSceneNode()->getChildren().empty()) << "nodes left by a failed load";
                ASSERT_TRUE(scene->loadScene(open(clean).get()));
                EXPECT_TRUE(save() == clean) << "the next load differs from a clean one";
            });
    }
};

TEST_F(SceneOutOfMemory, AnEmptyNodeWithEveryKindOfAnimator)
{
    ISceneNode* node = scene->addEmptySceneNode();
    node->setName("carrier");
    ISceneNodeAnimatorFactory* factory = scene->getDefaultAnimatorFactory();
    for (u32 type = 0; type < ANIMATOR_COUNT; ++type)
    {
        const c8* name = factory->getCreatableAnimatorTypeName(type);
        SCOPED_TRACE(name);
        ASSERT_NE(adopt(scene->createSceneNodeAnimator(name, node)), nullptr);
    }
    ASSERT_EQ(node->getAnimators().size(), ANIMATOR_COUNT);
    const std::string clean = save();
    scene->clear();
    loadWithEachAllocationRefused(clean);
}

/// Runs `call`, answering false when memory ran out in it.
template <class Call>
bool completes(Call call)
{
    try
    {
        call();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

TEST_F(SceneOutOfMemory, ASceneWithCamerasThatRunsOutLeavesTheActiveCameraTheSettingsAndTheParametersAsTheyWere)
{
    scene->addCameraSceneNode()->setName("plain");
    scene->addCameraSceneNodeFPS()->setName("first person");
    scene->addCameraSceneNodeMaya()->setName("orbit");
    const std::string clean = save();
    scene->clear();
    // Active before each load, and held outside the scene, which each trial's clearing empties.
    const RefPtr<ICameraSceneNode> before(scene->addCameraSceneNode());
    before->remove();
    ASSERT_TRUE(scene->loadScene(open(clean).get()));
    scene->clear();
    // Settings of the scene's own that differ from the file's.
    scene->getRootSceneNode()->setName("kept");
    scene->setAmbientLight(video::SColorf(0.5f, 0.25f, 0, 1));
    driver->setFog(video::SColor(0xFF102030), video::FOG_EXPONENTIAL, 12, 34, 0.5f, true, false);
    RefPtr<io::IReadFile> file = open(clean);
    refuseEachAllocation(
        [&]
        {
            scene->setActiveCamera(before.get());
            scene->getParameters()->setBool("COLLADA_CreateSceneInstances", true);
            const bool loaded = scene->loadScene(file.get());
            file->seek(0);
            return loaded;
        },
        [&]
        {
            EXPECT_TRUE(scene->getRootSceneNode()->getChildren().empty()) << "nodes left by a failed load";
            EXPECT_EQ(scene->getActiveCamera(), before.get()) << "the active camera changed by a failed load";
            EXPECT_TRUE(scene->getParameters()->getBool("COLLADA_CreateSceneInstances"))
                << "a parameter changed by a failed load";
            EXPECT_STREQ(scene->getRootSceneNode()->getName(), "kept");
            EXPECT_EQ(scene->getAmbientLight().r, 0.5f);
            video::SColor color;
            video::EFogType type;
            f32 start, end, density;
            bool pixel, range;
            driver->getFog(color, type, start, end, density, pixel, range);
            EXPECT_EQ(type, video::FOG_EXPONENTIAL);
            EXPECT_EQ(start, 12.0f);
        });
}

TEST_F(SceneOutOfMemory, ACameraAddThatRunsOutLeavesTheSceneAndTheActiveCameraAsTheyWere)
{
    const RefPtr<ICameraSceneNode> before(scene->addCameraSceneNode());
    before->remove();
    const std::vector<std::pair<const char*, std::function<ISceneNode*()>>> adds = {
        {"camera", [&] { return scene->addCameraSceneNode(); }},
        {"first person", [&] { return scene->addCameraSceneNodeFPS(); }},
        {"orbit", [&] { return scene->addCameraSceneNodeMaya(); }},
    };
    for (const auto& entry : adds)
    {
        SCOPED_TRACE(entry.first);
        const std::function<ISceneNode*()>& add = entry.second;
        // Once in full first, so that what lives on after the first add exists already.
        ASSERT_NE(add(), nullptr);
        scene->clear();
        refuseEachAllocation(
            [&]
            {
                scene->setActiveCamera(before.get());
                ISceneNode* camera = nullptr;
                return completes([&] { camera = add(); }) && camera;
            },
            [&]
            {
                EXPECT_TRUE(scene->getRootSceneNode()->getChildren().empty()) << "a camera left by a failed add";
                EXPECT_EQ(scene->getActiveCamera(), before.get()) << "the active camera changed by a failed add";
            });
    }
}

TEST_F(SceneOutOfMemory, ANodeTheFactoryMakesThatRunsOutLeavesTheSceneAndTheActiveCameraAsTheyWere)
{
    const RefPtr<ICameraSceneNode> before(scene->addCameraSceneNode());
    before->remove();
    ISceneNodeFactory* factory = scene->getDefaultSceneNodeFactory();
    for (u32 i = 0; i < factory->getCreatableSceneNodeTypeCount(); ++i)
    {
        const c8* name = factory->getCreatableSceneNodeTypeName(i);
        SCOPED_TRACE(name);
        // Once in full first, so that what lives on after the first add exists already.
        if (!scene->addSceneNode(name))
            continue;
        scene->clear();
        refuseEachAllocation(
            [&]
            {
                scene->setActiveCamera(before.get());
                ISceneNode* node = nullptr;
                return completes([&] { node = scene->addSceneNode(name); }) && node;
            },
            [&]
            {
                EXPECT_TRUE(scene->getRootSceneNode()->getChildren().empty()) << "a node left by a failed add";
                EXPECT_EQ(scene->getActiveCamera(), before.get()) << "the active camera changed by a failed add";
            },
            // A terrain without a heightmap is made when its file cannot be opened, whyever.
            true);
    }
}

TEST_F(SceneOutOfMemory, AMeshRequestThatRunsOutLeavesTheMeshCacheAsItWas)
{
    // A logger that keeps nothing, so that the success line costs what a device's logger costs.
    test::FixedLogger logger;
    const std::string stl = "solid t\nfacet normal 0 0 -1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                            "endloop\nendfacet\nendsolid t\n";
    IMeshCache* cache = scene->getMeshCache();
    const RefPtr<io::IReadFile> file =
        adopt(fileSystem->openMemoryReadFile(stl.data(), s32(stl.size()), "triangle.stl", false));
    // Once in full first, so that the cache's room exists already; removing an entry keeps it.
    ASSERT_NE(scene->getMesh(file.get()), nullptr);
    cache->removeMesh(cache->getMeshByIndex(0));
    refuseEachAllocation([&] { return scene->getMesh(file.get()) != nullptr; },
                         [&] { EXPECT_EQ(cache->getMeshCount(), 0u) << "a mesh cached by a failed request"; });
    EXPECT_TRUE(logger.saw("Loaded mesh"));
    EXPECT_EQ(cache->getMeshCount(), 1u);
}

TEST_F(SceneOutOfMemory, MeshCacheCallsThatRunOutLeaveItsEntriesAsTheyWere)
{
    IMeshCache* cache = scene->getMeshCache();
    // Two meshes that only the cache holds, between two that the test holds too.
    const RefPtr<IAnimatedMesh> held(scene->addSphereMesh("held sphere", 5));
    scene->addSphereMesh("first unused", 4);
    scene->addSphereMesh("second unused", 3);
    const RefPtr<IAnimatedMesh> alsoHeld(scene->addSphereMesh("also held", 2));
    const std::vector<std::string> names = {"held sphere", "first unused", "second unused", "also held"};
    auto entriesAsBefore = [&]
    {
        ASSERT_EQ(cache->getMeshCount(), names.size());
        for (const std::string& name : names)
        {
            IAnimatedMesh* mesh = cache->getMeshByName(name.c_str());
            ASSERT_NE(mesh, nullptr) << name;
            EXPECT_EQ(cache->getMeshName(mesh).getPath(), name.c_str());
            EXPECT_EQ(cache->getMeshName(mesh).getInternalName(), name.c_str());
        }
    };
    // A rename may complete although an allocation was refused (its sort does without a buffer then): it is
    // whole, and undone for the next run.
    const char* longName = "a name long enough that neither of its forms fits into the string itself";
    refuseEachAllocationOf([&] { return completes([&] { cache->renameMesh(held.get(), longName); }); }, entriesAsBefore,
                           [&](bool)
                           {
                               EXPECT_EQ(cache->getMeshByName(longName), held.get());
                               EXPECT_EQ(cache->getMeshName(held.get()).getPath(), longName);
                               ASSERT_TRUE(cache->renameMesh(held.get(), names[0].c_str()));
                               entriesAsBefore();
                           });
    refuseEachAllocation([&] { return completes([&] { cache->clearUnusedMeshes(); }); }, entriesAsBefore);
    EXPECT_EQ(cache->getMeshCount(), 2u);
    EXPECT_EQ(cache->getMeshByName("also held"), alsoHeld.get());
    auto heights = adopt(driver->createImage(video::A8R8G8B8, {9, 9}));
    heights->fill(video::SColor(0xFF808080));
    const std::vector<std::pair<const char*, std::function<IAnimatedMesh*()>>> generated = {
        {"sphere", [&] { return scene->addSphereMesh("new sphere", 1); }},
        {"terrain",
         [&] {
             return scene->addTerrainMesh("new terrain", heights.get(), heights.get(), {1, 1}, 10, {4, 4});
         }},
    };
    // A terrain mesh does without the texture of a block that memory cannot hold.
    for (const auto& entry : generated)
    {
        SCOPED_TRACE(entry.first);
        const u32 count = cache->getMeshCount();
        IAnimatedMesh* made = nullptr;
        refuseEachAllocationOf([&] { return completes([&] { made = entry.second(); }) && made; },
                               [&] { EXPECT_EQ(cache->getMeshCount(), count) << "a mesh cached by a failed add"; },
                               [&](bool refused)
                               {
                                   EXPECT_EQ(cache->getMeshCount(), count + 1);
                                   if (refused)
                                       cache->removeMesh(made);
                               });
        EXPECT_EQ(cache->getMeshCount(), count + 1);
    }
}

TEST_F(SceneOutOfMemory, ASaveThatRunsOutNeverReportsSuccessAndLeavesTheSceneAsItWas)
{
    // A scene of its own, which the sweep's clearing of the fixture's scene leaves alone.
    const auto source = adopt(scene->createNewSceneManager(false));
    source->addCubeSceneNode()->setName("cube");
    source->addCameraSceneNodeFPS();
    auto write = [&](std::string& bytes)
    {
        bytes.assign(1 << 16, '\0');
        auto file = adopt(fileSystem->openMemoryWriteFile(bytes.data(), s32(bytes.size()), "scene.kel", false));
        const bool saved = source->saveScene(file.get());
        bytes.resize(size_t(file->getPos()));
        return saved;
    };
    std::string clean, bytes;
    ASSERT_TRUE(write(clean));
    // Room for each trial's file, so that the trials allocate only what saving takes.
    bytes.reserve(1 << 16);
    refuseEachAllocation([&] { return completes([&] { ASSERT_TRUE(write(bytes)); }) && bytes == clean; },
                         [&]
                         {
                             ASSERT_TRUE(write(bytes));
                             EXPECT_TRUE(bytes == clean) << "the scene changed by a failed save";
                         });
}

TEST_F(SceneOutOfMemory, AnOctreeNodeThatRunsOutWhileItBuildsGoesWithItsScene)
{
    const RefPtr<IMesh> mesh(scene->addCubeSceneNode(10)->getMesh());
    scene->clear();
    refuseEachAllocation(
        [&]
        {
            try
            {
                return scene->addOctreeSceneNode(mesh.get(), nullptr, -1, 1) != nullptr;
            }
            catch (const std::bad_alloc&)
            {
                return false;
            }
        },
        [&] { EXPECT_TRUE(scene->getRootSceneNode()->getChildren().empty()) << "a node left by a failed add"; });
}

TEST_F(SceneOutOfMemory, AnOctreeNodeGivenAMeshThatRunsOutKeepsItsOctree)
{
    const RefPtr<IMesh> first(scene->addCubeSceneNode(10)->getMesh());
    const RefPtr<IMesh> second(scene->addSphereSceneNode(5, 8)->getMesh());
    scene->clear();
    scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -30), core::vector3df(0, 0, 0));
    IMeshSceneNode* node = scene->addOctreeSceneNode(first.get(), nullptr, -1, 1);
    ASSERT_NE(node, nullptr);
    const u32 firstMaterials = node->getMaterialCount();
    // Once in full first, so that what lives on after the first build exists already.
    node->setMesh(second.get());
    node->setMesh(first.get());
    refuseEachAllocationOf([&] { return completes([&] { node->setMesh(second.get()); }); },
                           [&]
                           {
                               EXPECT_EQ(node->getMesh(), first.get());
                               EXPECT_EQ(node->getMaterialCount(), firstMaterials);
                               // It still draws what it had, whatever part of the new octree was built.
                               scene->drawAll();
                           },
                           [&](bool refused) { EXPECT_FALSE(refused) << "a build that ran out of memory went on"; });
    EXPECT_EQ(node->getMesh(), second.get());
}

// A mesh or animated mesh node given another mesh while memory runs out keeps the mesh and the materials it had.
TEST_F(SceneOutOfMemory, AMeshNodeGivenAMeshThatRunsOutKeepsItsMeshAndMaterials)
{
    const RefPtr<IMesh> first(scene->addCubeSceneNode(10)->getMesh());
    const RefPtr<IMesh> second(scene->addSphereSceneNode(5, 8)->getMesh());
    const auto animatedFirst = makeRef<CFrameListMesh>(first.get());
    const auto animatedSecond = makeRef<CFrameListMesh>(second.get());
    scene->clear();
    IMeshSceneNode* node = scene->addMeshSceneNode(first.get());
    IAnimatedMeshSceneNode* animated = scene->addAnimatedMeshSceneNode(animatedFirst.get());
    ASSERT_TRUE(node && animated);
    // A setting of the node's own, which a copy of the materials that ran out part-way would lose.
    node->getMaterial(0).Wireframe = true;
    animated->getMaterial(0).Wireframe = true;
    const auto materialsAsBefore = [&](ISceneNode& n)
    {
        EXPECT_EQ(n.getMaterialCount(), first->getMeshBufferCount());
        EXPECT_TRUE(n.getMaterialCount() > 0 && n.getMaterial(0).Wireframe) << "the node's own materials are gone";
    };
    struct SCase
    {
        const char* name;
        std::function<void()> give, takeBack;
        std::function<bool()> hasFirst;
        ISceneNode* node;
    };
    const SCase cases[] = {
        {"mesh node", [&] { node->setMesh(second.get()); },
         [&]
         {
             node->setMesh(first.get());
             node->getMaterial(0).Wireframe = true;
         },
         [&] { return node->getMesh() == first.get(); }, node},
        {"animated mesh node", [&] { animated->setMesh(animatedSecond.get()); },
         [&]
         {
             animated->setMesh(animatedFirst.get());
             animated->getMaterial(0).Wireframe = true;
         },
         [&] { return animated->getMesh() == animatedFirst.get(); }, animated},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Once in full first, so that what lives on after the first copy exists already.
        c.give();
        c.takeBack();
        refuseEachAllocationOf([&] { return completes(c.give); },
                               [&]
                               {
                                   EXPECT_TRUE(c.hasFirst()) << "the node took the mesh that ran out";
                                   materialsAsBefore(*c.node);
                               },
                               [&](bool) { c.takeBack(); });
    }
}

TEST_F(SceneOutOfMemory, ACopyOfASceneManagerThatRunsOutGoesWhole)
{
    // A scene of its own, which the sweep's clearing of the fixture's scene leaves alone.
    const auto source = adopt(scene->createNewSceneManager(false));
    source->addEmptySceneNode()->setName("kept");
    // Once in full first, so that what lives on after the first copy exists already.
    ASSERT_NE(adopt(source->createNewSceneManager(true)), nullptr);
    refuseEachAllocation(
        [&]
        {
            RefPtr<ISceneManager> copy;
            try
            {
                copy = adopt(source->createNewSceneManager(true));
            }
            catch (const std::bad_alloc&)
            {
                return false;
            }
            return copy->findSceneNodeByName("kept") != nullptr;
        },
        [] {});
}

} // namespace
} // namespace kel::scene
