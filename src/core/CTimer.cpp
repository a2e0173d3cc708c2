/*
 * Holds no state: every instance drives the one static SystemClock, so stopping, setting or
 * speeding up time through one timer changes it for the others and for direct users of the clock.
 */
#include "core/CTimer.h"

namespace kel
{

u32 CTimer::getRealTime() const { return SystemClock::getRealTime(); }
SDateTime CTimer::getRealTimeAndDate() const { return SystemClock::getRealTimeAndDate(); }
u32 CTimer::getTime() const { return SystemClock::getTime(); }
void CTimer::setTime(u32 time) { SystemClock::setTime(time); }
void CTimer::stop() { SystemClock::stopTimer(); }
void CTimer::start() { SystemClock::startTimer(); }
bool CTimer::isStopped() const { return SystemClock::isStopped(); }
void CTimer::setSpeed(f32 speed) { SystemClock::setSpeed(speed); }
f32 CTimer::getSpeed() const { return SystemClock::getSpeed(); }
void CTimer::tick() { SystemClock::tick(); }

} // namespace kel
