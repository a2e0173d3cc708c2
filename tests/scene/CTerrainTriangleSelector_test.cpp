/*
 * Checks a triangle selector built from a terrain: how many triangles it holds at a level of
 * detail, which ones a query hands back, and when its contents change. Each test sets up its own
 * scene on a null driver, loads a generated heightmap and asks the scene for a selector. Results
 * are compared with patch arithmetic or with the mesh the terrain itself produces. Drawn levels
 * and node position must be in place before a selector is built or rebuilt, because queries answer
 * from what was captured then.
 */
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/CDynamicMeshBuffer.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/ITerrainSceneNode.h"
#include "kel/scene/ITerrainTriangleSelector.h"
#include "kel/video/IVideoDriver.h"
#include "video/CNullVideoDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace kel::scene
{
namespace
{

/// A scene with one 257 x 257 terrain of patch size 17: 16 x 16 patches of 512 triangles at LOD 0.
struct SelectorScene
{
    // Members initialise in declaration order: the driver needs the file system, and the scene
    // needs both.
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<video::IVideoDriver> driver = adopt(video::createNullDriver(fileSystem.get(), {64, 64}));
    RefPtr<ISceneManager> scene = adopt(createSceneManager(driver.get(), fileSystem.get()));
    // Plain pointer without a reference of its own, so it may dangle once the node is removed from
    // the scene.
    ITerrainSceneNode* terrain = nullptr;

    SelectorScene()
    {
        std::vector<u8> samples(257 * 257);
        // Row k / 257 and column k % 257 give heights from 0 to 8 + 4 = 12; sample 258 is row 1,
        // column 1, height 2.
        for (u32 k = 0; k < samples.size(); ++k)
            samples[k] = u8((k / 257) % 9 + (k % 257) % 5);
        u8* copy = new u8[samples.size()];
        std::copy(samples.begin(), samples.end(), copy);
        auto file = adopt(io::createMemoryReadFile(copy, s32(samples.size()), "land.raw", true));
        terrain = scene->addTerrainSceneNode(static_cast<io::IReadFile*>(nullptr), nullptr, -1, {}, {}, {1, 1, 1},
                                             video::SColor(0xFFFFFFFF), 4, 17, 0, true);
        // A fatal ASSERT cannot be used in a constructor, so a failed load is reported but the
        // test carries on.
        EXPECT_TRUE(terrain->loadHeightmapRaw(file.get(), 8));
    }
    RefPtr<ITerrainTriangleSelector> selector(s32 lod)
    {
        return adopt(scene->createTerrainTriangleSelector(terrain, lod));
    }
};

TEST(TerrainTriangleSelector, HoldsWholePatchesAtTheChosenLevel)
{
    SelectorScene s;
    // A patch has 2 * (16 >> lod)^2 triangles, so level 2 gives 2 * 4 * 4 * 256 patches = 8192.
    // Level 4 and -2 are out of range and yield an empty selector.
    const struct
    {
        s32 lod;
        s32 triangles;
    } cases[] = {{0, 131072}, {1, 32768}, {2, 8192}, {3, 2048}, {4, 0}, {-2, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lod);
        EXPECT_EQ(s.selector(c.lod)->getTriangleCount(), c.triangles);
    }

    // Rebuilt at another level, only the new level's triangles are left.
    auto selector = s.selector(0);
    // The output buffer below has room for more than 8192, so leftovers from level 0 would show in
    // the count.
    selector->rebuildFromTerrain(s.terrain, 2);
    EXPECT_EQ(selector->getTriangleCount(), 8192);
    std::vector<core::triangle3df> out(10000);
    s32 count = 0;
    selector->getTriangles(out.data(), s32(out.size()), count);
    EXPECT_EQ(count, 8192);

    EXPECT_EQ(selector->getSelectorCount(), 1u);
    EXPECT_EQ(selector->getSelector(0), selector.get());
    EXPECT_EQ(selector->getSelector(1), nullptr);
    // The index lies far past the 8192 triangles, yet the terrain is still the answer.
    EXPECT_EQ(selector->getSceneNodeForTriangle(99999), s.terrain);
}

TEST(TerrainTriangleSelector, AsDrawnLeavesHiddenPatchesEmpty)
{
    SelectorScene s;
    ICameraSceneNode* camera = s.scene->addCameraSceneNode(nullptr, {128, 20, -10}, {128, 0, 60});
    camera->setFarValue(50);
    // Drawing settles the patch levels, so it must come before both getPatchLODs and the selector.
    s.scene->drawAll();
    core::array<s32> lods;
    s.terrain->getPatchLODs(lods);
    s32 expected = 0;
    // A negative level marks a hidden patch and adds nothing; level 1 adds 2 * 8 * 8 = 128.
    for (s32 lod : lods)
        expected += lod < 0 ? 0 : 2 * (16 >> lod) * (16 >> lod);
    // Guards the setup: the view must drop or coarsen some patches yet leave something to compare.
    ASSERT_LT(expected, 131072);
    ASSERT_GT(expected, 0);
    auto selector = s.selector(-1);
    EXPECT_EQ(selector->getTriangleCount(), expected);

    // Patches at several levels, stitched to their neighbours: the same triangles, in the same order, as drawn.
    CDynamicMeshBuffer* drawn = s.terrain->getDrawBuffer();
    // Fatal, because the loop below reads three indices for each expected triangle.
    ASSERT_EQ(s32(drawn->getIndexCount()), 3 * expected);
    std::vector<core::triangle3df> out(static_cast<size_t>(expected));
    s32 count = 0;
    selector->getTriangles(out.data(), expected, count);
    ASSERT_EQ(count, expected);
    const IIndexBuffer& indices = drawn->getIndexBuffer();
    auto point = [&](s32 k) { return drawn->getVertexBuffer()[indices[u32(k)]].position; };
    for (s32 t = 0; t < count; ++t)
    {
        ASSERT_EQ(out[size_t(t)].A, point(3 * t)) << t;
        ASSERT_EQ(out[size_t(t)].B, point(3 * t + 1)) << t;
        ASSERT_EQ(out[size_t(t)].C, point(3 * t + 2)) << t;
    }
}

TEST(TerrainTriangleSelector, QueriesReturnWholePatchesThatFitAndMeetTheShape)
{
    SelectorScene s;
    auto selector = s.selector(0);
    std::vector<core::triangle3df> out(140000);
    s32 count = -1;
    // One patch needs 512 slots, so 500 hold none; 1100 hold two, as a third would need 1536.
    selector->getTriangles(out.data(), 500, count);
    EXPECT_EQ(count, 0);
    selector->getTriangles(out.data(), 1100, count);
    EXPECT_EQ(count, 1024);

    // Inside patch (3, 5) only: i in 48..64, j in 80..96.
    const core::box3df inside(50, -100, 82, 60, 100, 94);
    selector->getTriangles(out.data(), s32(out.size()), count, inside);
    EXPECT_EQ(count, 512);
    for (s32 k = 0; k < count; ++k)
        ASSERT_TRUE(s.terrain->getPatchBox(3, 5).isPointInside(out[size_t(k)].A));
    // Touching the neighbour's box counts.
    selector->getTriangles(out.data(), s32(out.size()), count, core::box3df(50, -100, 82, 64, 100, 94));
    // x = 64 is the edge 4 * 16 shared by patches (3, 5) and (4, 5), hence 2 * 512.
    EXPECT_EQ(count, 1024);

    // Straight down through patch (3, 5), and along a diagonal over four patches.
    selector->getTriangles(out.data(), s32(out.size()), count, core::line3df({55, 100, 90}, {55, -100, 90}));
    EXPECT_EQ(count, 512);
    selector->getTriangles(out.data(), s32(out.size()), count, core::line3df({1, 5, 1}, {60, 5, 60}));
    // Only a lower bound, since the diagonal also passes through patch corners such as (16, 16),
    // where neighbouring boxes touch it.
    EXPECT_GE(count, 4 * 512);
    EXPECT_LT(count, 131072);

    // A transform moves the points and chooses nothing.
    core::matrix4 shift;
    shift.setTranslation({0, 1000, 0});
    std::vector<core::triangle3df> moved(512);
    // The box still stops at y = 100 although the results land near 1000, so selection uses the
    // points before the transform.
    selector->getTriangles(moved.data(), 512, count, inside, &shift);
    ASSERT_EQ(count, 512);
    selector->getTriangles(out.data(), 512, count, inside);
    for (s32 k = 0; k < count; ++k)
        ASSERT_EQ(moved[size_t(k)].B, out[size_t(k)].B + core::vector3df(0, 1000, 0));
    EXPECT_EQ(selector->getTriangleCount(), 131072);
}

TEST(TerrainTriangleSelector, AgreesWithTheDrawnTrianglesAndStaysASnapshot)
{
    SelectorScene s;
    auto selector = s.selector(1);
    CDynamicMeshBuffer whole(video::VERTEX_STANDARD, video::INDEX_32_BIT);
    s.terrain->fillMeshBufferAtLOD(whole, 1);
    ASSERT_EQ(s32(whole.getIndexCount() / 3), selector->getTriangleCount());
    std::vector<core::triangle3df> out(size_t(selector->getTriangleCount()));
    s32 count = 0;
    selector->getTriangles(out.data(), s32(out.size()), count);
    ASSERT_EQ(count, selector->getTriangleCount());
    // Same order, same corners: the grid is untransformed, so world and grid space agree.
    for (s32 t = 0; t < count; ++t)
    {
        const IIndexBuffer& indices = whole.getIndexBuffer();
        ASSERT_EQ(out[size_t(t)].A, whole.getVertexBuffer()[indices[u32(3 * t)]].position);
        ASSERT_EQ(out[size_t(t)].C, whole.getVertexBuffer()[indices[u32(3 * t + 2)]].position);
    }

    s.terrain->setPosition({0, 500, 0});
    selector->getTriangles(out.data(), s32(out.size()), count);
    // Heights end at 12, so below 100 means the old position and 500 or more means the moved one.
    EXPECT_LT(out[0].A.Y, 100);
    selector->rebuildFromTerrain(s.terrain, 1);
    selector->getTriangles(out.data(), s32(out.size()), count);
    EXPECT_GE(out[0].A.Y, 500);
}

TEST(TerrainTriangleSelector, AnswersNothingOnceTheTerrainIsGone)
{
    SelectorScene s;
    auto selector = s.selector(3);
    s.terrain->remove();
    std::vector<core::triangle3df> out(4096);
    // Starting at -1 proves the query writes the count; 4096 slots would fit all 2048 triangles,
    // so zero is not for lack of room.
    s32 count = -1;
    selector->getTriangles(out.data(), s32(out.size()), count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(selector->getSceneNodeForTriangle(0), nullptr);
}

} // namespace
} // namespace kel::scene
