/*
 * Exercises a camera node: its projection, view and frustum, the binding between target and
 * rotation, the events it passes to animators, and its copies through attributes and clone. Apart
 * from the first test, which has no manager, the cameras belong to a scene whose recording driver
 * keeps the matrices it is given. The tests call render directly instead of drawing a frame, so
 * where a camera stands away from the origin they first bring its absolute position up to date.
 * Projection setters act at once while the frustum waits for render, and this decides the order of
 * calls.
 */
#include "GeometryAssertions.h"
#include "SceneTesting.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/ICameraSceneNode.h"
#include "scene/nodes/CCameraSceneNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel::scene
{
namespace
{

// One NaN or infinite element is enough to fail. Normalising the zero cross product of two
// parallel vectors is a typical source of such elements, and the up-vector test below sets up that
// case.
bool finite(const core::matrix4& m)
{
    for (f32 element : m.M)
        if (!std::isfinite(element))
            return false;
    return true;
}

TEST(Camera, ProjectionOfADefaultCameraWithoutManager)
{
    auto camera = makeRef<CCameraSceneNode>(nullptr, nullptr, -1);
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), 4.0f / 3.0f);
    const core::matrix4& projection = camera->getProjectionMatrix();
    // The numbers fit a field of view of 72 degrees, near 1 and far 3000: cot(36 degrees) =
    // 1.3763819, divided by the aspect ratio 4/3 it gives 1.0322864, and 3000 / 2999 = 1.0003334.
    EXPECT_FLOAT_EQ(projection[0], 1.0322864f);
    EXPECT_FLOAT_EQ(projection[5], 1.3763819f);
    EXPECT_FLOAT_EQ(projection[10], 1.0003334f);
    EXPECT_FLOAT_EQ(projection[11], 1.0f);
    EXPECT_FLOAT_EQ(projection[14], -1.0003334f);
    EXPECT_EQ(projection[15], 0.0f);
    camera->render(); // no manager: no driver to hand the matrices to
}

TEST(Camera, AspectRatioComesFromTheRenderTarget)
{
    test::SceneFixture f;
    f.driver->targetSize = core::dimension2du(1000, 500);
    EXPECT_FLOAT_EQ(f.scene->addCameraSceneNode()->getAspectRatio(), 2.0f);
    // A height of zero gives no ratio, so the camera must fall back to 4/3 instead of dividing by
    // it. A new camera is added after the size changes, so the test says nothing about cameras
    // that already exist.
    f.driver->targetSize = core::dimension2du(640, 0);
    EXPECT_FLOAT_EQ(f.scene->addCameraSceneNode()->getAspectRatio(), 4.0f / 3.0f);
}

TEST(Camera, RenderHandsViewAndProjectionToTheDriver)
{
    test::SceneFixture f;
    ICameraSceneNode* camera = f.scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -10));
    camera->updateAbsoluteTransformation();
    camera->render();
    EXPECT_EQ(f.driver->transforms[video::TRANSFORM_VIEW], camera->getViewMatrix());
    EXPECT_EQ(f.driver->transforms[video::TRANSFORM_PROJECTION], camera->getProjectionMatrix());
    core::vector3df origin(0, 0, 0);
    // Seen from z = -10 the world origin lies 10 units ahead, and ahead is +Z in view space.
    camera->getViewMatrix().transformVect(origin);
    EXPECT_TRUE(test::near(origin, core::vector3df(0, 0, 10)));
}

TEST(Camera, UpVectorAlongTheViewStillGivesAUsableView)
{
    test::SceneFixture f;
    // Row by row the view direction is parallel, opposite and again parallel to the up vector.
    // Their cross product is zero, so it yields no sideways axis and the camera has to find
    // another one.
    const core::vector3df targets[] = {{0, 100, 0}, {0, -100, 0}, {100, 0, 0}};
    const core::vector3df ups[] = {{0, 1, 0}, {0, 1, 0}, {1, 0, 0}};
    for (u32 i = 0; i < 3; ++i)
    {
        ICameraSceneNode* camera = f.scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, 0), targets[i]);
        camera->setUpVector(ups[i]);
        camera->render();
        const core::matrix4& view = camera->getViewMatrix();
        EXPECT_TRUE(finite(view)) << i;
        // The view turns the direction to the target into +Z.
        core::vector3df ahead = targets[i];
        view.rotateVect(ahead);
        EXPECT_TRUE(test::near(ahead, core::vector3df(0, 0, 100), 1e-3f)) << i;
        // A regular view: its rotation keeps lengths.
        core::vector3df side(1, 0, 0);
        view.rotateVect(side);
        EXPECT_NEAR(side.getLength(), 1, 1e-5) << i;
    }
}

TEST(Camera, ProjectionSettersActAtOnceAndTheFrustumAtTheNextRender)
{
    test::SceneFixture f;
    ICameraSceneNode* camera = f.scene->addCameraSceneNode();
    camera->render();
    // Taken as a copy, because a reference into the camera's frustum would show the rebuilt plane
    // after the next render and the comparison would prove nothing.
    const core::plane3df left = camera->getViewFrustum().planes[FRUSTUM_PLANE_LEFT];
    const f32 element = camera->getProjectionMatrix()[5];
    camera->setFOV(0.5f);
    EXPECT_NE(camera->getProjectionMatrix()[5], element);
    EXPECT_EQ(camera->getViewFrustum().planes[FRUSTUM_PLANE_LEFT], left);
    camera->render();
    EXPECT_NE(camera->getViewFrustum().planes[FRUSTUM_PLANE_LEFT], left);

    camera->setProjectionMatrix(core::matrix4(), true);
    EXPECT_TRUE(camera->isOrthogonal());
    // Changing the near value rebuilds the projection from the camera's own values: element 11
    // becomes 1, as in the perspective matrix of the first test, where the matrix set above has 0.
    // The orthogonal flag survives this.
    camera->setNearValue(2);
    EXPECT_TRUE(camera->isOrthogonal());
    EXPECT_EQ(camera->getProjectionMatrix()[11], 1.0f);
}

TEST(Camera, BoundTargetAndRotationFollowEachOther)
{
    test::SceneFixture f;
    ICameraSceneNode* camera = f.scene->addCameraSceneNode(nullptr, core::vector3df(5, 5, 5));
    camera->updateAbsoluteTransformation();
    camera->setTargetRotationBinding(true);
    // Directions are relative to the camera at (5, 5, 5), rotations are in degrees. Looking
    // straight up is a pitch of 270, not -90, and looking along +X is a yaw of 90.
    struct
    {
        core::vector3df direction;
        core::vector3df rotation;
    } const cases[] = {{{0, 10, 0}, {270, 0, 0}}, {{0, 0, 10}, {0, 0, 0}}, {{10, 0, 0}, {0, 90, 0}}};
    for (const auto& row : cases)
    {
        camera->setTarget(core::vector3df(5, 5, 5) + row.direction);
        EXPECT_TRUE(test::near(camera->getRotation(), row.rotation, 1e-4f));
    }
    // A yaw of 90 turns +Z into +X, and the target is put one unit ahead: (5, 5, 5) + (1, 0, 0).
    // The earlier distance of 10 is not kept.
    camera->setRotation(core::vector3df(0, 90, 0));
    EXPECT_TRUE(test::near(camera->getTarget(), core::vector3df(6, 5, 5)));

    camera->setTargetRotationBinding(false);
    camera->setRotation(core::vector3df(0, 0, 0));
    EXPECT_TRUE(test::near(camera->getTarget(), core::vector3df(6, 5, 5)));
}

TEST(Camera, EventsReachTheActiveCamerasTakingAnimators)
{
    test::SceneFixture f;
    ICameraSceneNode* camera = f.scene->addCameraSceneNode();
    struct Listener : test::TestAnimator
    {
        bool isEventReceiverEnabled() const override { return true; }
        bool OnEvent(const SEvent&) override
        {
            ++events;
            return true;
        }
        u32 events = 0;
    };
    // The plain animator is added first, so the event has to get past it to reach the listener.
    auto deaf = makeRef<test::TestAnimator>();
    auto listener = makeRef<Listener>();
    camera->addAnimator(deaf.get());
    camera->addAnimator(listener.get());
    SEvent event{};
    EXPECT_TRUE(f.scene->postEventFromUser(event));
    camera->setInputEnabled(false);
    EXPECT_FALSE(f.scene->postEventFromUser(event));
    EXPECT_EQ(listener->events, 1u);

    f.scene->setActiveCamera(nullptr);
    // Input is switched on again so that the missing active camera is the one reason left for the
    // event to go nowhere.
    camera->setInputEnabled(true);
    EXPECT_FALSE(f.scene->postEventFromUser(event));
    EXPECT_EQ(listener->events, 1u);
}

TEST(Camera, AttributesKeepInputAndOrthogonalWhenAbsent)
{
    test::SceneFixture f;
    ICameraSceneNode* camera = f.scene->addCameraSceneNode(nullptr, core::vector3df(1, 2, 3), core::vector3df(4, 5, 6));
    camera->setFOV(0.75f);
    camera->setFarValue(500);
    camera->setTargetRotationBinding(true);
    auto attributes = adopt(f.fileSystem->createAttributes());
    camera->serializeAttributes(attributes.get());

    ICameraSceneNode* copy = f.scene->addCameraSceneNode();
    // The copy starts with the opposite of what the attributes hold, so each flag checked below
    // must really have been read.
    copy->setInputEnabled(false);
    copy->setProjectionMatrix(core::matrix4(), true);
    attributes->setBool("IsOrthogonal", false);
    copy->deserializeAttributes(attributes.get());
    EXPECT_FALSE(copy->isOrthogonal());
    EXPECT_TRUE(copy->isInputEnabled());
    EXPECT_EQ(copy->getTarget(), core::vector3df(4, 5, 6));
    EXPECT_FLOAT_EQ(copy->getFOV(), 0.75f);
    EXPECT_FLOAT_EQ(copy->getFarValue(), 500);
    EXPECT_TRUE(copy->getTargetRotationBinding());
    EXPECT_EQ(copy->getProjectionMatrix(), camera->getProjectionMatrix());

    // With no attributes to read, both flags must stay as they were set just before instead of
    // going back to defaults.
    auto partial = adopt(f.fileSystem->createAttributes());
    copy->setInputEnabled(false);
    copy->setProjectionMatrix(core::matrix4(), true);
    copy->deserializeAttributes(partial.get());
    EXPECT_TRUE(copy->isOrthogonal());
    EXPECT_FALSE(copy->isInputEnabled());
}

TEST(Camera, ACameraReadFromAttributesGivesItsRayBeforeItsFirstRender)
{
    test::SceneFixture f;
    ICameraSceneNode* camera =
        f.scene->addCameraSceneNode(nullptr, core::vector3df(10, 5, 10), core::vector3df(0, 5, 0));
    auto attributes = adopt(f.fileSystem->createAttributes());
    camera->serializeAttributes(attributes.get());
    ICameraSceneNode* copy = f.scene->addCameraSceneNode();
    copy->deserializeAttributes(attributes.get());
    // The ray through the middle of the screen, as picking takes it from the frustum.
    const SViewFrustum& frustum = copy->getViewFrustum();
    // The midpoint of two opposite far corners lies on the view axis, so its direction from the
    // camera is that of the target: (0, 5, 0) - (10, 5, 10) = (-10, 0, -10).
    const core::vector3df middle = (frustum.getFarTopLeft() + frustum.getFarBottomRight()) * 0.5f;
    EXPECT_TRUE(
        test::near((middle - frustum.cameraPosition).normalize(), core::vector3df(-1, 0, -1).normalize(), 1e-3f));
    EXPECT_EQ(frustum.cameraPosition, core::vector3df(10, 5, 10));
}

TEST(Camera, CloneKeepsParentManagerAndView)
{
    test::SceneFixture f;
    ICameraSceneNode* camera = f.scene->addCameraSceneNode(nullptr, core::vector3df(1, 2, 3), core::vector3df(0, 0, 9));
    camera->setViewMatrixModifier(core::matrix4().setTranslation(core::vector3df(1, 0, 0)));
    camera->updateAbsoluteTransformation();
    // Rendering gives the original a view matrix and frustum made with the modifier. The copy is
    // compared without a render of its own, so it must take both over.
    camera->render();
    auto* copy = static_cast<ICameraSceneNode*>(camera->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), camera->getParent());
    EXPECT_EQ(copy->getSceneManager(), f.scene.get());
    EXPECT_EQ(copy->getViewMatrix(), camera->getViewMatrix());
    EXPECT_EQ(copy->getViewMatrixModifier(), camera->getViewMatrixModifier());
    EXPECT_EQ(copy->getViewFrustum().boundingBox, camera->getViewFrustum().boundingBox);
    // The single reference exists while the copy hangs below its parent. The caller therefore gets
    // none of its own and must not adopt or drop the pointer.
    EXPECT_EQ(copy->getReferenceCount(), 1);
}

} // namespace
} // namespace kel::scene
