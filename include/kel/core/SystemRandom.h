#pragma once

#include "kel/core/types.h"

namespace kel
{

/// The engine's one pseudo-random sequence, shared by the whole process: a multiplicative congruential
/// generator (multiplier 40692, modulus 2^31 - 249) that gives the same numbers on every machine.
///
/// Every user draws from the same seed, so what one sees depends on how often the others draw. Making a
/// randomizer restarts the sequence from `DefaultSeed`.
class SystemRandom
{
public:
    static constexpr s32 DefaultSeed = 0x0F0F0F0F;

    /// Sets the seed; any value is accepted. A seed of 0 gives 0 for ever.
    static void reset(s32 value);
    /// The next number, from 1 to `randMax()` (0 only from a seed of 0 or of the modulus itself).
    static s32 rand();
    /// The next number scaled to 0 to 1, both included: the largest draws give exactly 1.0.
    static f32 frand();
    /// The largest number `rand` returns, 2147483398.
    static s32 randMax();
};

} // namespace kel
