/*
 * Checks the first-person, collision response and Maya camera animators by posting key and mouse
 * events and then running frames at chosen times. Events only change what an animator remembers,
 * such as held keys, a pressed button or the pointer position; the camera moves when the next
 * frame runs the animator, by an amount that depends on the pointer offset or the time passed. The
 * order of post() and frame() is therefore part of each scenario. The collision tests add a
 * response animator to a camera in a closed room, so that it corrects the movement and shifts the
 * look target with it.
 */
#include "AnimatorTesting.h"
#include "CollisionTesting.h"
#include "GeometryAssertions.h"
#include "kel/scene/ICameraFPSAnimator.h"
#include "kel/scene/ICameraMayaAnimator.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ICollisionResponseAnimator.h"
#include "kel/scene/IMeshSceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace kel::scene
{
namespace
{

using core::vector3df;

// The event is zeroed first, so the fields of the key input that are not set here, such as
// modifier keys, read as not pressed.
SEvent key(EKeyCode code, bool down)
{
    SEvent event{};
    event.EventType = EVENT_KEY_INPUT;
    event.KeyInput.Key = code;
    event.KeyInput.PressedDown = down;
    return event;
}

SEvent mouse(EMouseInputEvent kind)
{
    SEvent event{};
    event.EventType = EVENT_MOUSE_INPUT;
    event.MouseInput.Event = kind;
    return event;
}

/// Pitch and yaw in degrees of where the camera looks.
vector3df lookAngles(const ICameraSceneNode& camera)
{
    // The absolute position is used because the target is in world space. Under a moved parent the
    // relative position would give a wrong direction.
    return (camera.getTarget() - camera.getAbsolutePosition()).getHorizontalAngle();
}

// Takes the last animator in the node's list, so the list must not be empty. The cast is to a
// reference and throws std::bad_cast if that animator is of another type, which fails the test
// instead of handing back a null pointer.
template <class Animator>
Animator& onlyAnimator(const ISceneNode& node)
{
    return dynamic_cast<Animator&>(**node.getAnimators().rbegin());
}

struct CameraFixture : test::LightFixture
{
    // The speeds fix the numbers in the tests: a pointer offset of 0.1 turns the view by 0.1 * 100
    // = 10 degrees, and a held key moves the camera 0.5 units per millisecond. No key map is
    // passed, so the default keys apply.
    ICameraSceneNode* fps(ISceneNode* parent = nullptr, bool noVerticalMovement = false, bool invertMouse = false)
    {
        return scene->addCameraSceneNodeFPS(parent, 100, 0.5f, -1, nullptr, 0, noVerticalMovement, 3, invertMouse);
    }
    void post(const SEvent& event) { scene->postEventFromUser(event); }
};

TEST(CameraFPS, ThePointerTurnsTheViewByItsDistanceFromTheCentre)
{
    CameraFixture f;
    ICameraSceneNode* camera = f.fps();
    // The first frame centres the pointer, so the offset of the next move is measured from (0.5,
    // 0.5).
    f.frame(1000);
    EXPECT_TRUE(test::near(lookAngles(*camera), vector3df(0, 0, 0), 1e-3f));
    f.post(f.cursor->move({0.6f, 0.5f}));
    f.frame(1010);
    EXPECT_NEAR(lookAngles(*camera).Y, 10, 1e-3f);
    EXPECT_EQ(f.cursor->relative, core::vector2df(0.5f, 0.5f)); // back at the centre
    // The pointer is back at the centre and adds no offset, so the angle stays at 10 and does not
    // grow with each frame.
    f.frame(1020);
    EXPECT_NEAR(lookAngles(*camera).Y, 10, 1e-3f);
}

TEST(CameraFPS, APointerThatReportsLateNeitherJumpsAtStartNorTurnsTwice)
{
    CameraFixture f;
    // Read as a real offset, (0, 0) would be half the window away from the centre and turn the
    // view by 50 degrees.
    f.cursor->reportsLate = true; // still at (0, 0) after the first centring
    ICameraSceneNode* camera = f.fps();
    f.frame(1000);
    f.frame(1010);
    EXPECT_TRUE(test::near(lookAngles(*camera), vector3df(0, 0, 0), 1e-3f));
    f.post(f.cursor->move({0.6f, 0.5f}));
    f.frame(1020);
    // A second frame without a new move, in which the pointer may still report the old place.
    // Counting that offset again would give 20 degrees.
    f.frame(1030);
    EXPECT_NEAR(lookAngles(*camera).Y, 10, 1e-3f);
}

// The pitch stays within 0 to 88 or 272 to 360 degrees. The pointer's distance from 0.5 times 100
// is added to the start: 80 + 20 = 100 goes back to 88, and 80 + 120 = 200 goes to 272, the limit
// on the other side.
TEST(CameraFPS, PitchIsClampedAwayFromStraightUpAndDown)
{
    struct Case
    {
        f32 start, pointerY, expected;
    };
    // Pitch grows looking down; 100 -> 88, 200 -> 272, 300 and -10 (read back as 350) stay.
    const Case cases[] = {{80, 0.7f, 88}, {80, 1.7f, 272}, {290, 0.6f, 300}, {0, 0.4f, 350}};
    for (const Case& c : cases)
    {
        CameraFixture f;
        ICameraSceneNode* camera = f.fps();
        const f32 a = c.start * core::DEGTORAD;
        // A positive pitch looks down, hence the minus on the sine. The camera is at the origin,
        // so the target is also the view direction.
        camera->setTarget(vector3df(0, -std::sin(a), std::cos(a)) * 100);
        f.frame(1000);
        f.post(f.cursor->move({0.5f, c.pointerY}));
        f.frame(1010);
        EXPECT_NEAR(lookAngles(*camera).X, c.expected, 1e-2f) << c.start << " " << c.pointerY;
    }
}

TEST(CameraFPS, KeysMoveAlongTheViewForAsLongAsTheyAreHeld)
{
    CameraFixture f;
    ICameraSceneNode* camera = f.fps();
    f.frame(1000);
    f.post(key(KEY_UP, true));
    // The key is held for 1000 ms at 0.5 units per millisecond, which gives 500.
    f.frame(2000);
    EXPECT_TRUE(test::near(camera->getPosition(), vector3df(0, 0, 500), 1e-2f));
    // The look distance is that of the position before the step (at least 1).
    EXPECT_TRUE(test::near(camera->getTarget(), vector3df(0, 0, 501), 1e-2f));
    // The time has not advanced, so the camera stays at 500. Only the target is renewed, now with
    // a look distance of 500, which puts it at 1000.
    f.frame(2000);
    EXPECT_TRUE(test::near(camera->getTarget(), vector3df(0, 0, 1000), 1e-1f));
    f.post(key(KEY_UP, false));
    f.post(key(KEY_LEFT, true));
    // Only the 100 ms since the last frame count for the new key: 100 * 0.5 = 50 to the left.
    f.frame(2100);
    EXPECT_TRUE(test::near(camera->getPosition(), vector3df(-50, 0, 500), 1e-2f));
}

TEST(CameraFPS, WithoutVerticalMovementALookDownKeepsTheHeight)
{
    CameraFixture f;
    ICameraSceneNode* camera = f.fps(nullptr, true);
    // The view goes down by 45 degrees. In 200 ms the camera must still cover the full 200 * 0.5 =
    // 100 along Z; merely dropping the height from the slanted step would leave about 71.
    camera->setTarget(vector3df(0, -100, 100));
    f.frame(1000);
    f.post(key(KEY_UP, true));
    f.frame(1200);
    EXPECT_NEAR(camera->getPosition().Y, 0, 1e-4f);
    EXPECT_NEAR(camera->getPosition().Z, 100, 1e-3f);
}

TEST(CameraFPS, UnderAMovedParentTheViewStaysPut)
{
    CameraFixture f;
    ISceneNode* parent = f.scene->addEmptySceneNode();
    parent->setPosition(vector3df(100, 0, 0));
    // The absolute transformations are renewed from the parent down, so that the angles taken
    // before the first frame already include the parent's offset.
    parent->updateAbsoluteTransformation();
    ICameraSceneNode* camera = f.fps(parent);
    camera->updateAbsoluteTransformation();
    const vector3df before = lookAngles(*camera);
    // Ten frames without input. A mix-up of relative position and world target would turn the view
    // and show up here.
    for (u32 t = 1000; t < 1100; t += 10)
        f.frame(t);
    EXPECT_TRUE(test::near(lookAngles(*camera), before, 1e-3f));
}

TEST(CameraFPS, AnInactiveCameraKeepsItsTimeAndTakesNoEvents)
{
    CameraFixture f;
    ICameraSceneNode* camera = f.fps();
    f.frame(1000);
    f.post(key(KEY_UP, true));
    // Adding this camera makes it the active one, so the first camera no longer moves or receives
    // events.
    ICameraSceneNode* other = f.scene->addCameraSceneNode();
    f.frame(3000);
    f.frame(6000);
    EXPECT_EQ(camera->getPosition(), vector3df(0, 0, 0));
    f.post(key(KEY_UP, false)); // goes to the other camera
    f.scene->setActiveCamera(camera);
    f.frame(6000);
    // The first camera never saw the key released and its last step was at 1000, so on its return
    // it makes up the whole gap: (6000 - 1000) * 0.5 = 2500.
    EXPECT_TRUE(test::near(camera->getPosition(), vector3df(0, 0, 2500), 1e-1f));
    (void)other;
}

// The return value tells whether the camera took the event. A mapped key and a pointer move are
// taken, while an unmapped key and a mouse button are left for others.
TEST(CameraFPS, EventsItDoesNotUseArePassedOn)
{
    CameraFixture f;
    f.fps();
    EXPECT_TRUE(f.scene->postEventFromUser(key(KEY_UP, true)));
    EXPECT_FALSE(f.scene->postEventFromUser(key(KEY_Q, true)));
    EXPECT_FALSE(f.scene->postEventFromUser(mouse(MOUSE_LEFT_PRESSED)));
    EXPECT_TRUE(f.scene->postEventFromUser(mouse(MOUSE_MOVED)));
}

TEST(CameraFPS, ACloneKeepsKeysSpeedsAndTheInvertedMouse)
{
    CameraFixture f;
    ICameraSceneNode* camera = f.fps(nullptr, false, true);
    auto& animator = onlyAnimator<ICameraFPSAnimator>(*camera);
    const SCameraKeyBinding keys[] = {{CAMERA_ACTION_MOVE_FORWARD, KEY_W}, {CAMERA_ACTION_JUMP, KEY_SPACE}};
    animator.setKeyMap(keys, 2);
    auto* copy = static_cast<ICameraSceneNode*>(camera->clone());
    auto& copied = onlyAnimator<ICameraFPSAnimator>(*copy);
    EXPECT_EQ(copied.getKeyMap().size(), 2u);
    EXPECT_EQ(copied.getKeyMap()[1], keys[1]);
    EXPECT_EQ(copied.getMoveSpeed(), 0.5f);

    // Events go to the active camera, so the copy has to be made active before the pointer moves.
    f.scene->setActiveCamera(copy);
    f.frame(1000);
    // The offset of 0.1 downwards would normally give a pitch of 10. Inverted it gives -10, which
    // reads back as 350.
    f.post(f.cursor->move({0.5f, 0.6f}));
    f.frame(1010);
    EXPECT_NEAR(lookAngles(*copy).X, 350, 1e-2f); // inverted: the view turns up
}

/// A walker in a closed room 200 wide and 100 high with a ramp: a first-person camera with a collision
/// response animator.
struct WalkFixture : CameraFixture
{
    // Runs before the constructor body but after the base fixture is built, so the scene is there
    // to create the camera and the body can already use it.
    ICameraSceneNode* camera = fps();
    RefPtr<ITriangleSelector> world;
    RefPtr<ICollisionResponseAnimator> collision;

    WalkFixture()
    {
        auto mesh = test::meshOf(test::roomWithRamp(vector3df(-100, 0, -100), vector3df(100, 100, 100), 30));
        ISceneNode* room = scene->addMeshSceneNode(mesh.get());
        world = adopt(scene->createTriangleSelector(mesh.get(), room));
        camera->setPosition(vector3df(-50, 60, 0));
        // Brings the absolute position up to date before the target is set and the collision
        // animator is created for this camera.
        camera->updateAbsoluteTransformation();
        camera->setTarget(vector3df(-50, 60, 100)); // looking along +Z
        // The ellipsoid has the radii (5, 10, 5), so the camera rests 10 above the floor and stops
        // 5 before a wall. Gravity is 10 units downwards.
        collision = adopt(scene->createCollisionResponseAnimator(world.get(), camera, vector3df(5, 10, 5),
                                                                 vector3df(0, -10, 0), vector3df(0, 0, 0), 0.0005f));
        camera->addAnimator(collision.get());
    }

    // Each frame advances the clock by 20 ms, and the clock carries over between calls. run(50) is
    // thus one second, and a later run() goes on from there.
    void run(u32 frames)
    {
        for (u32 i = 0; i < frames; ++i)
            frame(time += 20);
    }

    u32 time = 1000;
};

TEST(CollisionResponse, ACameraFallsWalksStopsAtWallsAndJumps)
{
    WalkFixture f;
    f.run(100);
    EXPECT_FALSE(f.collision->isFalling());
    EXPECT_NEAR(f.camera->getPosition().Y, 10, 0.1f); // standing on the floor
    EXPECT_NEAR(f.camera->getPosition().X, -50, 1e-3f);

    f.post(key(KEY_UP, true)); // towards the +Z wall
    // One second at 0.5 units per millisecond would carry the camera 500 units, far through the
    // wall at 100. It has to stop at 100 - 5 = 95.
    f.run(50);
    EXPECT_LT(f.camera->getPosition().Z, 95.01f);
    EXPECT_GT(f.camera->getPosition().Z, 94);
    EXPECT_NEAR(f.camera->getPosition().Y, 10, 0.1f);
    // The view still looks ahead: the target moved along with the correction.
    EXPECT_TRUE(test::near(lookAngles(*f.camera), vector3df(0, 0, 0), 1e-2f))
        << f.camera->getTarget().X << " " << f.camera->getTarget().Y << " " << f.camera->getTarget().Z;
    f.post(key(KEY_UP, false));

    f.post(key(KEY_J, true));
    // The jump key is held for a single frame, so there is one jump and the later frames show its
    // rise and fall.
    f.run(1);
    f.post(key(KEY_J, false));
    EXPECT_TRUE(f.collision->isFalling());
    f32 highest = 0;
    // The peak is tracked frame by frame because the camera may already be falling again after
    // these 800 ms.
    for (u32 i = 0; i < 40; ++i)
    {
        f.run(1);
        highest = std::max(highest, f.camera->getPosition().Y);
    }
    EXPECT_GT(highest, 20);
    f.run(100);
    EXPECT_FALSE(f.collision->isFalling());
    EXPECT_NEAR(f.camera->getPosition().Y, 10, 0.1f);
}

TEST(CollisionResponse, WalkingUpTheRampLiftsTheCamera)
{
    WalkFixture f;
    f.camera->setPosition(vector3df(-20, 20, 0));
    f.camera->setTarget(vector3df(100, 20, 0)); // along +X, up the ramp
    // Lets the camera settle before it starts walking.
    f.run(60);
    f.post(key(KEY_UP, true));
    // The 12 frames are 240 ms, enough for 120 units on level ground. A height above 20 shows that
    // the ramp lifted the camera, as it would stand at 10 on the floor.
    f.run(12);
    EXPECT_GT(f.camera->getPosition().X, 60);
    EXPECT_GT(f.camera->getPosition().Y, 20);
}

// Records the calls and the result position, and returns a fixed answer. With true the animator
// treats the hit as handled and leaves the node where it is; with false it applies its own
// correction.
class Consume : public ICollisionCallback
{
public:
    explicit Consume(bool answer) : answer_(answer) {}
    bool onCollision(const ICollisionResponseAnimator& animator) override
    {
        ++calls;
        seen = animator.getCollisionResultPosition();
        return answer_;
    }
    u32 calls = 0;
    vector3df seen;

private:
    bool answer_;
};

TEST(CollisionResponse, ACallbackThatConsumesTheHitKeepsTheNodeInPlace)
{
    WalkFixture f;
    // A camera without first-person control, so that only the collision response touches its target.
    ICameraSceneNode* camera =
        f.scene->addCameraSceneNode(nullptr, vector3df(0, 10.2f, 0), vector3df(0, 10, 50), -1, false);
    auto collision = adopt(f.scene->createCollisionResponseAnimator(f.world.get(), camera, vector3df(5, 10, 5),
                                                                    vector3df(0, 0, 0), vector3df(0, 0, 0), 0.0005f));
    camera->addAnimator(collision.get());
    auto callback = makeRef<Consume>(true);
    collision->setCollisionCallback(callback.get());
    f.run(3);
    EXPECT_EQ(callback->calls, 0u);                // nothing hit yet
    camera->setPosition(vector3df(0, 10.2f, 200)); // through the wall
    f.run(1);
    EXPECT_TRUE(collision->collisionOccurred());
    EXPECT_EQ(callback->calls, 1u);
    EXPECT_EQ(camera->getPosition(), vector3df(0, 10.2f, 200));
    EXPECT_EQ(camera->getTarget(), vector3df(0, 10, 50));
    // The animator still works out where the node would have stopped, inside the room, although
    // the node itself stays at 200.
    EXPECT_LT(collision->getCollisionResultPosition().Z, 100);
    EXPECT_EQ(callback->seen, collision->getCollisionResultPosition());

    // Without the callback the node stops at the wall and its target moves back by the same correction.
    collision->setCollisionCallback(nullptr);
    camera->setPosition(vector3df(0, 10.2f, 0));
    // A frame back at the starting place, so that the next step again begins inside the room and
    // crosses the wall.
    f.run(1);
    camera->setPosition(vector3df(0, 10.2f, 200));
    f.run(1);
    EXPECT_NEAR(camera->getPosition().Z, 95, 0.01f);
    // The correction is 200 - 95 = 105 backwards along Z, so the target goes from 50 to -55.
    EXPECT_NEAR(camera->getTarget().Z, 50 - (200 - camera->getPosition().Z), 0.01f);
}

TEST(CollisionResponse, ACallbackMayChangeTheAnimatorItIsCalledFrom)
{
    // The callback acts once; a step whose target it changed moves neither node.
    struct Case
    {
        const char* what;
        std::function<void(ICollisionResponseAnimator&, ISceneNode& other)> act;
        bool moved;
    };
    const Case cases[] = {
        {"no target", [](ICollisionResponseAnimator& a, ISceneNode&) { a.setTargetNode(nullptr); }, false},
        {"another target", [](ICollisionResponseAnimator& a, ISceneNode& other) { a.setTargetNode(&other); }, false},
        {"no callback", [](ICollisionResponseAnimator& a, ISceneNode&) { a.setCollisionCallback(nullptr); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WalkFixture f;
        ICameraSceneNode* camera =
            f.scene->addCameraSceneNode(nullptr, vector3df(0, 10.2f, 0), vector3df(0, 10, 50), -1, false);
        ISceneNode* other = f.scene->addEmptySceneNode(nullptr);
        other->setPosition(vector3df(1, 2, 3));
        auto collision = adopt(f.scene->createCollisionResponseAnimator(
            f.world.get(), camera, vector3df(5, 10, 5), vector3df(0, 0, 0), vector3df(0, 0, 0), 0.0005f));
        camera->addAnimator(collision.get());
        class Acting : public ICollisionCallback
        {
        public:
            bool onCollision(const ICollisionResponseAnimator& animator) override
            {
                // The action is moved out of the member before it is called, so it runs once and
                // later hits only count. The const_cast is valid because the animator was not
                // created as a const object.
                if (auto act = std::exchange(action, nullptr))
                    act(const_cast<ICollisionResponseAnimator&>(animator));
                // Touches the object after the action ran. In the "no callback" case the animator
                // has just given up its reference, so it has to keep the callback alive until this
                // method returns.
                ++calls;
                return false;
            }
            std::function<void(ICollisionResponseAnimator&)> action;
            u32 calls = 0;
        };
        // The animator holds the only reference on the callback.
        auto* callback = new Acting;
        callback->action = [&](ICollisionResponseAnimator& a) { c.act(a, *other); };
        collision->setCollisionCallback(callback);
        callback->drop();
        // No hit happens here, so the action is still waiting when the camera is put behind the
        // wall.
        f.run(3);
        camera->setPosition(vector3df(0, 10.2f, 200)); // through the wall
        f.run(1);
        EXPECT_TRUE(collision->collisionOccurred());
        // Below 100 means the camera was pulled back into the room; otherwise it is still at 200.
        EXPECT_EQ(camera->getPosition().Z < 100, c.moved);
        EXPECT_EQ(other->getPosition(), vector3df(1, 2, 3));
    }
}

TEST(CollisionResponse, SwitchedOffItMovesNothingWhileFallingSpeedGrows)
{
    WalkFixture f;
    f.collision->setAnimateTarget(false);
    // These 400 ms of gravity would pull the camera down from 60 if the animator still moved it.
    f.run(20);
    EXPECT_EQ(f.camera->getPosition(), vector3df(-50, 60, 0));
    EXPECT_FALSE(f.collision->collisionOccurred());
}

TEST(CollisionResponse, JumpGoesAgainstGravity)
{
    WalkFixture f;
    // Ends the fall from the starting height, so the jump begins from rest on the floor.
    f.run(100);
    f.collision->jump(4);
    EXPECT_TRUE(f.collision->isFalling());
    const f32 before = f.camera->getPosition().Y;
    f.time += 1; // one millisecond of gravity takes 0.01 off the jump
    f.frame(f.time);
    // The jump gives 4 units per millisecond and gravity takes off 10 / 1000 = 0.01, which leaves
    // 3.99 for this step.
    EXPECT_NEAR(f.camera->getPosition().Y - before, 3.99f, 1e-3f);
}

TEST(CollisionResponse, ClonesAndAttributesKeepTheSettings)
{
    WalkFixture f;
    auto callback = makeRef<Consume>(false);
    f.collision->setCollisionCallback(callback.get());
    f.collision->setAnimateTarget(false);
    f.collision->setEllipsoidTranslation(vector3df(0, 2, 0));
    auto other = makeRef<test::TestNode>(f.scene->getRootSceneNode(), f.scene.get());
    // The clone gets the node passed in as its target, but shares the world and the callback with
    // its source.
    auto copy = adopt(static_cast<ICollisionResponseAnimator*>(f.collision->createClone(other.get(), nullptr)));
    EXPECT_EQ(copy->getTargetNode(), other.get());
    EXPECT_EQ(copy->getWorld(), f.world.get());
    EXPECT_FALSE(copy->getAnimateTarget());
    EXPECT_EQ(test::describe(*test::attributesOf(*copy)), test::describe(*test::attributesOf(*f.collision)));
    EXPECT_EQ(callback->getReferenceCount(), 3); // test, animator, copy

    // Created without a world or target, so the radii, translation and switch checked below can
    // come only from the attributes.
    auto read = adopt(f.scene->createCollisionResponseAnimator(nullptr, nullptr));
    read->deserializeAttributes(test::attributesOf(*f.collision).get());
    EXPECT_EQ(read->getEllipsoidTranslation(), vector3df(0, 2, 0));
    EXPECT_EQ(read->getEllipsoidRadius(), vector3df(5, 10, 5));
    EXPECT_FALSE(read->getAnimateTarget());
}

struct MayaFixture : CameraFixture
{
    ICameraSceneNode* camera = nullptr;
    ICameraMayaAnimator* animator = nullptr;

    MayaFixture()
    {
        // The pointer is centred before the camera exists, so that drags are measured from (0.5,
        // 0.5).
        cursor->relative = core::vector2df(0.5f, 0.5f);
        camera = scene->addCameraSceneNodeMaya(nullptr, 100, 200, 1500, -1, 70);
        // The camera keeps the animator in its list; this is only a shortcut to it.
        animator = &onlyAnimator<ICameraMayaAnimator>(*camera);
    }
    void pointer(f32 x, f32 y) { post(cursor->move({x, y})); }
};

TEST(CameraMaya, OrbitsItsTargetAtItsDistance)
{
    MayaFixture f;
    f.frame(1000);
    // Without any turn the camera sits on the +X side of its target, at the distance of 70 given
    // on creation.
    EXPECT_TRUE(test::near(f.camera->getPosition(), vector3df(70, 0, 100), 1e-3f));
    EXPECT_TRUE(test::near(f.camera->getTarget(), vector3df(0, 0, 100), 1e-3f));
    EXPECT_TRUE(test::near(f.camera->getUpVector(), vector3df(0, 1, 0), 1e-6f));
}

TEST(CameraMaya, ALeftDragTurnsLiveAndCommitsOnRelease)
{
    MayaFixture f;
    f.frame(1000);
    f.post(mouse(MOUSE_LEFT_PRESSED));
    // This frame starts the drag while the pointer is still at the centre. The move to 0.4 is then
    // an offset of 0.1, which turns the camera by 10 degrees.
    f.frame(1010);
    f.pointer(0.4f, 0.5f);
    f.frame(1020);
    const f32 a = 10 * core::DEGTORAD;
    const vector3df turned = vector3df(0, 0, 100) + vector3df(std::cos(a), 0, -std::sin(a)) * 70;
    EXPECT_TRUE(test::near(f.camera->getPosition(), turned, 1e-3f));
    f.post(mouse(MOUSE_LEFT_RELEASED));
    // The frame after the release stores the turn. The pointer then goes back with no button down,
    // which must not undo it.
    f.frame(1030);
    f.pointer(0.5f, 0.5f);
    f.frame(1035);
    EXPECT_TRUE(test::near(f.camera->getPosition(), turned, 1e-3f)); // the release kept the turn

    f.camera->setTarget(vector3df(0, 0, 110)); // moved by someone else
    f.frame(1040);
    EXPECT_TRUE(test::near(f.camera->getTarget(), vector3df(0, 0, 110), 1e-3f));
    // The orbit goes around the new target with the same turn and distance, so the camera shifts
    // by the same 10 along Z.
    EXPECT_TRUE(test::near(f.camera->getPosition(), turned + vector3df(0, 0, 10), 1e-3f));
}

TEST(CameraMaya, ZoomStaysAboveATenthAndANegativeReleaseIsDropped)
{
    MayaFixture f;
    f.frame(1000);
    f.post(mouse(MOUSE_MIDDLE_PRESSED));
    f.frame(1010);
    f.pointer(0.9f, 0.5f); // 70 - 0.4 * 200 = -10
    f.frame(1020);
    // While the button is down the distance used is held at 0.1, so the camera does not pass
    // through its target.
    EXPECT_NEAR(f.camera->getPosition().getDistanceFrom(f.camera->getTarget()), 0.1f, 1e-4f);
    f.post(mouse(MOUSE_MIDDLE_RELEASED));
    f.frame(1030);
    // The dragged distance of -10 is not stored, and the animator falls back to the 70 from before
    // the drag.
    EXPECT_EQ(f.animator->getDistance(), 70);

    // Moved back before the button goes down, so the second drag starts at the centre again.
    f.pointer(0.5f, 0.5f);
    f.post(mouse(MOUSE_MIDDLE_PRESSED));
    f.frame(1040);
    f.pointer(0.8f, 0.5f); // 70 - 0.3 * 200 = 10
    f.frame(1050);
    f.post(mouse(MOUSE_MIDDLE_RELEASED));
    f.frame(1060);
    EXPECT_NEAR(f.animator->getDistance(), 10, 1e-4f);
    EXPECT_FALSE(f.scene->postEventFromUser(mouse(MOUSE_WHEEL)));
}

TEST(CameraMaya, ACloneOrbitsAtTheDistanceAndAnglesOfItsSource)
{
    MayaFixture f;
    f.frame(1000);
    f.post(mouse(MOUSE_LEFT_PRESSED));
    f.frame(1010);
    f.pointer(0.4f, 0.5f);
    f.frame(1020);
    f.post(mouse(MOUSE_LEFT_RELEASED));
    f.frame(1030);
    // Set after the turn was committed, so the copy has to take over both a changed distance and a
    // changed angle.
    f.animator->setDistance(30);
    auto* copy = static_cast<ICameraSceneNode*>(f.camera->clone());
    EXPECT_EQ(onlyAnimator<ICameraMayaAnimator>(*copy).getDistance(), 30);
    f.scene->setActiveCamera(copy);
    // The pointer is still at 0.4 from the source's drag. With no button down it must not turn the
    // copy any further.
    f.frame(1040);
    const f32 a = 10 * core::DEGTORAD;
    EXPECT_TRUE(
        test::near(copy->getPosition(), vector3df(0, 0, 100) + vector3df(std::cos(a), 0, -std::sin(a)) * 30, 1e-3f));
}

} // namespace
} // namespace kel::scene
