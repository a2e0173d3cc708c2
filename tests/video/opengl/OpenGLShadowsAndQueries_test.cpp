/*
 * Draws a floor and a closed box as a shadow volume, or a mesh node inside an occlusion query, and
 * judges the driver by the pixels or sample counts it gives back. The stencil tests go in a fixed
 * order: clear the frame, draw the floor so that its depths are stored, count the volume into the
 * stencil, then darken what was counted. Pixels are read before endScene. The occlusion tests
 * follow one query from adding through running, updating and reading to removing, with 0xFFFFFFFF
 * as the answer while there is no result.
 */
#include "OpenGLShaderTesting.h"
#include "kel/scene/CFrameListMesh.h"
#include "kel/scene/IAnimatedMeshSceneNode.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ICollisionManager.h"
#include "kel/scene/IMeshGenerator.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/ISceneManager.h"

#include <algorithm>

using namespace kel;
using namespace kel::video;

namespace
{

using test::expectColor;
using ShadowAndQueryTest = test::OpenGLDrawingTest;

/// The twelve triangles of a closed box, three points each.
core::array<core::vector3df> boxVolume(const core::vector3df& low, const core::vector3df& high)
{
    // Corners 0 to 3 go round the side at low Z, and 4 to 7 repeat them in the same order at high
    // Z, so corner i + 4 lies straight behind corner i.
    const core::vector3df c[8] = {{low.X, low.Y, low.Z},    {high.X, low.Y, low.Z}, {high.X, high.Y, low.Z},
                                  {low.X, high.Y, low.Z},   {low.X, low.Y, high.Z}, {high.X, low.Y, high.Z},
                                  {high.X, high.Y, high.Z}, {low.X, high.Y, high.Z}};
    // The six faces are wound alike: the cross product of the first two edges from a face's first
    // corner points out of the box. For {0, 3, 2, 1} that is +Y by +X+Y, which gives -Z. A stencil
    // count adds at one facing and subtracts at the other, so a single face wound the other way
    // would upset it.
    const u32 faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    core::array<core::vector3df> triangles;
    // Each face is cut along the diagonal from its first to its third corner, which keeps the
    // winding in both halves and gives 6 * 2 * 3 = 36 points.
    for (const auto& face : faces)
        for (u32 corner : {face[0], face[1], face[2], face[0], face[2], face[3]})
            triangles.push_back(c[corner]);
    return triangles;
}

TEST_F(ShadowAndQueryTest, StencilShadowsDarkenWhatTheVolumeEncloses)
{
    // The floor at depth 0.5 lies between the box's ends at 0.2 and 0.8, and the box covers the
    // middle half of the frame in both directions. The centre is therefore enclosed and the
    // borders are not.
    const auto volume = boxVolume(core::vector3df(-0.5f, -0.5f, 0.2f), core::vector3df(0.5f, 0.5f, 0.8f));
    // Both ways of counting must agree here, because the volume is closed, its near end is not cut
    // off by the view volume and the viewer is outside it.
    for (const bool zfail : {true, false})
    {
        SCOPED_TRACE(zfail);
        api()->beginScene(true, true, SColor(0xFF000000));
        drawQuad(unlit(MATERIAL_SOLID), SColor(0xFFFFFFFF), 0.5f);
        api()->drawStencilShadowVolume(volume, zfail, 0);
        // With the same colour at all four corners the shade is even: 255 * (255 - 150) / 255 =
        // 105.
        api()->drawStencilShadow(true, SColor(0x96000000), SColor(0x96000000), SColor(0x96000000), SColor(0x96000000));
        // Black at alpha 150 over white.
        expectColor(pixel(32, 32), 105, 105, 105);
        expectColor(pixel(4, 4), 255, 255, 255);
        expectColor(pixel(60, 32), 255, 255, 255);
        // The stencil was cleared: a second darkening changes nothing.
        api()->drawStencilShadow(false, SColor(0xFF000000), SColor(0xFF000000), SColor(0xFF000000), SColor(0xFF000000));
        // Opaque black would bring this pixel to 0 if any count were left in the stencil.
        expectColor(pixel(32, 32), 105, 105, 105);
        api()->endScene();
    }
}

TEST_F(ShadowAndQueryTest, StencilShadowCornersAreShadedSmoothly)
{
    // The box reaches twice as far as the frame on each side, so the whole floor is enclosed and
    // even the corner pixels are shaded.
    const auto volume = boxVolume(core::vector3df(-2.0f, -2.0f, 0.2f), core::vector3df(2.0f, 2.0f, 0.8f));
    api()->beginScene(true, true, SColor(0xFF000000));
    drawQuad(unlit(MATERIAL_SOLID), SColor(0xFFFFFFFF), 0.5f);
    api()->drawStencilShadowVolume(volume, true, 0);
    api()->drawStencilShadow(true, SColor(0xFFFF0000), SColor(0xFF00FF00), SColor(0xFF0000FF), SColor(0xFFFFFFFF));
    // The colours are opaque, so the floor does not show through, and each corner pixel shows
    // which argument belongs to it: upper left, upper right, lower left, lower right. A pixel's
    // centre is half a pixel inside the frame, where a little of the other corners is mixed in,
    // hence the wider tolerance.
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
    // Red as the current GL colour makes whatever the debug drawing takes from it stand out
    // against the white floor.
    glColor4ub(255, 0, 0, 255);
    api()->drawStencilShadowVolume(volume, true, 8);
    // Opaque black would blacken the floor wherever the debug volume had left a count in the
    // stencil.
    api()->drawStencilShadow(true, SColor(0xFF000000), SColor(0xFF000000), SColor(0xFF000000), SColor(0xFF000000));
    // Inside a face, off its edges and diagonals: the floor is untouched.
    expectColor(pixel(20, 24), 255, 255, 255);
    api()->endScene();
}

/// A cube of edge 40 at the origin over a lit floor whose top is at y = -60, seen from above and in front by a
/// camera with the default far value: the simplest shadow call, on a cube node and on an animated mesh node,
/// darkens the floor under the cube and nothing else.
TEST_F(ShadowAndQueryTest, TheDefaultShadowVolumeDarkensTheFloorUnderTheCaster)
{
    scene::ISceneManager* scene = device_->getSceneManager();
    auto cube = adopt(scene->getMeshGenerator()->createCubeMesh(core::vector3df(40, 40, 40)));
    auto frames = makeRef<scene::CFrameListMesh>(cube.get());
    // The sum of the three colour channels without alpha, from 0 to 765.
    const auto brightness = [](u32 word) { return (word >> 16 & 0xFF) + (word >> 8 & 0xFF) + (word & 0xFF); };
    for (const bool animated : {false, true})
    {
        SCOPED_TRACE(animated ? "animated mesh node" : "cube node");
        // Both rounds use the same scene manager, so the nodes of the first are removed before the
        // second builds its own.
        scene->clear();
        // An edge of 10 scaled by 40, 1 and 40 makes a slab 400 wide and 10 high. Its centre at y
        // = -65 puts the top at -60.
        scene->addCubeSceneNode(10, nullptr, -1, core::vector3df(0, -65, 0), core::vector3df(0, 0, 0),
                                core::vector3df(40, 1, 40));
        scene->addLightSceneNode(nullptr, core::vector3df(0, 150, 0), SColorf(1, 1, 1, 1), 300);
        // The line from the camera to (0, -60, 0) passes the cube's front plane z = -20 at y =
        // -33, below the cube's bottom at -20, so the floor right under the cube is in view.
        scene::ICameraSceneNode* camera =
            scene->addCameraSceneNode(nullptr, core::vector3df(0, 100, -120), core::vector3df(0, -60, 0));
        EXPECT_EQ(camera->getFarValue(), 3000.0f);
        scene::IMeshSceneNode* cubeNode = animated ? nullptr : scene->addCubeSceneNode(40);
        scene::IAnimatedMeshSceneNode* animatedNode =
            animated ? scene->addAnimatedMeshSceneNode(frames.get()) : nullptr;
        // The pixels are copied before the scene ends. Drawing also brings the camera up to date,
        // which the projections to the screen further down rely on.
        const auto draw = [&]
        {
            api()->beginScene(true, true, SColor(0xFF000000));
            scene->drawAll();
            auto pixels = frame();
            api()->endScene();
            return pixels;
        };
        // The picture without a shadow has to be taken before the shadow node is added, as the two
        // are compared pixel by pixel.
        const std::vector<u32> plain = draw();
        ASSERT_TRUE(animated ? animatedNode->addShadowVolumeSceneNode() : cubeNode->addShadowVolumeSceneNode());
        const std::vector<u32> shadowed = draw();

        // The light is straight above: the top edges (at y = 20, 130 below it) fall on the floor (210 below it)
        // as the square of half side 20 * 210 / 130.
        const f32 half = 20.0f * 210 / 130;
        scene::ICollisionManager* collisions = scene->getCollisionManager();
        const auto onScreen = [&](f32 x, f32 y, f32 z)
        { return collisions->getScreenCoordinatesFrom3DPosition(core::vector3df(x, y, z), camera); };
        // What may darken: that square and the cube's own sides below its top edges.
        core::rect<s32> area(onScreen(-half, -60, -half), onScreen(-half, -60, -half));
        for (const f32 x : {-1.0f, 1.0f})
            for (const f32 z : {-1.0f, 1.0f})
            {
                area.addInternalPoint(onScreen(x * half, -60, z * half));
                for (const f32 y : {-20.0f, 20.0f})
                    area.addInternalPoint(onScreen(x * 20, y, z * 20));
            }
        u32 darkened = 0;
        for (u32 y = 0; y < Height; ++y)
            for (u32 x = 0; x < Width; ++x)
                if (brightness(shadowed[y * Width + x]) + 30 < brightness(plain[y * Width + x]))
                {
                    ++darkened;
                    // One pixel of slack on each side allows for rounding in the projection and in
                    // the filling of edges.
                    EXPECT_TRUE(s32(x) >= area.UpperLeftCorner.X - 1 && s32(x) <= area.LowerRightCorner.X + 1 &&
                                s32(y) >= area.UpperLeftCorner.Y - 1 && s32(y) <= area.LowerRightCorner.Y + 1)
                        << x << ", " << y;
                }
        // Under the cube and in front of it, where the camera sees the floor past the cube.
        for (const auto& spot : {onScreen(0, -60, 0), onScreen(0, -60, -0.8f * half)})
            EXPECT_LT(brightness(shadowed[u32(spot.Y) * Width + u32(spot.X)]) + 30,
                      brightness(plain[u32(spot.Y) * Width + u32(spot.X)]))
                << spot.X << ", " << spot.Y;
        // The check of the area would also pass if nothing darkened, so a minimum number of
        // darkened pixels is asked for.
        EXPECT_GT(darkened, 20u);
    }
}

TEST_F(ShadowAndQueryTest, OcclusionQueriesCountVisibleSamples)
{
    scene::ISceneManager* scene = device_->getSceneManager();
    auto cube = adopt(scene->getMeshGenerator()->createCubeMesh(core::vector3df(0.5f, 0.5f, 0.5f)));
    // The cube spans 0.25 to 0.75 in depth and a quarter of the frame in each direction, so it
    // lies wholly inside the view volume of identity matrices.
    scene::IMeshSceneNode* node = scene->addMeshSceneNode(cube.get(), nullptr, -1, core::vector3df(0, 0, 0.5f));
    ASSERT_TRUE(node);
    // No drawAll runs in this test, so the node's place is worked out by hand.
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
    // This clears the depths too, so nothing hides the cube during the first run.
    api()->beginScene(true, true, SColor(0xFF000000));
    api()->runOcclusionQuery(node, true);
    api()->updateOcclusionQuery(node, true);
    const u32 visible = api()->getOcclusionQueryResult(node);
    EXPECT_GT(visible, 100u);
    EXPECT_LE(visible, Width * Height);

    // Behind a wall no sample passes.
    drawQuad(unlit(MATERIAL_SOLID), SColor(0xFF808080), 0.1f);
    // The wall at depth 0.1 is in front of the whole cube, which starts at 0.25. The matrices are
    // set again so that the second run sees the cube as the first did.
    for (ETransformationState state : {TRANSFORM_VIEW, TRANSFORM_PROJECTION})
        api()->setTransform(state, core::matrix4());
    api()->runOcclusionQuery(node, true);
    api()->updateOcclusionQuery(node, true);
    // Zero is a real result and differs from 0xFFFFFFFF, which means that there is none.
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
    // Both entry points are cleared, so neither extension can supply a query object.
    driver_->extensionsForTesting().glGenOcclusionQueriesNV = nullptr;
    api()->addOcclusionQuery(node);

    api()->beginScene(true, true, SColor(0xFF000000));
    api()->runOcclusionQuery(node, true);
    // Both values of the second argument are tried, as neither may turn the missing object into a
    // result.
    api()->updateOcclusionQuery(node, false);
    api()->updateOcclusionQuery(node, true);
    api()->endScene();
    EXPECT_EQ(api()->getOcclusionQueryResult(node), 0xFFFFFFFFu);
    api()->removeOcclusionQuery(node);
}

} // namespace
