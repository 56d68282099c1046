// The standard streams opened where they are closed, the file-size and
// processor-time signals handled, stops watched, over POSIX (the lock of one
// instance per user: instance_lock.cpp).
#include "platform/win32/process_start.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/launcher/launcher.h"
#include "platform/win32/file_sharing.h"
#include "platform/win32/private/child_start.h"
#include "platform/win32/private/lock_holders.h"
#include "platform/win32/private/window_registry.h"

namespace platform::win32 {

namespace {

// Before the static constructors of the program, which may open files
// (the libraries the program loads open theirs and close them again).
__attribute__((constructor(101))) void OpenClosedStandardStreamsFirst()
{
    // The launcher's note was for this program alone (taken before, as the
    // program's first step): the programs it starts never see it.
    unsetenv(launcher::kHeldRequestsVariable);
    OpenClosedStandardStreams();
    IgnoreFileSizeLimitSignal();
    CatchProcessorLimitSignal();
}

// Set by the SIGXCPU handler: the kernel's (a limit reached), or another
// process's, and which.
std::atomic<bool> g_processorLimit{false};
std::atomic<bool> g_processorSignalSent{false};
std::atomic<int> g_processorSignalSender{0};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");
std::atomic<bool> g_processorLimitSaid{false};

void OnProcessorLimit(int, siginfo_t* info, void*)
{
    // The kernel sends it at a limit (SI_KERNEL); kill, sigqueue and tgkill
    // from a process say so (SI_USER, SI_QUEUE, SI_TKILL) and name it.
    if (info && info->si_code != SI_KERNEL) {
        g_processorSignalSender.store(static_cast<int>(info->si_pid));
        g_processorSignalSent.store(true);
    }
    g_processorLimit.store(true);
}

} // namespace

void OpenClosedStandardStreams()
{
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open answers the lowest free number: this one, since the lower
        // ones are open by now.
        const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != descriptor) {
            // Not this number after all (a thread opened a file meanwhile):
            // put it in place.
            dup2(opened, descriptor);
            close(opened);
        }
    }
}

void IgnoreFileSizeLimitSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

void CatchProcessorLimitSignal()
{
    struct sigaction current {};
    if (sigaction(SIGXCPU, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
        return;
    struct sigaction action {};
    action.sa_sigaction = OnProcessorLimit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    sigaction(SIGXCPU, &action, nullptr);
}

bool TakeProcessorLimitSignal()
{
    if (!g_processorLimit.exchange(false))
        return false;
    const bool sent = g_processorSignalSent.exchange(false);
    rlimit limit{};
    const bool limited = getrlimit(RLIMIT_CPU, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    if (!g_processorLimitSaid.exchange(true)) {
        if (!sent && limited)
            std::fprintf(stderr,
                         "The processor time limit of the process (ulimit -t) is reached: saving and ending\n");
        else if (sent)
            std::fprintf(stderr,
                         "SIGXCPU came from process %d, not from a processor time limit: the game saves and ends "
                         "as it does on SIGTERM\n",
                         g_processorSignalSender.load());
        else
            std::fprintf(stderr, "SIGXCPU came from the system with no processor time limit (ulimit -t) set: the "
                                 "game saves and ends as it does on SIGTERM\n");
        std::fflush(stderr);
    }
    return true;
}

namespace {

// The descriptions of the standard output and error the program was given,
// kept (close-on-exec) where KeepStandardStreamsFromWaiting replaced them:
// for the programs this one starts. -1 where they were kept in place.
std::atomic<int> g_callerStreams[3] = {-1, -1, -1};

// The signal mask the program was given, before WatchProcessStops held back
// SIGCONT; whether it did.
sigset_t g_callerMask;
std::atomic<bool> g_watchingStops{false};

} // namespace

void IgnoreBrokenPipeSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

namespace {

// What a stream forwarder passes on: from the read end of the program's own
// pipe to the description the program was given.
struct Forwarded {
    int from = -1;
    int to = -1;
    // Set before the forwarder reads and cleared once what it read is passed
    // on or dropped: while the pipe is empty and this is clear, every byte
    // written into the pipe before has left.
    std::atomic<bool> busy{false};
};
Forwarded g_forwarded[3];
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

// How long a forwarder waits for room for what it has read before it drops
// it, and how often it tries again meanwhile.
constexpr int kRoomWaitMs = 100;
constexpr int kRoomRetryMs = 5;

long long MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The milliseconds from now until `end` (none once it has passed), at most
// `most`.
int MsUntil(long long end, int most)
{
    return static_cast<int>(std::clamp<long long>(end - MonotonicMs(), 0, most));
}

// Passes on what comes through the pipe. Only this thread ever waits on the
// given description, and nothing waits for this thread but an end of the
// program, for a moment at most (DrainStandardStreams).
void ForwardStream(Forwarded* forwarded)
{
    char buffer[PIPE_BUF];
    for (;;) {
        pollfd data{forwarded->from, POLLIN, 0};
        if (poll(&data, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        forwarded->busy = true;
        const ssize_t got = read(forwarded->from, buffer, sizeof buffer);
        // What finds no room within a moment is dropped.
        if (got > 0)
            (void)WriteWithoutWaiting(forwarded->to, buffer, static_cast<std::size_t>(got), kRoomWaitMs);
        forwarded->busy = false;
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
            return;
    }
}

// At the program's normal end (exit): stdout's buffer goes out, then what
// the forwarders hold.
void DrainAtExit()
{
    std::fflush(stdout);
    DrainStandardStreams();
}

// The descriptor (the standard output or error, a socket, or a pipe or
// terminal that cannot be opened again: another user's) replaced by a pipe
// of the program's own that never waits, passed on by a thread: false
// where that cannot be set up (the stream then stays as it was given).
bool ForwardThroughOwnPipe(int descriptor)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    const int given = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    const int flags = fcntl(ends[1], F_GETFL);
    if (given < 0 || flags < 0 || fcntl(ends[1], F_SETFL, flags | O_NONBLOCK) != 0) {
        if (given >= 0)
            close(given);
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    Forwarded& forwarded = g_forwarded[descriptor];
    forwarded.from = ends[0];
    forwarded.to = given;
    // The thread takes no signal: they are the main thread's (SIGCONT held
    // back there is counted there).
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    pthread_t thread;
    const bool started =
        pthread_create(&thread, nullptr, [](void* what) -> void* {
            ForwardStream(static_cast<Forwarded*>(what));
            return nullptr;
        }, &forwarded) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!started || dup2(ends[1], descriptor) != descriptor) {
        // Without its reader the pipe would fill: the stream stays as given.
        if (started)
            pthread_cancel(thread);
        close(ends[1]);
        close(given);
        forwarded.from = forwarded.to = -1;
        return false;
    }
    pthread_detach(thread);
    close(ends[1]);
    g_callerStreams[descriptor] = given;
    static std::atomic<bool> drained{false};
    if (!drained.exchange(true))
        std::atexit(DrainAtExit);
    return true;
}

} // namespace

void DrainStandardStreams()
{
    // Only async-signal-safe calls: a crash's handler drains too.
    const long long end = MonotonicMs() + kDrainMs;
    for (Forwarded& forwarded : g_forwarded) {
        if (forwarded.from < 0)
            continue;
        for (;;) {
            // The pipe first, then the forwarder: it is marked busy before it
            // reads, so an empty pipe and an idle forwarder mean all is out.
            int left = 0;
            if (ioctl(forwarded.from, FIONREAD, &left) != 0)
                break;
            if (left == 0 && !forwarded.busy.load())
                break;
            if (MonotonicMs() >= end)
                return;
            const timespec step{0, 2 * 1000 * 1000};
            nanosleep(&step, nullptr);
        }
    }
}

bool WriteWithoutWaiting(int descriptor, const char* text, std::size_t size, int waitMs)
{
    // Only async-signal-safe calls: the handlers and the watches that end
    // the program write their last lines with it.
    struct stat info {};
    if (fstat(descriptor, &info) != 0)
        return false;
    // A socket is sent to first, and waited for only when it has no room
    // (poll would tell a Unix stream socket full long before it is); any
    // other (a pipe, a terminal, a file) is written once poll finds room,
    // which it tells as it is, and a pipe without a reader as such.
    const bool socket = S_ISSOCK(info.st_mode);
    const bool waits = !socket;
    const long long end = MonotonicMs() + std::max(waitMs, 0);
    for (std::size_t at = 0; at < size;) {
        if (waits) {
            pollfd room{descriptor, POLLOUT, 0};
            const int ready = poll(&room, 1, MsUntil(end, waitMs));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0 || !(room.revents & POLLOUT) || (room.revents & (POLLERR | POLLHUP | POLLNVAL)))
                return false;
        }
        const ssize_t put = socket ? send(descriptor, text + at, size - at, MSG_DONTWAIT | MSG_NOSIGNAL)
                                   : write(descriptor, text + at, std::min<std::size_t>(size - at, PIPE_BUF));
        if (put > 0) {
            at += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put == 0 || waits || (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS))
            return false;
        const int left = MsUntil(end, kRoomRetryMs);
        if (left <= 0)
            return false;
        pollfd room{descriptor, POLLOUT, 0};
        (void)poll(&room, 1, left);
    }
    return true;
}

void KeepStandardStreamsFromWaiting()
{
    for (int descriptor = 1; descriptor <= 2; ++descriptor) {
        struct stat info {};
        if (fstat(descriptor, &info) != 0 || g_callerStreams[descriptor] >= 0)
            continue;
        // A socket (a log service that reads slowly fills it) is never
        // opened again: its own pipe it is.
        const int flags = fcntl(descriptor, F_GETFL);
        if (S_ISSOCK(info.st_mode)) {
            if (flags >= 0 && !(flags & O_NONBLOCK))
                ForwardThroughOwnPipe(descriptor);
            continue;
        }
        // A pipe, or a terminal (one the player stopped with Ctrl-S holds
        // every write until it is started again).
        if (!S_ISFIFO(info.st_mode) && !(S_ISCHR(info.st_mode) && isatty(descriptor)))
            continue;
        if (flags < 0 || (flags & O_NONBLOCK))
            continue; // given so: it never waits already
        // A description of the same pipe or terminal, of this program's own
        // (never made the controlling terminal). Where the pipe has no reader
        // left (ENXIO) its writes fail at once anyway; where it may not be
        // opened again (another user's pipe or terminal, handed over by
        // sudo or su) or there is no /proc, a pipe of the program's own.
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
        const int own = open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (own < 0 && errno != ENXIO)
            ForwardThroughOwnPipe(descriptor);
        if (own < 0)
            continue;
        const int given = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
        if (given < 0 || dup2(own, descriptor) != descriptor) {
            if (given >= 0)
                close(given);
            close(own);
            continue;
        }
        close(own);
        g_callerStreams[descriptor] = given;
    }
}

void WatchProcessStops()
{
    if (g_watchingStops.exchange(true))
        return;
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGCONT);
    // Held back, SIGCONT stays pending for TakeProcessContinued (one nobody
    // handles or holds back is dropped once it has continued the process).
    pthread_sigmask(SIG_BLOCK, &stops, &g_callerMask);
}

bool TakeProcessContinued()
{
    if (!g_watchingStops.load())
        return false;
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGCONT);
    const timespec now{0, 0};
    bool continued = false;
    // Every continue since the last call counts once.
    while (sigtimedwait(&stops, nullptr, &now) == SIGCONT)
        continued = true;
    return continued;
}

namespace {

// Whether the main thread's stack may grow to kStackBytes.
bool MainStackRoomy()
{
    rlimit limit{};
    return getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kStackBytes;
}

} // namespace

void GiveThreadsStackRoom()
{
    if (MainStackRoomy())
        return;
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) != 0)
        return;
    std::size_t size = 0;
    if (pthread_attr_getstacksize(&attributes, &size) == 0 && size < kStackBytes &&
        pthread_attr_setstacksize(&attributes, kStackBytes) == 0)
        pthread_setattr_default_np(&attributes);
    pthread_attr_destroy(&attributes);
}

int RunWithStackRoom(const std::function<int()>& run)
{
    if (MainStackRoomy())
        return run();
    struct Work {
        const std::function<int()>* run;
        int result = 0;
    } work{&run};
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return run();
    pthread_t thread;
    // The thread takes the signal mask over (SIGCONT held back).
    const bool started = pthread_attr_setstacksize(&attributes, kStackBytes) == 0 &&
                         pthread_create(&thread, &attributes, [](void* what) -> void* {
                             auto* work = static_cast<Work*>(what);
                             work->result = (*work->run)();
                             return nullptr;
                         }, &work) == 0;
    pthread_attr_destroy(&attributes);
    if (!started)
        return run();
    pthread_join(thread, nullptr);
    return work.result;
}

namespace detail {

bool ChildStartSurroundings(posix_spawnattr_t& attributes, posix_spawn_file_actions_t& actions)
{
    bool set = true;
    for (int descriptor = 1; descriptor <= 2; ++descriptor)
        if (const int given = g_callerStreams[descriptor]; given >= 0)
            set = posix_spawn_file_actions_adddup2(&actions, given, descriptor) == 0 && set;
    // What this program ignores for its own sake, the child does not.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    short flags = POSIX_SPAWN_SETSIGDEF;
    set = posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 && set;
    if (g_watchingStops.load()) {
        set = posix_spawnattr_setsigmask(&attributes, &g_callerMask) == 0 && set;
        flags |= POSIX_SPAWN_SETSIGMASK;
    }
    return posix_spawnattr_setflags(&attributes, flags) == 0 && set;
}

} // namespace detail

} // namespace platform::win32

namespace platform::win32_test {

void ForgetProcessStops()
{
    using namespace platform::win32;
    if (!g_watchingStops.exchange(false))
        return;
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGCONT);
    const timespec now{0, 0};
    while (sigtimedwait(&stops, nullptr, &now) == SIGCONT) {}
    if (!sigismember(&g_callerMask, SIGCONT))
        pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
}

} // namespace platform::win32_test
