#include "../AnimatorTesting.h"
#include "AllocationCounter.h"
#include "CapturingLogger.h"
#include "ParticleTesting.h"
#include "kel/core/SystemRandom.h"
#include "kel/io/SAttributeReadWriteOptions.h"
#include "kel/scene/IAnimatedMeshSceneNode.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/IParticleSystemSceneNode.h"
#include "video/CNullVideoDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kel::scene
{
namespace
{

using core::vector3df;
using video::SColor;

/// An emitter that hands out the particles the test gives it, once.
class ScriptedEmitter : public CPointParticleEmitter
{
public:
    // The caller reads the particles through a pointer into handed, so the batch has to outlive
    // the return; it stays there until a later call has a new batch to hand out. With nothing
    // queued the call still counts, returns 0 and leaves out untouched.
    u32 emit(u32, u32, SParticle*& out) override
    {
        ++calls;
        if (next.empty())
            return 0;
        handed = std::move(next);
        // A moved-from vector is valid but its contents are unspecified; clearing it makes sure
        // the same batch is not handed out twice.
        next.clear();
        out = handed.data();
        return u32(handed.size());
    }
    std::vector<SParticle> next, handed;
    u32 calls = 0;
};

/// An affector that only notes how many particles are alive.
class CountingAffector : public IParticleAffector
{
public:
    void serializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions*) const override {}
    void deserializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions*) override {}
    // Keeps the latest number only, so a reader sees the state of the last update in which the
    // affector ran.
    void affect(u32, SParticle*, u32 live) override { count = live; }
    EParticleAffectorType getType() const override { return PARTICLE_AFFECTOR_NONE; }
    u32 count = 0;
};

// Builds a white 2 by 2 particle. The vector is in units per millisecond, so (1, 0, 0) covers 10
// units in 10 ms, and end is an absolute clock value, not a duration. startTime keeps its default;
// a test that depends on it must set it.
SParticle moving(const vector3df& position, const vector3df& vector, u32 end)
{
    SParticle p;
    p.position = position;
    p.vector = p.startVector = vector;
    p.endTime = end;
    p.size = p.startSize = core::dimension2df(2, 2);
    p.color = p.startColor = SColor(0xFFFFFFFF);
    return p;
}

// A lit test scene with one particle node that has no default emitter and gets the scripted one
// instead. The fixture keeps its own reference to the emitter, so tests can queue particles and
// read the call count even after the node has let go of it.
struct ParticleFixture : test::LightFixture
{
    IParticleSystemSceneNode* node = scene->addParticleSystemSceneNode(false);
    RefPtr<ScriptedEmitter> emitter = makeRef<ScriptedEmitter>();

    ParticleFixture() { node->setEmitter(emitter.get()); }

    /// The particles' positions as the node's quads show them: the middle of each quad, in world space.
    std::vector<vector3df> drawnCentres()
    {
        std::vector<vector3df> centres;
        if (driver->quads.empty())
            return centres;
        // Only the last recorded list can be used: the world matrix read next is the driver's
        // current one, and it belongs to the latest draw.
        const auto& quad = driver->quads.back();
        const core::matrix4 world = driver->transforms[video::TRANSFORM_WORLD];
        // Four vertices make one quad, and the bound k + 3 keeps all four corners in range.
        // Corners k and k + 2 lie diagonally opposite, so their average is the middle.
        for (size_t k = 0; k + 3 < quad.size(); k += 4)
        {
            vector3df centre = (quad[k].position + quad[k + 2].position) * 0.5f;
            world.transformVect(centre);
            centres.push_back(centre);
        }
        return centres;
    }
};

TEST(ParticleSystemNode, TheFirstUpdateOnlyRecordsTheTime)
{
    ParticleFixture f;
    f.emitter->next = {moving(vector3df(0, 0, 0), vector3df(1, 0, 0), 5000)};
    f.node->updateParticles(1000);
    // The queued particle must still be waiting here: an emitter asked during the first update
    // would have used up its only batch, and the second update would show nothing.
    EXPECT_EQ(f.emitter->calls, 0u);
    EXPECT_EQ(f.node->getBoundingBox(), core::box3df(-1, -1, -1, 1, 1, 1));
    // A particle born in an update is moved in it already.
    // The box starts at the node's origin.
    f.node->updateParticles(1010);
    // 10 ms at 1 unit per ms puts the particle at X = 10. The 2.5 on every side is the margin the
    // node adds around the positions; it is not half of the particle's own size, which would be 1.
    EXPECT_EQ(f.node->getBoundingBox(), core::box3df(-2.5f, -2.5f, -2.5f, 10 + 2.5f, 2.5f, 2.5f));
}

TEST(ParticleSystemNode, ExpiresAfterTheEndTimeByMovingTheLastIntoTheHole)
{
    ParticleFixture f;
    f.node->updateParticles(1000);
    // The particles stand still at X = 0, 1 and 2, so the upper X edge of the box tells which of
    // them are alive.
    f.emitter->next = {moving(vector3df(0, 0, 0), vector3df(0, 0, 0), 1500),
                       moving(vector3df(1, 0, 0), vector3df(0, 0, 0), 3000),
                       moving(vector3df(2, 0, 0), vector3df(0, 0, 0), 1500)};
    f.node->updateParticles(1500);
    // Both particles ending at 1500 are now overdue. Removing index 0 brings the last one, X = 2,
    // into that place, so the same index has to be looked at again; skipping it would leave the
    // box reaching to 2 + 2.5.
    f.node->updateParticles(1501);
    // Only the particle at X = 1 is left (the one from X = 2 took the first place, and went next).
    EXPECT_EQ(f.node->getBoundingBox(), core::box3df(-2.5f, -2.5f, -2.5f, 1 + 2.5f, 2.5f, 2.5f));
    // The survivor ended at 3000. With no particles left the box shrinks to the origin plus the
    // margin and keeps no trace of the old positions.
    f.node->updateParticles(3001);
    EXPECT_EQ(f.node->getBoundingBox(), core::box3df(-2.5f, -2.5f, -2.5f, 2.5f, 2.5f, 2.5f));
}

TEST(ParticleSystemNode, HoldsAtMostTheLimit)
{
    ParticleFixture f;
    f.node->setGlobalParticles(false);
    f.node->updateParticles(1000);
    // One below the limit of 16250, so the next batch of five fits only in part: one particle at X
    // = 7 gets in and four are turned away. The batch at X = 9 then finds no room at all, which is
    // why the box ends at 7 + 2.5.
    f.emitter->next.assign(16249, moving(vector3df(0, 0, 0), vector3df(0, 0, 0), 9000));
    f.node->updateParticles(1001);
    f.emitter->next.assign(5, moving(vector3df(7, 0, 0), vector3df(0, 0, 0), 9000));
    f.node->updateParticles(1002);
    f.emitter->next.assign(5, moving(vector3df(9, 0, 0), vector3df(0, 0, 0), 9000));
    f.node->updateParticles(1003);
    EXPECT_EQ(f.node->getBoundingBox().MaxEdge.X, 7 + 2.5f);
    f.scene->addCameraSceneNode(nullptr, vector3df(0, 0, -50), vector3df(0, 0, 0));
    f.frame(1004);
    ASSERT_EQ(f.driver->quads.size(), 1u);
    // 16250 quads take 65000 vertices, which 16-bit indices can still address, as they reach up to
    // 65535.
    EXPECT_EQ(f.driver->quads[0].size(), 4u * 16250u);
}

TEST(ParticleSystemNode, ASetBackClockMovesNothing)
{
    ParticleFixture f;
    f.node->updateParticles(5000);
    f.emitter->next = {moving(vector3df(0, 0, 0), vector3df(1, 0, 0), 90000)};
    f.node->updateParticles(5001);
    // The unsigned difference 4000 - 5001 wraps to 4294966295 ms. Taken as elapsed time it would
    // throw the particle far away; the box must stay where the single millisecond before had put
    // it, at X = 1.
    f.node->updateParticles(4000);
    EXPECT_EQ(f.node->getBoundingBox().MaxEdge.X, 1 + 2.5f);
}

TEST(ParticleSystemNode, ParticlesLiveTheirTimeAlsoAcrossTheClocksWrap)
{
    // A particle of 820 ms is born every 100 ms, rising by one unit a second. The same run once far from the
    // wrap and once from 949 ms before it: the first particle then ends between the last frame before the
    // wrap and the wrap, the next ones after the wrap.
    const auto boxTops = [](u32 start)
    {
        ParticleFixture f;
        f.node->updateParticles(start);
        std::vector<f32> tops;
        for (u32 ms = 100; ms <= 3500; ms += 100)
        {
            // The sum is meant to wrap in 32 bits. In the second run the particle born at 200 ms
            // ends at start + 1020, which is clock value 70, a smaller number than its birth time.
            SParticle p = moving(vector3df(0, 0, 0), vector3df(0, 0.001f, 0), start + ms + 820);
            // Gives the particle its true birth time, so that both ends of its life are known when
            // they lie on different sides of the wrap.
            p.startTime = start + ms;
            f.emitter->next = {p};
            f.node->updateParticles(start + ms);
            // The oldest living particle has risen furthest and sets the top edge. At 3500 ms that
            // is the one born at 2700, which ends at 3520; the one born at 2600 ended at 3420.
            tops.push_back(f.node->getBoundingBox().MaxEdge.Y);
        }
        return tops;
    };
    // The second run starts 950 ms before the clock reads 0. Its first particle ends at 920 ms,
    // the frame at 900 ms is the last before the wrap, and the frame at 1000 ms reads clock value
    // 50. A plain "now is greater than end" would keep that particle alive.
    const std::vector<f32> far = boxTops(1000), wrapping = boxTops(0xFFFFFFFFu - 949u);
    ASSERT_EQ(wrapping.size(), far.size());
    // Compares with a tolerance because the heights are sums of many small float steps.
    for (size_t i = 0; i < far.size(); ++i)
        EXPECT_NEAR(wrapping[i], far[i], 1e-4f) << "at " << (i + 1) * 100 << " ms";
    // The oldest particle alive was born 800 ms ago and has moved in nine updates, its first included.
    EXPECT_NEAR(far.back(), 0.9f + 2.5f, 1e-4f);
}

TEST(ParticleSystemNode, AnInvisibleNodeAgesButNeitherEmitsNorDraws)
{
    ParticleFixture f;
    f.scene->addCameraSceneNode(nullptr, vector3df(0, 0, -50), vector3df(0, 0, 0));
    f.frame(1000);
    f.emitter->next = {moving(vector3df(0, 0, 0), vector3df(0, 0, 0), 1500)};
    f.frame(1100);
    EXPECT_EQ(f.driver->quads.size(), 1u);
    f.node->setVisible(false);
    f.frame(1200);
    // The driver's list grows over all frames, so an unchanged size means that the hidden frame
    // added no draw.
    EXPECT_EQ(f.driver->quads.size(), 1u);
    // The frame at 1000 only set the clock and the one at 1200 was hidden, which leaves the frame
    // at 1100 as the one call.
    EXPECT_EQ(f.emitter->calls, 1u);
}

TEST(ParticleSystemNode, AVisibleNodeAlwaysRegistersItsChildren)
{
    ParticleFixture f;
    f.scene->addCameraSceneNode(nullptr, vector3df(0, 0, -50), vector3df(0, 0, 0));
    auto owned = makeRef<test::TestNode>(f.node, f.scene.get());
    test::TestNode* child = owned.get();
    child->passes = {RENDER_PASS_SOLID};
    u32 drawn = 0;
    child->onRender = [&](test::TestNode&) { ++drawn; };
    f.frame(1000);
    f.frame(1100);
    // The child is drawn in both frames although the node has no particle to show in either, so
    // registering children must not depend on having something to draw.
    EXPECT_EQ(drawn, 2u);
    EXPECT_TRUE(f.driver->quads.empty());
}

TEST(ParticleSystemNode, GlobalParticlesStayAndLocalOnesFollowTheNode)
{
    for (bool global : {true, false})
    {
        ParticleFixture f;
        f.scene->addCameraSceneNode(nullptr, vector3df(0, 0, -50), vector3df(0, 0, 0));
        f.node->setGlobalParticles(global);
        // Position and rotation are set before the birth frame, since a global particle takes the
        // node's transformation at birth. The later move to X = 20 then separates the two modes.
        f.node->setPosition(vector3df(10, 0, 0));
        f.node->setRotation(vector3df(0, 90, 0));
        f.frame(1000);
        f.emitter->next = {moving(vector3df(1, 0, 0), vector3df(0, 0, 0), 90000)};
        f.frame(1100);
        f.node->setPosition(vector3df(20, 0, 0));
        f.frame(1200);
        const auto centres = f.drawnCentres();
        ASSERT_EQ(centres.size(), 1u);
        // Global: born at the turned, moved (1, 0, 0) and left there. Local: drawn at the node's position only.
        const vector3df expected = global ? vector3df(10, 0, -1) : vector3df(21, 0, 0);
        EXPECT_NEAR(centres[0].getDistanceFrom(expected), 0, 1e-4) << global;
        // What is drawn lies inside the culling box.
        EXPECT_TRUE(f.node->getTransformedBoundingBox().isPointInside(centres[0])) << global;
    }
}

TEST(ParticleSystemNode, DrawsOneCameraFacingQuadPerParticle)
{
    ParticleFixture f;
    f.scene->addCameraSceneNode(nullptr, vector3df(0, 0, -50), vector3df(0, 0, 0));
    f.frame(1000);
    SParticle p = moving(vector3df(0, 0, 0), vector3df(0, 0, 0), 90000);
    p.size = core::dimension2df(4, 2);
    p.color = SColor(0xFF123456);
    f.emitter->next = {p, p};
    f.frame(1100);
    ASSERT_EQ(f.driver->quads.size(), 1u);
    const auto& quad = f.driver->quads[0];
    ASSERT_EQ(quad.size(), 8u);
    // Each quad is two triangles sharing the diagonal from corner 0 to corner 2. The second quad
    // repeats the pattern with 4 added to each index.
    EXPECT_EQ(f.driver->quadIndices, (std::vector<u16>{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6}));
    // Corners 0 and 3 bound the width, corners 0 and 1 the height. Each difference spans the whole
    // edge, so the lengths are the full 4 and 2 of the particle's size.
    const vector3df halfWidth = quad[0].position - quad[3].position;
    const vector3df halfHeight = quad[0].position - quad[1].position;
    EXPECT_NEAR(halfWidth.getLength(), 4, 1e-5);
    EXPECT_NEAR(halfHeight.getLength(), 2, 1e-5);
    EXPECT_NEAR(halfWidth.Z, 0, 1e-6); // in the camera's plane
    EXPECT_NEAR(halfHeight.Z, 0, 1e-6);
    EXPECT_EQ(quad[0].texCoords, core::vector2df(0, 0));
    EXPECT_EQ(quad[2].texCoords, core::vector2df(1, 1));
    // Vertex 5 belongs to the second particle, so this also shows that the colour is written
    // beyond the first quad.
    EXPECT_EQ(quad[5].color, SColor(0xFF123456));
    // The camera stands at Z = -50 and looks at the origin, so a quad that faces it has its normal
    // along negative Z.
    EXPECT_NEAR(quad[0].normal.getDistanceFrom(vector3df(0, 0, -1)), 0, 1e-6);
    EXPECT_EQ(&f.node->getMaterial(5), &f.node->getMaterial(0));
}

TEST(ParticleSystemNode, RunsItsAffectorsOnTheLiveParticles)
{
    ParticleFixture f;
    f.node->setRotation(vector3df(0, 0, 90));
    // updateParticles is called directly and no scene frame runs, so the new rotation has to be
    // brought into the absolute transformation by hand before the particle is born.
    f.node->updateAbsoluteTransformation();
    RefPtr<CGravityParticleAffector> gravity = adopt(f.node->createGravityAffector(vector3df(0, -1, 0), 0));
    f.node->addAffector(gravity.get());
    f.node->updateParticles(1000);
    f.emitter->next = {moving(vector3df(0, 0, 0), vector3df(1, 0, 0), 90000)};
    f.node->updateParticles(1010);
    // Gravity takes over at once: the particle falls 10 units (in world space, as it is global).
    EXPECT_NEAR(f.node->getTransformedBoundingBox().MinEdge.Y, -10 - 2.5f, 1e-4);
    EXPECT_EQ(f.node->getAffectors().size(), 1u);
}

/// An affector that counts its calls and then does what the test asks of it, once.
class ActingAffector : public CountingAffector
{
public:
    // The action is taken out of the member before it runs. That makes it run once, and the local
    // copy keeps the callable alive while it changes the list this affector is in.
    void affect(u32, SParticle*, u32) override
    {
        ++calls;
        if (auto act = std::exchange(action, nullptr))
            act();
    }
    std::function<void()> action;
    u32 calls = 0;
};

TEST(ParticleSystemNode, AffectorsMayChangeTheListWhileTheyRun)
{
    // Entries removed before their turn are not called; entries added run from the next update on.
    struct Case
    {
        const char* what;
        std::function<void(ParticleFixture&, std::vector<RefPtr<ActingAffector>>&)> act;
        // One entry per affector in order of creation, including one added during the run. Of the
        // three updates, the one at 1000 only sets the clock, so 2 is the highest count possible.
        std::vector<u32> callsAfterTwoUpdates;
        u32 left;
    };
    const Case cases[] = {
        {"remove all", [](ParticleFixture& f, auto&) { f.node->removeAllAffectors(); }, {1, 0, 0}, 0},
        {"erase the next",
         [](ParticleFixture& f, auto&) { f.node->getAffectors().erase(std::next(f.node->getAffectors().begin())); },
         {2, 0, 2},
         2},
        {"add one",
         [](ParticleFixture& f, auto& all)
         {
             all.push_back(makeRef<ActingAffector>());
             f.node->addAffector(all.back().get());
         },
         {2, 2, 2, 1},
         4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleFixture f;
        // Holds a reference to each affector, so the counters can still be read after the node has
        // dropped them.
        std::vector<RefPtr<ActingAffector>> all;
        for (int i = 0; i < 3; ++i)
        {
            all.push_back(makeRef<ActingAffector>());
            f.node->addAffector(all.back().get());
        }
        // Only the first affector acts, while the other two still wait for their turn in the same
        // update. No particle is alive in these runs; affectors are called all the same.
        all[0]->action = [&] { c.act(f, all); };
        for (u32 now : {1000, 1010, 1020})
            f.node->updateParticles(now);
        std::vector<u32> calls;
        for (const auto& affector : all)
            calls.push_back(affector->calls);
        EXPECT_EQ(calls, c.callsAfterTwoUpdates);
        EXPECT_EQ(f.node->getAffectors().size(), c.left);
    }
}

TEST(ParticleSystemNode, AnEmitterMayReplaceItselfWhileItEmits)
{
    ParticleFixture f;
    class Replacing : public CPointParticleEmitter
    {
    public:
        explicit Replacing(IParticleSystemSceneNode* node) : node_(node) {}
        u32 emit(u32, u32, SParticle*& out) override
        {
            handed = {moving(vector3df(0, 0, 0), vector3df(1, 0, 0), 90000)};
            // The node gives up its reference while emit is still running, yet handed is read
            // after this and by the caller once emit returns. The node must therefore keep the
            // emitter alive until it has taken the particles over.
            node_->setEmitter(nullptr);
            out = handed.data();
            return 1;
        }
        IParticleSystemSceneNode* node_;
        std::vector<SParticle> handed;
    };
    // The temporary reference ends with this statement, which leaves the node as the emitter's
    // only owner; a reference kept in the test would hide a release that comes too early.
    f.node->setEmitter(adopt(new Replacing(f.node)).get());
    f.node->updateParticles(1000);
    f.node->updateParticles(1010);
    EXPECT_EQ(f.node->getEmitter(), nullptr);
    // The emitter is gone, but the particle it handed out in that call was accepted and moved for
    // 10 ms.
    EXPECT_EQ(f.node->getBoundingBox().MaxEdge.X, 10 + 2.5f);
}

TEST(ParticleSystemNode, SetParticleSizeWarnsAndPassesTheSizeOn)
{
    test::CapturingLogger logger;
    ParticleFixture f;
    f.node->setParticleSize(core::dimension2df(7, 8));
    // The size arrives as both minimum and maximum, so new particles get exactly this size with no
    // spread.
    EXPECT_EQ(f.emitter->getMinStartSize(), core::dimension2df(7, 8));
    EXPECT_EQ(f.emitter->getMaxStartSize(), core::dimension2df(7, 8));
    EXPECT_TRUE(logger.has("setParticleSize is deprecated, use setMinStartSize/setMaxStartSize in emitter."));
}

TEST(ParticleSystemNode, ADefaultNodeHasTheDefaultBoxEmitter)
{
    test::LightFixture f;
    IParticleSystemSceneNode* node = f.scene->addParticleSystemSceneNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getType(), SCENE_NODE_PARTICLE_SYSTEM);
    auto* box = dynamic_cast<CBoxParticleEmitter*>(node->getEmitter());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getBox(), core::box3df(-10, 0, -10, 5, 30, 10));
    EXPECT_EQ(box->getDirection(), vector3df(0, 0.03f, 0));
    // The create methods only build an emitter and give the caller its single reference; they do
    // not attach it, so the node still has its box emitter afterwards.
    RefPtr<CPointParticleEmitter> point = adopt(node->createPointEmitter());
    EXPECT_EQ(point->getReferenceCount(), 1);
    EXPECT_EQ(node->getEmitter(), box);
}

// Turns a node's attributes into a list of "name=value" texts in the order they were written, so
// two nodes can be compared in one step. Passing options selects another form of output, such as
// the one for editors.
std::vector<std::string> described(const ISceneNode& node, io::SAttributeReadWriteOptions* options = nullptr)
{
    return test::describe(*test::attributesOf(node, options));
}

TEST(ParticleSystemNode, AffectorsOfOneKindKeepTheirOwnValuesThroughAFile)
{
    test::LightFixture f;
    IParticleSystemSceneNode* node = f.scene->addParticleSystemSceneNode(false, nullptr, 4, vector3df(1, 2, 3));
    node->setGlobalParticles(false);
    RefPtr<CRingParticleEmitter> ring = adopt(node->createRingEmitter(
        vector3df(1, 1, 1), 3, 2, vector3df(0, 1, 0), 20, 30, SColor(0xFF0000FF), SColor(0xFFFF0000), 500, 700, 10));
    node->setEmitter(ring.get());
    // A create method hands its reference to the caller. Once the node has taken its own, this one
    // is dropped, so the node is left as the owner.
    auto add = [node](IParticleAffector* affector)
    {
        node->addAffector(affector);
        affector->drop();
    };
    add(node->createAttractionAffector(vector3df(1, 0, 0), 2.5f, false, true, false, true));
    add(node->createRotationAffector(vector3df(0, 45, 0), vector3df(3, 0, 0)));
    // Same kind as the first affector, but with another point and speed and all four flags
    // reversed. A reader that looked values up by name from the start of the list would give this
    // one the first one's values.
    add(node->createAttractionAffector(vector3df(0, 9, 0), 7.0f, true, false, true, false));
    add(node->createFadeOutAffector(SColor(0x11223344), 300));
    add(node->createGravityAffector(vector3df(0, -2, 0), 50));
    add(node->createScaleAffector(core::dimension2df(3, 4)));

    test::LightFixture loaded;
    f.copySceneTo(*loaded.scene);
    ASSERT_EQ(loaded.scene->getRootSceneNode()->getChildren().size(), 1u);
    const ISceneNode& copy = *loaded.scene->getRootSceneNode()->getChildren().front();
    EXPECT_EQ(copy.getType(), SCENE_NODE_PARTICLE_SYSTEM);
    EXPECT_EQ(described(copy), described(*node));
    // getAffectors is not callable on a const node; the cast is only for reading the list.
    const auto& affectors =
        const_cast<IParticleSystemSceneNode&>(static_cast<const IParticleSystemSceneNode&>(copy)).getAffectors();
    ASSERT_EQ(affectors.size(), 6u);
    auto second = std::next(affectors.begin(), 2);
    EXPECT_EQ(static_cast<CAttractionParticleAffector&>(**second).getPoint(), vector3df(0, 9, 0));
    EXPECT_EQ(static_cast<CAttractionParticleAffector&>(**second).getSpeed(), 7.0f);
}

TEST(ParticleSystemNode, EverySavableEmitterKindSurvivesASceneFile)
{
    test::LightFixture f;
    // Low and high values differ throughout, so a loader that mixed up a pair would show in the
    // comparison.
    const SColor low(0xFF112233), high(0x80445566);
    const core::dimension2df small(1, 2), large(3, 4);
    const vector3df direction(0.1f, 0.2f, 0.3f);
    std::vector<RefPtr<IParticleEmitter>> kinds;
    IParticleSystemSceneNode* maker = f.scene->addParticleSystemSceneNode(false);
    kinds.push_back(
        adopt<IParticleEmitter>(maker->createPointEmitter(direction, 3, 40, low, high, 100, 900, 25, small, large)));
    kinds.push_back(adopt<IParticleEmitter>(maker->createBoxEmitter(core::box3df(-1, -2, -3, 1, 2, 3), direction, 3, 40,
                                                                    low, high, 100, 900, 25, small, large)));
    kinds.push_back(adopt<IParticleEmitter>(maker->createCylinderEmitter(
        vector3df(1, 2, 3), 4, vector3df(0, 0, 1), 5, true, direction, 3, 40, low, high, 100, 900, 25, small, large)));
    kinds.push_back(adopt<IParticleEmitter>(
        maker->createRingEmitter(vector3df(1, 2, 3), 4, 5, direction, 3, 40, low, high, 100, 900, 25, small, large)));
    kinds.push_back(adopt<IParticleEmitter>(
        maker->createSphereEmitter(vector3df(1, 2, 3), 4, direction, 3, 40, low, high, 100, 900, 25, small, large)));
    // This node served only to create the emitters, which live on through the references in kinds.
    // Left in the scene it would be saved too, and the loaded scene would have one child too many.
    maker->remove();
    for (const auto& emitter : kinds)
        f.scene->addParticleSystemSceneNode(false)->setEmitter(emitter.get());

    test::LightFixture loaded;
    f.copySceneTo(*loaded.scene);
    const auto& before = f.scene->getRootSceneNode()->getChildren();
    const auto& after = loaded.scene->getRootSceneNode()->getChildren();
    ASSERT_EQ(after.size(), kinds.size());
    // Both lists are walked in step under the check on the first only, which relies on the size
    // comparison just before.
    for (auto a = before.begin(), b = after.begin(); a != before.end(); ++a, ++b)
        EXPECT_EQ(described(**b), described(**a));
}

TEST(ParticleSystemNode, EmitterEntriesDecideWhatIsRecreated)
{
    test::LightFixture f;
    IParticleSystemSceneNode* node = f.scene->addParticleSystemSceneNode(true);
    RefPtr<CScaleParticleAffector> scale = adopt(node->createScaleAffector());
    node->addAffector(scale.get());

    // No "Emitter" at all: emitter and affectors stay, the node's own values are read.
    auto own = adopt(io::createAttributes());
    own->addBool("GlobalParticles", false);
    own->addFloat("ParticleWidth", 3);
    node->deserializeAttributes(own.get());
    EXPECT_NE(node->getEmitter(), nullptr);
    EXPECT_EQ(node->getAffectors().size(), 1u);

    // An editor is offered an empty slot for one more affector.
    io::SAttributeReadWriteOptions editor;
    editor.Flags = io::ATTRIBUTE_READ_WRITE_FOR_EDITOR;
    EXPECT_EQ(described(*node, &editor).back(), "Affector=None");

    // Without an emitter the entry is empty, and reading it back gives none.
    node->setEmitter(nullptr);
    auto written = test::attributesOf(*node);
    EXPECT_EQ(written->getStringByIndex(written->findAttributeIndex("Emitter")), "");
    // This node starts with a default emitter and no affectors. Finding no emitter and one
    // affector afterwards shows that reading both took away and added.
    IParticleSystemSceneNode* other = f.scene->addParticleSystemSceneNode(true);
    other->deserializeAttributes(written.get());
    EXPECT_EQ(other->getEmitter(), nullptr);
    EXPECT_EQ(other->getAffectors().size(), 1u);
}

/// Ten frames, each a mesh of one buffer whose vertex sits at (frame, 0, 0); it notes what it is asked for.
class FrameRecorder : public IAnimatedMesh
{
public:
    FrameRecorder()
    {
        for (u32 i = 0; i < 10; ++i)
        {
            auto mesh = test::meshWithBuffers({1});
            static_cast<CMeshBuffer<video::SVertex>*>(mesh->getMeshBuffer(0))->vertices[0].position.X = f32(i);
            frames.push_back(mesh);
        }
    }
    u32 getFrameCount() const override { return 10; }
    f32 getAnimationSpeed() const override { return 0; }
    void setAnimationSpeed(f32) override {}
    // Notes the arguments of the latest request, overwriting earlier ones. The frame is clamped to
    // 0 to 9 while still signed, so a negative number gives frame 0 and not a huge index.
    IMesh* getMesh(s32 frame, s32 detail, s32 start, s32 end) override
    {
        asked = {frame, detail, start, end};
        return frames[u32(std::clamp(frame, 0, 9))].get();
    }
    u32 getMeshBufferCount() const override { return 1; }
    // Buffer access without a frame answers from frame 0, whose vertex is at X = 0. An emitter
    // that skipped getMesh would therefore give births at 0 and not at the current frame's X.
    IMeshBuffer* getMeshBuffer(u32 i) const override { return frames[0]->getMeshBuffer(i); }
    IMeshBuffer* getMeshBuffer(const video::SMaterial& m) const override { return frames[0]->getMeshBuffer(m); }
    const core::box3df& getBoundingBox() const override { return frames[0]->getBoundingBox(); }
    void setBoundingBox(const core::box3df&) override {}
    void setMaterialFlag(video::EMaterialFlag, bool) override {}
    void setHardwareMappingHint(EHardwareMappingHint, EBufferType) override {}
    void setDirty(EBufferType) override {}

    std::vector<RefPtr<CMesh>> frames;
    std::vector<s32> asked;
};

TEST(AnimatedMeshEmitter, EmitsFromTheNodesCurrentWholeFrame)
{
    test::LightFixture f;
    auto frames = makeRef<FrameRecorder>();
    IAnimatedMeshSceneNode* model = f.scene->addAnimatedMeshSceneNode(frames.get());
    ASSERT_NE(model, nullptr);
    model->setFrameLoop(2, 8);
    // 3.7 lies within the loop from 2 to 8, and its whole part selects frame 3, whose vertex is at
    // X = 3. The loop's ends should arrive in the mesh request as well.
    model->setCurrentFrame(3.7f);
    IParticleSystemSceneNode* node = f.scene->addParticleSystemSceneNode(false, model);
    RefPtr<CAnimatedMeshParticleEmitter> emitter =
        adopt(node->createAnimatedMeshEmitter(model, false, vector3df(0, 1, 0), 100, 0, false, 10, 10));
    EXPECT_EQ(emitter->getAnimatedMeshNode(), model);
    const auto born = test::emitted(*emitter, 1000, 150);
    ASSERT_EQ(born.size(), 2u);
    EXPECT_EQ(frames->asked, (std::vector<s32>{3, 255, 2, 8}));
    EXPECT_EQ(born[0].position, vector3df(3, 0, 0));
    // The node is not held: a particle system below its model makes no cycle.
    emitter->setAnimatedMeshNode(nullptr);
    // Without a model the emitter has to return no particles, although the same 150 ms gave two
    // before.
    EXPECT_TRUE(test::emitted(*emitter, 2000, 150).empty());
}

TEST(ParticleSystemNode, ASteadyFrameAllocatesNothing)
{
    auto fileSystem = adopt(io::createFileSystem());
    // A null driver is used because the fixture's driver stores the quads it receives, and that
    // storage would itself allocate.
    auto driver = adopt(video::createNullDriver(fileSystem.get(), core::dimension2du(64, 64)));
    auto scene = adopt(createSceneManager(driver.get(), fileSystem.get()));
    scene->addCameraSceneNode(nullptr, vector3df(0, 20, -80), vector3df(0, 10, 0));
    IParticleSystemSceneNode* node = scene->addParticleSystemSceneNode(false);
    // 4000 births a second with a life of 4000 ms settle at about 16000 particles, close to the
    // limit of 16250 but below it. Equal minimum and maximum keep rate and lifetime from varying.
    auto emitter = adopt(node->createBoxEmitter(core::box3df(-20, 0, -20, 20, 5, 20), vector3df(0, 0.02f, 0), 4000,
                                                4000, SColor(0xFFFF8000), SColor(0xFFFFFF00), 4000, 4000, 20));
    node->setEmitter(emitter.get());
    auto gravity = adopt(node->createGravityAffector());
    node->addAffector(gravity.get());
    auto counting = makeRef<CountingAffector>();
    node->addAffector(counting.get());
    u32 now = 1000;
    auto frame = [&]
    {
        now += 40;
        // The scene takes its time from this clock, so it has to be set before drawing.
        SystemClock::setTime(now);
        scene->drawAll();
    };
    // 110 frames of 40 ms are 4400 ms, longer than one lifetime. By then births and deaths balance
    // and the buffers have reached their working size.
    for (u32 i = 0; i < 110; ++i)
        frame();
    const test::AllocationCounter counter;
    // These frames cover another 400 ms, so about 1600 particles are born and as many expire while
    // allocations are being counted.
    for (u32 i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(counter.count(), 0u);
    // Guards against an empty success: a node that emitted nothing would not allocate either.
    EXPECT_GT(counting->count, 15000u);
}

} // namespace
} // namespace kel::scene
