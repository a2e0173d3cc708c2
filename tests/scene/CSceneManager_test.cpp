/*
 * Checks the scene manager from outside, with a recording driver and small test nodes in place of
 * real rendering. The frame tests add nodes that register for given passes and run a callback when
 * rendered, then call drawAll and compare the order of the callbacks with a fixed list. drawAll
 * runs the animators, gathers the nodes by pass, draws the passes in order and then empties the
 * lists and the deletion queue. The other tests cover mesh loading and caching, searches, cloning,
 * reference counts and a manager without a driver.
 */
#include "AnimatorTesting.h"
#include "CapturingLogger.h"
#include "SceneTesting.h"
#include "TempDirectory.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/IAnimatedMeshSceneNode.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ILightManager.h"
#include "kel/scene/IMeshCache.h"
#include "kel/scene/IMeshLoader.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/ISceneLoader.h"
#include "kel/scene/ISceneNodeAnimatorFactory.h"
#include "kel/scene/ISceneNodeFactory.h"
#include "kel/scene/ISkinnedMesh.h"
#include "scene/CSceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kel::scene
{
namespace
{

using test::TestAnimator;
using test::TestNode;

/// A loader of one extension that records where the files it was given stood, and fails when told to.
class RecordingLoader : public IMeshLoader
{
public:
    RecordingLoader(std::string extension, bool succeed) : extension_(std::move(extension)), succeed_(succeed) {}
    bool isLoadableExtension(const io::path& fileName) const override { return fileName.endsWith(extension_); }
    IAnimatedMesh* createMesh(io::IReadFile* file) override
    {
        // Noted before the read, so it shows whether the manager rewound the file after an earlier
        // loader had moved it.
        positions.push_back(file->getPos());
        u8 byte;
        file->read(&byte, 1); // moves the file on, as a reader does
        // The caller takes over the new mesh's first reference; the cached mesh is later found
        // with a count of 1.
        return succeed_ ? new test::EmptyMesh() : nullptr;
    }
    std::vector<s32> positions;

private:
    std::string extension_;
    bool succeed_;
};

TEST(SceneManager, NewManagerHasItsRegistriesAndTwoParameters)
{
    test::SceneFixture f;
    EXPECT_EQ(f.scene->getSceneLoaderCount(), 1u);
    EXPECT_EQ(f.scene->getSceneNodeFactoryCount(), 1u);
    EXPECT_EQ(f.scene->getAnimatorFactoryCount(), 1u);
    EXPECT_EQ(f.scene->getDefaultSceneNodeFactory(), f.scene->getSceneNodeFactory(0));
    EXPECT_EQ(f.scene->getMeshLoader(f.scene->getMeshLoaderCount()), nullptr);
    EXPECT_EQ(f.scene->getMeshLoader(0xFFFFFFFF), nullptr);
    const u32 loaders = f.scene->getMeshLoaderCount();
    f.scene->addMeshLoader(nullptr);
    EXPECT_EQ(f.scene->getMeshLoaderCount(), loaders);

    io::IAttributes* parameters = f.scene->getParameters();
    EXPECT_EQ(parameters->getAttributeCount(), 2u);
    EXPECT_EQ(parameters->getFloat("DEBUG_Normal_Length"), 1.0f);
    EXPECT_EQ(parameters->getColor("DEBUG_Normal_Color"), video::SColor(0xFF22DDDD));
    EXPECT_EQ(f.scene->getRootSceneNode()->getType(), SCENE_NODE_SCENE_MANAGER);
    EXPECT_EQ(f.scene->getRootSceneNode()->getSceneManager(), f.scene.get());
    EXPECT_EQ(f.scene->getShadowColor(), video::SColor(0x96000000));
}

TEST(SceneManager, HoldsItsCursorControlAndGUIEnvironment)
{
    test::SceneFixture f;
    auto cursor = makeRef<test::FakeCursor>();
    auto gui = adopt(gui::createGUIEnvironment(f.fileSystem.get(), f.driver.get(), nullptr));
    // Counts are taken before any scene manager exists and serve as baselines, so the test need
    // not assume that they start at 1.
    const s32 cursorAlone = cursor->getReferenceCount();
    const s32 guiAlone = gui->getReferenceCount();
    {
        auto scene = adopt(createSceneManager(f.driver.get(), f.fileSystem.get(), cursor.get(), gui.get()));
        auto made = adopt(scene->createNewSceneManager(false));
        // Dropping the first manager leaves only the references of the second one to be seen.
        scene = nullptr;
        // The made manager alone still holds both, as does its camera animator factory.
        EXPECT_GT(cursor->getReferenceCount(), cursorAlone);
        EXPECT_GT(gui->getReferenceCount(), guiAlone);
        EXPECT_EQ(made->getGUIEnvironment(), gui.get());
    }
    // Back at the baselines, so neither manager leaked a reference.
    EXPECT_EQ(cursor->getReferenceCount(), cursorAlone);
    EXPECT_EQ(gui->getReferenceCount(), guiAlone);
}

TEST(SceneManager, MeshRequestsAskTheNewestLoaderWithTheFileRewound)
{
    test::TempDirectory directory;
    const io::path name = directory.write("thing.tmesh", "0123456789");
    test::SceneFixture f;
    auto succeeding = makeRef<RecordingLoader>(".tmesh", true);
    auto failing = makeRef<RecordingLoader>(".tmesh", false);
    auto other = makeRef<RecordingLoader>(".other", true);
    // Order matters: loaders are asked from the last added to the first. other refuses the
    // extension, failing reads one byte and gives up, and succeeding must then find the file at
    // position 0 again.
    f.scene->addMeshLoader(succeeding.get());
    f.scene->addMeshLoader(failing.get());
    f.scene->addMeshLoader(other.get());

    test::CapturingLogger log;
    IAnimatedMesh* mesh = f.scene->getMesh(name);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(failing->positions, std::vector<s32>{0});
    EXPECT_EQ(succeeding->positions, std::vector<s32>{0});
    EXPECT_TRUE(other->positions.empty());
    EXPECT_TRUE(log.has(std::string("Loaded mesh: ") + name.chars()));
    // The one reference is the cache's; the caller gets a pointer it does not own.
    EXPECT_EQ(mesh->getReferenceCount(), 1);

    log.clear();
    // Served from the cache: no loader is asked and nothing is logged.
    EXPECT_EQ(f.scene->getMesh(name), mesh);
    EXPECT_EQ(succeeding->positions.size(), 1u);
    EXPECT_TRUE(log.messages.empty());

    // A scene manager made from this one shares the cache.
    auto second = adopt(f.scene->createNewSceneManager(false));
    EXPECT_EQ(second->getMesh(name), mesh);
    EXPECT_EQ(second->getMeshCache(), f.scene->getMeshCache());

    EXPECT_EQ(f.scene->getMesh(directory / "missing.tmesh"), nullptr);
    EXPECT_TRUE(log.saw("Could not load mesh, because file could not be opened: : "));
    const io::path unsupported = directory.write("thing.unknown", "x");
    EXPECT_EQ(f.scene->getMesh(unsupported), nullptr);
    EXPECT_TRUE(log.saw("Could not load mesh, file format seems to be unsupported: "));
    EXPECT_EQ(f.scene->getMesh(static_cast<io::IReadFile*>(nullptr)), nullptr);
}

TEST(SceneManager, PassesRunInOrderWithTransparentNodesFarToNear)
{
    test::SceneFixture f;
    std::vector<u32> passes;
    std::vector<s32> transparentOrder;
    TestNode* everywhere = f.addNode();
    // Listed out of drawing order, so the order seen below comes from the manager and not from
    // registration.
    everywhere->passes = {RENDER_PASS_TRANSPARENT_EFFECT,
                          RENDER_PASS_SHADOW,
                          RENDER_PASS_TRANSPARENT,
                          RENDER_PASS_SOLID,
                          RENDER_PASS_SKY_BOX,
                          RENDER_PASS_LIGHT,
                          RENDER_PASS_CAMERA};
    everywhere->onRender = [&](TestNode&) { passes.push_back(f.scene->getSceneNodeRenderPass()); };
    // Depths 3, 9, 1 and 7 are added unsorted, and drawing far to near gives 9, 7, 3, 1.
    for (s32 id : {3, 9, 1, 7})
    {
        TestNode* node = f.addNode(nullptr, id, core::vector3df(0, 0, f32(id)));
        node->passes = {RENDER_PASS_TRANSPARENT};
        node->onRender = [&](TestNode& self) { transparentOrder.push_back(self.getId()); };
    }
    f.scene->drawAll();
    // Pass 64 runs between 8 and 16, so drawing order is not the order of the pass values.
    EXPECT_EQ(passes, (std::vector<u32>{1, 2, 4, 8, 64, 16, 32}));
    EXPECT_EQ(transparentOrder, (std::vector<s32>{9, 7, 3, 1}));
    EXPECT_EQ(f.scene->getSceneNodeRenderPass(), RENDER_PASS_NONE);
    EXPECT_EQ(f.driver->stencilFills, 1u);
    EXPECT_TRUE(f.driver->lastStencilClear);

    // The lists are empty again: the next frame draws each node once more, no more.
    passes.clear();
    f.scene->drawAll();
    EXPECT_EQ(passes.size(), 7u);
}

TEST(SceneManager, RegistrationChoosesListsByCodeAndMaterial)
{
    test::SceneFixture f;
    std::vector<std::pair<s32, u32>> drawn;
    auto record = [&](TestNode& node) { drawn.emplace_back(node.getId(), f.scene->getSceneNodeRenderPass()); };
    TestNode* automaticTransparent = f.addNode(nullptr, 1);
    automaticTransparent->materials.resize(2);
    // One transparent material among the two is enough to move the whole node to the transparent
    // list.
    automaticTransparent->materials[1].MaterialType = 12;
    automaticTransparent->passes = {RENDER_PASS_AUTOMATIC};
    automaticTransparent->onRender = record;
    TestNode* automaticSolid = f.addNode(nullptr, 2);
    automaticSolid->passes = {RENDER_PASS_AUTOMATIC};
    automaticSolid->onRender = record;
    TestNode* nothing = f.addNode(nullptr, 3);
    // 0 and 128 name no pass and add no entry, so only the automatic request takes effect and node
    // 3 is drawn once.
    nothing->passes = {ERenderPass(0), ERenderPass(128), RENDER_PASS_AUTOMATIC};
    nothing->onRender = record;
    EXPECT_EQ(f.scene->registerForRenderPass(nothing, ERenderPass(128)), 0u);
    EXPECT_EQ(f.scene->registerForRenderPass(nothing, RENDER_PASS_NONE), 0u);
    f.scene->drawAll();
    // Both solid nodes are drawn first in pass 8, then node 1 in pass 16, though it was added
    // before them.
    EXPECT_EQ(drawn, (std::vector<std::pair<s32, u32>>{{2, 8}, {3, 8}, {1, 16}}));
}

TEST(SceneManager, ActiveCameraRendersBeforeTheWalkAndAgainInItsPass)
{
    test::SceneFixture f;
    ICameraSceneNode* camera = f.scene->addCameraSceneNode();
    // The last argument keeps this camera from becoming the active one.
    ICameraSceneNode* other =
        f.scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 100), -1, false);
    EXPECT_EQ(f.scene->getActiveCamera(), camera);
    EXPECT_EQ(f.scene->registerForRenderPass(camera, RENDER_PASS_CAMERA), 1u);
    // A second registration of the same camera adds nothing and returns 0.
    EXPECT_EQ(f.scene->registerForRenderPass(camera, RENDER_PASS_CAMERA), 0u);
    (void)other;

    // An invisible active camera is still registered and drawn, but its animators do not run.
    camera->setVisible(false);
    auto animator = makeRef<TestAnimator>();
    camera->addAnimator(animator.get());
    // A zero matrix cannot come from the camera, so the final check fails unless the camera really
    // set its view.
    f.driver->transforms[video::TRANSFORM_VIEW] = core::matrix4::zero();
    f.scene->drawAll();
    EXPECT_EQ(animator->runs, 0u);
    EXPECT_EQ(f.driver->transforms[video::TRANSFORM_VIEW], camera->getViewMatrix());
}

TEST(SceneManager, LightsAreTheNearestTheDriverAllowsUnlessAManagerChooses)
{
    test::SceneFixture f;
    f.driver->maxLights = 3;
    std::vector<s32> rendered;
    for (s32 id = 0; id < 6; ++id)
    {
        // Squared distances 100, 81, ..., 25 less half the squared extent (12): a large light 0 (extent 20 on
        // each axis) counts as nearest, 100 - 600.
        TestNode* light = f.addNode(nullptr, id, core::vector3df(f32(10 - id), 0, 0));
        light->passes = {RENDER_PASS_LIGHT};
        if (id == 0)
            light->box = core::box3df(-10, -10, -10, 10, 10, 10);
        light->onRender = [&](TestNode& self) { rendered.push_back(self.getId()); };
    }
    f.scene->setAmbientLight(video::SColorf(0.1f, 0.2f, 0.3f));
    f.scene->drawAll();
    // With a limit of 3 the nearest come first: light 0 at 100 - 600 = -500, light 5 at 25 - 6 =
    // 19, light 4 at 36 - 6 = 30. Light 3 at 49 - 6 = 43 is left out.
    EXPECT_EQ(rendered, (std::vector<s32>{0, 5, 4}));
    EXPECT_EQ(f.driver->ambient, video::SColorf(0.1f, 0.2f, 0.3f));

    struct Manager : ILightManager
    {
        void beforeRender(core::array<RefPtr<ISceneNode>>& lights) override
        {
            calls.push_back("frame " + std::to_string(lights.size()));
            // The array is the scene manager's working list, passed by reference, so erasing light
            // 0 keeps it from being drawn.
            lights.erase(0);
        }
        void afterRender() override { calls.push_back("end"); }
        void beforeRenderPass(ERenderPass pass) override { calls.push_back("pass " + std::to_string(pass)); }
        void afterRenderPass(ERenderPass pass) override { calls.push_back("done " + std::to_string(pass)); }
        void beforeNodeRender(ISceneNode*) override { calls.push_back("node"); }
        void afterNodeRender(ISceneNode*) override { calls.push_back("node done"); }
        std::vector<std::string> calls;
    };
    auto manager = makeRef<Manager>();
    f.scene->setLightManager(manager.get());
    rendered.clear();
    TestNode* solid = f.addNode();
    solid->passes = {RENDER_PASS_SOLID};
    f.scene->drawAll();
    // With a light manager the driver's limit of 3 no longer applies, and the lights keep their
    // order of registration.
    EXPECT_EQ(rendered, (std::vector<s32>{1, 2, 3, 4, 5}));
    // Node calls appear in the solid pass but not in light pass 2, and the last pass goes straight
    // to "end" without a "done 32".
    EXPECT_EQ(manager->calls, (std::vector<std::string>{"frame 6", "pass 1", "done 1", "pass 2", "done 2", "pass 4",
                                                        "done 4", "pass 8", "node", "node done", "done 8", "pass 64",
                                                        "done 64", "pass 16", "done 16", "pass 32", "end"}));
}

TEST(SceneManager, OverrideMaterialIsOnOnlyInItsPasses)
{
    test::SceneFixture f;
    // A mask of passes; the manager sets Enabled afresh for each pass, so solid, between two
    // others, shows it turned on and off again.
    f.driver->overrideMaterial.EnablePasses = RENDER_PASS_SOLID;
    std::vector<bool> enabled;
    TestNode* node = f.addNode();
    node->passes = {RENDER_PASS_SKY_BOX, RENDER_PASS_SOLID, RENDER_PASS_TRANSPARENT};
    node->onRender = [&](TestNode&) { enabled.push_back(f.driver->overrideMaterial.Enabled); };
    f.scene->drawAll();
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, false}));
}

// Registered nodes are held until the frame ends, so leaving the tree midway neither skips a node
// nor leaves a dangling pointer in the lists.
TEST(SceneManager, NodesRemovedDuringTheFrameAreDrawnAndThenGone)
{
    test::SceneFixture f;
    TestNode* queued = f.addNode();
    TestNode* sibling = f.addNode();
    TestNode* victim = f.addNode();
    TestNode* survivor = f.addNode();
    std::vector<s32> drawn;
    for (TestNode* node : {queued, sibling, victim, survivor})
    {
        node->passes = {RENDER_PASS_SOLID};
        node->onRender = [&](TestNode& self) { drawn.push_back(self.getId()); };
    }
    queued->setId(1);
    sibling->setId(2);
    victim->setId(3);
    survivor->setId(4);
    // One queues itself twice; one removes a later sibling outright in its render; one clears the whole scene.
    queued->addAnimator(makeRef<TestAnimator>(
                            [&](ISceneNode* node, u32)
                            {
                                // Animators run before the passes, so the node is queued before it
                                // is drawn and must still appear.
                                f.scene->queueForDeletion(node);
                                f.scene->queueForDeletion(node);
                            })
                            .get());
    sibling->onRender = [&](TestNode& self)
    {
        drawn.push_back(self.getId());
        // The node leaves the tree while it still waits in the solid list, where it is drawn next.
        victim->remove();
    };
    survivor->onRender = [&](TestNode& self)
    {
        drawn.push_back(self.getId());
        f.scene->clear();
    };
    f.scene->drawAll();
    EXPECT_EQ(drawn, (std::vector<s32>{1, 2, 3, 4}));
    EXPECT_TRUE(f.scene->getRootSceneNode()->getChildren().empty());
    EXPECT_EQ(f.scene->getActiveCamera(), nullptr);

    // Registered outside a frame, then cleared away: the next frame draws it safely and lets it go.
    TestNode* late = f.addNode(nullptr, 5);
    late->onRender = [&](TestNode& self) { drawn.push_back(self.getId()); };
    f.scene->registerForRenderPass(late, RENDER_PASS_SOLID);
    f.scene->clear();
    drawn.clear();
    f.scene->drawAll();
    EXPECT_EQ(drawn, std::vector<s32>{5});
}

// The tree is the root with children a and c; b is under a, and the camera under b.
TEST(SceneManager, SearchesGoDepthFirstFromTheStart)
{
    test::SceneFixture f;
    TestNode* a = f.addNode(nullptr, 1);
    a->setName("Lamp");
    TestNode* b = f.addNode(a, 2);
    b->setName("lamp");
    TestNode* c = f.addNode(nullptr, 2);
    ICameraSceneNode* camera = f.scene->addCameraSceneNode(b);
    // Both b and c have id 2; going down into a first finds b.
    EXPECT_EQ(f.scene->findSceneNodeById(2), b);
    // The search includes the node it starts from.
    EXPECT_EQ(f.scene->findSceneNodeById(2, c), c);
    EXPECT_EQ(f.scene->findSceneNodeByName("lamp"), b);
    // Names are compared with case, unlike those in the mesh cache.
    EXPECT_EQ(f.scene->findSceneNodeByName("LAMP"), nullptr);
    EXPECT_EQ(f.scene->findSceneNodeByType(SCENE_NODE_ANY), f.scene->getRootSceneNode());
    EXPECT_EQ(f.scene->findSceneNodeByType(SCENE_NODE_CAMERA), camera);
    core::array<ISceneNode*> found{c};
    // Matches are appended, so the c already in the array stays in front; the camera has another
    // type and is left out.
    f.scene->findSceneNodesByType(SCENE_NODE_UNKNOWN, found);
    EXPECT_EQ(found, (core::array<ISceneNode*>{c, a, b, c}));
}

TEST(SceneManager, DeletionQueueReleasesOnceAndAtDestruction)
{
    test::SceneFixture f;
    RefPtr<ISceneNode> held(f.addNode());
    f.scene->queueForDeletion(held.get());
    f.scene->queueForDeletion(nullptr);
    // The node has left the tree before the queue is worked off; the removal must cope and release
    // the queue's reference once.
    held->remove();
    f.scene->drawAll();
    EXPECT_EQ(held->getReferenceCount(), 1);

    RefPtr<ISceneNode> kept(f.addNode());
    f.scene->queueForDeletion(kept.get());
    // Destroying the manager without a further frame must still work off the queue and detach the
    // node from the root.
    f.scene = nullptr;
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 1);
}

TEST(SceneManager, CloningTheSceneCopiesRootAndChildren)
{
    test::SceneFixture f;
    f.scene->getRootSceneNode()->setName("world");
    f.scene->addCameraSceneNode(nullptr, core::vector3df(1, 2, 3));
    auto animator = makeRef<TestAnimator>();
    f.scene->getRootSceneNode()->addAnimator(animator.get());
    // Copied nodes must point to the new manager. The copy has no active camera, although the
    // original's camera is active.
    auto copy = adopt(f.scene->createNewSceneManager(true));
    ISceneNode* root = copy->getRootSceneNode();
    EXPECT_STREQ(root->getName(), "world");
    EXPECT_EQ(root->getSceneManager(), copy.get());
    ASSERT_EQ(root->getChildren().size(), 1u);
    ISceneNode* camera = *root->getChildren().begin();
    EXPECT_EQ(camera->getSceneManager(), copy.get());
    EXPECT_EQ(camera->getPosition(), core::vector3df(1, 2, 3));
    EXPECT_EQ(root->getAnimators().size(), 1u);
    EXPECT_EQ(copy->getActiveCamera(), nullptr);
}

TEST(SceneManager, DrawAllWithoutDriverDoesNothing)
{
    auto fileSystem = adopt(io::createFileSystem());
    auto scene = adopt(createSceneManager(nullptr, fileSystem.get()));
    auto animator = makeRef<TestAnimator>();
    scene->getRootSceneNode()->addAnimator(animator.get());
    scene->drawAll();
    // Without a driver the frame stops before any animator runs.
    EXPECT_EQ(animator->runs, 0u);
    EXPECT_EQ(scene->getMeshTools(), nullptr);
}

TEST(SceneManager, MeshNodesAndGeneratedMeshes)
{
    test::SceneFixture f;
    // A null mesh is refused unless the last argument allows it, as in the call with true below.
    EXPECT_EQ(f.scene->addMeshSceneNode(nullptr), nullptr);
    EXPECT_EQ(f.scene->addAnimatedMeshSceneNode(nullptr), nullptr);
    IMeshSceneNode* empty = f.scene->addMeshSceneNode(nullptr, nullptr, 4, core::vector3df(0, 0, 0),
                                                      core::vector3df(0, 0, 0), core::vector3df(1, 1, 1), true);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getParent(), f.scene->getRootSceneNode());
    EXPECT_EQ(empty->getReferenceCount(), 1);

    // Generated meshes are cached by name, whatever the later arguments.
    IAnimatedMesh* sphere = f.scene->addSphereMesh("ball", 2);
    ASSERT_NE(sphere, nullptr);
    // Found by name alone: the radius 7 is ignored and the sphere of radius 2 comes back.
    EXPECT_EQ(f.scene->addSphereMesh("ball", 7), sphere);
    EXPECT_EQ(sphere->getFrameCount(), 1u);
    EXPECT_NEAR(sphere->getBoundingBox().MaxEdge.Y, 2, 1e-4);

    // A static mesh node holds frame 0, not the cached mesh: that counts as use.
    IMesh* frame = sphere->getMesh(0);
    f.scene->addMeshSceneNode(frame);
    f.scene->addArrowMesh("arrow", video::SColor(0xFFFF0000), video::SColor(0xFF00FF00), 4, 8, 1, 0.6f, 0.05f, 0.3f);
    ASSERT_EQ(f.scene->getMeshCache()->getMeshCount(), 2u);
    f.scene->getMeshCache()->clearUnusedMeshes();
    // Only the arrow goes, as nothing outside the cache holds it or its frame.
    EXPECT_EQ(f.scene->getMeshCache()->getMeshCount(), 1u);
    EXPECT_EQ(f.scene->getMeshCache()->getMeshByName("ball"), sphere);

    auto skinned = adopt(f.scene->createSkinnedMesh());
    EXPECT_NE(skinned, nullptr);
}

TEST(SceneManager, FlyCircleStartTimeIsASignedOffset)
{
    // Half a turn gives 0.5 * 2 * pi / 0.001 = 3141.59, cut to 3141. A negative speed or a
    // negative position turns the offset negative.
    EXPECT_EQ(CSceneManager::flyCircleStartTime(1000, 0.001f, 0.5f), 1000u + 3141u);
    EXPECT_EQ(CSceneManager::flyCircleStartTime(1000, -0.001f, 0.5f), 1000u - 3141u);
    // The unsigned subtraction wraps below zero: 10 - 3141 gives 4294964165.
    EXPECT_EQ(CSceneManager::flyCircleStartTime(10, 0.001f, -0.5f), 10u - 3141u);
    // A speed of zero gives no offset instead of a division by zero.
    EXPECT_EQ(CSceneManager::flyCircleStartTime(1000, 0.0f, 0.25f), 1000u);
    EXPECT_EQ(CSceneManager::flyCircleStartTime(1000, 0.0f, 0.0f), 1000u);
}

} // namespace
} // namespace kel::scene
