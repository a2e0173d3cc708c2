#pragma once

#include "kel/core/types.h"

namespace kel
{

/// A calendar date and time of day in local time. Every field is 0 when the system could not give it.
struct SDateTime
{
    u32 Hour = 0;
    u32 Minute = 0;
    u32 Second = 0;
    /// The full year, such as 2026.
    u32 Year = 0;
    /// 1 to 12.
    u32 Month = 0;
    /// 1 to 31.
    u32 Day = 0;
    /// 0 Sunday to 6 Saturday.
    u32 Weekday = 0;
    /// From 1.
    u32 Yearday = 0;
    bool IsDST = false;
};

/// The engine's one clock, shared by the whole process: a real-time clock and a virtual clock.
///
/// The virtual clock, in milliseconds, is what animation and the GUI read. It moves only when `tick` is
/// called (once a frame, by the device), so everything in a frame sees the same time; it can be stopped
/// (stops nest), started, set, and run faster or slower. It runs on a clock that never goes back, so
/// changing the system's time does not make it leap.
class SystemClock
{
public:
    /// Starts the virtual clock from now; the virtual time, stop count and speed are kept. Each device
    /// calls it once, with its performance-timer switch, which is not used.
    static void initTimer(bool performanceTimer = true);

    /// The wall clock in milliseconds since 1970, modulo 2^32 (it wraps about every 49.7 days).
    static u32 getRealTime();
    /// The wall clock as local date and time.
    static SDateTime getRealTimeAndDate();

    /// The virtual time in milliseconds at the last `tick` (or when the clock stopped).
    static u32 getTime();
    /// Lets the virtual clock catch up with real time.
    static void tick();
    /// Sets the virtual time; a stopped clock stays stopped.
    static void setTime(u32 time);

    /// Stops the clock; each stop needs one `startTimer` to undo it.
    static void stopTimer();
    /// Undoes one stop. A start without a stop is counted too: the next stop then leaves the clock running.
    static void startTimer();
    static bool isStopped();

    /// Virtual milliseconds per real millisecond; negative values (and NaN) become 0.
    static void setSpeed(f32 speed);
    static f32 getSpeed();
};

} // namespace kel
