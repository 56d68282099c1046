// The requests to end the program and the watch over one that its main
// thread does not answer (termination.h). It
// needs no thread of its own (a program that could not start its threads may
// be the one that is stuck): the request's handler notes the request and
// sets an alarm, and the alarm's handler ends the program.
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/win32/termination.h"
#include "platform/win32/user_test_hooks.h"

namespace platform::win32 {

namespace {

enum EndSave : int { kNoEndSave, kOwnSaving, kOwnSaved, kWatchSaving };

std::atomic<int (*)()> g_save{nullptr};
std::atomic<int> g_state{kNoEndSave};
std::atomic<int> g_ownExitCode{0};
std::atomic<bool> g_armed{false};
// A request that the message pump has not taken yet.
std::atomic<bool> g_pending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
std::atomic<unsigned> g_waited{0};
std::atomic<unsigned> g_startWaited{0};
std::atomic<const char*> g_waitingFor{nullptr};

struct sigaction g_previous[3];
constexpr int kRequests[3] = {SIGTERM, SIGINT, SIGHUP};

// A line on stderr, or none: the watch ends the program whatever becomes of
// its line. Where stderr has no room now (a pipe its reader does not read,
// given to the program as one that waits), the line is dropped; a line that
// fits a pipe's room goes whole without waiting (a write of up to PIPE_BUF
// bytes is taken whole or not at all).
void Say(const char* text)
{
    pollfd stream{STDERR_FILENO, POLLOUT, 0};
    if (poll(&stream, 1, 0) != 1 || (stream.revents & POLLOUT) == 0 ||
        (stream.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
        return;
    ssize_t ignored = write(STDERR_FILENO, text, std::min<std::size_t>(std::strlen(text), PIPE_BUF));
    (void)ignored;
}

void OnAlarm(int)
{
    switch (g_state.load()) {
    case kOwnSaving:
        // The program's own end is saving: it gets its time.
        if (g_waited.fetch_add(1) < kEndSaveSeconds) {
            alarm(1);
            return;
        }
        Say("the program's own save at its end did not finish: it ends now\n");
        _exit(g_ownExitCode.load());
    case kOwnSaved:
        _exit(g_ownExitCode.load());
    case kWatchSaving:
        // The watch's own save hung.
        Say("the save at the end did not finish: the program ends without it\n");
        _exit(4);
    default:
        break;
    }
    // A program still starting (no end save yet, not waiting for its
    // display) ends through its main loop once that runs: it gets
    // kEndSaveSeconds more to get there.
    if (!g_save.load() && !g_waitingFor.load() && g_startWaited.fetch_add(1) < kEndSaveSeconds) {
        alarm(1);
        return;
    }
    int expected = kNoEndSave;
    if (!g_state.compare_exchange_strong(expected, kWatchSaving)) {
        alarm(1);
        return;
    }
    if (const char* waiting = g_waitingFor.load())
        Say(waiting);
    Say("the program did not end within 5 s of the request to end it: it saves what it can and ends now\n");
    // A save that hangs too is ended by the next alarm (this handler runs
    // again over itself: SA_NODEFER).
    alarm(kEndSaveSeconds);
    int (*save)() = g_save.load();
    _exit(save ? save() : 0);
}

void OnRequest(int signal, siginfo_t* info, void* context)
{
    g_pending = true;
    for (int i = 0; i < 3; ++i) {
        if (kRequests[i] != signal)
            continue;
        const struct sigaction& previous = g_previous[i];
        if (previous.sa_flags & SA_SIGINFO) {
            if (previous.sa_sigaction)
                previous.sa_sigaction(signal, info, context);
        } else if (previous.sa_handler != SIG_IGN && previous.sa_handler != SIG_DFL) {
            previous.sa_handler(signal);
        }
    }
    if (!g_armed.exchange(true))
        alarm(kEndWatchSeconds);
}

} // namespace

void InstallEndWatch()
{
    static std::atomic<bool> installed{false};
    if (installed.exchange(true))
        return;
    struct sigaction alarmAction {};
    alarmAction.sa_handler = OnAlarm;
    sigemptyset(&alarmAction.sa_mask);
    alarmAction.sa_flags = SA_RESTART | SA_NODEFER;
    sigaction(SIGALRM, &alarmAction, nullptr);
    for (int i = 0; i < 3; ++i) {
        struct sigaction action {};
        action.sa_sigaction = OnRequest;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART | SA_SIGINFO;
        sigaction(kRequests[i], nullptr, &g_previous[i]);
        // An ignored request (nohup's SIGHUP, SIGINT of a script's
        // background job) stays ignored.
        if (!(g_previous[i].sa_flags & SA_SIGINFO) && g_previous[i].sa_handler == SIG_IGN)
            continue;
        sigaction(kRequests[i], &action, nullptr);
    }
}

bool TakeEndRequest()
{
    return g_pending.exchange(false);
}

void SetEndWatchWait(const char* line)
{
    g_waitingFor = line;
}

void SetEndSave(int (*save)())
{
    g_save = save;
}

bool BeginOwnEndSave()
{
    int expected = kNoEndSave;
    return g_state.compare_exchange_strong(expected, kOwnSaving) || expected == kOwnSaved;
}

void OwnEndSaveDone(int exitCode)
{
    g_ownExitCode = exitCode;
    int expected = kOwnSaving;
    g_state.compare_exchange_strong(expected, kOwnSaved);
}

} // namespace platform::win32

namespace platform::win32_test {

void ForgetEndRequest()
{
    using namespace platform::win32;
    alarm(0);
    g_armed = false;
    g_pending = false;
    g_waited = 0;
    g_startWaited = 0;
    g_state = kNoEndSave;
}

} // namespace platform::win32_test
