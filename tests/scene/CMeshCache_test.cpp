/*
 * Checks the mesh cache's name matching, its lookups by name, index and pointer, and its rules for
 * dropping entries. A stub animated mesh hands out one static frame and counts how often it is
 * asked, so a test can tell a plain pointer lookup from one that poses meshes. Each test builds
 * its own cache and compares raw pointers or reference counts with what the cache returns.
 */
#include "SceneTesting.h"
#include "kel/core/RefPtr.h"
#include "kel/scene/IAnimatedMesh.h"
#include "scene/CMeshCache.h"

#include <gtest/gtest.h>

#include <string>

namespace kel::scene
{
namespace
{

/// An animated mesh whose frame 0 is a static mesh it holds, and which counts how often it is posed.
class FramedMesh : public test::NoBuffers<IAnimatedMesh>
{
public:
    u32 getFrameCount() const override { return 1; }
    f32 getAnimationSpeed() const override { return 0; }
    void setAnimationSpeed(f32) override {}
    IMesh* getMesh(s32, s32, s32, s32) override
    {
        ++poses;
        return frame.get();
    }

    RefPtr<IMesh> frame = makeRef<test::NoBuffers<IMesh>>();
    u32 poses = 0;
};

TEST(MeshCache, NamesMatchWithoutCaseOrSlashKindAndKeepTheirSpelling)
{
    CMeshCache cache;
    auto mesh = makeRef<FramedMesh>();
    cache.addMesh("Models\\Level.BSP", mesh.get());
    // A null mesh leaves no entry, so the count below stays at one.
    cache.addMesh("ignored", nullptr);
    EXPECT_EQ(cache.getMeshCount(), 1u);
    EXPECT_EQ(cache.getMeshByName("models/level.bsp"), mesh.get());
    EXPECT_EQ(cache.getMeshByName("MODELS\\LEVEL.BSP"), mesh.get());
    EXPECT_TRUE(cache.isMeshLoaded("models/LEVEL.bsp"));
    // A name that is only a prefix of a stored one must not match.
    EXPECT_FALSE(cache.isMeshLoaded("models/level.bs"));
    EXPECT_EQ(cache.getMeshName(0u).getPath(), io::path("Models\\Level.BSP"));
    EXPECT_EQ(cache.getMeshName(mesh->frame.get()).getPath(), io::path("Models\\Level.BSP"));
    EXPECT_EQ(cache.getMeshIndex(mesh->frame.get()), 0);
    EXPECT_EQ(cache.getMeshIndex(nullptr), -1);
    EXPECT_TRUE(cache.getMeshName(5).getPath().empty());
    EXPECT_EQ(cache.getMeshByIndex(5), nullptr);
    // One reference is this test's and one the cache's, so none of the lookups above left one
    // behind.
    EXPECT_EQ(mesh->getReferenceCount(), 2);
}

TEST(MeshCache, LookUpsFindEveryNameAfterAppendsAndRenames)
{
    CMeshCache cache;
    std::vector<RefPtr<FramedMesh>> meshes;
    for (u32 i = 0; i < 40; ++i)
    {
        meshes.push_back(makeRef<FramedMesh>());
        // 17 and 40 share no factor, so (i * 17) % 40 gives each number below 40 once, in mixed
        // order: 0, 17, 34, 11 and so on.
        cache.addMesh(io::path(("mesh" + std::to_string((i * 17) % 40)).c_str()), meshes.back().get());
        if (i % 5 == 0)
        {
            for (u32 j = 0; j <= i; ++j)
                ASSERT_EQ(cache.getMeshByName(io::path(("mesh" + std::to_string((j * 17) % 40)).c_str())),
                          meshes[j].get())
                    << i << " " << j;
        }
    }
    // A name that sorts before all others, while the entry sat in the middle of the ordered ones.
    ASSERT_TRUE(cache.renameMesh(meshes[20].get(), "aaa"));
    EXPECT_EQ(cache.getMeshByName("aaa"), meshes[20].get());
    for (u32 j = 0; j < 40; ++j)
    {
        if (j == 20)
            continue;
        EXPECT_EQ(cache.getMeshByName(io::path(("mesh" + std::to_string((j * 17) % 40)).c_str())), meshes[j].get());
    }
    EXPECT_FALSE(cache.renameMesh(40, "x"));
    // Looking a mesh up by its own pointer poses no animated mesh.
    for (auto& mesh : meshes)
        mesh->poses = 0;
    EXPECT_GE(cache.getMeshIndex(meshes[39].get()), 0);
    for (auto& mesh : meshes)
        EXPECT_EQ(mesh->poses, 0u);
}

TEST(MeshCache, UnusedMeshesGoAndAHeldFrameCountsAsUse)
{
    CMeshCache cache;
    auto first = makeRef<FramedMesh>(), second = makeRef<FramedMesh>(), third = makeRef<FramedMesh>(),
         fourth = makeRef<FramedMesh>();
    // All four share one name, and entries are still kept apart, as the two survivors show.
    for (FramedMesh* mesh : {first.get(), second.get(), third.get(), fourth.get()})
        cache.addMesh("m", mesh);
    RefPtr<IMesh> nodeHoldsFrame(fourth->frame.get());
    FramedMesh* kept = third.get();
    FramedMesh* framed = fourth.get();
    // Only third keeps its reference here; framed stays valid for as long as the cache holds that
    // mesh.
    first = second = fourth = nullptr;
    cache.clearUnusedMeshes();
    EXPECT_EQ(cache.getMeshCount(), 2u);
    EXPECT_EQ(cache.getMeshByIndex(0), kept);
    EXPECT_EQ(cache.getMeshByIndex(1), framed);

    // An entry can also be removed through its static frame.
    cache.removeMesh(nodeHoldsFrame.get());
    EXPECT_EQ(cache.getMeshCount(), 1u);
    cache.clear();
    cache.clear();
    EXPECT_EQ(cache.getMeshCount(), 0u);
    EXPECT_EQ(kept->getReferenceCount(), 1);
}

} // namespace
} // namespace kel::scene
