// reaper COMMAND [ARGS...]
//
// Runs COMMAND as a child subreaper (PR_SET_CHILD_SUBREAPER): whatever
// COMMAND starts and leaves running, a grandchild whose parent ended or a
// program that went into the background, is given to this program instead of
// to init. SIGINT, SIGTERM and SIGHUP are passed on to COMMAND. Once COMMAND
// has ended, every process still running below this one after a short grace
// is listed on stderr, one line each:
//   reaper: left running: PID COMMAND-LINE
// and killed.
//
// While COMMAND runs (ctest), each child of it is a test: a process started
// while a test ran (below it, or given to this program meanwhile, when no
// other test ran then) that still runs two seconds after its test (every
// test that may have started it) has ended is named at once and killed:
//   reaper: left running after its test ended: PID COMMAND-LINE (the test: TEST-COMMAND-LINE)
// so that a leftover that ends before ctest does is seen too.
//
// Exit status: COMMAND's own (128 + the signal that ended it); 1 where
// COMMAND succeeded but a process was left running; 127 where it could not
// be started; 2 for a bad command line.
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

// The clock of the processes' start times (/proc/PID/stat, field 22): clock
// ticks since the system started.
unsigned long long Now()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const long tick = sysconf(_SC_CLK_TCK);
    return static_cast<unsigned long long>(now.tv_sec) * tick +
           static_cast<unsigned long long>(now.tv_nsec) / (1000000000ULL / tick);
}

// A process's start time and state, or false where it is gone.
bool StartAndState(pid_t pid, unsigned long long& start, char& state)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    rest >> state;
    for (int i = 4; i < 22 && rest >> field; ++i) {
    }
    return static_cast<bool>(rest >> start);
}

// The children of a process, of every thread of it (/proc/PID/task/TID/children).
std::vector<pid_t> Children(pid_t pid)
{
    std::vector<pid_t> children;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (!folder)
        return children;
    while (dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream file(tasks + "/" + entry->d_name + "/children");
        pid_t one = 0;
        while (file >> one)
            children.push_back(one);
    }
    closedir(folder);
    return children;
}

// The tests of a ctest run, the children of the command, and what each of
// them started: a process still running two seconds after every test that
// may have started it has ended is named, killed, and fails the run.
class TestWatch {
public:
    explicit TestWatch(pid_t command) : m_command(command) {}

    // One look at the processes below this one; true while nothing was left.
    void Look()
    {
        const unsigned long long now = Now();
        std::set<pid_t> live;
        for (const pid_t pid : Children(m_command)) {
            unsigned long long start = 0;
            char state = '?';
            if (!StartAndState(pid, start, state) || state == 'Z')
                continue;
            live.insert(pid);
            auto& test = m_tests[pid];
            if (test.start != start) {
                test = Test{start, 0, CommandLine(pid)};
            }
        }
        for (auto& [pid, test] : m_tests)
            if (test.ended == 0 && !live.count(pid))
                test.ended = now;
        // What each running test has started, below it.
        for (const pid_t test : live) {
            std::vector<pid_t> below = Children(test);
            while (!below.empty()) {
                const pid_t pid = below.back();
                below.pop_back();
                unsigned long long start = 0;
                char state = '?';
                if (!StartAndState(pid, start, state))
                    continue;
                m_owner[{pid, start}] = test;
                for (const pid_t child : Children(pid))
                    below.push_back(child);
            }
        }
        // What has been given to this process (its parent ended): below it,
        // beside the command.
        std::vector<pid_t> given;
        for (const pid_t pid : Children(getpid()))
            if (pid != m_command)
                given.push_back(pid);
        std::vector<std::pair<pid_t, unsigned long long>> left;
        while (!given.empty()) {
            const pid_t pid = given.back();
            given.pop_back();
            for (const pid_t child : Children(pid))
                given.push_back(child);
            unsigned long long start = 0;
            char state = '?';
            if (!StartAndState(pid, start, state) || state == 'Z' || m_named.count({pid, start}))
                continue;
            if (Outlived(pid, start, now))
                left.push_back({pid, start});
        }
        for (const auto& [pid, start] : left) {
            const auto owner = m_owner.find({pid, start});
            const std::string test =
                owner != m_owner.end() ? m_tests[owner->second].command : LastTestBefore(pid, start);
            std::fprintf(stderr, "reaper: left running after its test ended: %d %s (the test: %s)\n",
                         static_cast<int>(pid), CommandLine(pid).c_str(), test.c_str());
            m_named.insert({pid, start});
            kill(pid, SIGKILL);
            m_left = true;
        }
        std::fflush(stderr);
    }

    bool LeftSome() const { return m_left; }

private:
    struct Test {
        unsigned long long start = 0;
        unsigned long long ended = 0; // 0 while it runs
        std::string command;
    };

    // True when every test that may have started the process has ended two
    // seconds ago or more: its own, where it was seen below it, else each
    // test that ran when it started.
    bool Outlived(pid_t pid, unsigned long long start, unsigned long long now)
    {
        const unsigned long long grace = 2 * static_cast<unsigned long long>(sysconf(_SC_CLK_TCK));
        const auto owner = m_owner.find({pid, start});
        if (owner != m_owner.end()) {
            const Test& test = m_tests[owner->second];
            return test.ended != 0 && now >= test.ended + grace;
        }
        // Not seen below a test: any test that ran when it started may have
        // started it (one started before it: of a lower process id, as the
        // ids grow, and of an earlier start). Where none did, its test was
        // one too short to be seen, already gone: it counts from the first
        // look that found it.
        const auto first = m_first_seen.emplace(std::make_pair(pid, start), now).first->second;
        bool any = false;
        for (const auto& [test_pid, test] : m_tests) {
            if (test_pid > pid || test.start > start || (test.ended != 0 && test.ended < start))
                continue;
            any = true;
            if (test.ended == 0 || now < test.ended + grace)
                return false;
        }
        return any || now >= first + grace;
    }

    // The test that started last before the process, if any was seen.
    std::string LastTestBefore(pid_t pid, unsigned long long start)
    {
        const Test* last = nullptr;
        for (const auto& [test_pid, test] : m_tests)
            if (test_pid < pid && test.start <= start && (!last || test.start > last->start))
                last = &test;
        return last ? last->command : "one too short to be seen";
    }

    pid_t m_command;
    std::map<pid_t, Test> m_tests;
    std::map<std::pair<pid_t, unsigned long long>, pid_t> m_owner;
    std::map<std::pair<pid_t, unsigned long long>, unsigned long long> m_first_seen;
    std::set<std::pair<pid_t, unsigned long long>> m_named;
    bool m_left = false;
};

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

    // Other children (orphans given to this process) are reaped as they end;
    // the tests are watched twice a second.
    int status = 0;
    TestWatch watch(child);
    bool done = false;
    while (!done) {
        for (;;) {
            int ended = 0;
            const pid_t pid = waitpid(-1, &ended, WNOHANG);
            if (pid == child) {
                status = WIFEXITED(ended) ? WEXITSTATUS(ended) : 128 + WTERMSIG(ended);
                done = true;
                break;
            }
            if (pid == 0)
                break;
            if (pid < 0 && errno != EINTR) {
                status = 127;
                done = true;
                break;
            }
        }
        if (!done) {
            watch.Look();
            Pause(500);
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
        return status != 0 || !watch.LeftSome() ? status : 1;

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
