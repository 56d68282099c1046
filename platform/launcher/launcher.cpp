// The program the player starts (launcher.h): holds back the requests to end
// the game and starts the game beside it in its place. Linked statically: it
// loads no library, so nothing comes before its first step.
//
// It keeps nothing large on its stack and writes without stdio (whose
// writes to an unbuffered stream take a buffer of several KiB there): a
// small stack limit (ulimit -s 16) leaves it a few KiB once the arguments
// and the environment are in.
#include "launcher.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kRequests[] = {SIGTERM, SIGINT, SIGHUP};
// As many links as the kernel follows in one path.
constexpr int kMostLinks = 40;
// The stack the game takes until it runs on a stack of its own (its
// libraries' loading and start-up, about 10 KiB), with room to spare; and
// the most by which the kernel shifts a program's stack below its arguments
// and environment, by chance, at each start.
constexpr unsigned long kGameStackRoom = 16 * 1024;
constexpr unsigned long kStackShift = 8 * 1024;

// A path, a link's target, and the last step's name: the kernel takes no
// path of PATH_MAX bytes or more.
char g_path[PATH_MAX];
char g_target[PATH_MAX];
char g_name[PATH_MAX];

void Say(const char* text)
{
    size_t left = strlen(text);
    while (left > 0) {
        const ssize_t written = write(STDERR_FILENO, text, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

// The decimal text of a number, in a buffer of the caller's.
const char* Decimal(unsigned long number, char (&text)[24])
{
    char* at = text + sizeof text - 1;
    *at = '\0';
    do {
        *--at = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    return at;
}

// Opens the folder of `path` (reached from `at` where it is relative: the
// part before its last '/', or the folder `at` itself for a name without
// one) and copies the name after it into g_name. -1 with errno set.
int OpenFolderOf(int at, char* path)
{
    char* slash = strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    const size_t length = strlen(name);
    if (length == 0 || length >= sizeof g_name) {
        errno = ENOENT;
        return -1;
    }
    memcpy(g_name, name, length + 1);
    if (!slash)
        return openat(at, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (slash == path)
        return open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    *slash = '\0';
    const int folder = openat(at, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    *slash = '/';
    return folder;
}

// The folder of the file the kernel started, as the kernel names it: the
// link /proc/self/exe, on a /proc that is the kernel's own (a /proc hidden
// or covered names nothing). -1 where it names nothing.
int FolderByProc()
{
    struct statfs facts;
    if (statfs("/proc/self", &facts) != 0 || facts.f_type != PROC_SUPER_MAGIC)
        return -1;
    const ssize_t length = readlink("/proc/self/exe", g_path, sizeof g_path);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof g_path) || g_path[0] != '/') {
        g_path[0] = '\0';
        return -1;
    }
    g_path[length] = '\0';
    return OpenFolderOf(AT_FDCWD, g_path);
}

// The folder of the file the kernel started, without /proc: the path the
// caller handed to the kernel (what a shell's search of PATH found; never
// argv[0], which the caller chooses as it likes), taken from the working
// folder where it is relative, as the kernel took it (the launcher changes
// no folder), and followed through the links at its end, each from the
// folder it lies in: an installed link in a bin/ folder leads to the
// program beside the game. -1 with errno set where it cannot be followed.
int FolderByStartPath()
{
    const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (!started || strlen(started) >= sizeof g_path) {
        errno = ENOENT;
        return -1;
    }
    strcpy(g_path, started);
    int folder = OpenFolderOf(AT_FDCWD, g_path);
    for (int links = 0; folder >= 0; ++links) {
        const ssize_t length = readlinkat(folder, g_name, g_target, sizeof g_target);
        if (length < 0)
            return errno == EINVAL ? folder : (close(folder), -1);
        if (links == kMostLinks || length >= static_cast<ssize_t>(sizeof g_target)) {
            close(folder);
            errno = links == kMostLinks ? ELOOP : ENAMETOOLONG;
            return -1;
        }
        g_target[length] = '\0';
        const int next = OpenFolderOf(folder, g_target);
        const int error = errno;
        close(folder);
        errno = error;
        folder = next;
    }
    return -1;
}

// Whether the stack limit leaves the game room to start (a limit below that
// ends the game's loader by SIGSEGV, with no line): what the kernel puts at
// the top of the stack (the texts of the arguments and the environment,
// which the game gets too, from the first argument's, lowest, to the path
// the program was started by, highest; a pointer to each, and the
// auxiliary vector, within a KiB), the shift below them, and the game's own
// room. Says why not, with the least limit that lets it start.
bool StackLeavesRoom(int argc, char** argv)
{
    rlimit limit{};
    const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || !started)
        return true;
    const char* top = started + strlen(started) + 1;
    unsigned long pointers = static_cast<unsigned long>(argc) + 2;
    for (char** variable = environ; *variable; ++variable)
        ++pointers;
    const char* lowest = argc > 0 ? argv[0] : environ[0] ? environ[0] : started;
    const unsigned long given = static_cast<unsigned long>(top - lowest) + pointers * sizeof(char*) + 1024;
    // The held requests' variable comes besides.
    const unsigned long needed = given + 64 + kStackShift + kGameStackRoom;
    if (limit.rlim_cur >= needed)
        return true;
    char number[24];
    Say("The game cannot start under a stack limit (ulimit -s) of ");
    Say(Decimal(limit.rlim_cur / 1024, number));
    Say(" KiB: with its arguments and environment it needs ");
    Say(Decimal((needed + 1023) / 1024, number));
    Say(" KiB or more\n");
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    sigset_t requests, before;
    sigemptyset(&requests);
    for (const int request : kRequests)
        sigaddset(&requests, request);
    sigprocmask(SIG_BLOCK, &requests, &before);
    // The game lets in only what was held back here.
    unsigned long held = 0;
    for (const int request : kRequests)
        if (!sigismember(&before, request))
            held |= 1ul << request;
    if (!StackLeavesRoom(argc, argv)) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return 1;
    }
    char number[24];
    setenv(platform::launcher::kHeldRequestsVariable, Decimal(held, number), 1);

    // Beside this program: in the folder of the file the kernel started,
    // held open from there on; never in the working folder for its own sake
    // (where another user may have put a file of the game's name), nor
    // where argv[0] points.
    int folder = FolderByProc();
    if (folder < 0)
        folder = FolderByStartPath();
    const char* reason = "no such folder";
    if (folder >= 0) {
        char* fallback[] = {const_cast<char*>(platform::launcher::kGameFileName), nullptr};
        execveat(folder, platform::launcher::kGameFileName, argc > 0 ? argv : fallback, environ, 0);
    }
    if (errno != 0)
        reason = strerror(errno);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    Say("The game ");
    Say(platform::launcher::kGameFileName);
    Say(folder >= 0 ? " beside " : " cannot be started: the folder of ");
    Say(g_path[0] ? g_path : "this program");
    Say(folder >= 0 ? " cannot be started: " : " is not known: ");
    Say(reason);
    Say("\n");
    return 1;
}
