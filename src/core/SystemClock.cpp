#include "kel/core/SystemClock.h"

#include "core/MonotonicClock.h"
#include "kel/core/math.h"

#include <chrono>
#include <ctime>

namespace kel
{
namespace
{

MonotonicSource source = nullptr;

/// The process-wide clock state. Tick and reference times are monotonic milliseconds.
struct ClockState
{
    u32 tickTime = 0;
    u32 referenceTime = 0;
    u32 virtualTime = 0;
    s32 stopCounter = 0;
    f32 speed = 1.0f;
};
ClockState clock;

/// Virtual milliseconds between the reference and the last tick. A float holds every whole number below
/// 2^24 exactly; a longer stretch is scaled in double so that the clock does not move in coarser steps.
u32 elapsed()
{
    const u32 real = clock.tickTime - clock.referenceTime;
    constexpr f32 exactLimit = 16777216.0f;
    if (f32(real) < exactLimit)
    {
        const f32 product = f32(real) * clock.speed;
        if (product < exactLimit)
            return u32(product);
    }
    // The virtual time wraps modulo 2^32 like the clock itself, also at a speed above 1.
    return u32(core::saturatingCast<u64>(f64(real) * f64(clock.speed)));
}

void restartFromNow() { clock.tickTime = clock.referenceTime = monotonicMilliseconds(); }

/// Adds what the clock ran since the reference to the virtual time and runs on from the last tick, so that
/// nothing is counted twice and `getTime` does not move.
void fold()
{
    if (SystemClock::isStopped())
        return;
    clock.virtualTime += elapsed();
    clock.referenceTime = clock.tickTime;
}

} // namespace

u32 monotonicMilliseconds()
{
    if (source)
        return source();
    using namespace std::chrono;
    return u32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void setMonotonicSource(MonotonicSource newSource) { source = newSource; }

void SystemClock::initTimer(bool) { restartFromNow(); }

u32 SystemClock::getRealTime()
{
    using namespace std::chrono;
    return u32(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

SDateTime SystemClock::getRealTimeAndDate()
{
    SDateTime date;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == std::time_t(-1) || !localtime_r(&now, &local))
        return date;
    date.Hour = u32(local.tm_hour);
    date.Minute = u32(local.tm_min);
    date.Second = u32(local.tm_sec);
    date.Year = u32(local.tm_year + 1900);
    date.Month = u32(local.tm_mon + 1);
    date.Day = u32(local.tm_mday);
    date.Weekday = u32(local.tm_wday);
    date.Yearday = u32(local.tm_yday + 1);
    date.IsDST = local.tm_isdst > 0;
    return date;
}

u32 SystemClock::getTime() { return isStopped() ? clock.virtualTime : clock.virtualTime + elapsed(); }

void SystemClock::tick()
{
    clock.tickTime = monotonicMilliseconds();
    // The span since the reference is folded into the virtual time long before it reaches the 2^32 ms at which
    // the monotonic counter's difference wraps, where a speed other than 1 would make the virtual time leap.
    // A fold drops less than a millisecond, once in twelve days.
    constexpr u32 FoldSpan = 1u << 30;
    if (clock.tickTime - clock.referenceTime >= FoldSpan)
        fold();
}

void SystemClock::setTime(u32 time)
{
    clock.virtualTime = time;
    restartFromNow();
}

void SystemClock::stopTimer()
{
    fold();
    --clock.stopCounter;
}

void SystemClock::startTimer()
{
    const bool wasStopped = isStopped();
    ++clock.stopCounter;
    // A clock that was running runs on untouched; one that starts again runs from now.
    if (wasStopped && !isStopped())
        restartFromNow();
}

bool SystemClock::isStopped() { return clock.stopCounter < 0; }

void SystemClock::setSpeed(f32 speed)
{
    fold();
    restartFromNow();
    clock.speed = speed >= 0.0f ? speed : 0.0f;
}

f32 SystemClock::getSpeed() { return clock.speed; }

} // namespace kel
