/*
 * Checks how many particles the emitters give for a time step, where and with what values they are
 * born, and how their settings pass through attributes. The count comes from the time gathered
 * over calls and the rate, so a test that counts needs a fresh emitter and steps in a known order.
 * Random values come from the one global `SystemRandom`, which tests reset to a seed before they
 * rely on particular draws. The shape emitters share the handling of rate, life, colour, size and
 * spread, while the mesh emitters take their positions from vertices.
 */
#include "ParticleTesting.h"
#include "kel/core/SystemRandom.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/CAnimatedMeshParticleEmitter.h"
#include "kel/scene/CBoxParticleEmitter.h"
#include "kel/scene/CCylinderParticleEmitter.h"
#include "kel/scene/CMeshParticleEmitter.h"
#include "kel/scene/CPointParticleEmitter.h"
#include "kel/scene/CRingParticleEmitter.h"
#include "kel/scene/CSphereParticleEmitter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel::scene
{
namespace
{

using core::vector3df;
using video::SColor;

/// An emitter with fixed rate, colour, life and size, so that only the position and the spread draw.
template <class Emitter, class... Own>
RefPtr<Emitter> fixed(u32 rate, Own... own)
{
    // The shape's own arguments come first, then the tail that the shape constructors share.
    // Minimum and maximum are equal throughout and the spread angle is 0, so a call draws nothing
    // for the common values. `Own` is deduced from the call, hence literals such as 1.0f at the
    // callers.
    return adopt(new Emitter(own..., rate, rate, SColor(0xFF102030), SColor(0xFF102030), 1000, 1000, 0,
                             core::dimension2df(2, 3), core::dimension2df(2, 3)));
}

TEST(ParticleEmitter, DueCountsFollowTheRateAndDropLeftOverTime)
{
    // `counts` holds the particles expected from successive calls on one emitter, each `step` ms
    // after the last.
    struct Case
    {
        u32 step;
        std::vector<u32> counts;
    };
    // Rate 10: one particle each 100 ms; what gathered beyond an emission is dropped.
    const Case cases[] = {
        {150, {2, 2, 2}}, {140, {1, 1, 1}}, {60, {0, 1, 0, 1}}, {100, {0, 2, 0, 2}}, {10000, {20, 20}}};
    // Steps of 150 give 1.5 due, which goes up to 2, and 140 gives 1.4, which goes down to 1. Two
    // steps of 60 gather 120 and emit one. Exactly 100 is not yet enough, so the second step finds
    // 200 and emits two. A step of 10000 would make 100 due, but the count is limited to twice the
    // maximum rate, 20.
    for (const Case& c : cases)
    {
        // A new emitter for each case, because time gathered in one would shift the counts of the
        // next.
        auto emitter = fixed<CBoxParticleEmitter>(10, core::box3df(0, 0, 0, 1, 1, 1), vector3df(0, 1, 0));
        u32 now = 1000;
        for (u32 expected : c.counts)
        {
            now += c.step;
            EXPECT_EQ(test::emitted(*emitter, now, c.step).size(), expected) << "step " << c.step;
        }
    }
}

TEST(ParticleEmitter, ZeroRateNeverEmitsAndAPointEmitsOneAtTheOrigin)
{
    auto silent = fixed<CSphereParticleEmitter>(0, vector3df(0, 0, 0), 1.0f, vector3df(0, 1, 0));
    for (u32 t = 1; t < 5; ++t)
        EXPECT_TRUE(test::emitted(*silent, t * 5000, 5000).empty());

    // In 10000 ms at rate 10 a box would reach its limit of 20, but a point gives a single
    // particle however many are due.
    auto point = fixed<CPointParticleEmitter>(10, vector3df(0, 1, 0));
    const auto after = test::emitted(*point, 20000, 10000);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].position, vector3df(0, 0, 0));
    EXPECT_EQ(after[0].vector, vector3df(0, 1, 0));
    // A particle is born at the time of the call, not spread over the step, and its life of 1000
    // counts from there.
    EXPECT_EQ(after[0].startTime, 20000u);
    EXPECT_EQ(after[0].endTime, 21000u);
    EXPECT_EQ(after[0].color, SColor(0xFF102030));
    EXPECT_EQ(after[0].size, core::dimension2df(2, 3));
}

TEST(ParticleEmitter, DrawsOnlyForRangesThatAreNotEmpty)
{
    // Equal bounds everywhere and no spread: the generator is not touched at all.
    SystemRandom::reset(77);
    // Remembers the first number of this seed; after the same reset it must still be the next one
    // once the emitter has run.
    const s32 first = SystemRandom::rand();
    SystemRandom::reset(77);
    auto point = fixed<CPointParticleEmitter>(10, vector3df(0, 1, 0));
    // The step of 500 ms is well past the 100 ms that rate 10 needs, so the emission really takes
    // place.
    ASSERT_EQ(test::emitted(*point, 500, 500).size(), 1u);
    EXPECT_EQ(SystemRandom::rand(), first);

    // Rate, spread (three angles), life, colour and size each draw, in that order.
    auto spread = adopt(new CPointParticleEmitter(vector3df(0, 1, 0), 5, 10, SColor(0xFF000000), SColor(0xFFFFFFFF),
                                                  1000, 2000, 30, core::dimension2df(1, 1), core::dimension2df(3, 3)));
    // Makes the emitter's draws by hand, in its order and with the same kind of call, so that they
    // can predict the particle. Moving or adding a draw in the emitter changes the values of those
    // after it.
    SystemRandom::reset(5);
    const f32 rate = SystemRandom::frand();
    const f32 a = SystemRandom::frand(), b = SystemRandom::frand(), c = SystemRandom::frand();
    const s32 life = SystemRandom::rand();
    const f32 colour = SystemRandom::frand(), size = SystemRandom::frand();
    // The number after the last expected draw: if the emitter takes one more or one fewer, the
    // comparison below sees another value.
    const s32 next = SystemRandom::rand();
    SystemRandom::reset(5);
    const auto born = test::emitted(*spread, 3000, 3000);
    ASSERT_EQ(born.size(), 1u);
    EXPECT_EQ(SystemRandom::rand(), next);
    (void)rate;
    // The life is the minimum plus the draw modulo the width of the range, so it runs from 1000 to
    // 1999 and never reaches the maximum of 2000.
    EXPECT_EQ(born[0].endTime, 3000u + 1000u + u32(life) % 1000u);
    EXPECT_EQ(born[0].color, SColor(0xFF000000).getInterpolated(SColor(0xFFFFFFFF), colour));
    // The size runs from the maximum down: a draw of 0 gives 3, a draw of 0.25 gives 3 x 0.75 +
    // 0.25 = 2.5.
    EXPECT_FLOAT_EQ(born[0].startSize.Width, 3 * (1 - size) + 1 * size);
    // The spread turns the vector: its length stays, and it leans by at most the angles drawn.
    EXPECT_NEAR(born[0].vector.getLength(), 1.0f, 1e-6f);
    // Both vectors carry the spread; gravity blends from `startVector`, so an unturned one there
    // would undo the lean.
    EXPECT_EQ(born[0].startVector, born[0].vector);
    const f64 pi = 3.14159265358979323846;
    f64 x = 0, y = 1, z = 0;
    // Turns the pair (p, q) in its plane. The new p waits in `np` until q is computed, since q
    // needs the old p; (0, 1) turned by 30 degrees becomes (-0.5, 0.866).
    auto turn = [pi](f64& p, f64& q, f32 degrees)
    {
        const f64 r = f64(degrees) * (pi / 180.0), np = p * std::cos(r) - q * std::sin(r);
        q = p * std::sin(r) + q * std::cos(r);
        p = np;
    };
    // The planes are turned in the order XY, YZ, XZ, with one draw for each. Turns do not commute,
    // so another order would give another vector.
    turn(x, y, 30 * a);
    turn(y, z, 30 * b);
    turn(x, z, 30 * c);
    EXPECT_NEAR(born[0].vector.X, x, 1e-6);
    EXPECT_NEAR(born[0].vector.Y, y, 1e-6);
    EXPECT_NEAR(born[0].vector.Z, z, 1e-6);
}

TEST(ParticleEmitter, AFixedSeedRepeatsTheStream)
{
    auto run = []
    {
        // Seed and emitter both start afresh in each run, since the gathered time is state as much
        // as the generator is.
        SystemRandom::reset(1234);
        auto sphere = adopt(new CSphereParticleEmitter(vector3df(1, 2, 3), 4.0f, vector3df(0, 1, 0), 50, 100,
                                                       SColor(0xFF000000), SColor(0xFFFFFFFF), 100, 900, 45));
        std::vector<SParticle> all;
        for (u32 t = 1; t <= 10; ++t)
            for (const SParticle& p : test::emitted(*sphere, t * 40, 40))
                all.push_back(p);
        return all;
    };
    const auto first = run(), second = run();
    // Two empty runs would compare equal and prove nothing.
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ(first[i].position, second[i].position);
        EXPECT_EQ(first[i].vector, second[i].vector);
        EXPECT_EQ(first[i].endTime, second[i].endTime);
        EXPECT_EQ(first[i].color, second[i].color);
    }
}

TEST(ParticleEmitter, AFixedSeedGivesTheSameFiguresOnEveryMachine)
{
    SystemRandom::reset(1234);
    auto sphere = adopt(new CSphereParticleEmitter(vector3df(1, 2, 3), 4.0f, vector3df(0, 1, 0), 50, 100,
                                                   SColor(0xFF000000), SColor(0xFFFFFFFF), 100, 900, 45));
    const auto first = test::emitted(*sphere, 40, 40);
    const auto second = test::emitted(*sphere, 80, 40);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    // Hexadecimal literals state the floats exactly and the comparison has no tolerance, so a
    // change in the order of draws or in the rounding of the arithmetic shows here.
    EXPECT_EQ(first[0].position, vector3df(-0x1.d7a874p-1f, 0x1.062feep+2f, 0x1.35364cp+2f));
    EXPECT_EQ(first[0].vector, vector3df(-0x1.484e4ep-2f, 0x1.c2f994p-1f, 0x1.64c29ap-2f));
    // Born at 40 with a life of 117, inside the range from 100 to 900.
    EXPECT_EQ(first[0].endTime, 157u);
    // Red, green and blue agree because one draw blends the whole colour between black and white.
    EXPECT_EQ(first[0].color, SColor(0xFF010101));
    EXPECT_EQ(first[1].position, vector3df(0x1.12524p+1f, 0x1.d0429cp+1f, 0x1.1fdcfp+2f));
    EXPECT_EQ(first[1].color, SColor(0xFFB7B7B7));
    EXPECT_EQ(second[1].position, vector3df(0x1.08719cp+2f, 0x1.107c54p+0f, 0x1.b1ab08p+2f));
    EXPECT_EQ(second[1].vector, vector3df(-0x1.f62daap-2f, 0x1.a0f184p-1f, 0x1.3dd868p-2f));
    EXPECT_EQ(second[1].endTime, 243u);
}

TEST(ParticleEmitter, AMaximumBelowTheMinimumCountsAsTheMinimum)
{
    // The maximum rate of 3 lies below the minimum of 10, and the longest life of 500 below the
    // shortest of 2000. The minimum wins in both, so the particles end at 1000 + 2000.
    auto box = adopt(new CBoxParticleEmitter(core::box3df(0, 0, 0, 1, 1, 1), vector3df(0, 1, 0), 10, 3,
                                             SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), 2000, 500));
    SystemRandom::reset(9);
    const auto born = test::emitted(*box, 1000, 150);
    ASSERT_EQ(born.size(), 2u); // rate 10, the limit of 2 x 3 is not reached
    for (const SParticle& p : born)
        EXPECT_EQ(p.endTime, 3000u);
}

TEST(ParticleEmitter, ShapesPlaceTheirParticlesAsTheirRulesSay)
{
    // The bounds hold for any draws; the seed makes a failure repeat with the same particles.
    SystemRandom::reset(42);
    auto box = fixed<CBoxParticleEmitter>(200, core::box3df(0, 10, 20, 1, 12, 26), vector3df(0, 1, 0));
    for (const SParticle& p : test::emitted(*box, 1000, 1000))
    {
        EXPECT_TRUE(p.position.X >= 0 && p.position.X <= 1 && p.position.Y >= 10 && p.position.Y <= 12 &&
                    p.position.Z >= 20 && p.position.Z <= 26);
    }

    auto outline = fixed<CCylinderParticleEmitter>(200, vector3df(0, 0, 0), 1.0f, vector3df(0, 1, 0), 0.0f, true,
                                                   vector3df(0, 1, 0));
    for (const SParticle& p : test::emitted(*outline, 1000, 1000))
    {
        EXPECT_NEAR(p.position.Y, 0, 1e-6);
        // The outline lies at the radius times the square root of 2, about 1.414 here, not at the
        // radius itself.
        EXPECT_NEAR(std::hypot(p.position.X, p.position.Z), std::sqrt(2.0), 1e-5);
    }
    // The normal is used with its length: 2 along Y times a cylinder length of 10 gives heights up
    // to 20.
    auto tall = fixed<CCylinderParticleEmitter>(200, vector3df(0, 0, 0), 1.0f, vector3df(0, 2, 0), 10.0f, false,
                                                vector3df(0, 1, 0));
    f32 highest = 0;
    for (const SParticle& p : test::emitted(*tall, 1000, 1000))
    {
        EXPECT_TRUE(p.position.Y >= 0 && p.position.Y < 20);
        highest = std::max(highest, p.position.Y);
    }
    // Guards against a normal brought to unit length, which would keep the heights below 10.
    EXPECT_GT(highest, 15);

    auto ring = fixed<CRingParticleEmitter>(200, vector3df(1, 5, 1), 10.0f, 0.0f, vector3df(0, 1, 0));
    for (const SParticle& p : test::emitted(*ring, 1000, 1000))
    {
        EXPECT_EQ(p.position.Y, 5);
        // As with the cylinder's outline, a ring of radius 10 without thickness lies at about
        // 14.14 from its centre.
        EXPECT_NEAR(std::hypot(p.position.X - 1, p.position.Z - 1), 10 * std::sqrt(2.0), 1e-4);
    }

    auto sphere = fixed<CSphereParticleEmitter>(200, vector3df(3, 3, 3), 10.0f, vector3df(0, 1, 0));
    // The bound is the distance from the centre to the corner of a cube with half side 10, about
    // 17.32, so particles may lie beyond the radius.
    for (const SParticle& p : test::emitted(*sphere, 1000, 1000))
        EXPECT_LE(p.position.getDistanceFrom(vector3df(3, 3, 3)), 10 * std::sqrt(3.0) + 1e-4);
}

/// The attribute set of a freshly read emitter of kind `Emitter`, after `fill` wrote into it.
template <class Emitter, class Fill>
RefPtr<Emitter> readBack(Fill fill)
{
    auto in = adopt(io::createAttributes());
    fill(*in);
    // Starts from the default constructor, so whatever the attributes do not give shows the
    // default or the value used for a missing one.
    auto emitter = adopt(new Emitter());
    emitter->deserializeAttributes(in.get());
    return emitter;
}

TEST(ParticleEmitter, ReadingCorrectsRatesLivesAndDirection)
{
    struct Case
    {
        s32 minRate, maxRate;
        u32 wantMin, wantMax;
    };
    // Rates are held between 1 and 200. When the two cross, reading lowers the minimum to the
    // maximum: 300 and 100 become 100 and 100, and 7 with 0 becomes 1 and 1. The constructor goes
    // the other way and lets the minimum win. A maximum of -5 ends at the upper limit, as a huge
    // unsigned number would.
    const Case rates[] = {{0, 500, 1, 200}, {300, 100, 100, 100}, {7, 0, 1, 1}, {0, -5, 1, 200}};
    for (const Case& c : rates)
    {
        auto emitter = readBack<CPointParticleEmitter>(
            [&](io::IAttributes& in)
            {
                in.addInt("MinParticlesPerSecond", c.minRate);
                in.addInt("MaxParticlesPerSecond", c.maxRate);
                in.addInt("MinLifeTime", 3000);
                in.addInt("MaxLifeTime", 1000);
            });
        EXPECT_EQ(emitter->getMinParticlesPerSecond(), c.wantMin) << c.minRate << " " << c.maxRate;
        EXPECT_EQ(emitter->getMaxParticlesPerSecond(), c.wantMax) << c.minRate << " " << c.maxRate;
        // Lives are corrected the opposite way to rates: the maximum of 1000 is raised to the
        // minimum of 3000.
        EXPECT_EQ(emitter->getMaxLifeTime(), 3000u);
    }

    // An empty set: a direction that cannot be zero, opaque nothing, and the sizes as they were.
    auto empty = readBack<CPointParticleEmitter>([](io::IAttributes&) {});
    EXPECT_EQ(empty->getDirection(), vector3df(0, 0.01f, 0));
    // Missing rates end at the lower limit of 1, so an emitter read from an empty set is not
    // silent.
    EXPECT_EQ(empty->getMinParticlesPerSecond(), 1u);
    EXPECT_EQ(empty->getMaxParticlesPerSecond(), 1u);
    EXPECT_EQ(empty->getMinStartColor(), SColor(0));
    EXPECT_EQ(empty->getMaxLifeTime(), 0u);
    EXPECT_EQ(empty->getMinStartSize(), core::dimension2df(5, 5));
}

TEST(ParticleEmitter, BoxesComeBackCentredAndCylindersGetAnAxis)
{
    auto box = adopt(new CBoxParticleEmitter(core::box3df(0, 0, 0, 10, 20, 30)));
    auto out = adopt(io::createAttributes());
    box->serializeAttributes(out.get());
    // Half of each side is written and the box's place is not, so a box that does not lie about
    // the origin moves there when it is read back.
    EXPECT_EQ(out->getVector3d("Box"), vector3df(5, 10, 15));
    box->deserializeAttributes(out.get());
    EXPECT_EQ(box->getBox(), core::box3df(-5, -10, -15, 5, 10, 15));

    auto odd = readBack<CBoxParticleEmitter>([](io::IAttributes& in) { in.addVector3d("Box", vector3df(2, 0, -1)); });
    // The half side 2 is kept, while 0 and -1 both become 1, so the box always has a volume here.
    EXPECT_EQ(odd->getBox(), core::box3df(-2, -1, -1, 2, 1, 1));
    auto missing = readBack<CBoxParticleEmitter>([](io::IAttributes&) {});
    EXPECT_EQ(missing->getBox(), core::box3df(-1, -1, -1, 1, 1, 1));

    auto cylinder = readBack<CCylinderParticleEmitter>([](io::IAttributes&) {});
    // A missing normal becomes the Y axis, since a zero one would leave the cylinder without a
    // direction; radius and length may stay 0.
    EXPECT_EQ(cylinder->getNormal(), vector3df(0, 1, 0));
    EXPECT_EQ(cylinder->getRadius(), 0);
    EXPECT_EQ(cylinder->getLength(), 0);
}

TEST(ParticleEmitter, AttributesComeInTheirOrderAndSurviveARoundTrip)
{
    // The values differ from one another, so that swapped attributes show, and they need no
    // correction on reading: rates 7 and 9 and lives 100 and 300 are in order and in range.
    auto cylinder = adopt(new CCylinderParticleEmitter(
        vector3df(1, 2, 3), 4, vector3df(0, 0, 2), 6, true, vector3df(0.1f, 0.2f, 0.3f), 7, 9, SColor(0xFF010203),
        SColor(0xFF040506), 100, 300, 15, core::dimension2df(1, 2), core::dimension2df(3, 4)));
    auto out = adopt(io::createAttributes());
    cylinder->serializeAttributes(out.get());
    std::vector<std::string> names;
    for (u32 i = 0; i < out->getAttributeCount(); ++i)
        names.push_back(out->getAttributeName(s32(i)));
    const std::vector<std::string> expected{"Center",
                                            "Normal",
                                            "Direction",
                                            "MinStartSizeWidth",
                                            "MinStartSizeHeight",
                                            "MaxStartSizeWidth",
                                            "MaxStartSizeHeight",
                                            "MinParticlesPerSecond",
                                            "MaxParticlesPerSecond",
                                            "MinStartColor",
                                            "MaxStartColor",
                                            "MinLifeTime",
                                            "MaxLifeTime",
                                            "Radius",
                                            "Length",
                                            "MaxAngleDegrees",
                                            "OutlineOnly"};
    // Radius and length stand among the common attributes rather than beside the centre, so the
    // order of writing is checked name by name.
    EXPECT_EQ(names, expected);

    auto copy = adopt(new CCylinderParticleEmitter());
    copy->deserializeAttributes(out.get());
    auto again = adopt(io::createAttributes());
    copy->serializeAttributes(again.get());
    // Compares the values as text, by index, which covers the different attribute types in one
    // loop.
    for (u32 i = 0; i < out->getAttributeCount(); ++i)
        EXPECT_EQ(again->getStringByIndex(s32(i)), out->getStringByIndex(s32(i))) << names[i];
}

TEST(MeshParticleEmitter, EveryVertexModeVisitsEachVertexOncePerDueParticle)
{
    auto mesh = test::meshWithBuffers({3, 5});
    // The buffer number -1 takes all buffers, and the `true` after it asks for a particle from
    // each vertex. 150 ms at rate 10 make two due, and with 3 + 5 vertices that gives 16.
    auto emitter = adopt(new CMeshParticleEmitter(mesh.get(), false, vector3df(0, 1, 0), 100, -1, true, 10, 10));
    const auto born = test::emitted(*emitter, 1000, 150);
    ASSERT_EQ(born.size(), 16u);
    for (u32 round = 0; round < 2; ++round)
        for (u32 i = 0; i < 8; ++i)
        {
            // One round passes through the whole mesh before the next begins. Entry 4 of a round
            // is vertex 1 of buffer 1, so it lies at (1, 1, 0).
            const vector3df expected = i < 3 ? vector3df(0, f32(i), 0) : vector3df(1, f32(i - 3), 0);
            EXPECT_EQ(born[8 * round + i].position, expected);
        }
}

TEST(MeshParticleEmitter, NormalsDivisorsAndMissingBuffers)
{
    auto mesh = test::meshWithBuffers({0, 4});
    // Buffer 0 is empty: nothing, yet the gathered time is gone (the next short step emits nothing).
    auto fromEmpty = adopt(new CMeshParticleEmitter(mesh.get(), true, vector3df(0, 1, 0), 100, 0, false, 10, 10));
    EXPECT_TRUE(test::emitted(*fromEmpty, 1000, 150).empty());
    // 60 ms alone are too few for rate 10; had the 150 from before been kept, 210 would have
    // emitted two.
    EXPECT_TRUE(test::emitted(*fromEmpty, 1060, 60).empty());

    auto normals = adopt(new CMeshParticleEmitter(mesh.get(), true, vector3df(5, 5, 5), 100, 1, false, 10, 10));
    const auto born = test::emitted(*normals, 1000, 150);
    ASSERT_EQ(born.size(), 2u);
    // The vertex normal (0, 1, 0) divided by 100 replaces the given direction (5, 5, 5).
    EXPECT_NEAR(born[0].vector.Y, 0.01f, 1e-9f);
    // X is the buffer's number in these meshes, so the particle comes from buffer 1.
    EXPECT_EQ(born[0].position.X, 1);

    // A divisor of 0 gives particles at rest instead of infinite velocities.
    normals->setNormalDivisor(0);
    for (const SParticle& p : test::emitted(*normals, 2000, 150))
        EXPECT_EQ(p.vector, vector3df(0, 0, 0));

    // The mesh has buffers 0 and 1, so number 2 is the first one past the end and emits nothing.
    auto outOfRange = adopt(new CMeshParticleEmitter(mesh.get(), true, vector3df(0, 1, 0), 100, 2, false, 10, 10));
    EXPECT_TRUE(test::emitted(*outOfRange, 1000, 150).empty());
    auto none = adopt(new CMeshParticleEmitter(nullptr, true, vector3df(0, 1, 0), 100, -1, false, 10, 10));
    EXPECT_TRUE(test::emitted(*none, 1000, 150).empty());
    auto noNode = adopt(new CAnimatedMeshParticleEmitter(nullptr, true, vector3df(0, 1, 0), 100, -1, false, 10, 10));
    EXPECT_TRUE(test::emitted(*noNode, 1000, 150).empty());

    // Neither kind writes anything.
    auto out = adopt(io::createAttributes());
    // Both write into the same set, so one count of zero covers the two.
    normals->serializeAttributes(out.get());
    noNode->serializeAttributes(out.get());
    EXPECT_EQ(out->getAttributeCount(), 0u);
}

} // namespace
} // namespace kel::scene
