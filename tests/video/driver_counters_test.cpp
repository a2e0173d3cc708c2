/*
 * Checks the frame rate counter and the list of video modes on plain numbers. The counter is
 * handed its clock times in milliseconds, so no test waits for real time. The mode list is asked
 * by index and by a range of sizes, including lookups that find nothing.
 */
#include "video/CFrameRateCounter.h"
#include "video/CVideoModeList.h"

#include <gtest/gtest.h>

namespace kel::video
{
namespace
{

TEST(FrameRateCounter, StartsAtSixtyAndClosesTheFirstWindowAtOnce)
{
    CFrameRateCounter counter;
    EXPECT_EQ(counter.getFramesPerSecond(), 60);
    EXPECT_EQ(counter.getTotalPrimitives(), 0u);
    // The first window counts from time 0, so this one frame closes a window of 123456 ms; 1000 /
    // 123456 is about 0.008 and is rounded up to 1.
    counter.addFrame(123456, 7);
    EXPECT_EQ(counter.getFramesPerSecond(), 1) << "ceil(1000 / 123456)";
    EXPECT_EQ(counter.getLastFramePrimitives(), 7u);
}

TEST(FrameRateCounter, WindowsOfAtLeast1500MillisecondsGiveTheRates)
{
    struct Case
    {
        u32 frames;
        u32 windowLength;
        u32 primitivesPerFrame;
        s32 fps;
        u32 primitivesPerSecond;
    };
    // The first row works out as 90 * 1000 / 1500 = 60 frames and 90 * 100 * 1000 / 1500 = 6000
    // primitives a second.
    const Case cases[] = {
        {90, 1500, 100, 60, 6000},
        {91, 1500, 0, 61, 0},            // ceil(60.67)
        {3, 3000, 1, 1, 1},              // ceil(1.0)
        {60, 1500, 200000, 40, 8000000}, // 12 million primitives in the window: beyond 32 bits once times 1000
    };
    for (const Case& c : cases)
    {
        CFrameRateCounter counter;
        const u32 start = 0xFFFFF000; // the window wraps the clock
        // This frame closes the window that began at time 0, leaving a rate of 1 and no
        // primitives, and opens the window to be measured.
        counter.addFrame(start, 0);
        // The step is cut to whole milliseconds: for 91 frames in 1500 ms it is 16, so the last
        // frame of this loop comes at 90 * 16 = 1440 ms. The closing frame is added separately to
        // land exactly on the window's length.
        for (u32 i = 1; i < c.frames; ++i)
            counter.addFrame(start + i * (c.windowLength / c.frames), c.primitivesPerFrame);
        EXPECT_EQ(counter.getFramesPerSecond(), 1) << "a window shorter than 1500 ms stays open";
        counter.addFrame(start + c.windowLength, c.primitivesPerFrame);
        EXPECT_EQ(counter.getFramesPerSecond(), c.fps) << c.frames << " frames in " << c.windowLength;
        EXPECT_EQ(counter.getPrimitivesPerSecond(), c.primitivesPerSecond) << c.frames;
        EXPECT_EQ(counter.getTotalPrimitives(), c.frames * c.primitivesPerFrame);
    }
}

TEST(VideoModeList, KeepsModesSortedAndUnique)
{
    CVideoModeList list;
    EXPECT_EQ(list.getVideoModeCount(), 0);
    EXPECT_EQ(list.getVideoModeResolution({1, 1}, {100, 100}), core::dimension2du(0, 0));
    EXPECT_EQ(list.getDesktopDepth(), 0);
    EXPECT_EQ(list.getDesktopResolution(), core::dimension2du(0, 0));

    list.addMode({800, 600}, 32);
    list.addMode({640, 480}, 16);
    list.addMode({800, 600}, 16);
    // Repeats a mode already listed, so the count stays at 3. Order is by resolution, then by
    // depth: 640 x 480 at 16, 800 x 600 at 16, 800 x 600 at 32.
    list.addMode({640, 480}, 16);
    ASSERT_EQ(list.getVideoModeCount(), 3);
    EXPECT_EQ(list.getVideoModeResolution(0), core::dimension2du(640, 480));
    EXPECT_EQ(list.getVideoModeDepth(1), 16);
    EXPECT_EQ(list.getVideoModeResolution(2), core::dimension2du(800, 600));
    EXPECT_EQ(list.getVideoModeDepth(2), 32);
    EXPECT_EQ(list.getVideoModeResolution(3), core::dimension2du(0, 0));
    EXPECT_EQ(list.getVideoModeDepth(-1), 0);
}

TEST(VideoModeList, PicksTheLargestFittingOrTheNearestArea)
{
    CVideoModeList list;
    list.addMode({1024, 768}, 32);
    EXPECT_EQ(list.getVideoModeResolution({1, 1}, {2, 2}), core::dimension2du(1024, 768)) << "a single mode";
    list.addMode({640, 480}, 32);
    list.addMode({800, 600}, 32);
    // Both 640 x 480 and 800 x 600 lie within the range, and the larger wins.
    EXPECT_EQ(list.getVideoModeResolution({600, 400}, {900, 700}), core::dimension2du(800, 600));
    // No mode fits here, so area decides: 1024 x 768 is 786432, the closest to the 1080000 of 1200
    // x 900.
    EXPECT_EQ(list.getVideoModeResolution({1200, 900}, {1600, 1200}), core::dimension2du(1024, 768));
    EXPECT_EQ(list.getVideoModeResolution({0, 0}, {100, 100}), core::dimension2du(640, 480));
    // Areas beyond 32 bits: 70000 x 70000 is nearer to 100000 x 100000 than 1024 x 768 is.
    list.addMode({70000, 70000}, 32);
    EXPECT_EQ(list.getVideoModeResolution({100000, 100000}, {200000, 200000}), core::dimension2du(70000, 70000));
}

} // namespace
} // namespace kel::video
