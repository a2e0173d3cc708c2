/*
 * Checks the water surface node, which animates a private copy of a mesh and leaves the source
 * mesh as it was. The fixtures set up a scene with mesh tools and a cached four-vertex square, and
 * a reference formula gives the height expected at each vertex. The tests compare the copy with
 * that formula over time, then follow the node through hiding, setting its mesh again, saving and
 * loading, cloning, and creation by name without a mesh.
 */
#include "../AnimatorTesting.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/IMeshCache.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/IMeshTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kel::scene
{
namespace
{

using core::vector3df;

/// The light driver with the engine's mesh tools, as a real driver has.
class ToolDriver : public test::LightDriver
{
public:
    // The driver keeps ownership; callers get a plain pointer that is valid as long as the driver
    // lives.
    IMeshTools* getMeshTools() override { return tools.get(); }
    RefPtr<IMeshTools> tools = adopt(createMeshTools());
};

/// A scene over a driver with mesh tools.
struct ToolFixture
{
    // Members are initialised in this order, and the scene is created from the two above it, so it
    // must stay last.
    RefPtr<ToolDriver> driver = makeRef<ToolDriver>();
    RefPtr<io::IFileSystem> fileSystem = adopt(io::createFileSystem());
    RefPtr<ISceneManager> scene = adopt(createSceneManager(driver.get(), fileSystem.get()));

    void copySceneTo(ISceneManager& into) const
    {
        test::BufferWriteFile file("copy.kelscene");
        // A failed assertion here leaves only this helper, not the calling test, so a caller
        // should check the loaded scene before using it.
        ASSERT_TRUE(scene->saveScene(&file));
        ASSERT_TRUE(into.loadScene(test::readFile(file.bytes, "copy.kelscene").get()));
    }
};

/// A flat square of two triangles at height 1, corners 0 and 20 on X and Z, cached as "pond.obj".
struct WaterFixture : ToolFixture
{
    RefPtr<CMesh> pond = makeRef<CMesh>();

    WaterFixture()
    {
        auto buffer = makeRef<CMeshBuffer<video::SVertex>>();
        // Z is the outer loop, so vertices 0 to 3 lie at (0,0), (20,0), (0,20) and (20,20) in X
        // and Z. The tests rely on 0 being the origin corner and 3 the far one.
        for (f32 z : {0.0f, 20.0f})
            for (f32 x : {0.0f, 20.0f})
                buffer->vertices.push_back(video::SVertex(x, 1, z, 0, 1, 0, video::SColor(0xFFFFFFFF), 0, 0));
        // Both triangles, 0-2-1 and 1-2-3, wind the same way, so their normals agree and point up
        // while the square is flat.
        for (u16 i : {0, 2, 1, 1, 2, 3})
            buffer->indices.push_back(i);
        buffer->recalculateBoundingBox();
        pond->addMeshBuffer(buffer.get());
        pond->recalculateBoundingBox();
        // The cache holds the square inside a frame list, while the water node is given the square
        // itself. The scene test expects the name to be found from that inner mesh.
        auto cached = makeRef<CFrameListMesh>(pond.get());
        scene->getMeshCache()->addMesh("pond.obj", cached.get());
    }

    IMeshSceneNode* addWater(f32 height = 2, f32 speed = 300, f32 length = 10)
    {
        return static_cast<IMeshSceneNode*>(scene->addWaterSurfaceSceneNode(pond.get(), height, speed, length));
    }
};

// Expected height of a vertex whose rest position is o. For (0, 1, 0) at time 0 the sine term is 0
// and the cosine term 2, which gives 3. The default arguments match those of addWater and must
// change together with them.
f32 waveAt(const vector3df& o, u32 time, f32 height = 2, f32 speed = 300, f32 length = 10)
{
    const f32 t = f32(time) / speed;
    return o.Y + height * std::sin(o.X / length + t) + height * std::cos(o.Z / length + t);
}

TEST(WaterSurfaceNode, RaisesTheCopyByTheTwoWaveTerms)
{
    WaterFixture f;
    IMeshSceneNode* water = f.addWater();
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->getType(), SCENE_NODE_WATER_SURFACE);
    ASSERT_NE(water->getMesh(), f.pond.get());
    // Both buffers are fetched once, before the first animate call, so the node has to move the
    // vertices of this copy in place.
    const IMeshBuffer* copy = water->getMesh()->getMeshBuffer(0);
    const IMeshBuffer* source = f.pond->getMeshBuffer(0);

    // The corner at the origin: 1 + 2 at time 0, still 1 + 2 a quarter turn on, 1 + 2√2 an eighth on.
    const f64 pi = std::numbers::pi;
    const struct
    {
        u32 time;
        f32 height;
    } origin[] = {
        {0, 3}, {u32(std::lround(300 * pi / 2)), 3}, {u32(std::lround(300 * pi / 4)), f32(1 + 2 * std::sqrt(2.0))}};
    for (const auto& c : origin)
    {
        water->animate(c.time);
        // Times are whole milliseconds: 300π/2 is 471.24 and becomes 471, a phase error of about
        // 0.0008. The cosine term doubles that to about 0.0016, just inside the tolerance.
        EXPECT_NEAR(copy->getPosition(0).Y, c.height, 2e-3) << c.time;
        for (u32 i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(copy->getPosition(i).Y, waveAt(source->getPosition(i), c.time));
            EXPECT_EQ(copy->getPosition(i).X, source->getPosition(i).X);
            // The source stays at height 1, so each call starts from the rest position and waves
            // do not add up from one call to the next.
            EXPECT_EQ(source->getPosition(i).Y, 1);
        }
    }
    // The normals follow the new slope: a tilted square no longer faces straight up.
    water->animate(1234);
    EXPECT_LT(copy->getNormal(0).Y, 0.9999f);

    // Crests stay inside the boxes.
    EXPECT_LE(water->getBoundingBox().MinEdge.Y, 1 - 4);
    EXPECT_GE(water->getBoundingBox().MaxEdge.Y, 1 + 4);
    EXPECT_GE(copy->getBoundingBox().MaxEdge.Y, 1 + 4);
}

TEST(WaterSurfaceNode, WavesAfterHoursKeepTheirPhase)
{
    WaterFixture f;
    IMeshSceneNode* water = f.addWater();
    ASSERT_NE(water, nullptr);
    const IMeshBuffer* copy = water->getMesh()->getMeshBuffer(0);
    const IMeshBuffer* source = f.pond->getMeshBuffer(0);
    // The heights of the wave terms for the exact time, ten hours and a little into the run.
    const u32 time = 10 * 3600 * 1000 + 1234;
    water->animate(time);
    const f64 t = f64(time) / 300.0;
    for (u32 i = 0; i < 4; ++i)
    {
        const vector3df o = source->getPosition(i);
        const f64 height = o.Y + 2 * std::sin(o.X / 10.0 + t) + 2 * std::cos(o.Z / 10.0 + t);
        EXPECT_NEAR(copy->getPosition(i).Y, height, 1e-3) << i;
    }
}

TEST(WaterSurfaceNode, AnInvisibleNodeFreezesAndRunsNoAnimators)
{
    WaterFixture f;
    IMeshSceneNode* water = f.addWater();
    auto animator = makeRef<test::TestAnimator>();
    water->addAnimator(animator.get());
    water->animate(100);
    const f32 before = water->getMesh()->getMeshBuffer(0)->getPosition(3).Y;
    water->setVisible(false);
    // If the node still moved, vertex 3 would go from about 1.07 at time 100 to about -1.60 at
    // time 700, so an unchanged height shows that it is frozen.
    water->animate(700);
    EXPECT_EQ(water->getMesh()->getMeshBuffer(0)->getPosition(3).Y, before);
    EXPECT_EQ(animator->runs, 1u);
}

TEST(WaterSurfaceNode, SettingAMeshAgainMakesOneFreshCopy)
{
    WaterFixture f;
    IMeshSceneNode* water = f.addWater();
    const s32 held = f.pond->getReferenceCount();
    // Holding the first copy keeps its address from being reused, so the pointer comparison below
    // is meaningful. It also lets the test see that this is the last reference left.
    const RefPtr<IMesh> first(water->getMesh());
    water->setMesh(f.pond.get());
    water->setMesh(f.pond.get());
    // An unchanged count shows that setting the same mesh twice leaves no extra reference on the
    // source.
    EXPECT_EQ(f.pond->getReferenceCount(), held);
    EXPECT_NE(water->getMesh(), f.pond.get());
    EXPECT_NE(water->getMesh(), first.get());
    EXPECT_EQ(first->getReferenceCount(), 1); // the node let its old copy go
    EXPECT_EQ(water->getMesh()->getMeshBuffer(0)->getVertexCount(), 4u);
}

TEST(WaterSurfaceNode, ScenesNameTheSourceMeshAndReadItBack)
{
    WaterFixture f;
    IMeshSceneNode* water = f.addWater(3, 400, 12);
    auto out = test::attributesOf(*water);
    EXPECT_EQ(std::string(out->getAttributeName(0)), "WaveLength");
    EXPECT_EQ(out->getString("Mesh"), "pond.obj");
    EXPECT_EQ(out->getFloat("WaveHeight"), 3);

    ToolFixture loaded;
    auto cached = makeRef<CFrameListMesh>(f.pond.get());
    // The scene file refers to the mesh by name, so the second scene needs an entry of that name
    // in its own cache before loading. It wraps the same square, which lets the test check that
    // the loaded node made a copy.
    loaded.scene->getMeshCache()->addMesh("pond.obj", cached.get());
    f.copySceneTo(*loaded.scene);
    ASSERT_EQ(loaded.scene->getRootSceneNode()->getChildren().size(), 1u);
    auto* copy = static_cast<IMeshSceneNode*>(loaded.scene->getRootSceneNode()->getChildren().front().get());
    EXPECT_EQ(copy->getType(), SCENE_NODE_WATER_SURFACE);
    EXPECT_EQ(test::describe(*test::attributesOf(*copy)), test::describe(*out));
    EXPECT_NE(copy->getMesh(), f.pond.get());
    copy->animate(0);
    // At time 0 the origin corner has only its cosine term, so the height is 1 + 3 = 4.
    EXPECT_FLOAT_EQ(copy->getMesh()->getMeshBuffer(0)->getPosition(0).Y, waveAt(vector3df(0, 1, 0), 0, 3, 400, 12));
}

TEST(WaterSurfaceNode, AClonedNodeIsWaterWithACopyOfItsOwn)
{
    WaterFixture f;
    // Wave values that differ from the defaults show that the clone takes them from the original.
    IMeshSceneNode* water = f.addWater(1, 200, 5);
    water->getMaterial(0).Wireframe = true;
    auto* copy = static_cast<IMeshSceneNode*>(water->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getType(), SCENE_NODE_WATER_SURFACE);
    EXPECT_NE(copy->getMesh(), water->getMesh());
    EXPECT_TRUE(copy->getMaterial(0).Wireframe);
    EXPECT_EQ(test::describe(*test::attributesOf(*copy)), test::describe(*test::attributesOf(*water)));
    copy->animate(50);
    // With t = 50 / 200 = 0.25 and 20 / 5 = 4, both terms use 4.25, and the height comes to about
    // -0.34.
    EXPECT_FLOAT_EQ(copy->getMesh()->getMeshBuffer(0)->getPosition(3).Y, waveAt(vector3df(20, 1, 20), 50, 1, 200, 5));
}

TEST(WaterSurfaceNode, TheFactoryMakesOneWithoutMesh)
{
    ToolFixture f;
    ISceneNode* water = f.scene->addSceneNode("waterSurface");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->getType(), SCENE_NODE_WATER_SURFACE);
    // The node has no mesh to move here, and animate must cope with that.
    water->animate(100);
    auto out = test::attributesOf(*water);
    EXPECT_EQ(out->getFloat("WaveHeight"), 2);
    EXPECT_EQ(out->getFloat("WaveSpeed"), 300);
    EXPECT_EQ(out->getFloat("WaveLength"), 10);
}

} // namespace
} // namespace kel::scene
