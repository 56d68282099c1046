// libdie_at_exit.so, loaded before a program's libraries (LD_PRELOAD): the
// programs named in DIE_AT_EXIT (the names of their files, joined by ":",
// such as "tibbolumo:gameprobe") die by SIGSEGV where they would end with
// a status of their own: at exit() (a return from main too), _exit(),
// _Exit() and quick_exit(), after all they did before. Every other program
// that inherits the library, and a child that the named program forks,
// ends as it would.
//
// With DIE_AT_EXIT_SPARE=N and DIE_AT_EXIT_COUNTS=FOLDER the first N starts
// of named programs under each test of a ctest run (the child of ctest the
// program descends from) end as they would, and the later ones die: so the
// start after N of every check is tried. FOLDER holds, for each such test
// (PID-START, its process id and start time), the count of its starts, its
// command line (.command) and the processes that died (.died).
//
// It shows that a check reads the status of the programs it starts: a check
// run with the library fails, naming the death (tibbolumo.process_planted.
// game_dies_at_exit; scripts/exit_death_run.sh runs every process, probe,
// content and balance check so).
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dlfcn.h>

namespace {

pid_t g_named = 0; // the process that dies, once its name was found in DIE_AT_EXIT

// True when the running program's file name is one of DIE_AT_EXIT's names.
bool Named()
{
    const char* names = getenv("DIE_AT_EXIT");
    if (!names || !*names)
        return false;
    // The file's name as the system knows it, or, where its path is too
    // long for that (a program in folders deeper than PATH_MAX), as the
    // program was started.
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const char* name = program_invocation_short_name;
    if (length > 0) {
        path[length] = '\0';
        const char* slash = strrchr(path, '/');
        name = slash ? slash + 1 : path;
    }
    const size_t size = strlen(name);
    for (const char* at = names; *at;) {
        const char* end = strchr(at, ':');
        const size_t part = end ? static_cast<size_t>(end - at) : strlen(at);
        if (part == size && strncmp(at, name, size) == 0)
            return true;
        if (!end)
            break;
        at = end + 1;
    }
    return false;
}

char g_record[512]; // the test's record in DIE_AT_EXIT_COUNTS, where kept

// A process's parent and the name of its file (/proc/PID/stat), or false.
bool ParentAndName(pid_t pid, pid_t& parent, char* name, size_t size)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char text[1024];
    const ssize_t length = read(file, text, sizeof text - 1);
    close(file);
    if (length <= 0)
        return false;
    text[length] = '\0';
    const char* open_name = strchr(text, '(');
    const char* close_name = strrchr(text, ')');
    if (!open_name || !close_name || close_name < open_name)
        return false;
    snprintf(name, size, "%.*s", static_cast<int>(close_name - open_name - 1), open_name + 1);
    char state = 0;
    int number = 0;
    if (sscanf(close_name + 1, " %c %d", &state, &number) != 2)
        return false;
    parent = number;
    return true;
}

// The test this process runs under (the child of ctest it descends from):
// its process id and start time, or false.
bool TestOf(pid_t& test, unsigned long long& start)
{
    char name[64];
    pid_t pid = getpid();
    for (int depth = 0; depth < 64 && pid > 1; ++depth) {
        pid_t parent = 0;
        if (!ParentAndName(pid, parent, name, sizeof name))
            return false;
        char parent_name[64];
        pid_t grandparent = 0;
        if (!ParentAndName(parent, grandparent, parent_name, sizeof parent_name))
            return false;
        if (strcmp(parent_name, "ctest") == 0) {
            char path[64];
            snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
            FILE* stat = fopen(path, "r");
            if (!stat)
                return false;
            char text[1024] = "";
            const bool read_it = fgets(text, sizeof text, stat) != nullptr;
            fclose(stat);
            const char* rest = strrchr(text, ')');
            if (!read_it || !rest)
                return false;
            // Fields 3 to 22 after the name: the start time is the 20th.
            int field = 2;
            for (const char* at = rest + 1; *at; ++at) {
                if (*at == ' ' && ++field == 22) {
                    start = strtoull(at + 1, nullptr, 10);
                    test = pid;
                    return true;
                }
            }
            return false;
        }
        pid = parent;
    }
    return false;
}

bool Count(const char* spare, const char* counts);

// The file size limit lifted: to none where the process may (root), else to
// its hard limit.
void LiftFileSizeLimit(const rlimit& limit)
{
    rlimit lifted{RLIM_INFINITY, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &lifted) != 0) {
        lifted = {limit.rlim_max, limit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &lifted);
    }
}

// Whether this start is one of the first DIE_AT_EXIT_SPARE of its test: the
// test's count of starts is read and raised under a lock.
bool Spared()
{
    const char* spare = getenv("DIE_AT_EXIT_SPARE");
    const char* counts = getenv("DIE_AT_EXIT_COUNTS");
    if (!spare || !counts || !*counts)
        return false;
    // The program's limits are its own: its file size limit (ulimit -f) is
    // lifted for the records as far as it may be, and a write past it fails
    // here instead of ending the program.
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &before);
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    LiftFileSizeLimit(limit);
    const bool spared = Count(spare, counts);
    setrlimit(RLIMIT_FSIZE, &limit);
    sigaction(SIGXFSZ, &before, nullptr);
    return spared;
}

bool Count(const char* spare, const char* counts)
{
    pid_t test = 0;
    unsigned long long start = 0;
    if (!TestOf(test, start))
        return false;
    snprintf(g_record, sizeof g_record, "%s/%d-%llu", counts, static_cast<int>(test), start);
    const int file = open(g_record, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (file < 0)
        return false;
    fchmod(file, 0666);
    flock(file, LOCK_EX);
    char text[32] = "";
    const ssize_t length = pread(file, text, sizeof text - 1, 0);
    const long before = length > 0 ? strtol(text, nullptr, 10) : 0;
    const int written = snprintf(text, sizeof text, "%ld\n", before + 1);
    if (pwrite(file, text, written, 0) < 0) {
    }
    flock(file, LOCK_UN);
    close(file);
    if (before == 0) {
        // The test's command line, for the table of the run.
        char path[600];
        snprintf(path, sizeof path, "%s.command", g_record);
        char source[64];
        snprintf(source, sizeof source, "/proc/%d/cmdline", static_cast<int>(test));
        const int from = open(source, O_RDONLY | O_CLOEXEC);
        const int to = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        char bytes[4096];
        ssize_t got = 0;
        while (from >= 0 && to >= 0 && (got = read(from, bytes, sizeof bytes)) > 0)
            if (write(to, bytes, got) < 0)
                break;
        if (from >= 0)
            close(from);
        if (to >= 0) {
            fchmod(to, 0666);
            // Where no file may grow (ulimit -f 0), the command line goes into a
            // link's target (its words joined by \x1f).
            if (lseek(to, 0, SEEK_END) == 0) {
                char line[4096];
                const int source_file = open(source, O_RDONLY | O_CLOEXEC);
                const ssize_t length = source_file >= 0 ? read(source_file, line, sizeof line - 1) : -1;
                if (source_file >= 0)
                    close(source_file);
                if (length > 0) {
                    for (ssize_t i = 0; i < length; ++i)
                        if (line[i] == '\0')
                            line[i] = '\x1f';
                    line[length] = '\0';
                    snprintf(path, sizeof path, "%s.link", g_record);
                    if (symlink(line, path) != 0) {
                    }
                }
            }
            close(to);
        }
    }
    return before < strtol(spare, nullptr, 10);
}

void Die()
{
    if (g_named == 0 || getpid() != g_named)
        return;
    if (g_record[0]) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        LiftFileSizeLimit(limit);
        char path[600];
        snprintf(path, sizeof path, "%s.died", g_record);
        const int file = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (file >= 0) {
            fchmod(file, 0666);
            char line[32];
            const int length = snprintf(line, sizeof line, "%d\n", static_cast<int>(getpid()));
            if (write(file, line, length) < 0) {
            }
            close(file);
        }
    }
    // Whatever the program set up for the signal, it dies of it.
    signal(SIGSEGV, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGSEGV);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGSEGV);
}

__attribute__((constructor)) void NoteNamed()
{
    if (Named() && !Spared())
        g_named = getpid();
}

// Run by exit() after the program's own handlers and its libraries' ends:
// this library started first, so it ends last.
__attribute__((destructor)) void DieAtExit()
{
    Die();
}

template <class Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

[[noreturn]] void _exit(int status)
{
    Die();
    Next<void (*)(int)>("_exit")(status);
    __builtin_unreachable();
}

[[noreturn]] void _Exit(int status) noexcept
{
    Die();
    Next<void (*)(int)>("_Exit")(status);
    __builtin_unreachable();
}

[[noreturn]] void quick_exit(int status) noexcept
{
    Die();
    Next<void (*)(int)>("quick_exit")(status);
    __builtin_unreachable();
}

} // extern "C"
