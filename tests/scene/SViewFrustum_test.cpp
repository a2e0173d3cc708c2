/*
 * Checks the planes, corners and bounding box of a camera's frustum, and the culling of nodes
 * against them. The plane normals point outwards, so a point inside has a distance of zero or less
 * to the planes. Since render() brings the frustum up to date, camera changes are followed by
 * updateAbsoluteTransformation() and render() before it is read. Likewise a moved node's absolute
 * transformation is refreshed before isCulled() judges it.
 */
#include "GeometryAssertions.h"
#include "SceneTesting.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/SViewFrustum.h"

#include <gtest/gtest.h>

#include <random>

namespace kel::scene
{
namespace
{

/// A camera at `position` looking at `target`, rendered once so that its frustum is current.
ICameraSceneNode* renderedCamera(test::SceneFixture& f, const core::vector3df& position, const core::vector3df& target)
{
    ICameraSceneNode* camera = f.scene->addCameraSceneNode(nullptr, position, target);
    camera->updateAbsoluteTransformation();
    camera->render();
    return camera;
}

/// A left-handed orthogonal projection of a `width` × `height` view, depth 0 at `zNear` and 1 at `zFar`.
core::matrix4 orthogonal(f32 width, f32 height, f32 zNear, f32 zFar)
{
    core::matrix4 m;
    m[0] = 2 / width;
    m[5] = 2 / height;
    // Depth is z × m[10] + m[14]: for the planes 1 and 500 used below, z = 1 gives (1 − 1) / 499 =
    // 0 and z = 500 gives 499 / 499 = 1.
    m[10] = 1 / (zFar - zNear);
    m[14] = -zNear / (zFar - zNear);
    return m;
}

/// The point of the frustum at clip coordinates x, y in [-1, 1] and depth z in [0, 1].
core::vector3df atClip(const SViewFrustum& frustum, f32 x, f32 y, f32 z)
{
    core::matrix4 inverse;
    (frustum.projectionMatrix * frustum.viewMatrix).getInverse(inverse);
    const f32* m = inverse.M;
    // After a perspective projection the result is scaled by w and has to be divided by it; for a
    // projection with parallel sides w is 1.
    const f32 w = x * m[3] + y * m[7] + z * m[11] + m[15];
    return core::vector3df(x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
                           x * m[2] + y * m[6] + z * m[10] + m[14]) /
           w;
}

TEST(ViewFrustum, DefaultCameraHasTheUnitPlanesOfItsProjection)
{
    test::SceneFixture f;
    f.driver->targetSize = core::dimension2du(4, 3);
    const SViewFrustum& frustum =
        renderedCamera(f, core::vector3df(0, 0, 0), core::vector3df(0, 0, 1))->getViewFrustum();
    // The top normal is (0, cos 36°, −sin 36°), so the vertical field of view is 72°. Sideways,
    // tan 36° × 4/3 = 0.968724 gives planes at about 44.1°. These four pass through the camera at
    // the origin, hence D = 0; near and far cross the z axis at 1 and 3000.
    struct
    {
        EFrustumPlane plane;
        core::vector3df normal;
        f32 d;
    } const expected[] = {
        {FRUSTUM_PLANE_NEAR, {0, 0, -1}, 1},
        {FRUSTUM_PLANE_FAR, {0, 0, 1}, -3000},
        {FRUSTUM_PLANE_LEFT, {-0.71825f, 0, -0.695785f}, 0},
        {FRUSTUM_PLANE_RIGHT, {0.71825f, 0, -0.695785f}, 0},
        {FRUSTUM_PLANE_TOP, {0, 0.809017f, -0.587785f}, 0},
        {FRUSTUM_PLANE_BOTTOM, {0, -0.809017f, -0.587785f}, 0},
    };
    for (const auto& row : expected)
    {
        EXPECT_TRUE(test::near(frustum.planes[row.plane].Normal, row.normal)) << row.plane;
        EXPECT_NEAR(frustum.planes[row.plane].D, row.d, 0.2) << row.plane;
    }
    // At depth 3000 the half width is 3000 × 0.968724 = 2906.17 and the half height 3000 ×
    // 0.726543 = 2179.63. The box begins at z = 0 rather than at the near plane, so it takes in
    // the camera position.
    EXPECT_TRUE(test::near(frustum.boundingBox.MinEdge, core::vector3df(-2906.17f, -2179.63f, 0), 0.3f));
    EXPECT_TRUE(test::near(frustum.boundingBox.MaxEdge, core::vector3df(2906.17f, 2179.63f, 3000), 0.3f));

    SViewFrustum moved = frustum;
    moved.transform(core::matrix4());
    EXPECT_TRUE(test::near(moved.getFarTopLeft(), frustum.getFarTopLeft(), 0.01f));
}

TEST(ViewFrustum, CornersFollowAScaledSpace)
{
    test::SceneFixture f;
    f.driver->targetSize = core::dimension2du(4, 3);
    SViewFrustum frustum = renderedCamera(f, core::vector3df(0, 0, 0), core::vector3df(0, 0, 1))->getViewFrustum();
    const core::vector3df farTopLeft = frustum.getFarTopLeft();
    EXPECT_TRUE(test::near(farTopLeft, core::vector3df(-2906.17f, 2179.63f, 3000), 0.3f));

    // Into the space of a node scaled by 2: every point halves.
    core::matrix4 half;
    half.setScale(core::vector3df(0.5f, 0.5f, 0.5f));
    frustum.transform(half);
    EXPECT_TRUE(test::near(frustum.getFarTopLeft(), farTopLeft * 0.5f, 0.2f));
    EXPECT_TRUE(test::near(frustum.boundingBox.MaxEdge, core::vector3df(1453.08f, 1089.82f, 1500), 0.2f));

    // Without an inverse every plane becomes zero and the corners fall to the origin.
    frustum.transform(core::matrix4::zero());
    for (const core::plane3df& plane : frustum.planes)
        EXPECT_EQ(plane.Normal, core::vector3df(0, 0, 0));
    EXPECT_EQ(frustum.boundingBox, core::box3df(0, 0, 0, 0, 0, 0));
}

TEST(ViewFrustum, BoxHoldsAnOrthogonalVolumeLookingAlongADiagonal)
{
    test::SceneFixture f;
    ICameraSceneNode* camera = f.scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, 0), core::vector3df(1, 1, 1));
    camera->setProjectionMatrix(orthogonal(200, 100, 1, 500), true);
    camera->updateAbsoluteTransformation();
    camera->render();
    const SViewFrustum& frustum = camera->getViewFrustum();
    core::box3df box = frustum.boundingBox;
    box.MinEdge -= core::vector3df(0.01f);
    box.MaxEdge += core::vector3df(0.01f);
    // The near corners stand √(100² + 50²), about 112 units, off the line of sight, so a box
    // spanned by the camera position and the far corners would miss some of them; hence all eight
    // corners are tried.
    for (f32 x : {-1.0f, 1.0f})
        for (f32 y : {-1.0f, 1.0f})
            for (f32 z : {0.0f, 1.0f})
                EXPECT_TRUE(box.isPointInside(atClip(frustum, x, y, z))) << x << " " << y << " " << z;
}

TEST(ViewFrustum, CullingNeverRemovesABoxWithAPointInsideTheFrustum)
{
    test::SceneFixture f;
    std::mt19937 random(20260428);
    auto uniform = [&](f32 low, f32 high) { return std::uniform_real_distribution<f32>(low, high)(random); };
    auto vector = [&](f32 low, f32 high)
    { return core::vector3df(uniform(low, high), uniform(low, high), uniform(low, high)); };

    test::TestNode* node = f.addNode();
    ICameraSceneNode* camera = f.scene->addCameraSceneNode();
    u32 culled = 0, judged = 0;
    for (u32 trial = 0; trial < 400; ++trial)
    {
        camera->setPosition(vector(-100, 100));
        camera->setTarget(camera->getPosition() + vector(-1, 1));
        camera->setNearValue(uniform(0.1f, 10));
        camera->setFarValue(camera->getNearValue() + uniform(10, 800));
        camera->setFOV(uniform(0.2f, 2.5f));
        camera->setAspectRatio(uniform(0.5f, 2));
        // Every fourth trial uses parallel sides. The matrix reads the near and far values set
        // above, so it comes after them.
        if (trial % 4 == 3)
            camera->setProjectionMatrix(
                orthogonal(uniform(10, 300), uniform(10, 300), camera->getNearValue(), camera->getFarValue()), true);
        camera->updateAbsoluteTransformation();
        camera->render();
        const SViewFrustum& frustum = camera->getViewFrustum();

        for (u32 box = 0; box < 50; ++box)
        {
            const core::vector3df low = vector(-20, 20);
            node->box = core::box3df(low, low + vector(0.1f, 30));
            node->setPosition(vector(-150, 150));
            node->setRotation(vector(0, 360));
            core::vector3df scale = vector(0.2f, 3);
            if (box % 7 == 0)
                scale.Y = -scale.Y;
            node->setScale(scale);
            // Goes through 1, 2 and 3: the box test, the plane test and both together.
            node->setAutomaticCulling(1 + box % 3);
            node->updateAbsoluteTransformation();

            // Judge by points of the box: corners, face centres and random ones.
            bool inside = false;
            for (u32 s = 0; s < 64 && !inside; ++s)
            {
                core::vector3df local(uniform(0, 1), uniform(0, 1), uniform(0, 1));
                // The first eight samples are the corners, picked by the bits of s: 5 is binary
                // 101 and gives (1, 0, 1).
                if (s < 8)
                    local = core::vector3df((s & 1) ? 1.0f : 0.0f, (s & 2) ? 1.0f : 0.0f, (s & 4) ? 1.0f : 0.0f);
                core::vector3df point = node->box.MinEdge + (node->box.MaxEdge - node->box.MinEdge) * local;
                node->getAbsoluteTransformation().transformVect(point);
                // Points this close to a plane are not counted as inside, since rounding could put
                // them on either side. The margin grows with distance: 500 units from the camera
                // it is 0.01 + 0.005 = 0.015.
                const f32 margin = 0.01f + 1e-5f * point.getDistanceFrom(frustum.cameraPosition);
                bool within = true;
                for (const core::plane3df& plane : frustum.planes)
                    within = within && plane.getDistanceTo(point) <= -margin;
                inside = within;
            }
            // The check runs one way only: a box without a sampled point inside may still cut
            // through the frustum, so nothing is asserted about it.
            const bool isCulled = f.scene->isCulled(node);
            culled += isCulled;
            if (inside)
            {
                ++judged;
                ASSERT_FALSE(isCulled) << "trial " << trial << " box " << box;
            }
        }
    }
    // The judge saw both kinds, and culling did cull.
    EXPECT_GT(judged, 1000u);
    EXPECT_GT(culled, 1000u);
}

TEST(ViewFrustum, CullingBitsChooseTheTests)
{
    test::SceneFixture f;
    // No camera exists yet, so the node is not culled; the check has to come before the camera is
    // made.
    EXPECT_FALSE(f.scene->isCulled(f.addNode(nullptr, -1, core::vector3df(0, 0, -500))));
    ICameraSceneNode* camera = renderedCamera(f, core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
    // An angle of 0.1 radians leaves a half height of about 50 at depth 1000 and 150 at the far
    // distance of 3000, with widths scaled by the aspect ratio. So x = 100 at depth 1000 can lie
    // beside the planes and still in the bounding box.
    camera->setFOV(0.1f);
    camera->render();

    struct
    {
        u32 bits;
        core::vector3df position;
        bool culled;
    } const cases[] = {
        {CULLING_OFF, {0, 0, -500}, false},
        {CULLING_FRUSTUM_SPHERE, {0, 0, -500}, false},
        {CULLING_BOX, {0, 0, 100}, false},
        {CULLING_BOX, {0, 0, -500}, true},
        // Beside the narrow frustum, inside its box.
        {CULLING_BOX, {100, 0, 1000}, false},
        {CULLING_BOX | CULLING_FRUSTUM_BOX, {100, 0, 1000}, true},
        {CULLING_FRUSTUM_BOX, {0, 0, 1000}, false},
    };
    // The sphere bit alone culls nothing in these cases, even behind the camera at z = −500, where
    // the box bit does.
    for (const auto& row : cases)
    {
        test::TestNode* node = f.addNode(nullptr, -1, row.position);
        node->setAutomaticCulling(row.bits);
        node->updateAbsoluteTransformation();
        EXPECT_EQ(f.scene->isCulled(node), row.culled) << row.bits << " at " << row.position.Z;
    }

    // A box that touches the near plane from outside is not culled.
    test::TestNode* touching = f.addNode();
    // The face at z = 1 lies on the near plane, at a distance of 0 from it.
    touching->box = core::box3df(-1, -1, 0, 1, 1, 1);
    touching->setAutomaticCulling(CULLING_FRUSTUM_BOX);
    EXPECT_FALSE(f.scene->isCulled(touching));

    // A singular node is never culled by the planes; the occlusion query's 0 culls before any test.
    test::TestNode* flat = f.addNode(nullptr, -1, core::vector3df(100, 0, 1000));
    // A zero scale has no inverse, so, as in CornersFollowAScaledSpace, the planes become zero and
    // none has the box on its outer side. An unflattened node at this spot is culled by the planes
    // in the table above.
    flat->setScale(core::vector3df(0, 0, 0));
    flat->setAutomaticCulling(CULLING_FRUSTUM_BOX);
    flat->updateAbsoluteTransformation();
    EXPECT_FALSE(f.scene->isCulled(flat));
    test::TestNode* hidden = f.addNode(nullptr, -1, core::vector3df(0, 0, 1000));
    hidden->setAutomaticCulling(CULLING_OCCLUSION_QUERY | CULLING_BOX);
    hidden->updateAbsoluteTransformation();
    f.driver->occlusion[hidden] = 1;
    EXPECT_FALSE(f.scene->isCulled(hidden));
    f.driver->occlusion[hidden] = 0;
    EXPECT_TRUE(f.scene->isCulled(hidden));
}

} // namespace
} // namespace kel::scene
