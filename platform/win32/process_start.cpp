// The standard streams opened where they are closed, the file-size signal
// ignored, and the lock of one instance per user, over POSIX (flock on a
// file in the folder of the user's data it guards, else in the user's
// private folder of published windows; its holder found in /proc/locks, and
// what the holder notes in the file read from it).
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

namespace {

// The lock file opened for reading and writing when it is a file of the
// user's own; else -1 (what lies there is not one).
int OpenLockFile(const std::string& path)
{
    constexpr int kFlags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = open(path.c_str(), kFlags, 0600);
    // A lock file of the user's own that an earlier start made under an odd
    // umask (0400, 000) is that lock still, perhaps held: its owner gets to
    // read and write it again, and it is never replaced for that.
    if (fd < 0 && errno == EACCES && GiveOwnerItsFile(path))
        fd = open(path.c_str(), kFlags, 0600);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()) {
        // Made now: readable by the user's other starts, whatever the umask took.
        if ((info.st_mode & 0600) != 0600)
            (void)fchmod(fd, (info.st_mode & 07777) | 0600);
        return fd;
    }
    close(fd);
    return -1;
}

// What lies under the lock file's name and is no lock file goes: a folder
// is kept, aside, with whatever it holds; a link goes, not what it points to.
void PutAsideWhatIsNoLockFile(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return;
    if (S_ISDIR(info.st_mode)) {
        const std::string aside = path + ".bad-" + std::to_string(getpid());
        if (rmdir(path.c_str()) != 0)
            rename(path.c_str(), aside.c_str());
    } else {
        unlink(path.c_str());
    }
}

// Where something else lies under the lock file's name (a link, a folder, a
// FIFO, a file of another user's): it is put out of the way under the
// folder's own lock, so that of two starts only one replaces it, and only
// while it is still no lock file (the other then opens the new one).
int ReplaceLockFile(const std::string& folder, const std::string& path, std::string& why, bool folderHeld = false)
{
    if (folderHeld) {
        // The caller holds the folder's lock for good: no other start
        // replaces the file meanwhile.
        PutAsideWhatIsNoLockFile(path);
        errno = 0;
        const int fd = OpenLockFile(path);
        if (fd < 0)
            why = path + ": " + (errno ? std::strerror(errno) : "not a file of the user's own");
        return fd;
    }
    const int folderDescriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0) {
        why = folder + ": " + std::strerror(errno);
        return -1;
    }
    // Held only for a moment by a start that replaces the file: waited for
    // a bounded while (a start stopped right then must not hold up others).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (flock(folderDescriptor, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end) {
            why = folder + ": its lock is not to be had";
            close(folderDescriptor);
            return -1;
        }
        usleep(10000);
    }
    int fd = OpenLockFile(path);
    if (fd < 0) {
        PutAsideWhatIsNoLockFile(path);
        errno = 0;
        fd = OpenLockFile(path);
        if (fd < 0)
            why = path + ": " + (errno ? std::strerror(errno) : "not a file of the user's own");
    }
    close(folderDescriptor); // lets go of the folder's lock
    return fd;
}

// The error the next tries to lock fail with, set by a test (0: none), and
// whether only the tries on a folder fail so.
std::atomic<int> g_failedTries{0};
std::atomic<bool> g_failedFolderTriesOnly{false};

// One try to lock the descriptor's file (a folder or the lock file).
int TryLock(int descriptor)
{
    if (const int error = g_failedTries.load()) {
        struct stat info {};
        if (!g_failedFolderTriesOnly.load() || (fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode))) {
            errno = error;
            return -1;
        }
    }
    return flock(descriptor, LOCK_EX | LOCK_NB);
}

// Makes the folders above a path that are missing, private to the user.
void MakeParents(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (mkdir(path.substr(0, slash).c_str(), 0700) == 0)
            MakePrivateToProcessUser(path.substr(0, slash)); // whatever the umask took of the owner's
}

// What the process's held instance lock notes in its file for a start that
// finds it taken:
//   process <pid>
//   windows <the folder its windows are published in>
//   unpublished <why>      (only while its windows could not be published)
//   unseen <driver>        (only when its windows show on a video driver
//                           that shows them to nobody)
//   end
// The note is rewritten whole, and read only when it ends in "end" and
// names the process /proc/locks gives as the holder.
struct Notes {
    std::recursive_mutex lock; // InstanceLock::Keep takes it again under KeepInstanceNote
    int descriptor = -1; // the held lock's file, -1 when none is held
    std::string path;    // its path, where the lock is its folder's ("" otherwise)
    std::string windows;
    bool unpublished = false;
    std::string why;
    std::string unseen;
    InstanceLock* held = nullptr; // the lock this process holds, kept by KeepInstanceNote
};

// Set once this process's lock was lost to another start (InstanceLock::Keep).
std::atomic<bool> g_lockLost{false};

Notes& N()
{
    static auto* notes = new Notes; // used until the process ends
    return *notes;
}

// A value of the note on one line: a line break as "\\n", a backslash as
// "\\\\" (a folder's name, a reason, may hold either).
std::string NoteValue(const std::string& value)
{
    std::string line;
    for (const char c : value) {
        if (c == '\n')
            line += "\\n";
        else if (c == '\\')
            line += "\\\\";
        else
            line += c;
    }
    return line;
}

// The value NoteValue wrote.
std::string NoteValueRead(const std::string& line)
{
    std::string value;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == 'n' || line[i + 1] == '\\'))
            value += line[++i] == 'n' ? '\n' : '\\';
        else
            value += line[i];
    }
    return value;
}

void WriteNoteLocked(const Notes& notes)
{
    if (notes.descriptor < 0)
        return;
    std::string text = "process " + std::to_string(getpid()) + "\nwindows " + NoteValue(notes.windows) + "\n";
    if (notes.unpublished)
        text += "unpublished " + NoteValue(notes.why) + "\n";
    if (!notes.unseen.empty())
        text += "unseen " + NoteValue(notes.unseen) + "\n";
    text += "end\n";
    // A note that does not fit (a full disk) is no note: a reader then goes
    // by the holder's windows alone, as before there were notes.
    if (pwrite(notes.descriptor, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) ||
        ftruncate(notes.descriptor, static_cast<off_t>(text.size())) != 0)
        (void)ftruncate(notes.descriptor, 0);
}

// The note of the holder `process` in the lock file: false when there is
// none whole of that process's (not yet written, or left by an earlier one).
bool ReadNote(int descriptor, long process, std::string& windows, bool& unpublished, std::string& why,
              std::string& unseen)
{
    char buffer[8192];
    const ssize_t got = pread(descriptor, buffer, sizeof buffer - 1, 0);
    if (got <= 0)
        return false;
    const std::string text(buffer, static_cast<std::size_t>(got));
    const std::string start = "process " + std::to_string(process) + "\n";
    if (text.compare(0, start.size(), start) != 0 || text.size() < 4 || text.compare(text.size() - 4, 4, "end\n") != 0)
        return false;
    unpublished = false;
    std::size_t at = start.size();
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.compare(0, 8, "windows ") == 0) {
            windows = NoteValueRead(line.substr(8));
        } else if (line.compare(0, 12, "unpublished ") == 0) {
            unpublished = true;
            why = NoteValueRead(line.substr(12));
        } else if (line.compare(0, 7, "unseen ") == 0) {
            unseen = NoteValueRead(line.substr(7));
        }
    }
    return true;
}

} // namespace

namespace {

// Whether the lock on what the descriptor is open on is held by a process
// of another user (one that may read a folder of the user's may lock it).
bool HeldByAnotherUser(int descriptor)
{
    struct stat info {};
    if (fstat(descriptor, &info) != 0)
        return false;
    const long holder = detail::LockHolder(info.st_dev, info.st_ino);
    return holder != 0 && !detail::RunsAsThisUser(holder);
}

// How a folder of the held lock stands (RetakeFolder).
enum class Retaken { InPlace, Again, HeldElsewhere, NotMade };

// The folder `descriptor` is open on and locked, when it was removed or
// moved away (its path names another folder now, or nothing): made again,
// locked, and put in place of the old one under the same number.
Retaken RetakeFolder(const std::string& folder, int descriptor, std::string& why)
{
    struct stat held {};
    struct stat named {};
    if (fstat(descriptor, &held) != 0 ||
        (stat(folder.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino))
        return Retaken::InPlace;
    MakeParents(folder);
    const int fd = registry::OpenPrivateFolder(folder, why, true);
    if (fd < 0)
        return Retaken::NotMade;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        why = "another start of the game holds it now";
        close(fd);
        return Retaken::HeldElsewhere;
    }
    detail::NoteFolderHeldForGood(descriptor, false);
    const bool swapped = dup3(fd, descriptor, O_CLOEXEC) == descriptor;
    close(fd);
    detail::NoteFolderHeldForGood(descriptor, true);
    return swapped ? Retaken::Again : Retaken::NotMade;
}

} // namespace

namespace registry {

void NoteInstanceWindows(bool published, const std::string& why)
{
    Notes& notes = N();
    std::lock_guard<std::recursive_mutex> guard(notes.lock);
    notes.unpublished = !published;
    notes.why = why;
    WriteNoteLocked(notes);
}

void KeepInstanceNote()
{
    Notes& notes = N();
    std::lock_guard<std::recursive_mutex> guard(notes.lock);
    if (notes.held)
        notes.held->Keep();
}

void NoteInstanceWindowsFolder(const std::string& folder)
{
    Notes& notes = N();
    std::lock_guard<std::recursive_mutex> guard(notes.lock);
    notes.windows = folder;
    WriteNoteLocked(notes);
}

void NoteInstanceUnseen(const std::string& driver)
{
    Notes& notes = N();
    std::lock_guard<std::recursive_mutex> guard(notes.lock);
    notes.unseen = driver;
    WriteNoteLocked(notes);
}

} // namespace registry

InstanceLock::InstanceLock(const std::string& name, const std::string& folder)
    : InstanceLock(name, folder.empty() ? std::vector<std::string>() : std::vector<std::string>{folder})
{}

InstanceLock::InstanceLock(const std::string& name, const std::vector<std::string>& folders)
{
    if (name.empty() || name.find('/') != std::string::npos) {
        m_why = "\"" + name + "\" is no lock's name";
        return;
    }
    // The folders of the data the lock guards, made private to the user:
    // every start that would use that data finds the lock there, whatever
    // its surroundings. Never elsewhere once they are given: a lock in a
    // folder that depends on the surroundings would let two starts with
    // other surroundings use that data at once.
    // The user's own folders among them that an earlier start left so that
    // not even their owner may enter them (`umask 0777`) get back what the
    // owner needs first, the outer ones before those inside them: the first
    // folder may lie in a later one.
    std::vector<std::string> outerFirst = folders;
    std::sort(outerFirst.begin(), outerFirst.end(),
              [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    for (const std::string& folder : outerFirst)
        if (!folder.empty() && folder[0] == '/')
            GiveOwnerItsFolder(folder);
    std::string refusals;
    for (const std::string& folder : folders) {
        std::string refusal;
        if (!folder.empty() && folder[0] == '/')
            MakeParents(folder);
        const int descriptor =
            !folder.empty() && folder[0] == '/' ? registry::OpenPrivateFolder(folder, refusal, true) : -1;
        if (descriptor >= 0 && m_folderDescriptor >= 0) {
            // Locked beside the first, once that one is held.
            m_beside.push_back({folder, descriptor});
            continue;
        }
        if (descriptor >= 0) {
            // Kept: the folder itself is what is locked.
            m_folderDescriptor = descriptor;
            m_folder = folder.back() == '/' ? folder : folder + "/";
            continue;
        }
        if (m_folderDescriptor < 0)
            refusals += (refusals.empty() ? "" : "; ") + folder + ": " +
                        (refusal.empty() ? "not an absolute path" : refusal);
    }
    if (m_folder.empty() && !folders.empty()) {
        m_why = "no folder of the user's own where the data it guards lies (" + refusals + ")";
        return;
    }
    if (m_folder.empty())
        m_folder = registry::Folder();
    if (m_folder.empty()) {
        m_why = "no folder private to the user (" + registry::FolderRefusals() + ")";
        return;
    }
    m_path = m_folder + name + ".lock";
    // The windows of this process are found by the starts that find this
    // lock, and only by them (and by starts through the holder's process).
    registry::SetInstanceKey(m_path);
    if (m_folderDescriptor < 0) {
        m_descriptor = OpenLockFile(m_path);
        if (m_descriptor < 0)
            m_descriptor = ReplaceLockFile(m_folder, m_path, m_why);
        if (m_descriptor < 0)
            return;
    }
    m_state = State::Taken;
    TryAgain();
}

long InstanceLock::LockedHolder() const
{
    struct stat info {};
    const int locked = m_folderDescriptor >= 0 ? m_folderDescriptor : m_descriptor;
    if (locked < 0 || fstat(locked, &info) != 0)
        return 0;
    if (const long holder = detail::LockHolder(info.st_dev, info.st_ino); holder != 0)
        return holder;
    for (const Beside& beside : m_beside)
        if (fstat(beside.descriptor, &info) == 0)
            if (const long holder = detail::LockHolder(info.st_dev, info.st_ino); holder != 0)
                return holder;
    return 0;
}

bool InstanceLock::LockBeside()
{
    for (std::size_t i = 0; i < m_beside.size(); ++i) {
        int result;
        do
            result = flock(m_beside[i].descriptor, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        if (result == 0 || errno != EWOULDBLOCK || HeldByAnotherUser(m_beside[i].descriptor))
            continue; // a folder that cannot be locked at all, or only by others, guards nothing
        for (std::size_t j = 0; j < i; ++j)
            flock(m_beside[j].descriptor, LOCK_UN);
        return false;
    }
    for (const Beside& beside : m_beside)
        detail::NoteFolderHeldForGood(beside.descriptor, true);
    return true;
}

InstanceLock::Holder InstanceLock::GetHolder() const
{
    Holder holder;
    if (m_state != State::Taken)
        return holder;
    holder.process = LockedHolder();
    if (holder.process == 0)
        return holder;
    // Its windows are found whatever key they were published with.
    registry::AlsoFindProcess(holder.process);
    // Where its windows are published, when it noted that: searched too
    // from now on. Where the folder is locked, the note lies in the file
    // beside, read only while it is a file of the user's own.
    int note = m_descriptor;
    if (m_folderDescriptor >= 0) {
        note = open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        struct stat noteInfo {};
        if (note >= 0 && (fstat(note, &noteInfo) != 0 || !S_ISREG(noteInfo.st_mode) || noteInfo.st_uid != geteuid())) {
            close(note);
            note = -1;
        }
    }
    if (note >= 0 &&
        ReadNote(note, holder.process, holder.windows, holder.unpublished, holder.unpublishedWhy,
                 holder.unseenDriver) &&
        !holder.windows.empty())
        registry::AlsoFindIn(holder.windows);
    if (note >= 0 && note != m_descriptor)
        close(note);
    // The state follows the command's name in parentheses, which may hold
    // anything: it is the first field after the last ')'.
    std::FILE* state = std::fopen(("/proc/" + std::to_string(holder.process) + "/stat").c_str(), "re");
    if (!state)
        return holder;
    char text[1024] = {};
    const std::size_t length = std::fread(text, 1, sizeof text - 1, state);
    std::fclose(state);
    text[length] = '\0';
    const char* close = std::strrchr(text, ')');
    holder.stopped = close && close[1] == ' ' && (close[2] == 'T' || close[2] == 't');
    return holder;
}

InstanceLock::~InstanceLock()
{
    Release();
    if (!m_path.empty() && registry::InstanceKey() == m_path)
        registry::SetInstanceKey(std::string());
}

bool InstanceLock::TryAgain()
{
    if (m_state != State::Taken)
        return m_state == State::Held;
    const int locked = m_folderDescriptor >= 0 ? m_folderDescriptor : m_descriptor;
    int result;
    do
        result = TryLock(locked);
    while (result != 0 && errno == EINTR);
    if (result != 0 && errno == EWOULDBLOCK && m_folderDescriptor >= 0 && HeldByAnotherUser(m_folderDescriptor)) {
        // Another user's process, which opened the folder while others
        // could read it, is no game of this user's: the lock file in it
        // alone (private to the user) is the lock then, for every start of
        // the user that finds the folder held so.
        close(m_folderDescriptor);
        m_folderDescriptor = -1;
        for (const Beside& beside : m_beside)
            close(beside.descriptor);
        m_beside.clear();
        std::string why;
        m_descriptor = OpenLockFile(m_path);
        if (m_descriptor < 0)
            m_descriptor = ReplaceLockFile(m_folder, m_path, why);
        if (m_descriptor < 0) {
            m_why = why;
            Release();
            return false;
        }
        return TryAgain();
    }
    if (result == 0 && m_folderDescriptor >= 0) {
        // The folder is this process's: its lock file, which holds the note,
        // is made (or put right) now, and locked too, as a start of an
        // earlier version looks for it there.
        std::string why;
        m_descriptor = OpenLockFile(m_path);
        if (m_descriptor < 0)
            m_descriptor = ReplaceLockFile(m_folder, m_path, why, true);
        if (m_descriptor >= 0 && flock(m_descriptor, LOCK_EX | LOCK_NB) != 0) {
            close(m_descriptor);
            m_descriptor = -1;
            flock(m_folderDescriptor, LOCK_UN);
            return false; // held by another start through the file alone
        }
        if (!LockBeside()) {
            // Held by another start through a folder beside (one of an
            // earlier version, which locked the application's folder).
            if (m_descriptor >= 0)
                close(m_descriptor);
            m_descriptor = -1;
            flock(m_folderDescriptor, LOCK_UN);
            return false;
        }
        // Without its file the lock holds all the same; only the note is
        // missing, and a second start goes by the windows alone.
        detail::NoteFolderHeldForGood(m_folderDescriptor, true);
    }
    if (result == 0) {
        m_state = State::Held;
        // Where this process publishes its windows, for a start that finds
        // the lock taken and was started with other surroundings.
        const std::string windows = registry::Folder();
        Notes& notes = N();
        std::lock_guard<std::recursive_mutex> guard(notes.lock);
        notes.descriptor = m_descriptor;
        notes.path = m_folderDescriptor >= 0 ? m_path : std::string();
        notes.windows = windows;
        notes.held = this;
        WriteNoteLocked(notes);
        return true;
    }
    if (errno != EWOULDBLOCK) {
        const int error = errno;
        // A lock table that is full for now (ENOLCK) says nothing of the
        // holder: while one is listed, it is waited for as before. Without
        // one, locks are not to be had there (a file system without them).
        if (LockedHolder() != 0)
            return false;
        if (m_folderDescriptor >= 0 && m_descriptor < 0) {
            // A file system that locks files only (NFS locks a file open for
            // writing, never a folder): the lock file alone, as every start
            // there does.
            close(m_folderDescriptor);
            m_folderDescriptor = -1;
            std::string why;
            m_descriptor = OpenLockFile(m_path);
            if (m_descriptor < 0)
                m_descriptor = ReplaceLockFile(m_folder, m_path, why);
            if (m_descriptor >= 0)
                return TryAgain();
        }
        m_why = std::string("locks are not to be had in ") + m_folder + ": " + std::strerror(error);
        Release();
    }
    return false;
}

void InstanceLock::Release()
{
    if (m_descriptor >= 0) {
        Notes& notes = N();
        std::lock_guard<std::recursive_mutex> guard(notes.lock);
        if (notes.descriptor == m_descriptor) {
            // Its note goes with it: the file is left for the next holder.
            (void)ftruncate(m_descriptor, 0);
            notes.descriptor = -1;
        }
        close(m_descriptor);
    }
    m_descriptor = -1;
    {
        Notes& notes = N();
        std::lock_guard<std::recursive_mutex> guard(notes.lock);
        if (notes.held == this)
            notes.held = nullptr;
    }
    if (m_folderDescriptor >= 0) {
        if (m_state == State::Held)
            detail::NoteFolderHeldForGood(m_folderDescriptor, false);
        close(m_folderDescriptor);
    }
    m_folderDescriptor = -1;
    for (const Beside& beside : m_beside) {
        if (m_state == State::Held)
            detail::NoteFolderHeldForGood(beside.descriptor, false);
        close(beside.descriptor);
    }
    m_beside.clear();
    m_state = State::Unusable;
}

bool InstanceLock::Keep()
{
    Notes& notes = N();
    std::lock_guard<std::recursive_mutex> guard(notes.lock);
    if (m_state != State::Held || notes.held != this)
        return false;
    if (m_folderDescriptor < 0)
        return true; // a lock file alone, in the folder of the published windows, which is kept apart
    std::string why;
    std::string folder = m_folder.substr(0, m_folder.size() - 1);
    Retaken retaken = RetakeFolder(folder, m_folderDescriptor, why);
    for (std::size_t i = 0; i < m_beside.size() && retaken != Retaken::HeldElsewhere; ++i) {
        const Retaken beside = RetakeFolder(m_beside[i].folder, m_beside[i].descriptor, why);
        if (beside == Retaken::HeldElsewhere || (beside == Retaken::Again && retaken == Retaken::InPlace)) {
            retaken = beside;
            folder = m_beside[i].folder;
        }
    }
    if (retaken == Retaken::HeldElsewhere) {
        // Another start made the folder again first and plays on the data
        // now: this process writes there no more, not even its note.
        g_lockLost = true;
        notes.descriptor = -1;
        notes.held = nullptr;
        std::fprintf(stderr,
                     "The folder %s of the game's data was removed while the game ran, and %s: this game saves "
                     "no progress from now on\n",
                     folder.c_str(), why.c_str());
        std::fflush(stderr);
        return false;
    }
    // The lock file, which holds the note: made again with its folder, or
    // removed alone. Written only once it is locked: never a file that
    // another process holds.
    struct stat info {};
    if (retaken != Retaken::Again && m_descriptor >= 0 && fstat(m_descriptor, &info) == 0 && info.st_nlink != 0)
        return true;
    int fd = OpenLockFile(m_path);
    if (fd < 0)
        fd = ReplaceLockFile(std::string(), m_path, why, true);
    if (fd < 0)
        return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return true;
    }
    if (m_descriptor >= 0) {
        // In place of the removed one, under the same number.
        if (dup3(fd, m_descriptor, O_CLOEXEC) != m_descriptor) {
            close(fd);
            return true;
        }
        close(fd);
    } else {
        m_descriptor = fd;
    }
    notes.descriptor = m_descriptor;
    WriteNoteLocked(notes);
    return true;
}

bool InstanceLock::IsLost()
{
    return g_lockLost.load();
}

} // namespace platform::win32

namespace platform::win32_test {

void FailInstanceLockTries(int error, bool foldersOnly)
{
    platform::win32::g_failedFolderTriesOnly = foldersOnly;
    platform::win32::g_failedTries = error;
}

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
