// The measuring child of a benchmark, as its parent reports it: the figures
// it handed back, and when it ended without them, how it ended and its last
// words on stderr.
#include "bench/support/child_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using bench_support::ChildEnd;
using bench_support::RunChild;

struct Case {
    const char* name;
    std::string (*work)();
    bool endedWell;
    const char* figures;
    const char* ending;
};

const Case kCases[] = {
    {"figures", [] { return std::string("ms_per_frame 1.5\n"); }, true, "ms_per_frame 1.5\n", "exited with status 0"},
    {"exit status and last words",
     [] {
         std::fprintf(stderr, "loading the level\nthe window could not be made\n");
         _exit(3);
         return std::string();
     },
     false, "", "exited with status 3; its last words: loading the level\nthe window could not be made"},
    {"signal and last words",
     [] {
         std::fprintf(stderr, "drawing frame 12\n");
         kill(getpid(), SIGKILL);
         return std::string();
     },
     false, "", "was ended by signal 9 (Killed); its last words: drawing frame 12"},
    {"signal in silence",
     [] {
         signal(SIGTERM, SIG_DFL);
         kill(getpid(), SIGTERM);
         return std::string("never handed back\n");
     },
     false, "", "was ended by signal 15 (Terminated)"},
};

TEST(ChildProcess, ReportsItsFiguresOrHowItEnded)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ChildEnd end = RunChild(c.work);
        EXPECT_GT(end.pid, 0);
        EXPECT_EQ(end.EndedWell(), c.endedWell);
        EXPECT_EQ(end.figures, c.figures);
        EXPECT_EQ(end.Ending(), c.ending);
    }
}

// Much on both pipes at once (more than either holds), some of it late: all
// the figures arrive, and the last words are the last lines said.
TEST(ChildProcess, ReadsBothPipesToTheirEnds)
{
    // What the child says is passed on to this stderr: not into the log.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int quiet = open("/dev/null", O_WRONLY);
    ASSERT_GE(quiet, 0);
    dup2(quiet, STDERR_FILENO);
    close(quiet);
    const ChildEnd end = RunChild([] {
        for (int i = 0; i < 4000; ++i)
            std::fprintf(stderr, "line %d of what the child said\n", i);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::fprintf(stderr, "the last line\n");
        _exit(2);
        return std::string();
    });
    dup2(saved, STDERR_FILENO);
    close(saved);
    EXPECT_THAT(end.Ending(), testing::StartsWith("exited with status 2; its last words: line "));
    EXPECT_LE(end.lastWords.size(), ChildEnd::kLastWordsBytes);
    EXPECT_THAT(end.lastWords, testing::StartsWith("line "));
    EXPECT_THAT(end.lastWords, testing::EndsWith("line 3999 of what the child said\nthe last line"));

    const ChildEnd large = RunChild([] { return std::string(1 << 20, 'x'); });
    EXPECT_TRUE(large.EndedWell()) << large.Ending();
    EXPECT_EQ(large.figures.size(), std::size_t{1} << 20);
}

// A signal the parent handles (without SA_RESTART) arriving again and again
// while it waits: the figures still arrive whole, and the child's end is
// still its own.
TEST(ChildProcess, ReadsThroughInterruptingSignals)
{
    struct sigaction handler {};
    handler.sa_handler = [](int) {};
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGALRM, &handler, &previous), 0);
    itimerval every{{0, 500}, {0, 500}};
    ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);
    const ChildEnd end = RunChild([] {
        signal(SIGALRM, SIG_IGN);
        std::string text;
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            text += "figure " + std::to_string(i) + "\n";
        }
        return text;
    });
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_TRUE(end.EndedWell()) << end.Ending();
    EXPECT_THAT(end.figures, testing::StartsWith("figure 0\nfigure 1\n"));
    EXPECT_THAT(end.figures, testing::EndsWith("figure 19\n"));
}

} // namespace
