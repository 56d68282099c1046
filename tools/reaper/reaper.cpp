// reaper COMMAND [ARGS...]
//
// Runs COMMAND as a child subreaper (PR_SET_CHILD_SUBREAPER): whatever
// COMMAND starts and leaves running, a grandchild whose parent ended or a
// program that went into the background, is given to this program instead of
// to init. SIGINT, SIGTERM and SIGHUP are passed on to COMMAND. Once COMMAND
// has ended, every process still running below this one after a short grace
// is listed on stderr, one line each:
//   reaper: left running: PID COMMAND-LINE
// and killed. Exit status: COMMAND's own (128 + the signal that ended it);
// 1 where COMMAND succeeded but left a process running; 127 where it could
// not be started; 2 for a bad command line.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t g_child = 0;

void PassOn(int signal)
{
    if (g_child > 0)
        kill(g_child, signal);
}

struct Process {
    pid_t parent = 0;
    char state = '?';
};

// Every process of the system with its parent and state (/proc/PID/stat).
std::map<pid_t, Process> Processes()
{
    std::map<pid_t, Process> all;
    DIR* proc = opendir("/proc");
    if (!proc)
        return all;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // The name in parentheses may hold spaces and parentheses itself.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        Process process;
        rest >> process.state >> process.parent;
        if (rest)
            all[static_cast<pid_t>(pid)] = process;
    }
    closedir(proc);
    return all;
}

// The processes below this one: the live ones, or with the zombies too.
std::vector<pid_t> Descendants(bool withZombies = false)
{
    const auto all = Processes();
    std::set<pid_t> below{getpid()};
    bool grew = true;
    while (grew) {
        grew = false;
        for (const auto& [pid, process] : all)
            if (below.count(process.parent) && below.insert(pid).second)
                grew = true;
    }
    std::vector<pid_t> live;
    for (const pid_t pid : below)
        if (pid != getpid() && (withZombies || all.at(pid).state != 'Z'))
            live.push_back(pid);
    return live;
}

std::string CommandLine(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    for (char& c : text)
        if (c == '\0')
            c = ' ';
    if (text.empty()) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::getline(comm, text);
        text = "[" + text + "]";
    }
    return text;
}

void ReapEnded()
{
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

void Pause(long milliseconds)
{
    timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    nanosleep(&wait, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: reaper COMMAND [ARGS...]\n");
        return 2;
    }
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::fprintf(stderr, "reaper: cannot become a subreaper: %s\n", std::strerror(errno));
        return 2;
    }
    struct sigaction action {};
    action.sa_handler = PassOn;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // An ignored signal (nohup) stays ignored for the command too.
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        if (before.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }

    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "reaper: cannot start %s: %s\n", argv[1], std::strerror(errno));
        return 127;
    }
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::fprintf(stderr, "reaper: cannot start %s: %s\n", argv[1], std::strerror(errno));
        _exit(127);
    }
    g_child = child;

    // Other children (orphans given to this process) are reaped as they end.
    int status = 0;
    for (;;) {
        int ended = 0;
        const pid_t pid = waitpid(-1, &ended, 0);
        if (pid == child) {
            status = WIFEXITED(ended) ? WEXITSTATUS(ended) : 128 + WTERMSIG(ended);
            break;
        }
        if (pid < 0 && errno != EINTR) {
            status = 127;
            break;
        }
    }
    g_child = 0;

    // What ends by itself a moment after the command (a child on its way
    // out) is not left behind.
    std::vector<pid_t> left;
    for (int tries = 0; tries < 20; ++tries) {
        ReapEnded();
        left = Descendants();
        if (left.empty())
            break;
        Pause(100);
    }
    if (left.empty())
        return status;

    for (const pid_t pid : left)
        std::fprintf(stderr, "reaper: left running: %d %s\n", static_cast<int>(pid), CommandLine(pid).c_str());
    std::fprintf(stderr, "reaper: %zu process%s left running after %s ended, killed\n", left.size(),
                 left.size() == 1 ? "" : "es", argv[1]);
    std::fflush(stderr);
    // Killed and reaped until none is left: a killed parent's children come
    // here.
    for (int tries = 0; tries < 200; ++tries) {
        for (const pid_t pid : left)
            kill(pid, SIGKILL);
        ReapEnded();
        left = Descendants(true);
        if (left.empty())
            break;
        Pause(50);
    }
    return status != 0 ? status : 1;
}
