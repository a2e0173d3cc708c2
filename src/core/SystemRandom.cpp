#include "kel/core/SystemRandom.h"

#include <bit>

namespace kel
{
namespace
{

// Schrage's method: m = a * q + r with r < q keeps every intermediate value within 32 bits.
constexpr s32 Multiplier = 40692;
constexpr s32 Modulus = 2147483399;
constexpr s32 Quotient = Modulus / Multiplier;
constexpr s32 Remainder = Modulus % Multiplier;
static_assert(Quotient == 52774 && Remainder == 3791);

s32 seed = SystemRandom::DefaultSeed;

} // namespace

void SystemRandom::reset(s32 value) { seed = value; }

s32 SystemRandom::rand()
{
    seed = Multiplier * (seed % Quotient) - Remainder * (seed / Quotient);
    if (seed < 0)
        seed += Modulus;
    return seed;
}

f32 SystemRandom::frand()
{
    // The smallest float above 2^-31, so that the largest draws round to exactly 1.
    constexpr f32 scale = std::bit_cast<f32>(0x30000001u);
    return f32(rand()) * scale;
}

s32 SystemRandom::randMax() { return Modulus - 1; }

} // namespace kel
