#include "kel/core/SystemClock.h"

#include "core/CTimer.h"
#include "core/MonotonicClock.h"
#include "kel/core/RefPtr.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace kel;

namespace
{

u32 fakeNow = 0;
u32 readFakeClock() { return fakeNow; }

/// The clock on a hand-moved monotonic time, started at 0 with speed 1.
class Clock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setMonotonicSource(readFakeClock);
        fakeNow = 5000;
        SystemClock::initTimer();
        SystemClock::setSpeed(1.0f);
        SystemClock::setTime(0);
        ASSERT_FALSE(SystemClock::isStopped());
    }
    void TearDown() override { setMonotonicSource(nullptr); }

    /// Lets `ms` of real time pass, then ticks.
    static void run(u32 ms)
    {
        fakeNow += ms;
        SystemClock::tick();
    }
};

} // namespace

TEST_F(Clock, MovesOnlyWithTicksAndBySpeed)
{
    run(100);
    EXPECT_EQ(SystemClock::getTime(), 100u);
    fakeNow += 700; // no tick
    EXPECT_EQ(SystemClock::getTime(), 100u);
    SystemClock::tick();
    EXPECT_EQ(SystemClock::getTime(), 800u);

    SystemClock::setSpeed(2.0f);
    EXPECT_EQ(SystemClock::getTime(), 800u);
    run(100);
    EXPECT_EQ(SystemClock::getTime(), 1000u);

    SystemClock::setSpeed(0.5f);
    run(3);
    EXPECT_EQ(SystemClock::getTime(), 1001u); // 1.5 truncated

    SystemClock::setSpeed(-1.0f);
    EXPECT_EQ(SystemClock::getSpeed(), 0.0f);
    run(1000);
    EXPECT_EQ(SystemClock::getTime(), 1001u);
    EXPECT_FALSE(SystemClock::isStopped());
}

TEST_F(Clock, StopsNestAndTimeStaysContinuous)
{
    run(300);
    SystemClock::stopTimer();
    run(500);
    EXPECT_EQ(SystemClock::getTime(), 300u);
    SystemClock::startTimer();
    EXPECT_EQ(SystemClock::getTime(), 300u);
    run(10);
    EXPECT_EQ(SystemClock::getTime(), 310u); // no gap of 500

    SystemClock::stopTimer();
    SystemClock::stopTimer();
    SystemClock::startTimer();
    EXPECT_TRUE(SystemClock::isStopped());
    run(50);
    SystemClock::startTimer();
    EXPECT_FALSE(SystemClock::isStopped());
    EXPECT_EQ(SystemClock::getTime(), 310u);

    // A start on a running clock raises the count: the next stop leaves it running. Neither moves the time,
    // and what ran before them is counted once.
    run(40);
    SystemClock::startTimer();
    EXPECT_EQ(SystemClock::getTime(), 350u);
    run(100);
    EXPECT_EQ(SystemClock::getTime(), 450u);
    SystemClock::stopTimer();
    EXPECT_FALSE(SystemClock::isStopped());
    EXPECT_EQ(SystemClock::getTime(), 450u);
    run(100);
    EXPECT_EQ(SystemClock::getTime(), 550u);
}

TEST_F(Clock, SetTimeOnAStoppedClock)
{
    SystemClock::stopTimer();
    SystemClock::setTime(1000);
    run(250);
    EXPECT_EQ(SystemClock::getTime(), 1000u);
    EXPECT_TRUE(SystemClock::isStopped());
    SystemClock::startTimer();
    run(5);
    EXPECT_EQ(SystemClock::getTime(), 1005u);
}

TEST_F(Clock, KeepsMillisecondStepsOverLongRuns)
{
    // 2^24 + 1 ms is more than a float holds exactly; five hours at half speed likewise.
    run((1u << 24) + 1);
    EXPECT_EQ(SystemClock::getTime(), (1u << 24) + 1);
    SystemClock::setTime(0);
    SystemClock::setSpeed(0.5f);
    run(36000003);
    EXPECT_EQ(SystemClock::getTime(), 18000001u);
    SystemClock::setTime(0);
    SystemClock::setSpeed(3.0f);
    run(1000000001);
    EXPECT_EQ(SystemClock::getTime(), 3000000003u);
}

TEST_F(Clock, MonotonicWrapDoesNotLeap)
{
    // The unsigned difference survives the monotonic counter's wrap.
    fakeNow = 0xFFFFFF00u;
    SystemClock::setTime(7);
    run(0x200);
    EXPECT_EQ(SystemClock::getTime(), 7u + 0x200);

    // The virtual clock ignores the wall clock altogether, which stays the real time.
    SystemClock::tick();
    EXPECT_EQ(SystemClock::getTime(), 7u + 0x200);
    const u32 wall = u32(u64(std::time(nullptr)) * 1000);
    EXPECT_LT(SystemClock::getRealTime() - wall + 5000, 10000u);
}

TEST_F(Clock, RunsOnForDaysAtAnySpeed)
{
    // Sixty days of hourly ticks: the virtual time is the real time times the speed, modulo 2^32, through the
    // virtual clock's wraps and the span beyond the monotonic counter's 49.7 days.
    for (const f32 speed : {0.5f, 1.0f, 2.0f, 8.0f})
    {
        SystemClock::setSpeed(speed);
        SystemClock::setTime(0);
        constexpr u64 Hour = 3600 * 1000;
        u64 firstWrongHour = 0;
        for (u64 hours = 1; hours <= 60 * 24 && firstWrongHour == 0; ++hours)
        {
            run(u32(Hour));
            if (SystemClock::getTime() != u32(u64(f64(hours * Hour) * f64(speed))))
                firstWrongHour = hours;
        }
        EXPECT_EQ(firstWrongHour, 0u) << "at speed " << speed << ": " << SystemClock::getTime();
    }
}

TEST_F(Clock, DateIsTheLocalCalendar)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ASSERT_TRUE(localtime_r(&now, &local));
    const SDateTime date = SystemClock::getRealTimeAndDate();
    EXPECT_EQ(date.Year, u32(local.tm_year + 1900));
    EXPECT_EQ(date.Month, u32(local.tm_mon + 1));
    EXPECT_EQ(date.Day, u32(local.tm_mday));
    EXPECT_EQ(date.Yearday, u32(local.tm_yday + 1));
    EXPECT_EQ(date.Weekday, u32(local.tm_wday));
    EXPECT_LT(date.Hour, 24u);
    EXPECT_LT(date.Minute, 60u);
}

TEST_F(Clock, TimerIsTheSharedClock)
{
    RefPtr<ITimer> timer = makeRef<CTimer>();
    timer->stop();
    EXPECT_TRUE(SystemClock::isStopped());
    timer->setTime(42);
    SystemClock::startTimer();
    run(8);
    EXPECT_EQ(timer->getTime(), 50u);
    timer->setSpeed(4.0f);
    EXPECT_EQ(SystemClock::getSpeed(), 4.0f);
}
