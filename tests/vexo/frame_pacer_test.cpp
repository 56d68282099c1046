// The main loop's pace: a frame at most once per refresh of the display.
#include <gtest/gtest.h>

#include "vexo/frame_pacer.h"

namespace {

using vexo::FramePacer;

// A counter of a microsecond a tick.
constexpr double kPacerTicksPerSecond = 1e6;

TEST(FramePacer, TheIntervalFollowsTheDisplayRateAndSixtyHertzWhenItReportsNone)
{
    struct Case {
        int rate;
        int taken;
        std::uint64_t interval;
    };
    for (const Case& c : {Case{60, 60, 16667}, Case{144, 144, 6944}, Case{30, 30, 33333}, Case{0, 60, 16667},
                          Case{-1, 60, 16667}}) {
        FramePacer pacer(kPacerTicksPerSecond, c.rate);
        EXPECT_EQ(pacer.GetRefreshRate(), c.taken) << c.rate;
        EXPECT_EQ(pacer.GetInterval(), c.interval) << c.rate;
    }
}

TEST(FramePacer, TheNextFrameIsDueAnIntervalLessTheToleranceAfterTheLastOneStarted)
{
    FramePacer pacer(kPacerTicksPerSecond, 60);
    EXPECT_EQ(pacer.TicksUntilDue(5), 0u); // the first frame at once
    pacer.FrameStarted(1000000);
    // Due at 1,000,000 + 16,667 - 1,000.
    EXPECT_EQ(pacer.TicksUntilDue(1000000), 15667u);
    EXPECT_EQ(pacer.MillisecondsUntilDue(1000000), 16u);
    EXPECT_EQ(pacer.TicksUntilDue(1010000), 5667u);
    EXPECT_EQ(pacer.MillisecondsUntilDue(1015000), 1u); // 667 us, rounded up
    EXPECT_EQ(pacer.TicksUntilDue(1015667), 0u);
    // A frame that took longer than the interval is never held back.
    EXPECT_EQ(pacer.TicksUntilDue(1050000), 0u);
    EXPECT_EQ(pacer.MillisecondsUntilDue(1050000), 0u);
    // The next interval counts from the start of the late frame.
    pacer.FrameStarted(1050000);
    EXPECT_EQ(pacer.TicksUntilDue(1050000), 15667u);
}

TEST(FramePacer, AFastDisplayKeepsAToleranceOfAnEighthOfItsInterval)
{
    // 240 Hz: 4,167 us; an eighth of it (520 us) instead of the whole 1 ms.
    FramePacer pacer(kPacerTicksPerSecond, 240);
    pacer.FrameStarted(0);
    EXPECT_EQ(pacer.TicksUntilDue(0), 4167u - 520u);
    // A rate read anew takes effect for the frame after.
    pacer.SetRefreshRate(60);
    EXPECT_EQ(pacer.TicksUntilDue(0), 15667u);
}

TEST(FramePacer, AClockThatWentBackMakesTheFrameDueAtOnceAndThePaceStartsAgainFromIt)
{
    constexpr std::uint64_t kDay = 86400ull * 1000000ull;
    FramePacer pacer(kPacerTicksPerSecond, 60);
    pacer.FrameStarted(kDay + 1000000);
    // Read a day earlier, and a tick earlier: due now, not a day (a tick) on.
    EXPECT_EQ(pacer.TicksUntilDue(1000000), 0u);
    EXPECT_EQ(pacer.MillisecondsUntilDue(1000000), 0u);
    EXPECT_EQ(pacer.TicksUntilDue(kDay + 999999), 0u);
    pacer.FrameStarted(1000000);
    EXPECT_EQ(pacer.TicksUntilDue(1000000), 15667u);
}

} // namespace
