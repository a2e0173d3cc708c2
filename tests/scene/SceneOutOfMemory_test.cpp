// Scenes built while memory runs out: each allocation is refused in turn through `MemoryBudget`, whose operators
// replace this program's global ones. A scene load answers false, leaves the scene as it was, keeps no byte, and
// the next load gives what a clean one gives; a node that runs out while it is made goes with its scene.

#include "MemoryBudget.h"
#include "video/CNullVideoDriver.h"

#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IWriteFile.h"
#include "kel/scene/EAnimatorType.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ISceneNode.h"
#include "kel/scene/ISceneNodeAnimator.h"
#include "kel/scene/ISceneNodeAnimatorFactory.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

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
    /// `build` answers whether it built, which it must not after a refusal; after each run that failed,
    /// `inspect` judges the scene that it left, and once the scene is cleared every byte must have come back.
    template <class Build, class Inspect>
    void refuseEachAllocation(Build build, Inspect inspect)
    {
        bool done = false;
        for (size_t single = 1; !done && single < 20000; ++single)
        {
            SCOPED_TRACE("allocation " + std::to_string(single));
            test::MemoryBudget budget(size_t(1) << 30, single);
            const bool built = build();
            budget.lift();
            done = budget.refusals() == 0;
            EXPECT_TRUE(!built || done) << "a build that ran out of memory reported success";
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
        [] {});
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
