/*
 * Checks that scene nodes and their animators keep their state when copied, and stay callable once
 * their manager is gone. A node is reduced to a list of strings, so two nodes compare with plain
 * vector equality and a mismatch prints readable lines. Two tests build the same scene and compare
 * these lists, one after a save and load, the other after cloning each top-level node. The last
 * test takes references to nodes and to the manager's helper objects, releases the manager and
 * then calls into what is left.
 */
#include "AnimatorTesting.h"
#include "kel/scene/IAnimatedMeshSceneNode.h"
#include "kel/scene/IBillboardSceneNode.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ICollisionManager.h"
#include "kel/scene/ICollisionResponseAnimator.h"
#include "kel/scene/IDummyTransformationSceneNode.h"
#include "kel/scene/ILightSceneNode.h"
#include "kel/scene/IMeshGenerator.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/ISceneLoader.h"
#include "kel/scene/ISceneNodeAnimatorFactory.h"
#include "kel/scene/ISceneNodeFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kel::scene
{
namespace
{

using core::vector3df;

/// What a node is made of in a scene file: its type, its attributes and those of each animator.
std::vector<std::string> portrait(const ISceneNode& node)
{
    std::vector<std::string> lines = test::describe(*test::attributesOf(node));
    // The type goes in front of the attributes, so two kinds of node with equal attributes still
    // compare unequal.
    lines.insert(lines.begin(), std::to_string(node.getType()));
    for (const auto& animator : node.getAnimators())
    {
        // This line also marks where one animator's attributes end and the next one's begin, so
        // the order of the animators counts in a comparison.
        lines.push_back("animator " + std::to_string(animator->getType()));
        for (const std::string& line : test::describe(*test::attributesOf(*animator)))
            lines.push_back(line);
    }
    return lines;
}

/// A scene of every node kind and every animator of this subsystem, each away from its defaults.
void buildScene(test::LightFixture& f)
{
    ISceneManager& scene = *f.scene;
    ILightSceneNode* light =
        scene.addLightSceneNode(nullptr, vector3df(1, 2, 3), video::SColorf(1, 0.5f, 0.25f, 1), 70);
    light->setLightType(video::LIGHT_SPOT);
    light->getLightData().OuterCone = 30;
    IBillboardSceneNode* billboard = scene.addBillboardSceneNode(nullptr, core::dimension2df(4, 8), vector3df(5, 0, 0));
    billboard->setSize(8, 4, 6);
    billboard->setColor(video::SColor(0xFF102030), video::SColor(0x80405060));
    IDummyTransformationSceneNode* dummy = scene.addDummyTransformationSceneNode(nullptr, 12);
    // Nesting this node under the dummy gives the scene a second level, so the tests also cover
    // children of children.
    ISceneNode* empty = scene.addEmptySceneNode(dummy, 13);
    empty->setName("holder");

    const core::array<vector3df> points{vector3df(0, 0, 0), vector3df(5, 5, 5), vector3df(9, 0, 1)};
    auto attach = [](ISceneNode* node, ISceneNodeAnimator* animator)
    {
        // The node takes its own reference here, and the drop that follows gives up the one from
        // creation. After that the node alone keeps the animator alive, so the order of the two
        // calls matters.
        node->addAnimator(animator);
        animator->drop();
    };
    attach(empty, scene.createFlyCircleAnimator(vector3df(1, 0, 0), 20, 0.002f, vector3df(0, 0, 1), 0, 5));
    attach(empty, scene.createFlyStraightAnimator(vector3df(1, 1, 1), vector3df(2, 3, 4), 700, false, true));
    attach(billboard, scene.createFollowSplineAnimator(0, points, 2, 0.3f, false, true));
    attach(billboard, scene.createRotationAnimator(vector3df(0.1f, 0.2f, 0.3f)));
    attach(light, scene.createTextureAnimator({}, 40, false));
    attach(light, scene.createDeletionAnimator(100000));
    // Kept in a variable because the target flag has to be changed before attach gives up the
    // creation reference. The animator has no selector, and its target is the node it is attached
    // to.
    ICollisionResponseAnimator* collision = scene.createCollisionResponseAnimator(
        nullptr, empty, vector3df(1, 2, 3), vector3df(0, -4, 0), vector3df(0, 1, 0), 0.001f);
    collision->setAnimateTarget(false);
    attach(empty, collision);
    scene.addCameraSceneNodeFPS(nullptr, 50, 0.25f);
    scene.addCameraSceneNodeMaya(nullptr, -100, 100, 100, -1, 40);
}

// Lists each child of the root directly followed by its own children. It goes two levels deep,
// which is as deep as buildScene nests, so a deeper node added there would go uncompared.
std::vector<std::vector<std::string>> portraits(const ISceneNode& root)
{
    std::vector<std::vector<std::string>> all;
    for (const auto& child : root.getChildren())
    {
        all.push_back(portrait(*child));
        for (const auto& grandchild : child->getChildren())
            all.push_back(portrait(*grandchild));
    }
    return all;
}

TEST(NodesAndAnimators, SurviveASceneFile)
{
    test::LightFixture f;
    buildScene(f);
    test::LightFixture loaded;
    f.copySceneTo(*loaded.scene);
    const auto before = portraits(*f.scene->getRootSceneNode());
    // Light, billboard, dummy, the empty node inside it and two cameras make 6. Without this check
    // two empty lists would compare equal and the test would pass on nothing.
    ASSERT_EQ(before.size(), 6u);
    EXPECT_EQ(portraits(*loaded.scene->getRootSceneNode()), before);
}

TEST(NodesAndAnimators, SurviveAClone)
{
    test::LightFixture f;
    buildScene(f);
    ISceneNode* root = f.scene->getRootSceneNode();
    // The pointers are collected first because clone() may add the copy to the very child list
    // being walked, which would upset the iteration or clone the copies in turn.
    std::vector<ISceneNode*> originals;
    for (const auto& child : root->getChildren())
        originals.push_back(child.get());
    for (ISceneNode* original : originals)
    {
        ISceneNode* copy = original->clone();
        ASSERT_NE(copy, nullptr) << original->getType();
        // Each list starts with the node itself and then takes its direct children, so the clone
        // of the dummy must also bring a copy of the empty node it holds.
        std::vector<std::vector<std::string>> a{portrait(*original)}, b{portrait(*copy)};
        for (const auto& child : original->getChildren())
            a.push_back(portrait(*child));
        for (const auto& child : copy->getChildren())
            b.push_back(portrait(*child));
        EXPECT_EQ(b, a) << original->getType();
    }
}

/// Every node kind that the default factory makes, and the mesh nodes with a mesh, each with an animator.
std::vector<RefPtr<ISceneNode>> everyKind(ISceneManager& scene)
{
    std::vector<RefPtr<ISceneNode>> nodes;
    ISceneNodeFactory* factory = scene.getDefaultSceneNodeFactory();
    // Shadow volumes are left out, and a type for which the scene returns null is skipped, so the
    // result holds no null entries.
    for (u32 i = 0; i < factory->getCreatableSceneNodeTypeCount(); ++i)
        if (factory->getCreatableSceneNodeType(i) != SCENE_NODE_SHADOW_VOLUME)
            if (ISceneNode* node = scene.addSceneNode(factory->getCreatableSceneNodeTypeName(i)))
                nodes.emplace_back(node);
    IAnimatedMesh* hill = scene.addHillPlaneMesh("hill", core::dimension2df(10, 10), core::dimension2du(4, 4));
    nodes.emplace_back(scene.addAnimatedMeshSceneNode(hill));
    nodes.emplace_back(scene.addMeshSceneNode(hill->getMesh(0)));
    nodes.emplace_back(scene.addOctreeSceneNode(hill));
    nodes.emplace_back(scene.addWaterSurfaceSceneNode(hill->getMesh(0)));
    for (const auto& node : nodes)
    {
        // The box selector is built from the node that the collision animator then moves, so node,
        // selector and animator are tied together. Both local references end with each pass of the
        // loop.
        auto selector = adopt(scene.createTriangleSelectorFromBoundingBox(node.get()));
        auto collision = adopt(scene.createCollisionResponseAnimator(selector.get(), node.get()));
        node->addAnimator(collision.get());
        // The temporary reference lasts until the end of this statement, long enough for the node
        // to take its own. The delay of 100000 lies far beyond the times used here, so the node is
        // not removed during the test.
        node->addAnimator(adopt(scene.createDeletionAnimator(100000)).get());
    }
    return nodes;
}

TEST(NodesAndAnimators, KeptPastTheirManagerReachNothingOfIt)
{
    // These references are declared before the fixture, so they are destroyed after it and the
    // kept objects also outlive the fixture's driver and cursor.
    std::vector<RefPtr<ISceneNode>> kept;
    RefPtr<ICollisionManager> collisionManager;
    RefPtr<ISceneNodeFactory> nodeFactory;
    RefPtr<ISceneNodeAnimatorFactory> animatorFactory;
    RefPtr<ISceneLoader> sceneLoader;
    test::LightFixture f;
    {
        // A camera of another manager, active in this one, outlives its own manager.
        kept = everyKind(*f.scene);
        auto other = adopt(f.scene->createNewSceneManager());
        f.scene->setActiveCamera(other->addCameraSceneNodeFPS());
        f.frame(1000);
        f.frame(1010);
    }
    // The second manager ended with the block above while its camera is still the active one here,
    // so this frame and the mouse event below run through a camera without a manager.
    f.frame(1020);
    f.scene->postEventFromUser(f.cursor->move(core::vector2df(0.7f, 0.5f)));
    f.frame(1030);
    collisionManager = f.scene->getCollisionManager();
    nodeFactory = f.scene->getDefaultSceneNodeFactory();
    animatorFactory = f.scene->getDefaultAnimatorFactory();
    sceneLoader = f.scene->getSceneLoader(0);
    test::BufferWriteFile file("kept.kelscene");
    // Saving has to come before the manager is released. The bytes are used at the end, so that
    // the loader is refused for want of a manager and not for want of a valid file.
    ASSERT_TRUE(f.scene->saveScene(&file));
    f.scene = nullptr;

    for (const auto& node : kept)
    {
        SCOPED_TRACE(node->getType());
        EXPECT_EQ(node->getSceneManager(), nullptr);
        auto attributes = test::attributesOf(*node);
        // The node reads back its own attributes, so the values are valid and only the lack of a
        // manager is put to the test.
        node->deserializeAttributes(attributes.get());
        node->animate(1030);
        node->registerForRendering();
        node->render();
        auto copy = adopt(node->clone(nullptr, nullptr));
        for (const auto& animator : node->getAnimators())
            animator->animateNode(node.get(), 1040);
    }
    // With no manager to ask, the helpers must report nothing: a null node, a ray of length 0,
    // null from the factories and false from the loader.
    EXPECT_EQ(collisionManager->getNodeFromScreenByBox(core::vector2d<s32>(10, 10)), nullptr);
    EXPECT_EQ(collisionManager->getRayFromScreenCoordinates(core::vector2d<s32>(10, 10)).getLength(), 0);
    EXPECT_EQ(nodeFactory->addSceneNode("empty"), nullptr);
    EXPECT_EQ(animatorFactory->createSceneNodeAnimator("rotation", nullptr), nullptr);
    EXPECT_FALSE(sceneLoader->loadScene(test::readFile(file.bytes, "kept.kelscene").get(), nullptr, nullptr));
}

} // namespace
} // namespace kel::scene
