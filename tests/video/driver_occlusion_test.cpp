/*
 * Tests the list of occlusion queries a driver keeps for scene nodes: which nodes get an entry,
 * how the entry and the node's culling bit come and go together, when an old entry is removed and
 * what a run draws. Calls go in through the interface, and the recording driver then shows the
 * materials, transforms and vertex lists that reached it. The recordings add up until a test
 * clears them, so the counts depend on the order of calls.
 */
#include "DriverTesting.h"
#include "scene/nodes/CAnimatedMeshSceneNode.h"
#include "scene/nodes/CMeshSceneNode.h"

#include <gtest/gtest.h>

namespace kel::video
{
namespace
{

using test::RecordingDriver;
using test::TestMesh;
using test::TestMeshBuffer;

struct OcclusionQueries : ::testing::Test
{
    OcclusionQueries()
    {
        for (auto* mesh : {first.get(), second.get()})
            for (int i = 0; i < 2; ++i)
            {
                auto buffer = makeRef<TestMeshBuffer>(3, 3);
                // Shininess 1 and 2 mark the two buffers of a mesh, so that recorded materials can
                // be traced back to them.
                buffer->material.Shininess = f32(i + 1);
                mesh->buffers.push_back(buffer);
            }
    }

    RefPtr<RecordingDriver> driver = makeRef<RecordingDriver>();
    IVideoDriver& d = *driver;
    RefPtr<TestMesh> first = makeRef<TestMesh>();
    RefPtr<TestMesh> second = makeRef<TestMesh>();
};

TEST_F(OcclusionQueries, NodesWithoutAMeshGetNone)
{
    auto light = makeRef<test::TestPlainNode>();
    d.addOcclusionQuery(light.get());
    d.addOcclusionQuery(nullptr, first.get());
    auto empty = makeRef<scene::CMeshSceneNode>(nullptr, nullptr, nullptr, -1);
    d.addOcclusionQuery(empty.get());
    EXPECT_EQ(driver->queryCount(), 0u);
    // A refused node must keep its culling mode: the query bit without an entry would wait for a
    // result that no query delivers.
    EXPECT_EQ(light->getAutomaticCulling(), u32(scene::CULLING_BOX));
}

TEST_F(OcclusionQueries, NodesGiveTheirMeshAndGetTheCullingBit)
{
    auto node = makeRef<scene::CMeshSceneNode>(first.get(), nullptr, nullptr, -1);
    d.addOcclusionQuery(node.get());
    ASSERT_EQ(driver->queryCount(), 1u);
    EXPECT_EQ(driver->queryMesh(0), first.get());
    EXPECT_EQ(node->getAutomaticCulling(), u32(scene::CULLING_BOX | scene::CULLING_OCCLUSION_QUERY));

    d.addOcclusionQuery(node.get(), second.get());
    ASSERT_EQ(driver->queryCount(), 1u) << "one entry a node";
    EXPECT_EQ(driver->queryMesh(0), second.get());
    // The two references are the fixture's and the node's; an entry that still held the replaced
    // mesh would make it three.
    EXPECT_EQ(first->getReferenceCount(), 2) << "the node's; the entry dropped its own";

    auto animated = makeRef<test::TestAnimatedMesh>(first.get());
    auto animatedNode = makeRef<scene::CAnimatedMeshSceneNode>(animated.get(), nullptr, nullptr, -1);
    d.addOcclusionQuery(animatedNode.get());
    ASSERT_EQ(driver->queryCount(), 2u);
    EXPECT_EQ(driver->queryMesh(1), first.get());
    EXPECT_EQ(animated->asked, (std::vector<s32>{0, 255, -1, -1}));

    d.removeAllOcclusionQueries();
    EXPECT_EQ(driver->queryCount(), 0u);
    EXPECT_EQ(node->getAutomaticCulling(), u32(scene::CULLING_BOX));
    EXPECT_EQ(node->getReferenceCount(), 1);
}

TEST_F(OcclusionQueries, AQueryNotRunForMoreThan1000UpdatesIsRemoved)
{
    auto node = makeRef<scene::CMeshSceneNode>(first.get(), nullptr, nullptr, -1);
    auto never = makeRef<scene::CMeshSceneNode>(second.get(), nullptr, nullptr, -1);
    d.addOcclusionQuery(never.get());
    d.addOcclusionQuery(node.get());
    d.runOcclusionQuery(node.get());
    // The node that was run ages by one with each update, while the other does not age at all,
    // hence 1000 recorded updates and not 2000. An age of 1000 is still within the limit; endScene
    // makes the update that passes it.
    for (int i = 0; i < 1000; ++i)
        d.updateAllOcclusionQueries();
    EXPECT_EQ(driver->queryCount(), 2u);
    EXPECT_EQ(driver->occlusionUpdates, 1000u) << "only queries that were run are updated";
    d.endScene();
    EXPECT_EQ(driver->queryCount(), 1u) << "the 1001st update removes it";
    EXPECT_EQ(node->getAutomaticCulling(), u32(scene::CULLING_BOX));
    EXPECT_EQ(never->getAutomaticCulling(), u32(scene::CULLING_BOX | scene::CULLING_OCCLUSION_QUERY));
}

TEST_F(OcclusionQueries, RunningDrawsTheMeshWithTheQueryMaterialOrItsOwn)
{
    auto node = makeRef<scene::CMeshSceneNode>(first.get(), nullptr, nullptr, -1);
    node->setPosition({1, 2, 3});
    node->updateAbsoluteTransformation();
    core::matrix4 world;
    world.setTranslation({1, 2, 3});
    d.addOcclusionQuery(node.get());

    d.runAllOcclusionQueries(false);
    ASSERT_EQ(driver->materials.size(), 1u);
    // This refers into the recorder's list and is valid until the clear() below. One material
    // serves both buffers; with a zero colour mask and depth writes off, the draw is tested
    // against depth but leaves nothing in the picture.
    const SMaterial& query = driver->materials[0];
    EXPECT_EQ(query.ColorMask, 0);
    EXPECT_FALSE(query.ZWriteEnable || query.Lighting || query.GouraudShading);
    EXPECT_EQ(query.ZBuffer, 1);
    EXPECT_TRUE(query.BackfaceCulling && query.UseMipMaps);
    ASSERT_EQ(driver->transforms.size(), 1u);
    EXPECT_EQ(driver->transforms[0].first, TRANSFORM_WORLD);
    EXPECT_EQ(driver->transforms[0].second, world);
    EXPECT_EQ(driver->vertexLists.size(), 2u);

    driver->materials.clear();
    d.runOcclusionQuery(node.get(), true);
    ASSERT_EQ(driver->materials.size(), 2u);
    EXPECT_EQ(driver->materials[0].Shininess, 1.0f);
    EXPECT_EQ(driver->materials[1].Shininess, 2.0f);
    // The vertex lists were not cleared: two come from the first run and two from this one.
    EXPECT_EQ(driver->vertexLists.size(), 4u);
}

} // namespace
} // namespace kel::video
