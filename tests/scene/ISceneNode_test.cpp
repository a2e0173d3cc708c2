/*
 * Checks a scene node's transforms, place in the tree, saved attributes, material, animators and
 * cloning. Nodes made by the fixture are owned by the tree alone, so a plain pointer lasts only
 * while its node stays attached, and a RefPtr is taken where a test uses a node after its removal.
 * Absolute positions follow when the root is animated, so a test moves nodes, then animates, then
 * reads. Later tests edit the tree during such a walk, or clone nodes under themselves or into
 * another manager's tree.
 */
#include "GeometryAssertions.h"
#include "SceneTesting.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/video/SMaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kel::scene
{
namespace
{

using test::TestAnimator;
using test::TestNode;

std::vector<ISceneNode*> childrenOf(const ISceneNode* node)
{
    // A snapshot of plain pointers in child order, so that tests can compare whole lists; it holds
    // no references and must not outlive the nodes.
    std::vector<ISceneNode*> children;
    for (ISceneNode* child : node->getChildren())
        children.push_back(child);
    return children;
}

TEST(SceneNode, RelativeTransformationFollowsRotationThenScaleWithinTolerance)
{
    test::SceneFixture f;
    TestNode* node = f.addNode();
    node->setRotation(core::vector3df(0, 90, 0));
    const core::matrix4 turned = node->getRelativeTransformation();
    EXPECT_NEAR(turned[0], 0, 1e-6);
    // Turning by 90 degrees about Y takes +Z to +X, as z feeds x through element 8. The sines are
    // exactly 1 and −1, while the cosines in elements 0 and 10 are only near 0.
    EXPECT_EQ(turned[2], -1);
    EXPECT_EQ(turned[8], 1);
    EXPECT_NEAR(turned[10], 0, 1e-6);

    // A point through the matrix is the point scaled, then turned, then moved.
    node->setRotation(core::vector3df(30, 45, 60));
    node->setScale(core::vector3df(2, 3, 4));
    node->setPosition(core::vector3df(5, 6, 7));
    core::matrix4 rotation;
    rotation.setRotationDegrees(core::vector3df(30, 45, 60));
    // (1, 1, 1) scaled by (2, 3, 4) is (2, 3, 4), so `expected` starts after the scaling step; the
    // uneven scale makes a swapped order of turning and scaling show up.
    core::vector3df point(1, 1, 1), expected(2, 3, 4);
    rotation.rotateVect(expected);
    expected += core::vector3df(5, 6, 7);
    node->getRelativeTransformation().transformVect(point);
    EXPECT_TRUE(test::near(point, expected));

    node->setRotation(core::vector3df(0, 0, 0));
    node->setPosition(core::vector3df(0, 0, 0));
    // A scale about 5e-7 away from 1 still gives the identity, whereas one 1e-5 away is kept
    // exactly.
    node->setScale(core::vector3df(1, 1, 1.0000005f));
    EXPECT_EQ(node->getRelativeTransformation(), core::matrix4());
    node->setScale(core::vector3df(1, 1, 1.00001f));
    EXPECT_EQ(node->getRelativeTransformation()[10], 1.00001f);
}

TEST(SceneNode, AbsoluteTransformationIsParentTimesChildAndWaitsForAnimation)
{
    test::SceneFixture f;
    TestNode* parent = f.addNode(nullptr, -1, core::vector3df(10, 0, 0));
    parent->setRotation(core::vector3df(0, 90, 0));
    TestNode* child = f.addNode(parent, -1, core::vector3df(0, 0, 5));
    f.scene->getRootSceneNode()->animate(0);
    // The parent's turn carries the child's (0, 0, 5) to (5, 0, 0), and the parent's own 10 brings
    // it to 15.
    EXPECT_TRUE(test::near(child->getAbsolutePosition(), core::vector3df(15, 0, 0)));

    parent->setVisible(false);
    parent->setPosition(core::vector3df(0, 0, 0));
    f.scene->getRootSceneNode()->animate(0);
    // With the parent at the origin an updated position would be (5, 0, 0); the walk passes over
    // the hidden parent and its children, so the old position remains.
    EXPECT_TRUE(test::near(child->getAbsolutePosition(), core::vector3df(15, 0, 0)));
    EXPECT_FALSE(child->isVisibleWithParents());
    EXPECT_TRUE(child->isVisible());
}

TEST(SceneNode, TreeEditsKeepOneParentAndRefuseCycles)
{
    test::SceneFixture f;
    TestNode* a = f.addNode();
    TestNode* b = f.addNode(a);
    TestNode* c = f.addNode(a);
    TestNode* grandchild = f.addNode(b);

    // Re-adding a child moves it to the end and keeps its count.
    const s32 count = b->getReferenceCount();
    a->addChild(b);
    EXPECT_EQ(childrenOf(a), (std::vector<ISceneNode*>{c, b}));
    EXPECT_EQ(b->getReferenceCount(), count);
    b->setParent(a);
    EXPECT_EQ(childrenOf(a), (std::vector<ISceneNode*>{c, b}));

    // Null, the node itself and its ancestors are refused before anything is detached.
    a->addChild(nullptr);
    a->addChild(a);
    // a is this node's grandparent, so accepting it would close a loop and cut the branch off from
    // the root.
    grandchild->addChild(a);
    a->setParent(grandchild);
    a->setParent(a);
    EXPECT_EQ(a->getParent(), f.scene->getRootSceneNode());
    EXPECT_EQ(childrenOf(a), (std::vector<ISceneNode*>{c, b}));
    EXPECT_EQ(grandchild->getParent(), b);
    EXPECT_TRUE(grandchild->getChildren().empty());

    // Moving a subtree works and keeps the node alive through the move.
    grandchild->setParent(c);
    EXPECT_EQ(grandchild->getParent(), c);
    EXPECT_TRUE(b->getChildren().empty());
    // Without this reference the first removeChild would destroy c, and the second would be handed
    // a dangling pointer.
    RefPtr<ISceneNode> held(c);
    EXPECT_TRUE(a->removeChild(c));
    EXPECT_FALSE(a->removeChild(c));
    EXPECT_EQ(childrenOf(a), (std::vector<ISceneNode*>{b}));
}

TEST(SceneNode, DestroyedParentLeavesHeldChildDetached)
{
    test::SceneFixture f;
    TestNode* parent = f.addNode();
    RefPtr<ISceneNode> child(f.addNode(parent));
    // Drops the only reference on the parent and so destroys it. The child keeps the RefPtr's
    // reference, and its parent pointer must be cleared rather than left dangling.
    parent->remove();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getReferenceCount(), 1);
}

TEST(SceneNode, AttributesRoundTripAndMissingOnesReset)
{
    test::SceneFixture f;
    TestNode* source = f.addNode(nullptr, 7, core::vector3df(1, 2, 3));
    source->setName("lamp");
    source->setRotation(core::vector3df(10, 20, 30));
    source->setScale(core::vector3df(2, 2, 2));
    source->setVisible(false);
    source->setAutomaticCulling(CULLING_FRUSTUM_BOX | CULLING_OCCLUSION_QUERY);
    source->setDebugDataVisible(DEBUG_BOX | DEBUG_NORMALS);
    source->setIsDebugObject(true);
    auto attributes = adopt(f.fileSystem->createAttributes());
    source->serializeAttributes(attributes.get());
    EXPECT_EQ(attributes->getAttributeType("AutomaticCulling"), io::ATTRIBUTE_INT);

    TestNode* copy = f.addNode();
    copy->deserializeAttributes(attributes.get());
    EXPECT_STREQ(copy->getName(), "lamp");
    EXPECT_EQ(copy->getId(), 7);
    EXPECT_EQ(copy->getPosition(), source->getPosition());
    EXPECT_EQ(copy->getRotation(), source->getRotation());
    EXPECT_EQ(copy->getScale(), source->getScale());
    EXPECT_FALSE(copy->isVisible());
    EXPECT_EQ(copy->getAutomaticCulling(), CULLING_FRUSTUM_BOX | CULLING_OCCLUSION_QUERY);
    EXPECT_EQ(copy->isDebugDataVisible(), DEBUG_BOX | DEBUG_NORMALS);
    EXPECT_TRUE(copy->isDebugObject());
    // No walk runs in between, so deserializing has to bring the absolute transformation up to
    // date itself; directly under the root it equals the relative one.
    EXPECT_EQ(copy->getAbsoluteTransformation(), copy->getRelativeTransformation());

    attributes->clear();
    // Missing attributes read as zeros instead of leaving the node alone: the scale goes from (2,
    // 2, 2) to (0, 0, 0), not to 1, and the culling bits are lost.
    copy->deserializeAttributes(attributes.get());
    EXPECT_FALSE(copy->isVisible());
    EXPECT_EQ(copy->getScale(), core::vector3df(0, 0, 0));
    EXPECT_EQ(copy->getAutomaticCulling(), 0u);
}

TEST(SceneNode, CullingNamesGiveTheirBits)
{
    test::SceneFixture f;
    TestNode* node = f.addNode();
    const c8* const names[] = {"false", "box", "frustum_box", "frustum_sphere", "occ_query", nullptr};
    // Past "false" the bit doubles from name to name, so the value is not the name's index:
    // "occ_query" is entry 4 and gives 8.
    const u32 bits[] = {0, 1, 2, 4, 8};
    for (u32 i = 0; i < 5; ++i)
    {
        auto attributes = adopt(f.fileSystem->createAttributes());
        attributes->addEnum("AutomaticCulling", names[i], names);
        node->deserializeAttributes(attributes.get());
        EXPECT_EQ(node->getAutomaticCulling(), bits[i]) << names[i];
    }
}

TEST(SceneNode, BaseMaterialIsAScratchCopy)
{
    test::SceneFixture f;
    TestNode* node = f.addNode();
    ISceneNode* base = node;
    // The qualified call bypasses any override in TestNode. A write to the material it returns
    // must be gone by the next call and must not reach the shared IdentityMaterial.
    video::SMaterial& material = base->ISceneNode::getMaterial(0);
    material.Lighting = false;
    EXPECT_TRUE(base->ISceneNode::getMaterial(3).Lighting);
    EXPECT_TRUE(video::IdentityMaterial.Lighting);
}

TEST(SceneNode, AnimatorsAreHeldOnce)
{
    test::SceneFixture f;
    TestNode* node = f.addNode();
    auto animator = makeRef<TestAnimator>();
    node->addAnimator(animator.get());
    node->addAnimator(nullptr);
    EXPECT_EQ(animator->getReferenceCount(), 2);
    node->removeAnimator(animator.get());
    // Removing an animator that is no longer attached must not release it again, or the count
    // would drop to 0 under the test's own RefPtr.
    node->removeAnimator(animator.get());
    EXPECT_EQ(animator->getReferenceCount(), 1);
    EXPECT_TRUE(node->getAnimators().empty());
}

TEST(SceneNode, WalksSurviveAnimatorsAndNodesRemovingOthers)
{
    test::SceneFixture f;
    ISceneNode* root = f.scene->getRootSceneNode();
    TestNode* first = f.addNode();
    TestNode* second = f.addNode();
    TestNode* third = f.addNode();
    TestNode* fourth = f.addNode();
    TestNode* grandchild = f.addNode(second);
    RefPtr<TestAnimator> later = makeRef<TestAnimator>();
    // Declared before it is made, since its callback captures this variable by reference to find
    // itself.
    RefPtr<TestAnimator> selfRemoving;

    // On the first node: one animator removes itself, the next one and the animator after it; another removes
    // its own node's next sibling and its own node.
    selfRemoving = makeRef<TestAnimator>(
        [&](ISceneNode* node, u32)
        {
            // Together with the next statement this releases the node's and the test's references
            // while the callback is still running. The walk has to hold a reference of its own, or
            // the animator would be destroyed in the middle of its call.
            node->removeAnimator(selfRemoving.get());
            selfRemoving = nullptr;
            node->removeAnimator(later.get());
        });
    auto killer = makeRef<TestAnimator>(
        [&](ISceneNode* node, u32)
        {
            // Destroys the sibling the walk would visit next, along with its child, and then
            // releases the node being animated; the counters can be read afterwards because the
            // test holds them.
            second->remove();
            node->remove();
        });
    first->addAnimator(selfRemoving.get());
    first->addAnimator(later.get());
    first->addAnimator(killer.get());
    // The third node's animator moves the fourth to the end and adds a new node: the walk neither runs for
    // ever nor visits a node twice.
    auto mover = makeRef<TestAnimator>(
        [&](ISceneNode*, u32)
        {
            root->addChild(fourth);
            f.addNode();
        });
    third->addAnimator(mover.get());
    auto fourthCounter = makeRef<TestAnimator>(), grandchildCounter = makeRef<TestAnimator>();
    fourth->addAnimator(fourthCounter.get());
    grandchild->addAnimator(grandchildCounter.get());

    root->animate(0);
    EXPECT_EQ(later->runs, 0u);
    EXPECT_EQ(killer->runs, 1u);
    EXPECT_EQ(mover->runs, 1u);
    // The fourth node was moved while the walk was under way, so one visit or none is accepted,
    // but not two.
    EXPECT_LE(fourthCounter->runs, 1u);
    EXPECT_EQ(grandchildCounter->runs, 0u);
    EXPECT_EQ(childrenOf(root).size(), 3u);
    EXPECT_EQ(childrenOf(root)[0], third);
    EXPECT_EQ(childrenOf(root)[1], fourth);
}

TEST(SceneNode, CloneCopiesTheSubtreeAndSurvivesCloningIntoItself)
{
    test::SceneFixture f;
    ICameraSceneNode* camera = f.scene->addCameraSceneNode(nullptr, core::vector3df(1, 2, 3));
    camera->setName("eye");
    camera->setAutomaticCulling(CULLING_OFF);
    ICameraSceneNode* lens =
        f.scene->addCameraSceneNode(camera, core::vector3df(0, 1, 0), core::vector3df(0, 1, 9), 5, false);
    auto animator = makeRef<TestAnimator>();
    camera->addAnimator(animator.get());

    // The copy hangs under the source itself: it holds a copy of the source's one child, not of itself.
    ISceneNode* copy = camera->clone(camera);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), camera);
    EXPECT_STREQ(copy->getName(), "eye");
    EXPECT_EQ(copy->getAutomaticCulling(), u32(CULLING_OFF));
    ASSERT_EQ(copy->getChildren().size(), 1u);
    ISceneNode* lensCopy = *copy->getChildren().begin();
    EXPECT_EQ(lensCopy->getId(), 5);
    EXPECT_EQ(static_cast<ICameraSceneNode*>(lensCopy)->getTarget(), lens->getTarget());
    EXPECT_EQ(copy->getAnimators().size(), 1u);
    EXPECT_EQ(camera->getChildren().size(), 2u);
}

TEST(SceneNode, CloneForAnotherManagerStandsInThatManagersTree)
{
    // A copy stands in the tree of the manager it points to: the other manager's root when no parent is given,
    // the given parent's manager otherwise. The first manager then draws safely once the other is gone.
    test::SceneFixture f;
    ISceneNode* cube = f.scene->addCubeSceneNode();
    f.scene->addCubeSceneNode(5, cube);
    ISceneNode* holder = f.scene->addEmptySceneNode();
    {
        auto other = adopt(f.scene->createNewSceneManager(false));
        // A given parent overrides the manager passed in: in the second case `other` is passed,
        // yet the copy belongs to f.scene.
        const struct
        {
            ISceneNode* parent;
            ISceneNode* expectedParent;
            ISceneManager* expectedManager;
        } cases[] = {
            {nullptr, other->getRootSceneNode(), other.get()},
            {holder, holder, f.scene.get()},
        };
        for (const auto& c : cases)
        {
            ISceneNode* copy = cube->clone(c.parent, other.get());
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->getParent(), c.expectedParent);
            EXPECT_EQ(copy->getSceneManager(), c.expectedManager);
            ASSERT_EQ(copy->getChildren().size(), 1u);
            EXPECT_EQ((*copy->getChildren().begin())->getSceneManager(), c.expectedManager);
        }
    }
    // By now `other` is destroyed. One copy went under its root and the other under holder, so
    // this list is unchanged; drawAll then visits holder's copy, which must not point at the dead
    // manager.
    EXPECT_EQ(childrenOf(f.scene->getRootSceneNode()), (std::vector<ISceneNode*>{cube, holder}));
    f.scene->drawAll();

    // The copy of a node outside any tree stays outside, its one reference the caller's.
    auto other = adopt(f.scene->createNewSceneManager(false));
    RefPtr<ISceneNode> held(cube);
    cube->remove();
    auto looseCopy = adopt(cube->clone(nullptr, other.get()));
    ASSERT_TRUE(looseCopy);
    EXPECT_EQ(looseCopy->getParent(), nullptr);
    EXPECT_EQ(looseCopy->getSceneManager(), other.get());
}

} // namespace
} // namespace kel::scene
