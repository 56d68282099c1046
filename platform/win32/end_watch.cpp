// The requests to end the program and the watch over one that its main
// thread does not answer (termination.h).
//
// Where each kind of request is handled:
// - SIGTERM, SIGINT, SIGHUP: the handler only records the request (atomics)
//   and wakes the watch (one byte into a pipe); the message pump takes it
//   (TakeEndRequest) and makes it the main loop's quit request; the watch,
//   a thread of its own, times the main loop's answer and, where none comes,
//   runs the end save on a further thread and ends the process.
// - SIGALRM: nothing of the program's asks for it. Where the watch has no
//   thread (a process limit left no room for one) a request arms the alarm
//   as a last resort, whose handler checks the time recorded and ends the
//   process with write(2) and _exit only; any other SIGALRM (sent from
//   outside, or before its time) is ignored.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/launcher/launcher.h"
#include "platform/win32/process_start.h"
#include "platform/win32/termination.h"
#include "platform/win32/user_test_hooks.h"

namespace platform::win32 {

namespace {

enum EndSave : int { kNoEndSave, kOwnSaving, kOwnSaved, kWatchSaving };

using Nanoseconds = std::int64_t;
constexpr Nanoseconds kSecond = 1000000000;

std::atomic<int (*)()> g_save{nullptr};
std::atomic<int> g_state{kNoEndSave};
std::atomic<int> g_ownExitCode{0};
// The exit code of a failure the program ends with (0: none): it stands for
// any other code the watch would end the program with.
std::atomic<int> g_failureCode{0};
// A request that the message pump has not taken yet.
std::atomic<bool> g_pending{false};
// A request came (kept: EndRequested).
std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
static_assert(std::atomic<Nanoseconds>::is_always_lock_free, "read in a signal handler");
// When the first request came, on the monotonic clock (0: none yet).
std::atomic<Nanoseconds> g_requestTime{0};
// When the main loop began (0: not yet).
std::atomic<Nanoseconds> g_loopTime{0};
std::atomic<Nanoseconds> g_ownSaveBegan{0};
std::atomic<Nanoseconds> g_ownSaveDone{0};
std::atomic<const char*> g_waitingFor{nullptr};

// The pipe that wakes the watch: the handlers write a byte, the watch reads.
int g_wake[2] = {-1, -1};
std::atomic<bool> g_watchRunning{false};
// The last resort where the watch cannot act (no thread of its own, or its
// save runs on the watch's own thread): the alarm's handler ends the
// process at this moment (0: not armed), with this line and code.
std::atomic<Nanoseconds> g_lastResortTime{0};
std::atomic<const char*> g_lastResortLine{nullptr};
std::atomic<int> g_lastResortCode{4};

struct sigaction g_previous[3];
constexpr int kRequests[3] = {SIGTERM, SIGINT, SIGHUP};

Nanoseconds Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<Nanoseconds>(now.tv_sec) * kSecond + now.tv_nsec;
}

// A line on stderr, or none: the watch ends the program whatever becomes of
// its line. Where stderr has no room now (a pipe its reader does not read,
// given to the program as one that waits), the line is dropped; a line that
// fits a pipe's room goes whole without waiting (a write of up to PIPE_BUF
// bytes is taken whole or not at all).
void Say(const char* text)
{
    if (!text)
        return;
    (void)WriteWithoutWaiting(STDERR_FILENO, text, std::min<std::size_t>(std::strlen(text), PIPE_BUF), 0);
}

void Wake()
{
    if (g_wake[1] < 0)
        return;
    const int saved = errno;
    const char byte = 1;
    ssize_t ignored = write(g_wake[1], &byte, 1); // a full pipe wakes the watch already
    (void)ignored;
    errno = saved;
}

// The code the program ends with: a failure's, where it ends with one.
int EndCode(int code)
{
    const int failure = g_failureCode.load();
    return failure != 0 ? failure : code;
}

// Ends the process at once, after its last line (and what was written
// before it) has gone out.
[[noreturn]] void EndNow(const char* line, int code)
{
    Say(line);
    DrainStandardStreams();
    _exit(EndCode(code));
}

constexpr const char* kOwnSaveHung = "the program's own save at its end did not finish: it ends now\n";
constexpr const char* kEndAfterSaveHung =
    "the program's end did not finish within 15 s of its save: it ends now\n";
constexpr const char* kWatchSaveHung = "the save at the end did not finish: the program ends without it\n";
constexpr const char* kUnwatchedEnd =
    "the program did not end within 20 s of the request to end it: it ends now, unsaved\n";
static_assert(kEndWatchSeconds + kEndSaveSeconds == 20 && kEndSaveSeconds == 15, "the lines name the bounds");

// The last resort, where the watch cannot act. Only the alarm's own moment
// counts: any other SIGALRM is ignored.
void OnAlarm(int)
{
    const int saved = errno;
    const Nanoseconds at = g_lastResortTime.load();
    if (at == 0 || Now() < at) {
        errno = saved;
        return;
    }
    if (g_watchRunning.load()) {
        // The watch's save on its own thread hung.
        EndNow(g_lastResortLine.load(), g_lastResortCode.load());
    }
    switch (g_state.load()) {
    case kOwnSaving:
        EndNow(kOwnSaveHung, g_ownExitCode.load());
    case kOwnSaved:
        EndNow(kEndAfterSaveHung, g_ownExitCode.load());
    default:
        EndNow(kUnwatchedEnd, 4);
    }
}

void ArmLastResort(unsigned seconds, const char* line, int code)
{
    g_lastResortLine = line;
    g_lastResortCode = code;
    g_lastResortTime = Now() + static_cast<Nanoseconds>(seconds) * kSecond;
    alarm(seconds);
}

void OnRequest(int signal, siginfo_t* info, void* context)
{
    const int saved = errno;
    Nanoseconds expected = 0;
    g_requestTime.compare_exchange_strong(expected, Now());
    g_requested = true;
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
    if (g_watchRunning.load())
        Wake();
    else if (g_lastResortTime.load() == 0)
        ArmLastResort(kEndWatchSeconds + kEndSaveSeconds, kUnwatchedEnd, 4);
    errno = saved;
}

// ---------------------------------------------------------------------------
// The watch, on a thread of its own.

std::atomic<bool> g_saverDone{false};
std::atomic<int> g_saverCode{0};

void* RunSaver(void*)
{
    int (*save)() = g_save.load();
    g_saverCode = save ? save() : 0;
    g_saverDone = true;
    Wake();
    return nullptr;
}

// Runs the end save on a thread of its own and ends the process with its
// answer, or without it after kEndSaveSeconds.
[[noreturn]] void SaveAndEnd()
{
    if (!g_save.load()) {
        DrainStandardStreams();
        _exit(EndCode(0));
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t saver;
    const bool started = pthread_create(&saver, &attributes, RunSaver, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
        // No thread for it: saved here, with the alarm as its bound.
        ArmLastResort(kEndSaveSeconds, kWatchSaveHung, 4);
        RunSaver(nullptr);
        DrainStandardStreams();
        _exit(EndCode(g_saverCode.load()));
    }
    const Nanoseconds deadline = Now() + static_cast<Nanoseconds>(kEndSaveSeconds) * kSecond;
    while (!g_saverDone.load()) {
        const Nanoseconds left = deadline - Now();
        if (left <= 0)
            EndNow(kWatchSaveHung, 4);
        pollfd wake{g_wake[0], POLLIN, 0};
        if (poll(&wake, 1, static_cast<int>(std::min<Nanoseconds>(left / 1000000 + 1, 100))) > 0) {
            char bytes[64];
            while (read(g_wake[0], bytes, sizeof bytes) > 0) {
            }
        }
    }
    DrainStandardStreams();
    _exit(EndCode(g_saverCode.load()));
}

// What the watch does next: nothing yet (the moment to act, on the
// monotonic clock), or end the process.
struct Verdict {
    Nanoseconds at;
    const char* line;
    const char* before; // said before the line (the wait that holds the start)
    int code;
    bool save;
};

Verdict Judge(Nanoseconds requested)
{
    const Nanoseconds watch = static_cast<Nanoseconds>(kEndWatchSeconds) * kSecond;
    const Nanoseconds grace = static_cast<Nanoseconds>(kEndSaveSeconds) * kSecond;
    switch (g_state.load()) {
    case kOwnSaving:
        // The program's own end is saving: it gets its time.
        return {std::max(requested + watch, g_ownSaveBegan.load() + grace), kOwnSaveHung, nullptr,
                g_ownExitCode.load(), false};
    case kOwnSaved:
        // Saved: what is left of the end gets as long again, then goes.
        return {g_ownSaveDone.load() + grace, kEndAfterSaveHung, nullptr, g_ownExitCode.load(), false};
    default:
        break;
    }
    constexpr const char* kStuck =
        "the program did not end within 5 s of the request to end it: it saves what it can and ends now\n";
    constexpr const char* kStuckStarting = "the program did not end within 20 s of the request to end it (its "
                                           "start did not reach the main loop): it saves what it can and ends now\n";
    if (const Nanoseconds loop = g_loopTime.load())
        return {std::max(requested, loop) + watch, kStuck, nullptr, 0, true};
    // Still starting. Waiting for what may never come (the display's
    // server): told as such when it holds the start past the bound; else the
    // start gets more time to reach the main loop, which then ends it.
    if (const char* waiting = g_waitingFor.load())
        return {requested + watch, kStuck, waiting, 0, true};
    return {requested + watch + grace, kStuckStarting, nullptr, 0, true};
}

void* Watch(void*)
{
    for (;;) {
        const Nanoseconds requested = g_requestTime.load();
        int timeout = -1;
        if (requested != 0) {
            const Verdict verdict = Judge(requested);
            const Nanoseconds left = verdict.at - Now();
            if (left <= 0) {
                if (!verdict.save)
                    EndNow(verdict.line, verdict.code);
                int expected = kNoEndSave;
                if (g_state.compare_exchange_strong(expected, kWatchSaving)) {
                    Say(verdict.before);
                    Say(verdict.line);
                    SaveAndEnd();
                }
                continue; // the program's own save began meanwhile
            }
            // Looked at again at least this often: the state it is judged
            // on changes without a word to the watch.
            timeout = static_cast<int>(std::min<Nanoseconds>(left / 1000000 + 1, 100));
        }
        pollfd wake{g_wake[0], POLLIN, 0};
        if (poll(&wake, 1, timeout) > 0) {
            char bytes[64];
            while (read(g_wake[0], bytes, sizeof bytes) > 0) {
            }
        }
    }
    return nullptr;
}

// The watch's thread, with every signal held back there but the faults
// (the requests go to the program's other threads; a fault of its own is
// dumped as any other).
void StartWatch()
{
    static std::mutex starting;
    std::lock_guard<std::mutex> guard(starting);
    if (g_watchRunning.load())
        return;
    if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_wake[0] = g_wake[1] = -1;
        return;
    }
    sigset_t all, previous;
    sigfillset(&all);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP})
        sigdelset(&all, fault);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    pthread_t watch;
    const bool started = pthread_create(&watch, &attributes, Watch, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!started)
        return;
    g_watchRunning = true;
    // A request that came before it ran is judged now; a last resort armed
    // for it is called off.
    if (g_lastResortTime.exchange(0) != 0)
        alarm(0);
    Wake();
}

} // namespace

void InstallEndWatch()
{
    static std::atomic<bool> installed{false};
    if (installed.exchange(true)) {
        // A thread that could not start before may start now.
        StartWatch();
        return;
    }
    struct sigaction alarmAction {};
    alarmAction.sa_handler = OnAlarm;
    sigemptyset(&alarmAction.sa_mask);
    alarmAction.sa_flags = SA_RESTART;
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
    StartWatch();
}

void LetHeldRequestsIn(char** environment)
{
    const std::size_t length = std::strlen(launcher::kHeldRequestsVariable);
    for (char** variable = environment; variable && *variable; ++variable) {
        const char* text = *variable;
        if (std::strncmp(text, launcher::kHeldRequestsVariable, length) != 0 || text[length] != '=')
            continue;
        const unsigned long held = std::strtoul(text + length + 1, nullptr, 10);
        sigset_t requests;
        sigemptyset(&requests);
        for (const int request : kRequests)
            if (held & (1ul << request))
                sigaddset(&requests, request);
        pthread_sigmask(SIG_UNBLOCK, &requests, nullptr);
        return;
    }
}

bool TakeEndRequest()
{
    return g_pending.exchange(false);
}

void MainLoopStarted()
{
    Nanoseconds expected = 0;
    if (g_loopTime.compare_exchange_strong(expected, Now()))
        Wake();
}

bool EndRequested()
{
    return g_requested.load();
}

void SetEndWatchWait(const char* line)
{
    g_waitingFor = line;
}

void EndWithFailure(int exitCode)
{
    g_failureCode = exitCode;
}

void SetEndSave(int (*save)())
{
    g_save = save;
}

bool BeginOwnEndSave()
{
    int expected = kNoEndSave;
    if (g_state.compare_exchange_strong(expected, kOwnSaving)) {
        g_ownSaveBegan = Now();
        Wake();
        return true;
    }
    return expected == kOwnSaved;
}

void OwnEndSaveDone(int exitCode)
{
    g_ownExitCode = exitCode;
    int expected = kOwnSaving;
    if (g_state.compare_exchange_strong(expected, kOwnSaved)) {
        g_ownSaveDone = Now();
        Wake();
    }
}

bool EndWatchHasThread()
{
    return g_watchRunning.load();
}

void HoldIfAsked(const char* moment)
{
    // VEXO_HOLD_AT names the moment, VEXO_HOLD_FILE a file: there the calling
    // thread says so and waits until the file is gone.
    const char* at = std::getenv("VEXO_HOLD_AT");
    const char* file = std::getenv("VEXO_HOLD_FILE");
    if (!at || !file || !*file || std::strcmp(at, moment) != 0)
        return;
    std::string line = std::string("held at ") + moment + "\n";
    ssize_t ignored = write(STDERR_FILENO, line.c_str(), line.size());
    while (access(file, F_OK) == 0) {
        const timespec step{0, 10 * 1000 * 1000};
        nanosleep(&step, nullptr);
    }
    line = std::string("let go at ") + moment + "\n";
    ignored = write(STDERR_FILENO, line.c_str(), line.size());
    (void)ignored;
}

} // namespace platform::win32

namespace platform::win32_test {

void ForgetEndRequest()
{
    using namespace platform::win32;
    g_lastResortTime = 0;
    alarm(0);
    g_pending = false;
    g_requested = false;
    g_ownSaveBegan = 0;
    g_ownSaveDone = 0;
    g_state = kNoEndSave;
    g_failureCode = 0;
    g_requestTime = 0;
    Wake();
}

} // namespace platform::win32_test
