#include "scene/mesh/CSkinnedMesh.h"
#include "scene/mesh/KeyFrames.h"

#include "AllocationCounter.h"
#include "CapturingLogger.h"
#include "GeometryAssertions.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kel::scene
{
namespace
{

using test::near;

constexpr f32 Pi = 3.14159265358979f;

// Keys hold the rotation that the joint matrix applies transposed (the skeletal formats' form), so the key of a
// turn by `radians` about +Z (x towards y) is the quaternion of the opposite turn.
core::quaternion turnAboutZ(f32 radians) { return core::quaternion::fromAngleAxis(-radians, {0, 0, 1}); }

core::vector3df turned(const core::vector3df& v, f32 radians)
{
    return {v.X * std::cos(radians) - v.Y * std::sin(radians), v.X * std::sin(radians) + v.Y * std::cos(radians), v.Z};
}

video::SVertex vertexAt(f32 x, f32 y) { return video::SVertex(x, y, 0, 0, 1, 0, video::SColor(0xFFFFFFFF), 0, 0); }

// An arm along +X: the shoulder at the origin, the elbow one unit out. Both turn by a quarter turn about +Z
// from frame 0 to frame 10; only rotation keys are given, so the elbow's place comes from its bind pose.
struct Arm
{
    RefPtr<CSkinnedMesh> mesh = makeRef<CSkinnedMesh>();
    CSkinMeshBuffer* buffer = mesh->addMeshBuffer();
    SSkinJoint* shoulder = mesh->addJoint();
    SSkinJoint* elbow = mesh->addJoint(shoulder);

    Arm()
    {
        buffer->verticesStandard.push_back(vertexAt(0.5f, 0));     // upper arm
        buffer->verticesStandard.push_back(vertexAt(1.5f, 0));     // forearm
        buffer->verticesStandard.push_back(vertexAt(1.25f, 0.1f)); // both: 0.25 shoulder, 0.75 elbow
        buffer->indices = {0, 1, 2};
        shoulder->name = "shoulder";
        elbow->name = "elbow";
        elbow->localMatrix.setTranslation({1, 0, 0});
        weigh(shoulder, 0, 1.0f);
        weigh(elbow, 1, 1.0f);
        weigh(shoulder, 2, 0.25f);
        weigh(elbow, 2, 0.75f);
        for (SSkinJoint* joint : {shoulder, elbow})
        {
            mesh->addRotationKey(joint)->rotation = turnAboutZ(0);
            SRotationKeyframe* end = mesh->addRotationKey(joint);
            end->frame = 10;
            end->rotation = turnAboutZ(Pi / 2);
        }
    }
    void weigh(SSkinJoint* joint, u32 vertex, f32 strength)
    {
        SSkinWeight* weight = mesh->addWeight(joint);
        weight->vertexIndex = vertex;
        weight->strength = strength;
    }
    const video::SVertex& vertex(u32 i) const { return buffer->verticesStandard[i]; }
};

// Where the arm's vertices belong with the shoulder turned by a and the elbow by b.
core::vector3df expectedPosition(u32 vertex, f32 a, f32 b)
{
    const core::vector3df elbow = turned({1, 0, 0}, a);
    switch (vertex)
    {
    case 0:
        return turned({0.5f, 0, 0}, a);
    case 1:
        return elbow + turned({0.5f, 0, 0}, a + b);
    default:
        return turned({1.25f, 0.1f, 0}, a) * 0.25f + (elbow + turned({0.25f, 0.1f, 0}, a + b)) * 0.75f;
    }
}

TEST(SkinnedMesh, ATwoBoneArmSkinsToTheAnalyticPositions)
{
    Arm arm;
    arm.mesh->finalize();
    EXPECT_FALSE(arm.mesh->isStatic());
    EXPECT_EQ(arm.mesh->getFrameCount(), 10u);
    EXPECT_EQ(arm.mesh->getMeshType(), ANIMATED_MESH_SKINNED);

    for (s32 frame : {0, 5, 10, 3, 10})
    {
        SCOPED_TRACE(frame);
        EXPECT_EQ(arm.mesh->getMesh(frame), arm.mesh.get());
        const f32 angle = Pi / 2 * f32(frame) / 10;
        for (u32 v = 0; v < 3; ++v)
            EXPECT_TRUE(near(arm.vertex(v).position, expectedPosition(v, angle, angle), 1e-5f)) << "vertex " << v;
        // The normal (0, 1, 0) of the upper arm turns with the shoulder.
        EXPECT_TRUE(near(arm.vertex(0).normal, turned({0, 1, 0}, angle), 1e-5f));
    }
    EXPECT_TRUE(arm.mesh->getBoundingBox().isPointInside(arm.vertex(1).position));
    EXPECT_TRUE(arm.mesh->getBoundingBox().isPointInside({0, 0, 0}));
}

TEST(SkinnedMesh, ASteadyFrameAllocatesNothing)
{
    Arm arm;
    arm.mesh->finalize();
    arm.mesh->getMesh(1);
    test::AllocationCounter allocations;
    for (s32 frame = 2; frame < 10; ++frame)
        arm.mesh->getMesh(frame);
    EXPECT_EQ(allocations.count(), 0u);
}

TEST(SkinnedMesh, APoseIsReusedOnlyAfterAFullBlendWithUnchangedSettings)
{
    Arm arm;
    arm.mesh->finalize();
    arm.mesh->animateMesh(5, 0.0f); // records the frame but poses nothing
    arm.mesh->animateMesh(5, 1.0f);
    EXPECT_TRUE(near(arm.elbow->localAnimatedMatrix.getTranslation(), {1, 0, 0}));
    EXPECT_TRUE(near(arm.shoulder->localAnimatedMatrix.getRotationDegrees(), {0, 0, 45}, 1e-3f));

    arm.mesh->setInterpolationMode(INTERPOLATION_CONSTANT);
    arm.mesh->animateMesh(5, 1.0f); // now the key at or after the frame: the quarter turn
    EXPECT_TRUE(near(arm.shoulder->localAnimatedMatrix.getRotationDegrees(), {0, 0, 90}, 1e-3f));

    // Blending half way from that pose towards the pose of frame 0.
    arm.mesh->animateMesh(0, 0.5f);
    EXPECT_TRUE(near(arm.shoulder->localAnimatedMatrix.getRotationDegrees(), {0, 0, 45}, 1e-3f));
    arm.mesh->animateMesh(0, 1.0f);
    EXPECT_TRUE(near(arm.shoulder->localAnimatedMatrix.getRotationDegrees(), {0, 0, 0}, 1e-3f));
}

TEST(SkinnedMesh, TakenAnimationPlaysForMatchingNamesAndKeepsItsSourceAlive)
{
    Arm player;
    player.mesh->finalize();
    player.mesh->getMesh(10);

    RefPtr<CSkinnedMesh> keys = makeRef<CSkinnedMesh>();
    SSkinJoint* shoulder = keys->addJoint();
    shoulder->name = "shoulder";
    SRotationKeyframe* key = keys->addRotationKey(shoulder);
    key->rotation = turnAboutZ(Pi);
    key->frame = 10;
    SScaleKeyframe* scale = keys->addScaleKey(shoulder);
    scale->scale = {2, 2, 2};
    scale->frame = 10;
    keys->finalize();

    EXPECT_FALSE(player.mesh->takeAnimationFrom(keys.get())); // no "elbow" there
    keys = nullptr;
    player.mesh->getMesh(10); // the same frame poses again under the new keys
    // The shoulder makes a half turn and, with its source's scale keys, doubles; the elbow keeps its bind pose.
    EXPECT_TRUE(near(player.vertex(0).position, turned({1.0f, 0, 0}, Pi), 1e-5f));
    EXPECT_TRUE(near(player.vertex(1).position, turned({3.0f, 0, 0}, Pi), 1e-5f));
}

TEST(SkinnedMesh, HardwareSkinningRestoresTheBindPoseAndSwitchingBackSkinsAgain)
{
    Arm arm;
    arm.mesh->finalize();
    arm.mesh->getMesh(10);
    const u32 changes = arm.buffer->getChangedIdVertex();
    EXPECT_TRUE(arm.mesh->setHardwareSkinning(true));
    EXPECT_EQ(arm.vertex(1).position, core::vector3df(1.5f, 0, 0));
    EXPECT_GT(arm.buffer->getChangedIdVertex(), changes);
    arm.mesh->getMesh(10);
    EXPECT_EQ(arm.vertex(1).position, core::vector3df(1.5f, 0, 0));

    EXPECT_FALSE(arm.mesh->setHardwareSkinning(false));
    arm.mesh->getMesh(10);
    EXPECT_TRUE(near(arm.vertex(1).position, expectedPosition(1, Pi / 2, Pi / 2), 1e-5f));
}

TEST(SkinnedMesh, FinalizeDropsWeightsOutsideTheBuffersAndNormalisesTheRest)
{
    RefPtr<CSkinnedMesh> mesh = makeRef<CSkinnedMesh>();
    CSkinMeshBuffer* buffer = mesh->addMeshBuffer();
    for (u32 i = 0; i < 3; ++i)
        buffer->verticesStandard.push_back(vertexAt(f32(i), 0));
    SSkinJoint* joint = mesh->addJoint();
    auto weigh = [&](u16 bufferIndex, u32 vertex, f32 strength)
    {
        SSkinWeight* weight = mesh->addWeight(joint);
        weight->bufferIndex = bufferIndex;
        weight->vertexIndex = vertex;
        weight->strength = strength;
    };
    weigh(0, 0, 0.5f);
    weigh(0, 0, 0.5f);
    weigh(0, 0, 1.0f);
    weigh(0, 1, 0.4f);
    weigh(0, 2, 0.0f);
    weigh(0, 2, -1.0f);
    weigh(5, 0, 1.0f);
    weigh(0, 3, 1.0f);
    test::CapturingLogger log;
    mesh->finalize();
    EXPECT_TRUE(log.has("Skinned Mesh: Weight buffer id too large"));
    EXPECT_TRUE(log.has("Skinned Mesh: Weight vertex id too large"));

    ASSERT_EQ(joint->weights.size(), 4u);
    const f32 expected[] = {0.25f, 0.25f, 0.5f, 1.0f};
    for (u32 i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(joint->weights[i].strength, expected[i]);
    EXPECT_EQ(mesh->getFrameCount(), 0u);
    EXPECT_FALSE(mesh->isStatic());
    // The bad weights moved no good vertex: vertex 0 keeps its whole weight of 1 in the rest pose.
    mesh->getMesh(0);
    EXPECT_EQ(buffer->verticesStandard[0].position, core::vector3df(0, 0, 0));
    EXPECT_EQ(buffer->verticesStandard[1].position, core::vector3df(1, 0, 0));
}

TEST(SkinnedMesh, KeysAreCleanedBeforeTheLengthIsTakenAndThenCompleted)
{
    RefPtr<CSkinnedMesh> mesh = makeRef<CSkinnedMesh>();
    SSkinJoint* joint = mesh->addJoint();
    for (f32 frame : {0.0f, 10.0f, 5.0f}) // the last one is out of order and must not set the length
    {
        SPositionKeyframe* key = mesh->addPositionKey(joint);
        key->frame = frame;
        key->position = {frame, 0, 0};
    }
    for (f32 frame : {0.0f, 2.0f, 4.0f}) // equal values: the middle key goes
        mesh->addScaleKey(joint)->frame = frame;
    mesh->addRotationKey(joint)->frame = 3;
    SSkinJoint* shifted = mesh->addJoint();
    mesh->addPositionKey(shifted)->frame = -1; // shifted readers start before 0: no key goes in front
    SPositionKeyframe* later = mesh->addPositionKey(shifted);
    later->frame = 4;
    later->position = {1, 0, 0};
    mesh->finalize();

    auto frames = [](const auto& keys)
    {
        std::vector<f32> result;
        for (const auto& key : keys)
            result.push_back(key.frame);
        return result;
    };
    EXPECT_EQ(mesh->getFrameCount(), 10u);
    EXPECT_EQ(frames(joint->positionKeys), (std::vector<f32>{0, 10}));
    EXPECT_EQ(frames(joint->scaleKeys), (std::vector<f32>{0, 4, 10}));
    EXPECT_EQ(frames(joint->rotationKeys), (std::vector<f32>{0, 3, 10}));
    EXPECT_EQ(frames(shifted->positionKeys), (std::vector<f32>{-1, 4, 10}));
}

TEST(SkinnedMesh, BindMatricesFollowTheHierarchyAndTheBoxTheBuffers)
{
    RefPtr<CSkinnedMesh> mesh = makeRef<CSkinnedMesh>();
    SSkinJoint* root = mesh->addJoint();
    root->localMatrix.setTranslation({0, 2, 0});
    SSkinJoint* a = mesh->addJoint(root);
    a->localMatrix.setRotationDegrees({0, 90, 0});
    SSkinJoint* flat = mesh->addJoint(root);
    flat->localMatrix.setScale({0, 1, 1});
    core::matrix4 given;
    given.setTranslation({7, 7, 7});
    a->globalInverseMatrix = given;
    mesh->finalize();
    EXPECT_TRUE(mesh->isStatic());
    EXPECT_TRUE(near(a->globalMatrix, root->globalMatrix * a->localMatrix));
    EXPECT_EQ(a->globalInverseMatrix, given);
    EXPECT_EQ(flat->globalInverseMatrix, flat->globalMatrix); // singular: kept as it is
    core::matrix4 inverse;
    ASSERT_TRUE(root->globalMatrix.getInverse(inverse));
    EXPECT_TRUE(near(root->globalInverseMatrix, inverse));
    EXPECT_EQ(mesh->getBoundingBox(), core::box3df(0, 0, 0, 0, 0, 0));

    RefPtr<CSkinnedMesh> boxed = makeRef<CSkinnedMesh>();
    CSkinMeshBuffer* buffer = boxed->addMeshBuffer();
    buffer->verticesStandard.push_back(vertexAt(5, 1));
    buffer->verticesStandard.push_back(vertexAt(6, 2));
    boxed->finalize();
    EXPECT_EQ(boxed->getBoundingBox(), core::box3df(5, 1, 0, 6, 2, 0));
    boxed->updateBoundingBox();
    EXPECT_EQ(boxed->getBoundingBox(), core::box3df(0, 0, 0, 6, 2, 0));
}

TEST(KeyFrames, SamplingInterpolatesBetweenTheKeysAroundTheFrame)
{
    core::array<SPositionKeyframe> keys;
    keys.push_back({0, {0, 0, 0}});
    keys.push_back({10, {10, 0, 0}});
    s32 hint = -1;
    core::vector3df value(-5, -5, -5);
    sampleKeys(keys, 2.5f, INTERPOLATION_LINEAR, hint, value);
    EXPECT_EQ(value, core::vector3df(2.5f, 0, 0));
    EXPECT_EQ(hint, 1);
    sampleKeys(keys, 10, INTERPOLATION_LINEAR, hint, value);
    EXPECT_EQ(value, core::vector3df(10, 0, 0));
    sampleKeys(keys, 2.5f, INTERPOLATION_CONSTANT, hint, value);
    EXPECT_EQ(value, core::vector3df(10, 0, 0));
    sampleKeys(keys, -3, INTERPOLATION_LINEAR, hint, value);
    EXPECT_EQ(value, core::vector3df(0, 0, 0));
    value = {4, 4, 4};
    sampleKeys(keys, 11, INTERPOLATION_LINEAR, hint, value);
    EXPECT_EQ(value, core::vector3df(4, 4, 4));

    // Rotations within about 18 degrees of each other are blended linearly, without normalising.
    core::array<SRotationKeyframe> turns;
    turns.push_back({0, core::quaternion()});
    turns.push_back({2, core::quaternion(1, 0, 0, 0)});
    core::quaternion q;
    hint = -1;
    sampleKeys(turns, 1, INTERPOLATION_LINEAR, hint, q);
    EXPECT_NEAR(q.W, std::sqrt(0.5f), 1e-6f); // great arc: still unit length
    EXPECT_NEAR(q.X, std::sqrt(0.5f), 1e-6f);
}

} // namespace
} // namespace kel::scene
