#pragma once

// The virtual clock counts milliseconds in 32 bits and wraps after about 49.7 days. A time kept to compare
// with a later one is compared by the milliseconds between them, the unsigned difference, which stays right
// across the wrap for any span below 2^32 ms; comparing the times themselves breaks at the wrap.

#include "kel/core/types.h"

#include <cmath>

namespace kel::core
{

/// The milliseconds from `start` to `now` on the wrapping clock.
constexpr u32 millisecondsSince(u32 start, u32 now) { return now - start; }

/// The same, negative while `start` lies ahead of `now` (by less than half the clock's range).
constexpr s32 signedMillisecondsSince(u32 start, u32 now) { return s32(now - start); }

/// Whether more than `span` milliseconds have passed from `start` to `now`.
constexpr bool isOver(u32 start, u32 span, u32 now) { return millisecondsSince(start, now) > span; }

/// The fraction of `cycles` in [0, 1): all a periodic function of time needs. Taken in double, so that the
/// cycles of a long run keep the fraction that a float loses after some hours.
inline f64 cycleFraction(f64 cycles) { return cycles - std::floor(cycles); }

} // namespace kel::core
