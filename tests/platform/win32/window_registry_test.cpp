// FindWindowA and SetForegroundWindow across processes: a window of another
// process counts while that process lives, by its class and title; a killed
// process's window never counts.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/process_start.h"
#include "platform/win32/user.h"
#include "platform/win32/user_test_hooks.h"

extern char** environ;

namespace {

// window_owner, which the build puts beside this test program
// (tests/platform/platform_tests.cmake).
std::string OwnerProgram()
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return "window_owner";
    const std::string path(self, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1) + "window_owner";
}

// One window_owner process, its output read line by line.
class Owner {
public:
    // With `more` arguments after the class and title, and the environment
    // changed by `settings` ("NAME=VALUE" replaces NAME's value).
    Owner(const std::string& className, const std::string& title, std::vector<std::string> more = {},
          const std::vector<std::string>& settings = {})
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        std::string program = OwnerProgram();
        std::string c = className, t = title;
        std::vector<char*> argv = {program.data(), c.data(), t.data()};
        for (std::string& word : more)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = settings;
        for (char** variable = environ; *variable; ++variable) {
            const std::string text = *variable;
            bool replaced = false;
            for (const std::string& setting : settings)
                replaced = replaced || text.compare(0, setting.find('=') + 1, setting, 0, setting.find('=') + 1) == 0;
            if (!replaced)
                environment.push_back(text);
        }
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        m_out = pipeFds[0];
    }
    ~Owner()
    {
        Kill();
        if (m_out >= 0)
            close(m_out);
    }

    // The next line printed, or "" when none comes in time.
    std::string NextLine(int milliseconds = 20000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            const std::size_t newline = m_buffer.find('\n');
            if (newline != std::string::npos) {
                std::string line = m_buffer.substr(0, newline);
                m_buffer.erase(0, newline + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::string();
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return std::string();
            char chunk[256];
            const ssize_t got = read(m_out, chunk, sizeof chunk);
            if (got <= 0)
                return std::string();
            m_buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }

    // SIGKILL: the process gets no chance to take its window away.
    void Kill()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

// Names no other process on the machine uses.
std::string Unique(const std::string& text)
{
    return text + "." + std::to_string(getpid());
}

TEST(WindowsAcrossProcesses, LiveWindowFoundByClassAndTitleAndRaised)
{
    const std::string cls = Unique("WindowOwner"), title = Unique("Owned");
    Owner owner(cls, title);
    ASSERT_TRUE(owner.Started());
    ASSERT_EQ(owner.NextLine().rfind("desktop ", 0), 0u);
    ASSERT_EQ(owner.NextLine(), "ready");

    HWND found = FindWindowA(cls.c_str(), title.c_str());
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(IsWindow(found));
    EXPECT_EQ(FindWindowA(cls.c_str(), nullptr), found);
    EXPECT_EQ(FindWindowA(nullptr, title.c_str()), found);
    // Both must match: the class of another title, the title of another class.
    EXPECT_EQ(FindWindowA(cls.c_str(), "Loading..."), nullptr);
    EXPECT_EQ(FindWindowA(Unique("OtherClass").c_str(), title.c_str()), nullptr);

    EXPECT_TRUE(SetForegroundWindow(found));
    EXPECT_EQ(owner.NextLine(), "raised");

    owner.Kill();
    EXPECT_FALSE(IsWindow(found));
    EXPECT_FALSE(SetForegroundWindow(found));
    EXPECT_EQ(FindWindowA(cls.c_str(), title.c_str()), nullptr);
}

TEST(WindowsAcrossProcesses, AnotherClassWithTheSameTitleDoesNotCount)
{
    const std::string title = Unique("TibboLumo");
    Owner owner(Unique("SomethingElse"), title);
    ASSERT_TRUE(owner.Started());
    owner.NextLine();
    ASSERT_EQ(owner.NextLine(), "ready");
    EXPECT_EQ(FindWindowA("vexo::WindowCreator.Win32", title.c_str()), nullptr);
    EXPECT_NE(FindWindowA(Unique("SomethingElse").c_str(), title.c_str()), nullptr);
}

TEST(WindowsAcrossProcesses, KilledProcessWindowNeverCounts)
{
    const std::string cls = Unique("Crashing"), title = Unique("Crashed");
    {
        Owner owner(cls, title);
        ASSERT_TRUE(owner.Started());
        owner.NextLine();
        ASSERT_EQ(owner.NextLine(), "ready");
        owner.Kill();
    }
    EXPECT_EQ(FindWindowA(cls.c_str(), title.c_str()), nullptr);
    // A new process with the same names counts again.
    Owner again(cls, title);
    again.NextLine();
    ASSERT_EQ(again.NextLine(), "ready");
    EXPECT_NE(FindWindowA(cls.c_str(), title.c_str()), nullptr);
}

TEST(WindowsAcrossProcesses, OwnWindowsComeFirstAndFollowTheirTitle)
{
    const std::string cls = Unique("Own");
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); };
    windowClass.lpszClassName = cls.c_str();
    ASSERT_TRUE(RegisterClassA(&windowClass));
    HWND window = CreateWindowExA(0, cls.c_str(), "Loading...", WS_OVERLAPPEDWINDOW, 0, 0, 32, 32, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindWindowA(cls.c_str(), "Loading..."), window);
    SetWindowTextA(window, "Renamed");
    EXPECT_EQ(FindWindowA(cls.c_str(), "Loading..."), nullptr);
    EXPECT_EQ(FindWindowA(cls.c_str(), "Renamed"), window);
    EXPECT_TRUE(SetForegroundWindow(window));
    DestroyWindow(window);
    EXPECT_EQ(FindWindowA(cls.c_str(), "Renamed"), nullptr);
    UnregisterClassA(cls.c_str(), nullptr);
}

// A process started with other surroundings (another XDG_RUNTIME_DIR, or
// none) publishes its windows elsewhere: a start that finds the instance
// lock of the data they share taken learns from the holder's note where,
// and finds and raises its window there.
TEST(WindowsAcrossProcesses, TheInstanceLocksHolderIsFoundWhereverItPublishes)
{
    char base[] = "/tmp/instance-holder-test.XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const std::string data = std::string(base) + "/data/App", run = std::string(base) + "/run";
    ASSERT_EQ(mkdir(run.c_str(), 0700), 0);
    const std::string cls = Unique("Holder"), title = Unique("Held"), lockName = Unique("HolderLock");
    {
        Owner owner(cls, title, {lockName, data}, {"XDG_RUNTIME_DIR=" + run});
        ASSERT_TRUE(owner.Started());
        ASSERT_EQ(owner.NextLine().rfind("desktop ", 0), 0u);
        ASSERT_EQ(owner.NextLine(), "locked");
        ASSERT_EQ(owner.NextLine(), "ready");
        // Not where this process publishes its own.
        EXPECT_EQ(FindWindowA(cls.c_str(), title.c_str()), nullptr);

        platform::win32::InstanceLock lock(lockName, data);
        ASSERT_EQ(lock.GetState(), platform::win32::InstanceLock::State::Taken);
        EXPECT_EQ(lock.GetFolder(), data + "/");
        const platform::win32::InstanceLock::Holder holder = lock.GetHolder();
        EXPECT_EQ(holder.process, owner.Pid());
        EXPECT_EQ(holder.windows, run + "/vexo-windows/");
        EXPECT_FALSE(holder.unpublished);
        HWND found = FindWindowA(cls.c_str(), title.c_str());
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(SetForegroundWindow(found));
        EXPECT_EQ(owner.NextLine(), "raised");
        // The folder of the data is the user's alone.
        struct stat info {};
        ASSERT_EQ(stat(data.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        ASSERT_EQ(lstat((data + "/" + lockName + ".lock").c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
    }
    std::system(("rm -rf '" + std::string(base) + "'").c_str());
}

// One game per user and profile: a process that holds the instance lock of
// other data (another profile) finds no window of the process that holds
// the lock of the first, though both publish in the same folder; a process
// that finds that lock taken finds it and raises it.
TEST(WindowsAcrossProcesses, OnlyTheWindowsOfTheSameDataAreFound)
{
    char base[] = "/tmp/instance-key-test.XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const std::string first = std::string(base) + "/first/App", second = std::string(base) + "/second/App";
    const std::string cls = Unique("Profiled"), title = Unique("Profiled"), lockName = Unique("ProfileLock");
    {
        Owner owner(cls, title, {lockName, first});
        ASSERT_TRUE(owner.Started());
        ASSERT_EQ(owner.NextLine().rfind("desktop ", 0), 0u);
        ASSERT_EQ(owner.NextLine(), "locked");
        ASSERT_EQ(owner.NextLine(), "ready");
        {
            platform::win32::InstanceLock other(lockName, second);
            ASSERT_EQ(other.GetState(), platform::win32::InstanceLock::State::Held);
            EXPECT_EQ(FindWindowA(cls.c_str(), title.c_str()), nullptr);
        }
        {
            platform::win32::InstanceLock same(lockName, first);
            ASSERT_EQ(same.GetState(), platform::win32::InstanceLock::State::Taken);
            same.GetHolder();
            HWND found = FindWindowA(cls.c_str(), title.c_str());
            ASSERT_NE(found, nullptr);
            EXPECT_TRUE(SetForegroundWindow(found));
            EXPECT_EQ(owner.NextLine(), "raised");
        }
    }
    std::system(("rm -rf '" + std::string(base) + "'").c_str());
}

TEST(WindowsAcrossProcesses, DesktopSizeKnownBeforeAnyWindow)
{
    platform::win32_test::SetDesktopSize(0, 0);
    RECT desktop{0, 0, 0, 0};
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    Owner owner(Unique("Desktop"), Unique("Desktop"));
    ASSERT_TRUE(owner.Started());
    EXPECT_EQ(owner.NextLine(), "desktop " + std::to_string(desktop.right) + " " + std::to_string(desktop.bottom));
    EXPECT_GT(desktop.right, 0);
    EXPECT_GT(desktop.bottom, 0);
}

} // namespace
