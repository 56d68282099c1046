// The software renderer's drawing threads fitted to a limit on the user's
// processes (display.h).
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/display.h"

namespace platform::win32 {

namespace {

// The tasks (processes and threads) that run as the real user id: what a
// limit on the user's processes (RLIMIT_NPROC) counts.
long CountUserTasks()
{
    const uid_t uid = getuid();
    long tasks = 0;
    DIR* proc = opendir("/proc");
    if (!proc)
        return -1;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string path = std::string("/proc/") + entry->d_name + "/status";
        std::FILE* status = std::fopen(path.c_str(), "r");
        if (!status)
            continue;
        char line[256];
        bool ours = false;
        while (std::fgets(line, sizeof line, status)) {
            unsigned long real = 0;
            long threads = 0;
            if (std::sscanf(line, "Uid: %lu", &real) == 1)
                ours = real == uid;
            else if (ours && std::sscanf(line, "Threads: %ld", &threads) == 1)
                tasks += threads;
        }
        std::fclose(status);
    }
    closedir(proc);
    return tasks;
}

} // namespace

int RendererThreadsFor(long processLimit, long userTasks, long processors)
{
    if (processLimit < 0)
        return -1;
    const long room = processLimit - userTasks - kRendererThreadReserve;
    if (room >= processors)
        return -1;
    return static_cast<int>(std::max(0L, room));
}

// Mesa's software renderer starts a thread per processor to draw with, and
// waits for ever for one it could not start. Under a limit on the user's
// processes that leaves no room for them all, it is told to start as many
// as fit (none: it draws on the calling thread), before its first context;
// a count the user chose stays.
void FitRendererThreads()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (std::getenv("LP_NUM_THREADS") || getuid() == 0)
        return; // root is not held to the limit
    rlimit limit{};
    if (getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return;
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    const long tasks = CountUserTasks();
    if (tasks < 0 || processors < 1)
        return;
    const int threads = RendererThreadsFor(static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 1L << 30)), tasks,
                                           processors);
    if (threads >= 0)
        setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
}

} // namespace platform::win32
