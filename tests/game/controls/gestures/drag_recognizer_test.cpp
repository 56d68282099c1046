// Drag recognizers: the threshold, the reports and the release velocity
// measured on a virtual counter.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "game/src/controls/gestures/drag_recognizer.h"
#include "gestures_support.h"
#include "platform/win32/kernel_test_hooks.h"

namespace {

// Checks when a drag starts, what its reports carry back to the touch event, and how the release
// velocity comes out of positions sampled once per frame. Touches are handed to the recognizers
// directly, without a dispatcher. Time is a virtual counter, so velocities are exact to work out.
// The global allocation operators are replaced for the whole program, with a flag that limits the
// counting to the stretch under test.
std::atomic<bool> g_counting{false};
std::atomic<int> g_allocations{0};

} // namespace

// Counts the allocations made while g_counting is set.
void* operator new(std::size_t size)
{
    if (g_counting)
        ++g_allocations;
    // malloc may answer a request for 0 bytes with null, which would be taken for a lack of
    // memory, so at least 1 byte is asked for.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The replaced operator new takes its memory from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using game::controls::gestures::DragInfo;
using game::controls::gestures::DragRecognizer;
using game::controls::gestures::VelocityDragInfo;
using game::controls::gestures::VelocityDragRecognizer;
using gestures_test::At;
using gestures_test::VirtualFrames;

TEST(DragRecognizer, StartsOnlyBeyondTheThresholdAndReportsTheCrossingMoveAsStart)
{
    // Exactly 5 units is not yet a drag, 5.01 is: the comparison is strict.
    struct Case {
        float x;
        bool starts;
    } cases[] = {{5.0f, false}, {5.01f, true}, {3.0f, false}};
    for (const Case& c : cases) {
        DragRecognizer drag;
        std::vector<std::string> log;
        drag.dragStartedSignal.Connect(
            [&](DragInfo& r) { log.push_back("start " + std::to_string(int(r.position.x * 100))); });
        drag.dragMovedSignal.Connect([&](DragInfo&) { log.push_back("move"); });
        auto e = At(0, 0, 4);
        drag.TouchBegin(e);
        e = At(c.x, 0, 4);
        drag.TouchMove(e);
        EXPECT_EQ(drag.IsDragging(), c.starts) << c.x;
        EXPECT_EQ(log.size(), c.starts ? 1u : 0u) << c.x;
        // The start moved to the crossing point: the next move is a move.
        e = At(c.x + 1.0f, 0, 4);
        drag.TouchMove(e);
        if (c.starts) {
            // The expected number is built with the same float product and truncation as in the
            // handler, so rounding of 5.01 * 100 cannot make the two differ.
            EXPECT_EQ(log, (std::vector<std::string>{"start " + std::to_string(int(c.x * 100)), "move"}));
        }
    }
}

TEST(DragRecognizer, AnswersAreCopiedBackAndOtherTouchesIgnored)
{
    DragRecognizer drag;
    int ended = 0;
    drag.dragStartedSignal.Connect([](DragInfo& r) { r.abort = game::input::ABORT_EXCLUSIVE; });
    drag.dragMovedSignal.Connect([](DragInfo& r) { r.abort = game::input::ABORT_UNDER; });
    drag.dragEndedSignal.Connect([&](DragInfo& r) {
        ++ended;
        // This handler sets no answer itself: the one given to the last move is still in the
        // report when the drag ends.
        EXPECT_EQ(r.abort, game::input::ABORT_UNDER);
    });
    auto e = At(0, 0, 1);
    drag.TouchBegin(e);
    e = At(10, 0, 1);
    drag.TouchMove(e);
    EXPECT_EQ(e.abort, game::input::ABORT_EXCLUSIVE);
    e = At(20, 0, 1);
    drag.TouchMove(e);
    EXPECT_EQ(e.abort, game::input::ABORT_UNDER);
    // Touch 2 is not the tracked one, so neither its move nor its end may finish the drag of touch
    // 1.
    auto other = At(50, 0, 2);
    drag.TouchMove(other);
    drag.TouchEnd(other);
    EXPECT_EQ(ended, 0);
    e = At(20, 0, 1);
    drag.TouchEnd(e);
    EXPECT_EQ(e.abort, game::input::DONT_ABORT); // the end's answer is not copied back
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(drag.GetTouch(), -1);
}

TEST(DragRecognizer, AnEndWithoutADragKeepsTheTrackedTouch)
{
    DragRecognizer drag;
    auto e = At(0, 0, 7);
    drag.TouchBegin(e);
    drag.TouchEnd(e);
    // Only the end of a real drag resets the id to -1, so GetTouch does not tell whether a finger
    // is down.
    EXPECT_EQ(drag.GetTouch(), 7);
}

// Runs one velocity drag at a time. The last report is copied out of the signal, so that End can
// hand it back after TouchEnd returns.
class Velocity : public testing::Test {
protected:
    // Begins at (0, 0) and crosses the threshold at (x0, 0).
    void Start(float x0 = 10.0f)
    {
        auto e = At(0, 0);
        drag.TouchBegin(e);
        e = At(x0, 0);
        drag.TouchMove(e);
    }
    void Move(float x)
    {
        auto e = At(x, 0);
        drag.TouchMove(e);
    }
    Velocity()
    {
        drag.velocityEndedSignal.Connect([this](VelocityDragInfo& r) { ended = r; });
    }
    VelocityDragInfo End(float x)
    {
        auto e = At(x, 0);
        drag.TouchEnd(e);
        return ended;
    }

    // Must come before the recognizer, which registers for frames during a drag and has to be
    // destroyed while the lists still exist.
    VirtualFrames frames;
    VelocityDragRecognizer drag;
    VelocityDragInfo ended;
};

TEST_F(Velocity, TwoSamplesTenUnitsAndOneFrameApartGive600)
{
    Start(10.0f);
    frames.Frame(); // samples 10
    // A move only changes the current position; the frame after it takes the sample. The result is
    // (20 - 10) / (1/60) = 600.
    Move(20.0f);
    frames.Frame(); // samples 20, 1/60 s later
    End(20.0f);
    EXPECT_NEAR(ended.velocity.x, 600.0f, 0.01f);
    EXPECT_EQ(ended.velocity.y, 0.0f);
    EXPECT_FALSE(drag.IsRegistered());
}

TEST_F(Velocity, AFingerRestingTenFramesReleasesAtRest)
{
    Start(10.0f);
    for (float x : {20.0f, 40.0f, 60.0f}) {
        Move(x);
        frames.Frame();
    }
    // The finger stays at 60 while ten more samples are taken, enough for the earlier movement to
    // drop out of the measurement.
    frames.Frames(10);
    EXPECT_EQ(End(60.0f).velocity.x, 0.0f);
}

TEST_F(Velocity, FewerThanTwoSamplesOrNoTimeBetweenGiveZero)
{
    Start(10.0f);
    // The finger did travel 20 units, but no frame ran between the start and the release.
    EXPECT_EQ(End(30.0f).velocity.x, 0.0f); // no sample at all
    Start(10.0f);
    frames.Frame();
    // Runs the pump without advancing the counter, so the two samples lie 0 s apart and there is
    // no time to divide by.
    vexo::animate::Soul::Creator::Update(1.0f / 60.0f); // same counter time
    Move(30.0f);
    const auto info = drag.GetInfo();
    EXPECT_EQ(info.velocity.x, 0.0f);
    EXPECT_EQ(info.velocity.y, 0.0f);
}

TEST_F(Velocity, SamplingDuringADragAllocatesNothing)
{
    Start(10.0f);
    frames.Frame();
    g_allocations = 0;
    for (int i = 0; i < 30; ++i) {
        // The counter is advanced and Sample called by hand, so that the frame pump's own work
        // stays outside the counted stretch. Thirty samples in a row would show storage that grows
        // with the length of a drag.
        platform::kernel_test::AdvanceVirtualCounter(1.0 / 60.0);
        g_counting = true;
        drag.Sample();
        g_counting = false;
    }
    Move(40.0f);
    EXPECT_EQ(g_allocations, 0);
}

} // namespace
