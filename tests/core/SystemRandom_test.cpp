/*
 * Holds the shared 32-bit generator to an exact 64-bit recurrence, next = seed * Multiplier mod
 * Modulus. Its state is global: a reset seeds it and constructing a CDefaultRandomizer restarts
 * it, so each test sets the state before it draws.
 */
#include "kel/core/SystemRandom.h"

#include "core/CDefaultRandomizer.h"
#include "kel/core/RefPtr.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

using namespace kel;

namespace
{

constexpr s64 Multiplier = 40692;
constexpr s64 Modulus = 2147483399;

/// The generator's step in 64-bit arithmetic, as a judge of the 32-bit one.
s32 exactStep(s32 seed)
{
    // The remainder takes the dividend's sign: seed -1 leaves -40692, which the next line lifts to
    // 2147442707.
    const s64 product = Multiplier * seed % Modulus;
    return s32(product < 0 ? product + Modulus : product);
}

s64 power(s64 base, s64 exponent)
{
    // Square and multiply; the factors stay below 2^31, so a product fits in 64 bits.
    s64 result = 1;
    for (base %= Modulus; exponent; exponent >>= 1, base = base * base % Modulus)
        if (exponent & 1)
            result = result * base % Modulus;
    return result;
}

} // namespace

TEST(Random, PublishedSequence)
{
    SystemRandom::reset(12345);
    RefPtr<IRandomizer> randomizer = makeRef<CDefaultRandomizer>(); // restarts the shared sequence
    // Seed 12345 would have drawn 502342740 here, so this value proves the restart.
    EXPECT_EQ(randomizer->rand(), 632802407);
    EXPECT_EQ(SystemRandom::rand(), 1669591634);
    EXPECT_EQ(randomizer->rand(), 1237959964);
    s32 value = 0;
    for (s32 i = 3; i < 10000; ++i)
        value = SystemRandom::rand();
    EXPECT_EQ(value, 555710247);
    EXPECT_EQ(randomizer->randMax(), 2147483398);

    // A second randomizer starts the sequence over for everyone.
    auto second = makeRef<CDefaultRandomizer>();
    EXPECT_EQ(SystemRandom::rand(), 632802407);
}

TEST(Random, AgreesWithExactArithmeticForEverySeed)
{
    // 0 and 2147483399 are multiples of the modulus and stick at 0; 52774 gives 2147479608, the
    // largest product below the modulus.
    const s32 seeds[] = {0,
                         1,
                         -1,
                         2,
                         52774,
                         2147483398,
                         2147483399,
                         std::numeric_limits<s32>::max(),
                         std::numeric_limits<s32>::min(),
                         -52775,
                         123456789};
    for (s32 start : seeds)
    {
        SystemRandom::reset(start);
        s32 expected = start;
        for (s32 i = 0; i < 2000; ++i)
        {
            expected = exactStep(expected);
            const s32 got = SystemRandom::rand();
            ASSERT_EQ(got, expected) << "seed " << start << ", draw " << i;
            ASSERT_TRUE(got >= 0 && got <= SystemRandom::randMax());
        }
    }
}

TEST(Random, FloatsReachBothEnds)
{
    SystemRandom::reset(0);
    EXPECT_EQ(SystemRandom::rand(), 0);
    EXPECT_EQ(SystemRandom::frand(), 0.0f);

    // The seed whose next draw is the largest one, 2147483398, gives exactly 1.
    const s64 inverse = power(Multiplier, Modulus - 2);
    // Multiplying this seed by Multiplier cancels the inverse and leaves Modulus - 1. The inverse
    // relies on the modulus being prime.
    SystemRandom::reset(s32((Modulus - 1) * inverse % Modulus));
    EXPECT_EQ(SystemRandom::frand(), 1.0f);

    // The float just above 2^-31. The largest draw rounds to 2147483392, which plain 2^-31 would
    // scale to slightly less than 1.
    const f32 scale = std::bit_cast<f32>(0x30000001u);
    for (s32 i = 0; i < 10000; ++i)
    {
        const s32 seed = i * 214741 + 1;
        SystemRandom::reset(seed);
        const f32 value = SystemRandom::frand();
        ASSERT_EQ(value, f32(exactStep(seed)) * scale);
        ASSERT_TRUE(value >= 0.0f && value <= 1.0f);
    }
}
