#include "OpenGLShaderTesting.h"
#include "kel/scene/IMeshGenerator.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/ISceneManager.h"

using namespace kel;
using namespace kel::video;

namespace
{

using test::expectColor;
using ShadowAndQueryTest = test::OpenGLDrawingTest;

/// The twelve triangles of a closed box, three points each.
core::array<core::vector3df> boxVolume(const core::vector3df& low, const core::vector3df& high)
{
    const core::vector3df c[8] = {{low.X, low.Y, low.Z},    {high.X, low.Y, low.Z}, {high.X, high.Y, low.Z},
                                  {low.X, high.Y, low.Z},   {low.X, low.Y, high.Z}, {high.X, low.Y, high.Z},
                                  {high.X, high.Y, high.Z}, {low.X, high.Y, high.Z}};
    const u32 faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    core::array<core::vector3df> triangles;
    for (const auto& face : faces)
        for (u32 corner : {face[0], face[1], face[2], face[0], face[2], face[3]})
            triangles.push_back(c[corner]);
    return triangles;
}

TEST_F(ShadowAndQueryTest, StencilShadowsDarkenWhatTheVolumeEncloses)
{
    const auto volume = boxVolume(core::vector3df(-0.5f, -0.5f, 0.2f), core::vector3df(0.5f, 0.5f, 0.8f));
    for (const bool zfail : {true, false})
    {
        SCOPED_TRACE(zfail);
        api()->beginScene(true, true, SColor(0xFF000000));
        drawQuad(unlit(MATERIAL_SOLID), SColor(0xFFFFFFFF), 0.5f);
        api()->drawStencilShadowVolume(volume, zfail, 0);
        api()->drawStencilShadow(true, SColor(0x96000000), SColor(0x96000000), SColor(0x96000000), SColor(0x96000000));
        // Black at alpha 150 over white.
        expectColor(pixel(32, 32), 105, 105, 105);
        expectColor(pixel(4, 4), 255, 255, 255);
        expectColor(pixel(60, 32), 255, 255, 255);
        // The stencil was cleared: a second darkening changes nothing.
        api()->drawStencilShadow(false, SColor(0xFF000000), SColor(0xFF000000), SColor(0xFF000000), SColor(0xFF000000));
        expectColor(pixel(32, 32), 105, 105, 105);
        api()->endScene();
    }
}

TEST_F(ShadowAndQueryTest, StencilShadowCornersAreShadedSmoothly)
{
    const auto volume = boxVolume(core::vector3df(-2.0f, -2.0f, 0.2f), core::vector3df(2.0f, 2.0f, 0.8f));
    api()->beginScene(true, true, SColor(0xFF000000));
    drawQuad(unlit(MATERIAL_SOLID), SColor(0xFFFFFFFF), 0.5f);
    api()->drawStencilShadowVolume(volume, true, 0);
    api()->drawStencilShadow(true, SColor(0xFFFF0000), SColor(0xFF00FF00), SColor(0xFF0000FF), SColor(0xFFFFFFFF));
    expectColor(pixel(0, 0), 255, 0, 0, 12);
    expectColor(pixel(Width - 1, 0), 0, 255, 0, 12);
    expectColor(pixel(0, Height - 1), 0, 0, 255, 12);
    expectColor(pixel(Width - 1, Height - 1), 255, 255, 255, 12);
    api()->endScene();
}

TEST_F(ShadowAndQueryTest, DebugVolumesAreDrawnAndLeaveTheStencilAlone)
{
    const auto volume = boxVolume(core::vector3df(-0.5f, -0.5f, 0.2f), core::vector3df(0.5f, 0.5f, 0.8f));
    api()->beginScene(true, true, SColor(0xFF000000));
    drawQuad(unlit(MATERIAL_SOLID), SColor(0xFFFFFFFF), 0.5f);
    glColor4ub(255, 0, 0, 255);
    api()->drawStencilShadowVolume(volume, true, 8);
    api()->drawStencilShadow(true, SColor(0xFF000000), SColor(0xFF000000), SColor(0xFF000000), SColor(0xFF000000));
    // Inside a face, off its edges and diagonals: the floor is untouched.
    expectColor(pixel(20, 24), 255, 255, 255);
    api()->endScene();
}

TEST_F(ShadowAndQueryTest, OcclusionQueriesCountVisibleSamples)
{
    scene::ISceneManager* scene = device_->getSceneManager();
    auto cube = adopt(scene->getMeshGenerator()->createCubeMesh(core::vector3df(0.5f, 0.5f, 0.5f)));
    scene::IMeshSceneNode* node = scene->addMeshSceneNode(cube.get(), nullptr, -1, core::vector3df(0, 0, 0.5f));
    ASSERT_TRUE(node);
    node->updateAbsoluteTransformation();
    if (!api()->queryFeature(FEATURE_OCCLUSION_QUERY))
        GTEST_SKIP() << "the GL counts no samples";

    api()->addOcclusionQuery(node);
    EXPECT_EQ(api()->getOcclusionQueryResult(node), 0xFFFFFFFFu);
    // Not run yet: an update changes nothing.
    api()->updateOcclusionQuery(node, true);
    EXPECT_EQ(api()->getOcclusionQueryResult(node), 0xFFFFFFFFu);

    for (ETransformationState state : {TRANSFORM_VIEW, TRANSFORM_PROJECTION})
        api()->setTransform(state, core::matrix4());
    api()->beginScene(true, true, SColor(0xFF000000));
    api()->runOcclusionQuery(node, true);
    api()->updateOcclusionQuery(node, true);
    const u32 visible = api()->getOcclusionQueryResult(node);
    EXPECT_GT(visible, 100u);
    EXPECT_LE(visible, Width * Height);

    // Behind a wall no sample passes.
    drawQuad(unlit(MATERIAL_SOLID), SColor(0xFF808080), 0.1f);
    for (ETransformationState state : {TRANSFORM_VIEW, TRANSFORM_PROJECTION})
        api()->setTransform(state, core::matrix4());
    api()->runOcclusionQuery(node, true);
    api()->updateOcclusionQuery(node, true);
    EXPECT_EQ(api()->getOcclusionQueryResult(node), 0u);
    api()->endScene();

    api()->removeOcclusionQuery(node);
    EXPECT_EQ(api()->getOcclusionQueryResult(node), 0xFFFFFFFFu);
}

TEST_F(ShadowAndQueryTest, QueriesWithoutAQueryObjectAskTheGLNothing)
{
    scene::ISceneManager* scene = device_->getSceneManager();
    auto cube = adopt(scene->getMeshGenerator()->createCubeMesh(core::vector3df(0.5f, 0.5f, 0.5f)));
    scene::IMeshSceneNode* node = scene->addMeshSceneNode(cube.get());
    ASSERT_TRUE(node);
    if (!api()->queryFeature(FEATURE_OCCLUSION_QUERY))
        GTEST_SKIP() << "the GL counts no samples";
    // A GL that names no query objects: the entry is kept without one, and reading it back would be a GL error.
    driver_->extensionsForTesting().glGenQueriesARB = nullptr;
    driver_->extensionsForTesting().glGenOcclusionQueriesNV = nullptr;
    api()->addOcclusionQuery(node);

    api()->beginScene(true, true, SColor(0xFF000000));
    api()->runOcclusionQuery(node, true);
    api()->updateOcclusionQuery(node, false);
    api()->updateOcclusionQuery(node, true);
    api()->endScene();
    EXPECT_EQ(api()->getOcclusionQueryResult(node), 0xFFFFFFFFu);
    api()->removeOcclusionQuery(node);
}

} // namespace
