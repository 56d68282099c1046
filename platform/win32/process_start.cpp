// The standard streams opened where they are closed, the file-size signal
// ignored, and the lock of one instance per user, over POSIX (flock on a
// file in the user's private folder of published windows; its holder found
// in /proc/locks).
#include "platform/win32/process_start.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/win32/private/window_registry.h"

namespace platform::win32 {

namespace {

// Before the static constructors of the program, which may open files
// (the libraries the program loads open theirs and close them again).
__attribute__((constructor(101))) void OpenClosedStandardStreamsFirst()
{
    OpenClosedStandardStreams();
    IgnoreFileSizeLimitSignal();
    CatchProcessorLimitSignal();
}

// Set by the SIGXCPU handler.
std::atomic<bool> g_processorLimit{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
std::atomic<bool> g_processorLimitSaid{false};

void OnProcessorLimit(int)
{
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
    action.sa_handler = OnProcessorLimit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXCPU, &action, nullptr);
}

bool TakeProcessorLimitSignal()
{
    if (!g_processorLimit.exchange(false))
        return false;
    if (!g_processorLimitSaid.exchange(true)) {
        std::fprintf(stderr, "The processor time limit of the process (ulimit -t) is reached: saving and ending\n");
        std::fflush(stderr);
    }
    return true;
}

namespace {

// The lock file opened for reading and writing when it is a file of the
// user's own; else -1 (what lies there is not one).
int OpenLockFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid())
        return fd;
    close(fd);
    return -1;
}

// Where something else lies under the lock file's name (a link, a folder, a
// FIFO, a file of another user's): it is put out of the way under the
// folder's own lock, so that of two starts only one replaces it, and only
// while it is still no lock file (the other then opens the new one).
int ReplaceLockFile(const std::string& folder, const std::string& path, std::string& why)
{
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
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) {
                // A folder is kept, aside, with whatever it holds.
                const std::string aside = path + ".bad-" + std::to_string(getpid());
                if (rmdir(path.c_str()) != 0)
                    rename(path.c_str(), aside.c_str());
            } else {
                unlink(path.c_str()); // a link goes, not what it points to
            }
        }
        errno = 0;
        fd = OpenLockFile(path);
        if (fd < 0)
            why = path + ": " + (errno ? std::strerror(errno) : "not a file of the user's own");
    }
    close(folderDescriptor); // lets go of the folder's lock
    return fd;
}

} // namespace

InstanceLock::InstanceLock(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos) {
        m_why = "\"" + name + "\" is no lock's name";
        return;
    }
    const std::string folder = registry::Folder();
    if (folder.empty()) {
        m_why = "no folder private to the user (" + registry::FolderRefusals() + ")";
        return;
    }
    const std::string path = folder + name + ".lock";
    m_descriptor = OpenLockFile(path);
    if (m_descriptor < 0)
        m_descriptor = ReplaceLockFile(folder, path, m_why);
    if (m_descriptor < 0)
        return;
    m_state = State::Taken;
    TryAgain();
}

InstanceLock::Holder InstanceLock::GetHolder() const
{
    Holder holder;
    struct stat info {};
    if (m_state != State::Taken || fstat(m_descriptor, &info) != 0)
        return holder;
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF" (a process waiting
    // for a lock has "->" before its line's kind).
    std::FILE* locks = std::fopen("/proc/locks", "re");
    if (!locks)
        return holder;
    char line[256];
    while (std::fgets(line, sizeof line, locks)) {
        char kind[16] = {};
        long process = 0;
        unsigned deviceMajor = 0, deviceMinor = 0;
        unsigned long inode = 0;
        if (std::strstr(line, "->") ||
            std::sscanf(line, "%*d: %15s %*s %*s %ld %x:%x:%lu", kind, &process, &deviceMajor, &deviceMinor, &inode) != 5)
            continue;
        if (std::strcmp(kind, "FLOCK") == 0 && inode == info.st_ino && deviceMajor == major(info.st_dev) &&
            deviceMinor == minor(info.st_dev) && process > 0) {
            holder.process = process;
            break;
        }
    }
    std::fclose(locks);
    if (holder.process == 0)
        return holder;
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
}

bool InstanceLock::TryAgain()
{
    if (m_state != State::Taken)
        return m_state == State::Held;
    int result;
    do
        result = flock(m_descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_state = State::Held;
        return true;
    }
    if (errno != EWOULDBLOCK) {
        // Locks are not to be had there (a file system without them).
        m_why = std::string("locks are not to be had in ") + registry::Folder() + ": " + std::strerror(errno);
        Release();
    }
    return false;
}

void InstanceLock::Release()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
    m_descriptor = -1;
    m_state = State::Unusable;
}

} // namespace platform::win32
