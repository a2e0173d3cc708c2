/*
 * Drives mesh-showing scene nodes through time and checks frame numbers, bone poses, materials and
 * stored attributes. The animated cases build a mesh, the two-joint arm or a list of frames, put a
 * node over it, then call animate() with chosen millisecond stamps and read the outcome. A node's
 * first animate() starts its clock without moving the frame, so playback shows from the second
 * call on. Expected bone positions come from plain trigonometry in turned() and hand(),
 * independent of the matrix code being tested.
 */
#include "kel/io/IAttributes.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "scene/mesh/CSkinnedMesh.h"
#include "scene/nodes/CAnimatedMeshSceneNode.h"
#include "scene/nodes/CBoneSceneNode.h"
#include "scene/nodes/CMeshSceneNode.h"

#include "GeometryAssertions.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kel::scene
{
namespace
{

using test::near;

constexpr f32 Pi = 3.14159265358979f;

class EmptyNode : public ISceneNode
{
public:
    using ISceneNode::ISceneNode;
    void render() override {}
    const core::box3df& getBoundingBox() const override { return box_; }

private:
    core::box3df box_;
};

// An arm along +X: the shoulder at the origin and the elbow one unit out, both turning a quarter turn about
// +Z (x towards y) from frame 0 to frame 10.
RefPtr<CSkinnedMesh> arm()
{
    RefPtr<CSkinnedMesh> mesh = makeRef<CSkinnedMesh>();
    CSkinMeshBuffer* buffer = mesh->addMeshBuffer();
    buffer->verticesStandard.push_back(video::SVertex(1.5f, 0, 0, 0, 1, 0, video::SColor(0xFFFFFFFF), 0, 0));
    buffer->indices = {0, 0, 0};
    SSkinJoint* shoulder = mesh->addJoint();
    SSkinJoint* elbow = mesh->addJoint(shoulder);
    shoulder->name = "shoulder";
    elbow->name = "elbow";
    elbow->localMatrix.setTranslation({1, 0, 0});
    SSkinWeight* weight = mesh->addWeight(elbow);
    weight->strength = 1;
    for (SSkinJoint* joint : {shoulder, elbow})
    {
        mesh->addRotationKey(joint);
        SRotationKeyframe* end = mesh->addRotationKey(joint);
        end->frame = 10;
        // Joint matrices apply the key rotation transposed, so a turn from x towards y needs the
        // quaternion of the opposite angle. With +Pi / 2 the arm would swing towards -Y.
        end->rotation = core::quaternion::fromAngleAxis(-Pi / 2, {0, 0, 1});
    }
    // Has to follow the last key, because the animation length, here 10, is taken from the keys
    // present at this moment.
    mesh->finalize();
    return mesh;
}

core::vector3df turned(const core::vector3df& v, f32 radians)
{
    return {v.X * std::cos(radians) - v.Y * std::sin(radians), v.X * std::sin(radians) + v.Y * std::cos(radians), v.Z};
}

// The hand, half a unit beyond the elbow, with both joints turned by `radians`.
core::vector3df hand(f32 radians) { return turned({1, 0, 0}, radians) + turned({0.5f, 0, 0}, 2 * radians); }

TEST(AnimatedMeshSceneNode, ANodeHungOnABoneFollowsIt)
{
    RefPtr<CSkinnedMesh> mesh = arm();
    RefPtr<EmptyNode> root = makeRef<EmptyNode>();
    RefPtr<CAnimatedMeshSceneNode> node = adopt(new CAnimatedMeshSceneNode(mesh, root, nullptr, 1, {0, 0, 5}));
    IBoneSceneNode* elbow = node->getJointNode("elbow");
    ASSERT_NE(elbow, nullptr);
    // The cast selects the lookup by number: a literal 0 converts equally well to a null name
    // pointer, which would make the call ambiguous.
    EXPECT_EQ(node->getJointNode(u32(0))->getParent(), node.get());
    EXPECT_EQ(elbow->getParent(), node->getJointNode(u32(0)));
    EXPECT_EQ(node->getJointNode("wrist"), nullptr);
    RefPtr<EmptyNode> hung = adopt(new EmptyNode(elbow, nullptr, 2, {0.5f, 0, 0}));

    root->animate(1000); // the first animation does not move the frame
    EXPECT_EQ(node->getFrameNr(), 0);
    EXPECT_TRUE(near(hung->getAbsolutePosition(), hand(0) + core::vector3df(0, 0, 5)));
    root->animate(1200); // 25 frames a second: frame 5, an eighth turn each
    EXPECT_EQ(node->getFrameNr(), 5);
    // The shoulder's 45 degrees put the elbow at about (0.707, 0.707). The forearm stands at 90
    // degrees in all and adds (0, 0.5), so the child ends near (0.707, 1.207, 5).
    EXPECT_TRUE(near(hung->getAbsolutePosition(), hand(Pi / 4) + core::vector3df(0, 0, 5), 1e-5f));

    // With the bones in control, turning the shoulder by hand carries the elbow and what hangs on it.
    node->setJointMode(JOINT_MODE_CONTROL);
    node->getJointNode("shoulder")->setRotation({0, 0, 180});
    root->animate(1240);
    // 40 ms more would bring the joints to frame 6, but in this mode the bones keep their own
    // rotations and the elbow stays at Pi / 4. The shoulder goes from Pi / 4 to Pi, so the earlier
    // hand is turned by the difference.
    EXPECT_TRUE(near(hung->getAbsolutePosition(), turned(hand(Pi / 4), Pi - Pi / 4) + core::vector3df(0, 0, 5), 1e-4f));
}

TEST(AnimatedMeshSceneNode, BonesTakeTheJointsPoseSoThatTheirMatrixIsTheJoints)
{
    RefPtr<CSkinnedMesh> mesh = arm();
    RefPtr<CAnimatedMeshSceneNode> node = adopt(new CAnimatedMeshSceneNode(mesh, nullptr, nullptr, 1));
    ASSERT_NE(node->getJointNode(u32(0)), nullptr);
    // A half turn about X (diagonal 1, -1, -1) is a rotation of 180 degrees with scale 1, not a mirror too.
    core::matrix4 halfTurn;
    // The two minus signs cancel in the determinant, which is +1. Taking them for scale would give
    // (1, -1, -1) and fail the scale check below.
    halfTurn.setScale({1, -1, -1});
    halfTurn.setTranslation({0, 2, 0});
    mesh->getAllJoints()[1]->localAnimatedMatrix = halfTurn;
    core::array<RefPtr<IBoneSceneNode>> bones;
    // The list runs parallel to the joints; a null entry, here for joint 0, means there is no node
    // to write to.
    bones.push_back(nullptr);
    bones.push_back(node->getJointNode(1));
    mesh->copyJointsToNodes(bones);
    EXPECT_TRUE(near(bones[1]->getScale(), {1, 1, 1}));
    EXPECT_TRUE(near(bones[1]->getRelativeTransformation(), halfTurn));
}

TEST(AnimatedMeshSceneNode, ACloneHasBonesOfItsOwnAndPlaysOnWithoutItsSource)
{
    RefPtr<CSkinnedMesh> mesh = arm();
    RefPtr<EmptyNode> root = makeRef<EmptyNode>();
    auto* source = new CAnimatedMeshSceneNode(mesh, root, nullptr, 1);
    source->drop(); // the root holds it
    ASSERT_NE(source->getJointNode(1), nullptr);
    root->animate(0);
    root->animate(120);
    auto* copy = static_cast<CAnimatedMeshSceneNode*>(source->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), root.get());
    IBoneSceneNode* bone = copy->getJointNode(1);
    ASSERT_NE(bone, nullptr);
    EXPECT_NE(bone, source->getJointNode(1));
    EXPECT_EQ(bone->getParent()->getParent(), copy);
    EXPECT_TRUE(near(bone->getRotation(), source->getJointNode(1)->getRotation()));

    source->remove();
    root->animate(200); // the copy's first: its frame stays at the source's 3
    root->animate(240);
    EXPECT_EQ(copy->getFrameNr(), 4);
    // Frame 4 of 10 turns the shoulder by 0.4 * Pi / 2 = Pi / 5. The elbow's own turn does not
    // move its origin, which lies near (0.809, 0.588, 0).
    EXPECT_TRUE(near(copy->getJointNode(1)->getAbsolutePosition(), turned({1, 0, 0}, Pi / 5), 1e-5f));
}

TEST(AnimatedMeshSceneNode, RemovingABoneTakesTheBonesBelowItOutOfTheJointList)
{
    RefPtr<CSkinnedMesh> mesh = arm();
    RefPtr<CAnimatedMeshSceneNode> node = adopt(new CAnimatedMeshSceneNode(mesh, nullptr, nullptr, 1));
    IBoneSceneNode* shoulder = node->getJointNode(u32(0));
    // The elbow goes with the shoulder, so both entries in the joint list must become null;
    // otherwise the next animate() would write through a stale pointer.
    ASSERT_TRUE(node->removeChild(shoulder));
    EXPECT_EQ(node->getJointNode(u32(0)), nullptr);
    EXPECT_EQ(node->getJointNode(1), nullptr);
    node->animate(0);
    node->animate(100); // nothing left to write into

    // Another mesh takes the old bones away with it.
    RefPtr<CAnimatedMeshSceneNode> other = adopt(new CAnimatedMeshSceneNode(mesh, nullptr, nullptr, 1));
    // Called for its effect: the bones must exist before setMesh() can take them away.
    other->getJointNode(u32(0));
    RefPtr<CFrameListMesh> plain = makeRef<CFrameListMesh>(makeRef<CMesh>().get());
    other->setMesh(plain);
    EXPECT_TRUE(other->getChildren().empty());
    EXPECT_EQ(other->getJointCount(), 0u);
}

RefPtr<CFrameListMesh> frames(u32 count)
{
    RefPtr<CMesh> frame = makeRef<CMesh>();
    frame->addMeshBuffer(makeRef<CMeshBuffer<video::SVertex>>());
    RefPtr<CFrameListMesh> mesh = makeRef<CFrameListMesh>();
    for (u32 i = 0; i < count; ++i)
        mesh->addMesh(frame);
    return mesh;
}

struct CountingCallback : IAnimationFinishedCallback
{
    u32 calls = 0;
    void animationFinished(IAnimatedMeshSceneNode*) override { ++calls; }
};

TEST(AnimatedMeshSceneNode, FramesAdvanceWrapAndStopWithinTheRange)
{
    RefPtr<CFrameListMesh> mesh = frames(30);
    RefPtr<CAnimatedMeshSceneNode> node = adopt(new CAnimatedMeshSceneNode(mesh, nullptr, nullptr, 1));
    EXPECT_EQ(node->getEndFrame(), 29);
    EXPECT_FLOAT_EQ(node->getAnimationSpeed(), 25);
    EXPECT_EQ(node->getMaterialCount(), 1u);
    // The ends may come in either order and are stored as 5 and 20; the frame set afterwards is
    // clamped from 100 to 20.
    node->setFrameLoop(20, 5);
    EXPECT_EQ(node->getStartFrame(), 5);
    EXPECT_EQ(node->getEndFrame(), 20);
    node->setCurrentFrame(100);
    EXPECT_EQ(node->getFrameNr(), 20);
    node->setFrameLoop(-4, 100);
    EXPECT_EQ(node->getEndFrame(), 29);

    node->setFrameLoop(0, 10);
    node->setCurrentFrame(9);
    node->animate(0); // no earlier time: nothing elapses, even at time 0
    node->animate(100);
    // 100 ms add 2.5 frames: 9 + 2.5 = 11.5 passes the end at 10 and wraps by the range length to
    // 1.5.
    EXPECT_FLOAT_EQ(node->getFrameNr(), 1.5f);
    node->setAnimationSpeed(-25);
    node->setCurrentFrame(1);
    node->animate(200);
    // Backwards, the same step gives 1 - 2.5 = -1.5, which wraps up by 10 to 8.5.
    EXPECT_FLOAT_EQ(node->getFrameNr(), 8.5f);

    RefPtr<CountingCallback> callback = makeRef<CountingCallback>();
    node->setAnimationEndCallback(callback);
    node->setLoopMode(false);
    node->setAnimationSpeed(25);
    // 400 ms would carry 8.5 to 18.5; without looping the frame stops at 10 and the callback
    // fires.
    node->animate(600);
    EXPECT_EQ(node->getFrameNr(), 10);
    EXPECT_EQ(callback->calls, 1u);
    // A repeated time stamp lets nothing elapse and stays silent. The 40 ms after it run into the
    // end again and fire once more, so the callback reports more than the first arrival.
    node->animate(600);
    EXPECT_EQ(callback->calls, 1u);
    node->animate(640);
    EXPECT_EQ(callback->calls, 2u);
}

TEST(AnimatedMeshSceneNode, AttributesKeepTheStoredRangeAndSpeed)
{
    RefPtr<CFrameListMesh> mesh = frames(30);
    RefPtr<CAnimatedMeshSceneNode> node = adopt(new CAnimatedMeshSceneNode(mesh, nullptr, nullptr, 1));
    node->setAnimationSpeed(-50);
    node->setFrameLoop(4, 12);
    node->setLoopMode(false);
    RefPtr<io::IAttributes> attributes = adopt(io::createAttributes());
    node->serializeAttributes(attributes);
    // Despite its name, the attribute holds frames per millisecond: -50 / 1000 = -0.05.
    EXPECT_FLOAT_EQ(attributes->getFloat("FramesPerSecond"), -0.05f);

    // A fresh node has the range 0 to 29, 25 frames a second and looping on, so the values checked
    // below must come from the attributes.
    RefPtr<CAnimatedMeshSceneNode> loaded = adopt(new CAnimatedMeshSceneNode(mesh, nullptr, nullptr, 1));
    loaded->deserializeAttributes(attributes);
    EXPECT_EQ(loaded->getStartFrame(), 4);
    EXPECT_EQ(loaded->getEndFrame(), 12);
    EXPECT_FLOAT_EQ(loaded->getAnimationSpeed(), -50);
    EXPECT_EQ(loaded->getFrameNr(), 12); // backwards play starts at the end
    EXPECT_FALSE(loaded->getLoopMode());
}

TEST(BoneSceneNode, KeepsItsAttributesAndLeavesItsOwnUpdateToTheMeshNode)
{
    RefPtr<CBoneSceneNode> bone = makeRef<CBoneSceneNode>(nullptr, nullptr, 0, 3, nullptr);
    EXPECT_STREQ(bone->getBoneName(), "");
    EXPECT_EQ(bone->getType(), SCENE_NODE_UNKNOWN);
    EXPECT_EQ(bone->clone(), nullptr);
    EXPECT_TRUE(bone->setAnimationMode(BONE_ANIMATION_MODE_UNANIMATED));
    RefPtr<io::IAttributes> attributes = adopt(io::createAttributes());
    bone->serializeAttributes(attributes);
    EXPECT_STREQ(attributes->getEnum("AnimationMode"), "unanimated");

    RefPtr<CBoneSceneNode> loaded = makeRef<CBoneSceneNode>(nullptr, nullptr, 0, 0, "x");
    loaded->deserializeAttributes(attributes);
    EXPECT_EQ(loaded->getBoneIndex(), 3u);
    EXPECT_EQ(loaded->getAnimationMode(), BONE_ANIMATION_MODE_UNANIMATED);
    attributes->clear();
    loaded->deserializeAttributes(attributes); // no mode given: the mode stays
    EXPECT_EQ(loaded->getAnimationMode(), BONE_ANIMATION_MODE_UNANIMATED);

    RefPtr<EmptyNode> child = adopt(new EmptyNode(bone, nullptr, 1));
    RefPtr<EmptyNode> grandchild = adopt(new EmptyNode(child, nullptr, 2, {0, 1, 0}));
    bone->setScale({5, 5, 5});
    bone->setPosition({2, 0, 0});
    // Does not refresh the bone's absolute matrix, so the position still reads as the origin
    // although {2, 0, 0} was set.
    bone->animate(10);
    EXPECT_EQ(bone->getAbsolutePosition(), core::vector3df(0, 0, 0));
    bone->updateAbsoluteTransformationOfChildren();
    // {0, 1, 0} scaled by 5 and moved 2 along X gives {2, 5, 0}; the update reaches past the
    // direct children.
    EXPECT_EQ(grandchild->getAbsolutePosition(), core::vector3df(2, 5, 0));
    EXPECT_EQ(bone->getBoundingBox(), core::box3df(-1, -1, -1, 1, 1, 1));
}

TEST(MeshSceneNode, CopiesMaterialsAndClonesThem)
{
    RefPtr<CMeshBuffer<video::SVertex>> buffer = makeRef<CMeshBuffer<video::SVertex>>();
    buffer->getMaterial().Shininess = 2;
    RefPtr<CMesh> mesh = makeRef<CMesh>();
    mesh->addMeshBuffer(buffer);
    RefPtr<CMeshSceneNode> node = adopt(new CMeshSceneNode(mesh, nullptr, nullptr, 4));
    EXPECT_EQ(node->getType(), SCENE_NODE_MESH);
    ASSERT_EQ(node->getMaterialCount(), 1u);
    node->getMaterial(0).Shininess = 7;
    EXPECT_EQ(buffer->getMaterial().Shininess, 2);
    node->setReadOnlyMaterials(true);
    node->getMaterial(0).Shininess = 9; // a scratch copy
    EXPECT_EQ(buffer->getMaterial().Shininess, 2);
    node->setReadOnlyMaterials(false);

    RefPtr<ISceneNode> copy = adopt(node->clone());
    // 7 and not 9, because the write in read-only mode never reached the node's stored material;
    // and not 2, because the clone takes the node's materials instead of the mesh's.
    EXPECT_EQ(copy->getMaterial(0).Shininess, 7);
    node->setMesh(mesh); // taking the mesh again copies its materials anew
    EXPECT_EQ(node->getMaterial(0).Shininess, 2);
    EXPECT_EQ(node->getBoundingBox(), mesh->getBoundingBox());
}

} // namespace
} // namespace kel::scene
