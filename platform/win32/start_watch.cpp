// The start's watch (start_watch.h): a thread that waits for the first
// window, and ends the process when it does not come in time.
#include "platform/win32/start_watch.h"

#include "platform/win32/process_start.h"

#include <limits.h>
#include <signal.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform::win32 {

namespace {

using Clock = std::chrono::steady_clock;

// The step told when no other is.
constexpr const char kFirstStep[] = "starting up";
// The watch counts the start's time in slices: a slice that took far longer
// (the process was stopped, ^Z in its terminal) counts as kLongestSlice, so
// that a start let go on after a stop is not ended for the stop's time.
constexpr auto kSlice = std::chrono::seconds(1);
constexpr auto kLongestSlice = std::chrono::seconds(2);
// How long the watch's line may wait for room on stderr (a pipe nobody
// reads, a terminal stopped with ^S) before the start ends without it.
constexpr int kLineWaitMs = 1000;

struct Watch {
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;
    bool shown = false;
    std::atomic<bool> shownSeen{false}; // shown, read without the lock (every frame asks)
    int seconds = 0;
    int uncounted = 0;
    std::atomic<const char*> step{kFirstStep};
};

// Never destroyed: the watch's thread may still wait on it while the
// program's static objects go.
Watch& W()
{
    static Watch* watch = new Watch;
    return *watch;
}

void Append(char* line, std::size_t size, std::size_t& length, const char* text)
{
    const std::size_t room = size - 1 - length;
    const std::size_t count = std::min(room, std::strlen(text));
    std::memcpy(line + length, text, count);
    length += count;
    line[length] = '\0';
}

// Says which step the start is stuck in and ends the process. No allocation
// and no stdio: the stuck thread may hold their locks.
[[noreturn]] void EndStuckStart(int seconds, const char* step)
{
    char number[16];
    int at = sizeof number - 1;
    number[at] = '\0';
    unsigned value = static_cast<unsigned>(seconds);
    do {
        number[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value && at > 0);
    char line[PIPE_BUF];
    std::size_t length = 0;
    line[0] = '\0';
    Append(line, sizeof line, length, "no window after ");
    Append(line, sizeof line, length, number + at);
    Append(line, sizeof line, length, " s: the start is still ");
    Append(line, sizeof line, length, step);
    Append(line, sizeof line, length, "; it ends\n");
    (void)WriteWithoutWaiting(STDERR_FILENO, line, length, kLineWaitMs);
    DrainStandardStreams();
    _exit(kStartStuckExitCode);
}

void Run()
{
    Watch& w = W();
    std::unique_lock<std::mutex> guard(w.lock);
    Clock::duration left = std::chrono::seconds(w.seconds);
    Clock::time_point last = Clock::now();
    for (;;) {
        if (w.shown)
            return;
        if (w.uncounted > 0) {
            w.changed.wait(guard);
            last = Clock::now();
            continue;
        }
        if (left <= Clock::duration::zero())
            break;
        w.changed.wait_for(guard, std::min<Clock::duration>(left, kSlice));
        const Clock::time_point now = Clock::now();
        if (w.uncounted == 0)
            left -= std::min<Clock::duration>(now - last, kLongestSlice);
        last = now;
    }
    const int seconds = w.seconds;
    const char* step = w.step.load();
    guard.unlock();
    EndStuckStart(seconds, step);
}

} // namespace

void WatchStart(int seconds)
{
    Watch& w = W();
    {
        std::lock_guard<std::mutex> guard(w.lock);
        if (w.started)
            return;
        w.started = true;
        w.seconds = seconds;
    }
    // The watch takes no signal: the program's handlers run on its other
    // threads, as they would without it.
    sigset_t all, kept;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &kept);
    try {
        std::thread(Run).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the start goes on unwatched, as before.
    }
    pthread_sigmask(SIG_SETMASK, &kept, nullptr);
    const StartStep step("reading the time zone (TZ)");
    tzset();
}

StartStep::StartStep(const char* step) : previous_(W().step.exchange(step))
{
}

StartStep::~StartStep()
{
    W().step.store(previous_);
}

StartWaitUncounted::StartWaitUncounted()
{
    Watch& w = W();
    std::lock_guard<std::mutex> guard(w.lock);
    ++w.uncounted;
    w.changed.notify_all();
}

StartWaitUncounted::~StartWaitUncounted()
{
    Watch& w = W();
    std::lock_guard<std::mutex> guard(w.lock);
    --w.uncounted;
    w.changed.notify_all();
}

void NoteStartShown()
{
    Watch& w = W();
    if (w.shownSeen.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> guard(w.lock);
    w.shown = true;
    w.shownSeen = true;
    w.changed.notify_all();
}

} // namespace platform::win32
