/*
 * Checks how five particle affectors change one particle as a clock in milliseconds moves on,
 * against values worked out by hand. Fading, gravity and scaling follow from the particle's own
 * start or end time. Attraction and rotation measure the time since their previous call instead,
 * so their first call moves nothing and the tests call them in a fixed order.
 */
#include "ParticleTesting.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/CAttractionParticleAffector.h"
#include "kel/scene/CFadeOutParticleAffector.h"
#include "kel/scene/CGravityParticleAffector.h"
#include "kel/scene/CRotationParticleAffector.h"
#include "kel/scene/CScaleParticleAffector.h"

#include <gtest/gtest.h>

namespace kel::scene
{
namespace
{

using core::vector3df;
using video::SColor;

// `vector` is not set here, so a velocity seen later comes from the affector's use of
// `startVector`.
SParticle particleAt(const vector3df& position, u32 start = 0, u32 end = 4000)
{
    SParticle p;
    p.position = position;
    p.startTime = start;
    p.endTime = end;
    p.startVector = vector3df(0, 1, 0);
    p.startColor = p.color = SColor(0xFF204060);
    p.startSize = p.size = core::dimension2df(2, 4);
    return p;
}

TEST(FadeOutAffector, BlendsTowardsTheTargetInTheLastPartOfALife)
{
    struct Case
    {
        u32 left;
        SColor expected;
    };
    // From 0xFF204060 to 0x00000000 over 1000 ms; halves go up.
    const Case cases[] = {
        {1500, SColor(0xFF204060)}, {1000, SColor(0xFF204060)}, {500, SColor(0x80102030)}, {0, SColor(0)}};
    auto fade = adopt(new CFadeOutParticleAffector(SColor(0), 1000));
    for (const Case& c : cases)
    {
        SParticle p = particleAt(vector3df(0, 0, 0), 0, 5000);
        // The time counts back from the end at 5000, so 500 left means a call at 4500, halfway:
        // alpha 127.5 becomes 0x80.
        fade->affect(5000 - c.left, &p, 1);
        EXPECT_EQ(p.color, c.expected) << c.left;
    }

    // A fade time of zero is raised to 1 by the constructor; a zero read from attributes still
    // leaves the start colour with 1 ms to live.
    auto zero = adopt(new CFadeOutParticleAffector(SColor(0), 0));
    EXPECT_EQ(zero->getFadeOutTime(), 1u);
    auto in = adopt(io::createAttributes());
    in->addFloat("FadeOutTime", 0);
    zero->deserializeAttributes(in.get());
    SParticle p = particleAt(vector3df(0, 0, 0), 0, 5000);
    zero->affect(4999, &p, 1);
    EXPECT_EQ(p.color, SColor(0xFF204060));
}

TEST(GravityAffector, BlendsTheVelocityIntoGravity)
{
    struct Case
    {
        u32 age;
        vector3df expected;
    };
    // At age 250 of 1000 a quarter is gravity and three quarters the start velocity; past 1000
    // gravity holds in full.
    const Case cases[] = {{0, {0, 1, 0}}, {250, {0.25f, 0.75f, 0}}, {1000, {1, 0, 0}}, {3000, {1, 0, 0}}};
    auto gravity = adopt(new CGravityParticleAffector(vector3df(1, 0, 0), 1000));
    for (const Case& c : cases)
    {
        SParticle p = particleAt(vector3df(0, 0, 0), 100);
        gravity->affect(100 + c.age, &p, 1);
        EXPECT_NEAR(p.vector.getDistanceFrom(c.expected), 0, 1e-6) << c.age;
    }
    // Without a blend time gravity holds from age 0, where age over time would be 0 / 0.
    gravity->setTimeForceLost(0);
    SParticle p = particleAt(vector3df(0, 0, 0), 100);
    gravity->affect(100, &p, 1);
    EXPECT_EQ(p.vector, vector3df(1, 0, 0));
}

TEST(AttractionAffector, MovesBySpeedPerSecondAndMeasuresItsOwnSteps)
{
    auto attract = adopt(new CAttractionParticleAffector(vector3df(0, 0, 0), 2, true));
    SParticle p = particleAt(vector3df(10, 0, 0));
    attract->affect(1000, &p, 1); // the first call only records the time
    EXPECT_EQ(p.position, vector3df(10, 0, 0));
    attract->affect(2000, &p, 1);
    EXPECT_FLOAT_EQ(p.position.X, 8);

    // While disabled the steps are still counted, so re-enabling does not jump.
    attract->setEnabled(false);
    attract->affect(5000, &p, 1);
    EXPECT_FLOAT_EQ(p.position.X, 8);
    attract->setEnabled(true);
    // 500 ms since the disabled call at 5000 make one unit; counted from the last enabled call
    // they would be 3500 ms and seven units.
    attract->affect(5500, &p, 1);
    EXPECT_FLOAT_EQ(p.position.X, 7);

    // A clock set back moves nothing instead of a wrapped step.
    attract->affect(100, &p, 1);
    EXPECT_FLOAT_EQ(p.position.X, 7);

    // Pushes away with Y switched off: the direction from the origin is (0.6, 0.8, 0), so one
    // second at speed 1 adds 0.6 to X.
    auto push = adopt(new CAttractionParticleAffector(vector3df(0, 0, 0), 1, false, true, false, true));
    SParticle q = particleAt(vector3df(3, 4, 0));
    push->affect(1000, &q, 1);
    push->affect(2000, &q, 1);
    EXPECT_FLOAT_EQ(q.position.X, 3.6f);
    EXPECT_EQ(q.position.Y, 4);
}

TEST(RotationAffector, TurnsAboutThePivot)
{
    auto rotate = adopt(new CRotationParticleAffector(vector3df(0, 90, 0), vector3df(5, 5, 5)));
    SParticle p = particleAt(vector3df(6, 5, 5));
    rotate->affect(1000, &p, 1);
    EXPECT_EQ(p.position, vector3df(6, 5, 5));
    // A second at 90 degrees about Y takes the offset (1, 0, 0) from the pivot to (0, 0, 1).
    rotate->affect(2000, &p, 1);
    EXPECT_NEAR(p.position.getDistanceFrom(vector3df(5, 5, 6)), 0, 1e-5);
    rotate->affect(1000, &p, 1); // set back: no turn
    EXPECT_NEAR(p.position.getDistanceFrom(vector3df(5, 5, 6)), 0, 1e-5);
}

TEST(ScaleAffector, GrowsWithAgeAndRestsWhileDisabled)
{
    auto scale = adopt(new CScaleParticleAffector(core::dimension2df(10, 20)));
    SParticle p = particleAt(vector3df(0, 0, 0), 1000, 3000);
    // A quarter of the 2000 ms life has passed, so a quarter of (10, 20) is added to (2, 4).
    scale->affect(1500, &p, 1);
    EXPECT_EQ(p.size, core::dimension2df(4.5f, 9));
    scale->setEnabled(false);
    scale->affect(3000, &p, 1);
    EXPECT_EQ(p.size, core::dimension2df(4.5f, 9));
    scale->setEnabled(true);
    // Start and end coincide, so there is no life to divide the age by; the size stays as it
    // began.
    SParticle lifeless = particleAt(vector3df(0, 0, 0), 1000, 1000);
    scale->affect(1000, &lifeless, 1);
    EXPECT_EQ(lifeless.size, core::dimension2df(2, 4));
}

} // namespace
} // namespace kel::scene
