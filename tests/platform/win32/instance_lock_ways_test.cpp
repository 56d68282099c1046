// The instance lock and the folder of the published windows where another
// user plays with the way to them: a link of theirs put on the way at any
// moment never makes, locks or changes a folder where it leads; a lock
// whose folder is removed under it knows it, whatever another user's
// process locks there. Another
// user is played by root with files given to a user the password database
// does not know (only root may give them): skipped otherwise.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/private/window_registry.h"
#include "platform/win32/process_start.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::win32::InstanceLock;

constexpr uid_t kLockWaysStranger = 4243;

// What a folder and everything in it is: each entry's name, mode and owner
// (a file's bytes too); "" when it is not there.
std::string LockWaysSnapshot(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return std::string();
    std::string text = path + " " + std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + "\n";
    if (S_ISREG(info.st_mode)) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        char buffer[256];
        std::size_t got = 0;
        while (file && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, got);
        if (file)
            std::fclose(file);
    }
    if (!S_ISDIR(info.st_mode))
        return text;
    std::vector<std::string> names;
    if (DIR* folder = opendir(path.c_str())) {
        while (dirent* entry = readdir(folder))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(folder);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        text += LockWaysSnapshot(path + "/" + name);
    return text;
}

// Root's folder that others may read, holding a file, and another user's
// link to it, aside; the folder the flipped name lies in, another user's
// to write (sticky, as /tmp).
struct LockWaysStage {
    explicit LockWaysStage(const vexo_test::TempFolder& dir)
        : roots(dir / "roots"), aside(dir / "aside"), shared(dir / "shared")
    {
        dir.Write("roots/kept", "root's own");
        chmod(roots.c_str(), 0755);
        ready = symlink(roots.c_str(), aside.c_str()) == 0 &&
                lchown(aside.c_str(), kLockWaysStranger, kLockWaysStranger) == 0 && mkdir(shared.c_str(), 0700) == 0 &&
                chmod(shared.c_str(), 01777) == 0;
    }
    std::string roots;
    std::string aside;
    std::string shared;
    bool ready = false;
};

// Flips `name` between nothing and the stage's link, as fast as it can,
// until `done`: counts the flips.
std::thread LockWaysFlipper(const LockWaysStage& stage, const std::string& name, std::atomic<bool>& done,
                            std::atomic<long>& flips)
{
    return std::thread([&stage, name, &done, &flips] {
        while (!done.load()) {
            if (rename(stage.aside.c_str(), name.c_str()) == 0) {
                ++flips;
                rename(name.c_str(), stage.aside.c_str());
            }
        }
    });
}

// A lock's name of this test's own, and the lock files taken under it in the
// user's folder of windows (where a lock whose way passes another user's link
// lies) removed when the test ends: that folder outlives the test.
struct LockWaysName {
    const std::string name = "InstanceLockWays-" + std::to_string(getpid());
    ~LockWaysName()
    {
        std::vector<std::string> folders{"/tmp/vexo-windows-" + std::to_string(getuid())};
        if (const char* runtime = getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
            folders.push_back(std::string(runtime) + "/vexo-windows");
        for (const std::string& folder : folders) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
                const std::string file = entry.path().filename().string();
                if (file.starts_with(name + ".") || file.starts_with(name + "-"))
                    std::filesystem::remove(entry.path(), error);
            }
        }
    }
};

// Removes what the program made at the flipped name (a folder), so that the
// name can be flipped again.
void LockWaysClear(const std::string& name)
{
    struct stat info {};
    if (lstat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        std::filesystem::remove_all(name);
}

// The application's folder of the data flipped between nothing and another
// user's link to root's folder while instance locks are taken, a thousand
// times, by the program's data and by the folder given: root's folder is
// never made in, locked or made private.
TEST(InstanceLockWays, ANameFlippedToAnotherUsersLinkNeverTakesTheLockElsewhere)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make a link of another user";
    vexo_test::TempFolder dir;
    const LockWaysStage stage(dir);
    ASSERT_TRUE(stage.ready);
    const std::string before = LockWaysSnapshot(stage.roots);
    const std::string application = stage.shared + "/TibboLumo";
    const LockWaysName lockName;
    const std::string& name = lockName.name;
    std::atomic<bool> done{false};
    std::atomic<long> flips{0};
    std::thread flipper = LockWaysFlipper(stage, application, done, flips);
    int held = 0;
    for (int round = 0; (round < 1000 || flips.load() < 1000) && round < 200000; ++round) {
        {
            platform::win32::GuardedData data{stage.shared, "TibboLumo", "tibbolumo", "profile.dat"};
            InstanceLock byData(name, data);
            held += byData.GetState() == InstanceLock::State::Held;
        }
        LockWaysClear(application);
        {
            InstanceLock byFolder(name, application + "/tibbolumo");
            held += byFolder.GetState() == InstanceLock::State::Held;
        }
        LockWaysClear(application);
    }
    done = true;
    flipper.join();
    EXPECT_GE(flips.load(), 1000);
    EXPECT_EQ(LockWaysSnapshot(stage.roots), before) << held << " locks held";
}

// The folder of the published windows in the user's data folder, whose
// name another user flips to a link of theirs: never made where it leads.
TEST(InstanceLockWays, TheFolderOfTheWindowsIsNeverMadeThroughAnotherUsersLink)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make a link of another user";
    vexo_test::TempFolder dir;
    const LockWaysStage stage(dir);
    ASSERT_TRUE(stage.ready);
    const std::string before = LockWaysSnapshot(stage.roots);
    const std::string share = stage.shared + "/share";
    // Planted before: refused, said.
    ASSERT_EQ(rename(stage.aside.c_str(), share.c_str()), 0);
    std::string refusal;
    EXPECT_LT(platform::win32::registry::OpenPrivateFolder(share + "/vexo-windows-host", refusal), 0);
    EXPECT_EQ(refusal, "it is reached through " + share + ", a link of another user");
    ASSERT_EQ(rename(share.c_str(), stage.aside.c_str()), 0);
    // Flipped while it is made.
    std::atomic<bool> done{false};
    std::atomic<long> flips{0};
    std::thread flipper = LockWaysFlipper(stage, share, done, flips);
    int opened = 0;
    for (int round = 0; (round < 1000 || flips.load() < 1000) && round < 200000; ++round) {
        const int fd = platform::win32::registry::OpenPrivateFolder(share + "/vexo-windows-host", refusal, false, true);
        if (fd >= 0) {
            ++opened;
            close(fd);
        }
        LockWaysClear(share);
    }
    done = true;
    flipper.join();
    EXPECT_GE(flips.load(), 1000);
    EXPECT_EQ(LockWaysSnapshot(stage.roots), before) << opened << " folders opened";
}

// A lock whose folder another user's process holds locked (that user could
// read it) is had all the same; the folder removed under it, it is made
// again and the lock taken anew there, so that a later start finds it
// taken; removed again and taken by another start first, it says that it
// is lost. Each in a process of its own (a lock lost is lost for the
// process).
TEST(InstanceLockWays, ALockKnowsWhenItsFolderWentWhateverAnotherUserLocks)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can act as another user";
    vexo_test::TempFolder dir;
    const std::string data = dir / "data/App";
    std::filesystem::create_directories(data);
    chmod(data.c_str(), 0755);
    const LockWaysName lockName;
    const std::string& name = lockName.name;
    // The other user's process: locks the folder, opened while it could.
    int locked[2];
    ASSERT_EQ(pipe(locked), 0);
    const pid_t stranger = fork();
    ASSERT_GE(stranger, 0);
    if (stranger == 0) {
        const int fd = open(data.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || setgid(kLockWaysStranger) != 0 || setuid(kLockWaysStranger) != 0 || flock(fd, LOCK_EX) != 0 ||
            write(locked[1], "l", 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    char word = 0;
    ASSERT_EQ(read(locked[0], &word, 1), 1);
    // A start that holds nothing for long: whether it finds the lock taken.
    const auto later = [&] {
        const pid_t child = fork();
        if (child == 0) {
            InstanceLock second(name, data);
            _exit(second.GetState() == InstanceLock::State::Taken ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        InstanceLock held(name, data);
        if (held.GetState() != InstanceLock::State::Held)
            _exit(10);
        if (!later())
            _exit(11);
        // Removed: made again at the next look, the lock taken there.
        std::filesystem::remove_all(dir / "data");
        if (!held.Keep() || !std::filesystem::is_directory(data))
            _exit(12);
        if (!later())
            _exit(13);
        // Removed, and another start holds it first: lost, and said.
        std::filesystem::remove_all(dir / "data");
        int taken[2];
        if (pipe(taken) != 0)
            _exit(14);
        const pid_t other = fork();
        if (other == 0) {
            InstanceLock second(name, data);
            if (second.GetState() != InstanceLock::State::Held || write(taken[1], "h", 1) != 1)
                _exit(1);
            pause();
            _exit(0);
        }
        char got = 0;
        const bool otherHolds = read(taken[0], &got, 1) == 1;
        const bool kept = held.Keep();
        kill(other, SIGKILL);
        int otherStatus = 0;
        if (waitpid(other, &otherStatus, 0) != other || !WIFSIGNALED(otherStatus) || WTERMSIG(otherStatus) != SIGKILL)
            _exit(17);
        if (!otherHolds)
            _exit(15);
        if (kept || !InstanceLock::IsLost() || InstanceLock::GetLostReason() != "another start of the game plays on it now")
            _exit(16);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    kill(stranger, SIGKILL);
    int strangerStatus = 0;
    ASSERT_EQ(waitpid(stranger, &strangerStatus, 0), stranger);
    EXPECT_TRUE(WIFSIGNALED(strangerStatus) && WTERMSIG(strangerStatus) == SIGKILL)
        << "the other user's process ended before it was killed: " << strangerStatus;
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: not held; 11: a later start took it; 12: not kept; 13: a later start "
                                         "took it after its folder went; 14, 15: no other start; 16: not lost; "
                                         "17: the other start ended before it was killed";
    close(locked[0]);
    close(locked[1]);
}

} // namespace
