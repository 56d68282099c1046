// The watch over the requests to end the program, in death-test children
// (each a fresh run of the test program, whose handlers it installs).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "platform/win32/termination.h"

namespace {

namespace termination = platform::win32;

// Seconds on the monotonic clock.
double EndWatchClock()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Lives on (as a program busy with its end would) until the watch's first
// bound has passed since `since`, by a good margin.
void LiveOnPastTheFirstBound(double since)
{
    while (EndWatchClock() < since + termination::kEndWatchSeconds + 2) {
        const timespec step{0, 20 * 1000 * 1000};
        nanosleep(&step, nullptr);
    }
}

// The end save: 21 where it runs on a thread of its own, 20 on the thread
// that the request interrupted (the only other one here).
int SaveOnAThreadOfItsOwn()
{
    return syscall(SYS_gettid) == getpid() ? 20 : 21;
}

int SaveNine()
{
    return 9;
}

class EndWatch : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A request is recorded for the message pump (taken once) and for a wait
// that asks again and again (kept).
TEST_F(EndWatch, RequestIsTakenOnceAndStaysKnown)
{
    EXPECT_EXIT(
        {
            termination::InstallEndWatch();
            bool right = !termination::EndRequested() && !termination::TakeEndRequest();
            raise(SIGTERM);
            right = right && termination::EndRequested() && termination::TakeEndRequest();
            right = right && termination::EndRequested() && !termination::TakeEndRequest();
            _exit(right ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "^$");
}

// SIGALRM that nothing of the program's asked for (kill -ALRM) is no end.
TEST_F(EndWatch, AlarmFromOutsideEndsNothing)
{
    EXPECT_EXIT(
        {
            termination::InstallEndWatch();
            termination::SetEndSave(&SaveNine);
            raise(SIGALRM);
            _exit(7);
        },
        ::testing::ExitedWithCode(7), "^$");
}

// A main loop that does not answer: the watch saves on a thread of its own,
// never in a signal handler on the thread it interrupted, and ends the
// program with the save's code and a line.
TEST_F(EndWatch, StuckMainLoopIsSavedForOnAThreadOfItsOwn)
{
    EXPECT_EXIT(
        {
            termination::InstallEndWatch();
            termination::SetEndSave(&SaveOnAThreadOfItsOwn);
            termination::MainLoopStarted();
            raise(SIGTERM);
            for (;;)
                pause();
        },
        ::testing::ExitedWithCode(21),
        "^the program did not end within 5 s of the request to end it: it saves what it can and ends now\n$");
}

// The program's own end has saved: what is left of its end is not cut
// short at the watch's first bound, and ends as it ends.
TEST_F(EndWatch, EndAfterTheOwnSaveRunsOnPastTheFirstBound)
{
    EXPECT_EXIT(
        {
            termination::InstallEndWatch();
            termination::MainLoopStarted();
            const double requested = EndWatchClock();
            raise(SIGTERM);
            const bool taken = termination::TakeEndRequest() && termination::BeginOwnEndSave();
            termination::OwnEndSaveDone(3);
            LiveOnPastTheFirstBound(requested);
            _exit(taken ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "^$");
}

// ... and an end that hangs after the save is ended in bounded time, with
// the code the save gave.
TEST_F(EndWatch, EndThatHangsAfterTheOwnSaveEndsWithItsCode)
{
    EXPECT_EXIT(
        {
            termination::InstallEndWatch();
            termination::MainLoopStarted();
            raise(SIGTERM);
            if (!termination::TakeEndRequest() || !termination::BeginOwnEndSave())
                _exit(1);
            termination::OwnEndSaveDone(3);
            for (;;)
                pause();
        },
        ::testing::ExitedWithCode(3), "^the program's end did not finish within 15 s of its save: it ends now\n$");
}

// ... unless the program ends with a failure (a start that failed after the
// request, its own save run on the way out): then with the failure's code.
TEST_F(EndWatch, EndThatHangsAfterAFailureEndsWithTheFailuresCode)
{
    EXPECT_EXIT(
        {
            termination::InstallEndWatch();
            raise(SIGTERM);
            if (!termination::BeginOwnEndSave())
                _exit(1);
            termination::OwnEndSaveDone(0);
            termination::EndWithFailure(2);
            for (;;)
                pause();
        },
        ::testing::ExitedWithCode(2), "^the program's end did not finish within 15 s of its save: it ends now\n$");
}

// A request while the start has not reached its main loop (the save is set
// up already): the start gets its time, and the main loop then ends the
// program with its own save, not the watch with a save of its own at the
// first bound.
TEST_F(EndWatch, RequestDuringAStartPastTheFirstBoundIsEndedByTheMainLoop)
{
    EXPECT_EXIT(
        {
            termination::InstallEndWatch();
            termination::SetEndSave(&SaveNine);
            const double requested = EndWatchClock();
            raise(SIGTERM);
            LiveOnPastTheFirstBound(requested);
            termination::MainLoopStarted();
            const bool taken = termination::TakeEndRequest() && termination::BeginOwnEndSave();
            termination::OwnEndSaveDone(0);
            _exit(taken ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "^$");
}

} // namespace
