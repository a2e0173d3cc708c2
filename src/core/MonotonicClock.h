#pragma once

#include "kel/core/types.h"

namespace kel
{

/// Milliseconds on a clock that never goes back, modulo 2^32; the virtual clock of `SystemClock` runs on it.
/// Only differences of its readings mean anything.
u32 monotonicMilliseconds();

/// Where `monotonicMilliseconds` reads from: a function, or null for the system's steady clock. Tests hand
/// in their own so that they never wait for real time.
using MonotonicSource = u32 (*)();
void setMonotonicSource(MonotonicSource source);

} // namespace kel
