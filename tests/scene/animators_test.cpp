/*
 * Drives the scene node animators made by a scene manager's factory methods and compares what they
 * leave on a node (position, rotation, texture, presence in the scene) with values worked out by
 * hand. A fixture sets the clock to 1000 ms before an animator is made, so a table's offset of 500
 * means an animation time of 1500. Many tests call the animator directly with a time of their
 * choosing; the deletion and clock wrap tests attach it to a node and draw whole frames, because
 * removal from the scene happens there. The later tests repeat the motions across the wrap of the
 * 32-bit millisecond clock and after hours of running, where rounding would show.
 */
#include "AnimatorTesting.h"
#include "GeometryAssertions.h"
#include "kel/io/SAttributeReadWriteOptions.h"
#include "kel/scene/ISceneNodeAnimator.h"
#include "kel/video/SMaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace kel::scene
{
namespace
{

using core::vector3df;

// Circle speeds are in radians per millisecond, so Pi / 1000 is half a turn a second and 500 ms is
// a quarter turn.
constexpr f32 Pi = std::numbers::pi_v<f32>;

// Adds to the light scene one node to animate and a known clock. An animator made without a start
// time of its own starts at whatever the clock says then, so a test that wants a start other than
// 1000 must set the clock after this constructor and before the factory call.
struct AnimatorFixture : test::LightFixture
{
    // Not an owning pointer. A test whose node may leave the scene has to take its own RefPtr
    // before that, or this would dangle.
    test::TestNode* node = nullptr;

    AnimatorFixture()
    {
        SystemClock::setTime(1000);
        node = addNode();
    }

    test::TestNode* addNode()
    {
        // The local reference ends with this method, so the node lives on through the one its
        // parent, the root node, holds.
        auto made = makeRef<test::TestNode>(scene->getRootSceneNode(), scene.get());
        return made.get();
    }

    /// Runs the animator on the node at `timeMs` and returns the node's position.
    vector3df at(ISceneNodeAnimator& animator, u32 timeMs)
    {
        // Goes straight to the animator, which therefore need not be attached to the node. The
        // system clock stays where it was.
        animator.animateNode(node, timeMs);
        return node->getPosition();
    }
};

// At 500 ms the angle is 500 * pi / 1000 = pi/2: the cosine is 0 and the sine 1, which leaves (0,
// 0, 10). With an ellipsoid radius of 5 the sine axis shrinks to 5 while the cosine axis keeps 10.
// The direction (0, 3, 0) shows that its length does not scale the circle.
TEST(FlyCircle, FollowsItsCircleEllipseAndPlane)
{
    AnimatorFixture f;
    struct Case
    {
        vector3df direction;
        f32 radiusEllipsoid;
        u32 after;
        vector3df expected;
    };
    // speed pi/1000: half a turn a second. Around Y the cosine axis is -X and the sine axis +Z; around X
    // (Y exactly 0) they are -Y and -Z.
    const Case cases[] = {
        {{0, 1, 0}, 0, 0, {-10, 0, 0}},   {{0, 1, 0}, 0, 500, {0, 0, 10}},  {{0, 1, 0}, 0, 1000, {10, 0, 0}},
        {{0, 1, 0}, 5, 500, {0, 0, 5}},   {{0, 3, 0}, 5, 1000, {10, 0, 0}}, {{1, 0, 0}, 0, 0, {0, -10, 0}},
        {{1, 0, 0}, 0, 500, {0, 0, -10}},
    };
    for (const Case& c : cases)
    {
        auto animator = adopt(
            f.scene->createFlyCircleAnimator(vector3df(0, 0, 0), 10, Pi / 1000, c.direction, 0, c.radiusEllipsoid));
        EXPECT_TRUE(test::near(f.at(*animator, 1000 + c.after), c.expected, 1e-3f)) << c.after;
    }
}

TEST(FlyCircle, StartPositionLagsAlsoAcrossTheClocksWrap)
{
    // A quarter turn of lag at half a turn a second starts 500 ms later: now the angle is -pi/2.
    for (u32 now : {1000u, 0xFFFFFF00u})
    {
        // The fixture's constructor sets the clock to 1000, so the time under test has to be set
        // after it.
        AnimatorFixture f;
        SystemClock::setTime(now);
        auto animator =
            adopt(f.scene->createFlyCircleAnimator(vector3df(0, 0, 0), 10, Pi / 1000, vector3df(0, 1, 0), 0.25f, 0));
        // At -pi/2 the cosine is 0 and the sine -1, which is -10 on the Z axis.
        EXPECT_TRUE(test::near(f.at(*animator, now), vector3df(0, 0, -10), 1e-3f)) << now;
        // From 0xFFFFFF00, 256 ms before the wrap, adding 500 gives 244. The elapsed time must
        // still come out as 500, which brings the angle to 0 and the node to -X.
        EXPECT_TRUE(test::near(f.at(*animator, now + 500), vector3df(-10, 0, 0), 1e-3f)) << now;
    }
}

// A lag in turns becomes a time by dividing by the speed, which has no finite result at speed
// zero. The start values of both signs check that no infinity or NaN reaches the position.
TEST(FlyCircle, SpeedZeroOrNegativeStartsNowAndStaysFinite)
{
    AnimatorFixture f;
    for (f32 speed : {0.0f, -0.001f})
        for (f32 start : {0.0f, -0.5f, 0.5f})
        {
            auto animator =
                adopt(f.scene->createFlyCircleAnimator(vector3df(1, 2, 3), 10, speed, vector3df(0, 1, 0), start, 0));
            const vector3df p = f.at(*animator, 1000);
            EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z));
            if (speed == 0)
            {
                // Without speed the angle stays 0 whatever the start value, so the node sits 10
                // along -X from the centre: 1 - 10 = -9, with Y and Z those of the centre.
                EXPECT_TRUE(test::near(p, vector3df(-9, 2, 3), 1e-4f));
            }
        }
}

TEST(FlyCircle, ReadingResetsTheStartAndMendsAZeroDirection)
{
    AnimatorFixture f;
    auto animator =
        adopt(f.scene->createFlyCircleAnimator(vector3df(0, 0, 0), 10, Pi / 1000, vector3df(0, 1, 0), 0, 0));
    auto attributes = test::attributesOf(*animator);
    EXPECT_EQ(test::describe(*attributes).size(), 5u);
    // A zero vector gives no plane to circle in. Reading is expected to put the Y axis in its
    // place.
    attributes->setVector3d("Direction", vector3df(0, 0, 0));
    animator->deserializeAttributes(attributes.get());
    // Writes the animator out afresh, since the set edited above still holds the zero vector.
    EXPECT_EQ(test::attributesOf(*animator)->getVector3d("Direction"), vector3df(0, 1, 0));
    // The phase now counts from time 0.
    EXPECT_TRUE(test::near(f.at(*animator, 500), vector3df(0, 0, 10), 1e-3f));
}

TEST(FlyStraight, EachModeFollowsItsTable)
{
    struct Case
    {
        // With pingPong one run is the way there and the way back, so it takes twice timeForWay.
        bool loop, pingPong;
        u32 timeForWay, after;
        f32 x;
        bool finished;
    };
    // Ping-pong at 1750 is 750 ms into the way back: 100 * (1 - 0.75) = 25. Looped ping-pong at
    // 8250 is 8250 mod 2000 = 250 ms into a round, again 25. With no time for the way, a single
    // flight is at its end at once, a ping-pong is back at its start, and a loop stays at the end
    // without finishing.
    const Case cases[] = {
        {false, false, 1000, 500, 50, false},  {false, false, 1000, 1000, 100, true},
        {false, false, 1000, 5000, 100, true}, {false, true, 1000, 500, 50, false},
        {false, true, 1000, 1500, 50, false},  {false, true, 1000, 1750, 25, false},
        {false, true, 1000, 2000, 0, true},    {true, false, 1000, 1250, 25, false},
        {true, true, 1000, 1250, 75, false},   {true, true, 1000, 2250, 25, false},
        {true, true, 1000, 8250, 25, false},   {false, false, 0, 0, 100, true},
        {false, true, 0, 0, 0, true},          {true, false, 0, 300, 100, false},
    };
    for (const Case& c : cases)
    {
        AnimatorFixture f;
        auto animator = adopt(f.scene->createFlyStraightAnimator(vector3df(0, 0, 0), vector3df(100, 0, 0), c.timeForWay,
                                                                 c.loop, c.pingPong));
        // The position has to be asked for first: hasFinished takes no time and answers for the
        // last one the animator was run at.
        const vector3df p = f.at(*animator, 1000 + c.after);
        EXPECT_NEAR(p.X, c.x, 1e-3f) << c.loop << c.pingPong << " " << c.timeForWay << " " << c.after;
        EXPECT_EQ(animator->hasFinished(), c.finished) << c.loop << c.pingPong << " " << c.after;
    }
}

TEST(FlyStraight, ClonesAndAttributesKeepTheWay)
{
    AnimatorFixture f;
    auto animator =
        adopt(f.scene->createFlyStraightAnimator(vector3df(0, 0, 0), vector3df(0, 0, 40), 400, false, true));
    auto copy = adopt(animator->createClone(f.node, nullptr));
    // Compares the written attributes of both, so a setting lost in cloning shows up here if it is
    // among those written.
    EXPECT_EQ(test::describe(*test::attributesOf(*copy)), test::describe(*test::attributesOf(*animator)));
    // 600 ms after the start the copy is 200 ms into a way back of 400 ms, so half of the 40 is
    // left.
    EXPECT_TRUE(test::near(f.at(*copy, 1600), vector3df(0, 0, 20), 1e-3f));

    auto attributes = test::attributesOf(*animator);
    attributes->setInt("TimeForWay", -5); // a broken file: no time at all
    animator->deserializeAttributes(attributes.get());
    // The negative time counts as zero, and a ping-pong without time ends where it began.
    EXPECT_EQ(f.at(*animator, 1000), vector3df(0, 0, 0));
    EXPECT_TRUE(animator->hasFinished());
}

// Speed 1 is one segment a second. Three points make two segments for a single run, which ends at
// 2000, and three for a closed loop, which starts over at 3000. A looped ping-pong goes back over
// the same two segments, so its round takes 4000 ms and the closing segment is not used.
TEST(FollowSpline, TravelsSegmentsOncePingPongAndInALoop)
{
    const core::array<vector3df> points{vector3df(0, 0, 0), vector3df(10, 0, 0), vector3df(20, 0, 0)};
    // The closing segment from the last point to the first, at its middle: h1 = h2 = 1/2, h3 = 1/8, h4 = -1/8,
    // both tangents (0 - 10) / 2 and (10 - 20) / 2 = -5: 10 + 0 - 5/8 + 5/8.
    const f32 closing = 10;
    struct Case
    {
        bool loop, pingPong;
        u32 after;
        f32 x;
        bool finished;
    };
    // At 2500 the plain loop is halfway along the closing segment, while the looped ping-pong at
    // 3000 is one segment into its way back, at the middle point. Ping-pong without loop ends at
    // the last point and does not return.
    const Case cases[] = {
        {false, false, 1000, 10, false},     {false, false, 2000, 20, true}, {false, false, 9000, 20, true},
        {true, false, 2500, closing, false}, {true, false, 3000, 0, false},  {true, true, 2000, 20, false},
        {true, true, 3000, 10, false},       {true, true, 4000, 0, false},   {false, true, 2000, 20, true},
    };
    for (const Case& c : cases)
    {
        AnimatorFixture f;
        auto animator = adopt(f.scene->createFollowSplineAnimator(1000, points, 1, 0.5f, c.loop, c.pingPong));
        EXPECT_NEAR(f.at(*animator, 1000 + c.after).X, c.x, 1e-3f) << c.loop << c.pingPong << " " << c.after;
        EXPECT_EQ(animator->hasFinished(), c.finished) << c.loop << c.pingPong << " " << c.after;
    }
}

TEST(FollowSpline, BeforeItsStartTimeNothingMoves)
{
    AnimatorFixture f;
    const core::array<vector3df> points{vector3df(0, 0, 0), vector3df(10, 0, 0)};
    auto animator = adopt(f.scene->createFollowSplineAnimator(5000, points, 1, 0.5f, false, false));
    // A place off the path, so that any write to the position would be seen.
    f.node->setPosition(vector3df(7, 7, 7));
    // One millisecond before the start: the node must be left alone, not put on the first point.
    EXPECT_EQ(f.at(*animator, 4999), vector3df(7, 7, 7));
    EXPECT_FALSE(animator->hasFinished());

    // An empty path has no point to pick and no segment to count by. Running it must do no harm,
    // and it does not count as finished.
    auto empty = adopt(f.scene->createFollowSplineAnimator(0, {}, 1, 0.5f, true, false));
    empty->animateNode(f.node, 100);
    EXPECT_FALSE(empty->hasFinished());
}

TEST(FollowSpline, AttributesNumberThePointsAndCloneKeepsTheMode)
{
    AnimatorFixture f;
    const core::array<vector3df> points{vector3df(1, 0, 0), vector3df(2, 0, 0), vector3df(3, 0, 0)};
    auto animator = adopt(f.scene->createFollowSplineAnimator(1000, points, 2, 0.25f, false, true));

    auto copy = adopt(animator->createClone(f.node, nullptr));
    EXPECT_EQ(test::describe(*test::attributesOf(*copy)), test::describe(*test::attributesOf(*animator)));

    io::SAttributeReadWriteOptions editor;
    editor.Flags = io::ATTRIBUTE_READ_WRITE_FOR_EDITOR;
    // Written for an editor, the list gets one zero point after its last, a free slot to fill in.
    // Three points therefore give a Point4.
    auto written = test::attributesOf(*animator, &editor);
    EXPECT_TRUE(written->hasAttribute("Point4"));
    EXPECT_EQ(written->getVector3d("Point4"), vector3df(0, 0, 0));
    // Read back for an editor, the extra zero point goes again.
    animator->deserializeAttributes(written.get(), &editor);
    // Written without the editor options, which would add the extra point again and hide whether
    // it was dropped.
    EXPECT_FALSE(test::attributesOf(*animator)->hasAttribute("Point4"));
    EXPECT_TRUE(test::attributesOf(*animator)->hasAttribute("Point3"));

    // Points stop at the first missing number; an editor never cuts below two points.
    auto gap = adopt(io::createAttributes());
    gap->addVector3d("Point1", vector3df(1, 1, 1));
    gap->addVector3d("Point3", vector3df(3, 3, 3));
    // Point1 is found and Point2 is not, so reading ends there and Point3 is left out. A plain
    // read may leave a single point.
    animator->deserializeAttributes(gap.get());
    EXPECT_FALSE(test::attributesOf(*animator)->hasAttribute("Point2"));
    auto zeros = adopt(io::createAttributes());
    for (const c8* name : {"Point1", "Point2", "Point3", "Point4"})
        zeros->addVector3d(name, vector3df(0, 0, 0));
    // Four zero points all look like unused slots. Point4 and Point3 are dropped, and the floor of
    // two keeps the others.
    animator->deserializeAttributes(zeros.get(), &editor);
    EXPECT_TRUE(test::attributesOf(*animator)->hasAttribute("Point2"));
    EXPECT_FALSE(test::attributesOf(*animator)->hasAttribute("Point3"));
}

TEST(Rotation, TurnsPerTenMillisecondsAndWrapsOnlyAbove360)
{
    AnimatorFixture f;
    // The vector is in degrees per 10 ms. From 1000 to 2000 there are 100 such steps: Y gains 30
    // and goes from 350 over 380 to 20, while Z reaches -100 and is not brought into the positive
    // range.
    auto animator = adopt(f.scene->createRotationAnimator(vector3df(0, 0.3f, -1)));
    f.node->setRotation(vector3df(0, 350, 0));
    animator->animateNode(f.node, 2000);
    EXPECT_TRUE(test::near(f.node->getRotation(), vector3df(0, 20, -100), 1e-3f));
    // The turn is measured from the last run, not from the start, so the same time again adds
    // nothing.
    animator->animateNode(f.node, 2000); // no time passed
    EXPECT_TRUE(test::near(f.node->getRotation(), vector3df(0, 20, -100), 1e-3f));
    // Another 1000 ms adds the same 30 and -100 to what the node already has.
    animator->animateNode(f.node, 3000);
    EXPECT_TRUE(test::near(f.node->getRotation(), vector3df(0, 50, -200), 1e-3f));
    auto copy = adopt(animator->createClone(f.node, nullptr));
    EXPECT_EQ(test::attributesOf(*copy)->getVector3d("Rotation"), vector3df(0, 0.3f, -1));
}

TEST(Deletion, QueuesAfterTheFinishTimeUnlessEditing)
{
    AnimatorFixture f;
    // Made at 1000 with 5000 ms to go, so the finish time is 6000.
    auto animator = adopt(f.scene->createDeletionAnimator(5000));
    EXPECT_EQ(test::attributesOf(*animator)->getAttributeCount(), 0u);
    f.node->addAnimator(animator.get());
    // Keeps the node alive once the scene lets go of it, so that its parent can still be asked
    // for.
    RefPtr<ISceneNode> watched(f.node);

    // While this parameter is set the animator still finishes but leaves the node in the scene.
    f.scene->getParameters()->setBool("KEL_Editor", true);
    f.frame(6000); // exactly the finish time
    // The finish time itself is not yet past; 6001 is the first time that counts.
    EXPECT_FALSE(animator->hasFinished());
    f.frame(6001);
    EXPECT_TRUE(animator->hasFinished());
    EXPECT_NE(watched->getParent(), nullptr);
    // The parameter is looked at again in later frames, so having finished under the editor does
    // not stop the removal once it is cleared.
    f.scene->getParameters()->setBool("KEL_Editor", false);
    f.frame(6002);
    EXPECT_EQ(watched->getParent(), nullptr);

    auto lonely = adopt(f.scene->createDeletionAnimator(0));
    // Without a node there is nothing to queue, but the finished state must still be set.
    lonely->animateNode(nullptr, 7000);
    EXPECT_TRUE(lonely->hasFinished());
}

TEST(Deletion, ACloneQueuesWithTheManagerItLivesUnder)
{
    AnimatorFixture f;
    test::LightFixture other;
    auto animator = adopt(f.scene->createDeletionAnimator(10));
    auto stranger = makeRef<test::TestNode>(other.scene->getRootSceneNode(), other.scene.get());
    // The clone is given the other scene's manager, and only that scene draws a frame below. Had
    // the clone queued the node with the manager of the original, the node would still have its
    // parent.
    auto copy = adopt(animator->createClone(stranger.get(), other.scene.get()));
    stranger->addAnimator(copy.get());
    other.frame(2000);
    EXPECT_EQ(stranger->getParent(), nullptr);
}

TEST(Texture, ShowsEachFrameInLayerZeroOfEveryMaterial)
{
    AnimatorFixture f;
    auto a = makeRef<video::StubTexture>("a"), b = makeRef<video::StubTexture>("b"),
         c = makeRef<video::StubTexture>("c");
    f.node->materials.resize(2);
    // A texture in the second layer, checked at the end to show that the animator left that layer
    // alone.
    f.node->materials[1].TextureLayer[1].Texture = c.get();
    const core::array<video::ITexture*> textures{a.get(), nullptr, c.get()};
    struct Case
    {
        bool loop;
        u32 after;
        video::ITexture* shown;
        bool finished;
    };
    // Three textures of 100 ms make a run of 300. At 150 the index is 1, whose null texture is a
    // frame like the others and clears the layer. At 5250 the loop is at 5250 mod 300 = 150, the
    // same frame. Without loop the last texture stays from 300 on.
    const Case cases[] = {{false, 0, a.get(), false},  {false, 150, nullptr, false}, {false, 299, c.get(), false},
                          {false, 300, c.get(), true}, {false, 5000, c.get(), true}, {true, 300, a.get(), false},
                          {true, 5250, nullptr, false}};
    for (const Case& k : cases)
    {
        auto animator = adopt(f.scene->createTextureAnimator(textures, 100, k.loop));
        animator->animateNode(f.node, 1000 + k.after);
        EXPECT_EQ(f.node->materials[0].TextureLayer[0].Texture, k.shown) << k.loop << " " << k.after;
        EXPECT_EQ(f.node->materials[1].TextureLayer[0].Texture, k.shown);
        EXPECT_EQ(animator->hasFinished(), k.finished) << k.loop << " " << k.after;
    }
    EXPECT_EQ(f.node->materials[1].TextureLayer[1].Texture, c.get());

    // No time per frame must not lead to a division by zero: a run without loop goes straight to
    // its last texture and is finished.
    auto instant = adopt(f.scene->createTextureAnimator(textures, 0, false));
    instant->animateNode(f.node, 1000);
    EXPECT_EQ(f.node->materials[0].TextureLayer[0].Texture, c.get());
    EXPECT_TRUE(instant->hasFinished());
}

TEST(Texture, ReadingReplacesTheListAndCountsTheEndFromTheStart)
{
    AnimatorFixture f;
    f.node->materials.resize(1);
    auto a = makeRef<video::StubTexture>("a"), b = makeRef<video::StubTexture>("b");
    // Built as the factory builds it, with no textures: its end lies at its start.
    auto animator = adopt(f.scene->createTextureAnimator({}, 250, true));
    auto attributes = adopt(io::createAttributes());
    attributes->addInt("TimePerFrame", 100);
    attributes->addBool("Loop", false);
    attributes->addTexture("Texture1", a.get());
    // Reading leaves out the null entry, so the list becomes a and b, and the run lasts 2 * 100
    // ms.
    attributes->addTexture("Texture2", nullptr);
    attributes->addTexture("Texture3", b.get());
    animator->deserializeAttributes(attributes.get());
    animator->deserializeAttributes(attributes.get()); // twice: each texture held once
    EXPECT_EQ(a->getReferenceCount(), 3);              // test, attribute, animator

    animator->animateNode(f.node, 1000);
    EXPECT_EQ(f.node->materials[0].TextureLayer[0].Texture, a.get());
    // The end has to be worked out again from the new list as 1000 + 200. The end of the empty
    // list lay at 1000 and would already be reached here.
    EXPECT_FALSE(animator->hasFinished());
    // The second frame is b, which shows that the null entry took no place.
    animator->animateNode(f.node, 1100);
    EXPECT_EQ(f.node->materials[0].TextureLayer[0].Texture, b.get());
    animator->animateNode(f.node, 1200);
    EXPECT_TRUE(animator->hasFinished());

    io::SAttributeReadWriteOptions editor;
    editor.Flags = io::ATTRIBUTE_READ_WRITE_FOR_EDITOR;
    auto written = test::attributesOf(*animator, &editor);
    // The numbers are given afresh on writing, so b, read as Texture3, comes out as Texture2. The
    // empty Texture3 after it is the free slot for the editor.
    EXPECT_EQ(written->getTexture("Texture2"), b.get());
    EXPECT_TRUE(written->hasAttribute("Texture3"));
    EXPECT_EQ(written->getTexture("Texture3"), nullptr);
    auto copy = adopt(animator->createClone(f.node, nullptr));
    EXPECT_EQ(test::describe(*test::attributesOf(*copy)), test::describe(*test::attributesOf(*animator)));
}

/// What an animator has left on its node after one frame.
struct SAnimatedState
{
    // The texture is compared as a pointer, which works because both runs share the textures the
    // test holds.
    vector3df position, rotation;
    video::ITexture* texture = nullptr;
    bool finished = false, inScene = false;
};

TEST(AnimatorsAcrossTheClocksWrap, DoWhatTheyDoFarFromIt)
{
    // Each animator is made at `start` and its node drawn at the same times after it, once far from the wrap
    // and once from a second before it, so that the clock wraps during the run.
    auto a = makeRef<video::StubTexture>("a"), b = makeRef<video::StubTexture>("b"),
         c = makeRef<video::StubTexture>("c");
    const core::array<video::ITexture*> textures{a.get(), b.get(), c.get()};
    const core::array<vector3df> points{vector3df(0, 0, 0), vector3df(10, 0, 0), vector3df(20, 5, 0)};
    using Make = std::function<ISceneNodeAnimator*(ISceneManager&, u32 start)>;
    // The splines are handed their start time; the others take it from the clock, and their
    // lambdas ignore the parameter.
    const std::pair<const c8*, Make> kinds[] = {
        {"follow spline", [&](ISceneManager& s, u32 start)
         { return s.createFollowSplineAnimator(start, points, 1, 0.5f, false, false); }},
        {"follow spline, loop", [&](ISceneManager& s, u32 start)
         { return s.createFollowSplineAnimator(start, points, 1, 0.5f, true, false); }},
        {"follow spline, one point", [&](ISceneManager& s, u32 start)
         { return s.createFollowSplineAnimator(start, {vector3df(3, 4, 5)}, 1, 0.5f, false, false); }},
        {"deletion", [](ISceneManager& s, u32) { return s.createDeletionAnimator(1500); }},
        {"texture", [&](ISceneManager& s, u32) { return s.createTextureAnimator(textures, 700, false); }},
        {"texture, loop", [&](ISceneManager& s, u32) { return s.createTextureAnimator(textures, 700, true); }},
        {"fly straight", [](ISceneManager& s, u32)
         { return s.createFlyStraightAnimator(vector3df(0, 0, 0), vector3df(30, 0, 0), 2500, false); }},
        {"fly straight, ping-pong", [](ISceneManager& s, u32)
         { return s.createFlyStraightAnimator(vector3df(0, 0, 0), vector3df(30, 0, 0), 1500, false, true); }},
        {"fly circle", [](ISceneManager& s, u32)
         { return s.createFlyCircleAnimator(vector3df(0, 0, 0), 10, Pi / 1000, vector3df(0, 1, 0), 0.25f); }},
        {"rotation", [](ISceneManager& s, u32) { return s.createRotationAnimator(vector3df(0, 0.3f, -0.2f)); }},
    };
    // The times lie close around the ends of the runs: 1500 for the deletion, 3 * 700 = 2100 for
    // the textures, 2500 for the straight flight and 2 * 1500 = 3000 for the ping-pong. 999 to
    // 1001 straddle the wrap itself.
    const u32 after[] = {0, 400, 999, 1000, 1001, 1499, 1500, 1501, 1600, 2000, 2099, 2101, 2600, 3100, 4000};
    const auto run = [&](const Make& make, u32 start)
    {
        AnimatorFixture f;
        f.node->materials.resize(1);
        // Has to come after the fixture, which sets 1000, and before the animator is made, which
        // takes its start from here.
        SystemClock::setTime(start);
        auto animator = adopt(make(*f.scene, start));
        f.node->addAnimator(animator.get());
        // The deletion takes the node out of the scene partway through the run, and f.node is
        // still read after that. This reference keeps it valid.
        RefPtr<ISceneNode> watched(f.node);
        std::vector<SAnimatedState> states;
        for (u32 ms : after)
        {
            // Unsigned addition wraps by itself, so the second run passes from 0xFFFFFFFF to 0
            // here.
            f.frame(start + ms);
            states.push_back({watched->getPosition(), watched->getRotation(),
                              f.node->materials[0].TextureLayer[0].Texture, animator->hasFinished(),
                              watched->getParent() != nullptr});
        }
        return states;
    };
    for (const auto& [name, make] : kinds)
    {
        // The second start is 1000 below 2^32, so the time 1000 ms after it is exactly 0.
        const std::vector<SAnimatedState> far = run(make, 1000), wrapping = run(make, 0xFFFFFFFFu - 999u);
        for (size_t i = 0; i < far.size(); ++i)
        {
            EXPECT_TRUE(test::near(wrapping[i].position, far[i].position, 1e-3f)) << name << " at " << after[i];
            EXPECT_TRUE(test::near(wrapping[i].rotation, far[i].rotation, 1e-3f)) << name << " at " << after[i];
            EXPECT_EQ(wrapping[i].texture, far[i].texture) << name << " at " << after[i];
            EXPECT_EQ(wrapping[i].finished, far[i].finished) << name << " at " << after[i];
            EXPECT_EQ(wrapping[i].inScene, far[i].inScene) << name << " at " << after[i];
        }
    }
}

TEST(AnimatorsAfterHours, MoveAsInTheirFirstSeconds)
{
    AnimatorFixture f;
    constexpr u32 TenHours = 10 * 3600 * 1000;
    // About half a turn a second, ten hours and half a second in: the node stands where the float speed it
    // was given puts it.
    const f32 speed = Pi / 1000;
    auto circle = adopt(f.scene->createFlyCircleAnimator(vector3df(0, 0, 0), 10, speed, vector3df(0, 1, 0), 0, 0));
    // The angle is about 113,099 radians, where neighbouring floats lie about 0.008 apart, or 0.08
    // on a radius of 10, so it is worked out in double. The float speed is widened rather than pi
    // / 1000 computed anew: an error of one part in ten million would grow to about 0.01 radians
    // and break the tolerance.
    const f64 angle = std::fmod(f64(speed) * (TenHours + 500.0), 2 * std::numbers::pi);
    EXPECT_TRUE(test::near(f.at(*circle, 1000 + TenHours + 500),
                           vector3df(f32(-10 * std::cos(angle)), 0, f32(10 * std::sin(angle))), 1e-3f));

    // A second a segment over a closed path of three: ten hours are 12,000 whole rounds.
    const core::array<vector3df> points{vector3df(0, 0, 0), vector3df(10, 0, 0), vector3df(20, 5, 0)};
    auto spline = adopt(f.scene->createFollowSplineAnimator(1000, points, 1, 0.5f, true, false));
    // One animator serves both times, as the place on the path follows from the time alone.
    const vector3df early = f.at(*spline, 1000 + 1234);
    EXPECT_TRUE(test::near(f.at(*spline, 1000 + TenHours + 1234), early, 1e-3f));

    // Three seconds a way: ten hours hold 12,000 whole ways.
    auto straight = adopt(f.scene->createFlyStraightAnimator(vector3df(0, 0, 0), vector3df(30, 0, 0), 3000, true));
    // 1234 of 3000 ms over a way of 30 is 12.34.
    EXPECT_TRUE(test::near(f.at(*straight, 1000 + TenHours + 1234), vector3df(12.34f, 0, 0), 1e-3f));
    auto back = adopt(f.scene->createFlyStraightAnimator(vector3df(0, 0, 0), vector3df(30, 0, 0), 3000, true, true));
    // 12,000 ways are an even number, so after ten hours the node sets out forward again. The
    // extra 3000 ms put it on the way back, 12.34 from the far end.
    EXPECT_TRUE(test::near(f.at(*back, 1000 + TenHours + 3000 + 1234), vector3df(30 - 12.34f, 0, 0), 1e-3f));
}

TEST(AnimatorsAfterHours, ARotationTurnsAtItsSpeedEitherWay)
{
    // A million frames of 16 ms (about four and a half hours): the angle is the sum of the steps, kept within
    // one turn whichever way the node turns.
    for (const f32 perTenMs : {0.3f, -0.3f})
    {
        AnimatorFixture f;
        auto animator = adopt(f.scene->createRotationAnimator(vector3df(0, perTenMs, 0)));
        constexpr u32 Frames = 1000000;
        // Begins at 1 because the animator was made at 1000, so the first run already has 16 ms to
        // turn by. The last time, 16,001,000, is far from the clock's wrap.
        for (u32 i = 1; i <= Frames; ++i)
            animator->animateNode(f.node, 1000 + 16 * i);
        const f32 y = f.node->getRotation().Y;
        // Adding up negative steps must be kept in bounds just like positive ones, hence the
        // absolute value.
        EXPECT_LE(std::abs(y), 360.0f) << perTenMs;
        // 1.6 steps of 0.3 degrees a frame make about 480,000 degrees in all, 1333 turns and 120
        // degrees.
        const f64 turned = f64(16 * 0.1f) * f64(perTenMs) * Frames;
        // Brings the difference into 0 to 360 whatever its sign. An angle just short of the
        // expected one gives, say, 359, so the check below takes the shorter way round, which is
        // 1.
        const f64 off = std::fmod(std::fmod(f64(y) - turned, 360.0) + 360.0, 360.0);
        // A float sum of a million steps strays by a few degrees however small the angle stays.
        EXPECT_LT(std::min(off, 360.0 - off), 5.0) << perTenMs << ": " << y << " for " << turned;
    }
}

} // namespace
} // namespace kel::scene
