/*
 * Forwards to the static SystemRandom generator and keeps no state itself, so a reset through one
 * instance restarts the sequence for all.
 */
#include "core/CDefaultRandomizer.h"

namespace kel
{

CDefaultRandomizer::CDefaultRandomizer() { SystemRandom::reset(SystemRandom::DefaultSeed); }

void CDefaultRandomizer::reset(s32 value) { SystemRandom::reset(value); }
s32 CDefaultRandomizer::rand() { return SystemRandom::rand(); }
f32 CDefaultRandomizer::frand() { return SystemRandom::frand(); }
s32 CDefaultRandomizer::randMax() const { return SystemRandom::randMax(); }

} // namespace kel
