// The profile's save where another user, or another start, changes the way
// to it while it is saved: a link of another user put in the place of the
// profile's folder during a save, or flipped there and back a thousand
// times, is never written through; another user's file in the profile's
// place lends the saved one nothing; a save of a start whose folder was
// removed and made again by another start writes nothing there and ends at
// once. Another user is played by root with a link given to a user the
// password database does not know (only root may give one): skipped
// otherwise.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/process_start.h"
#include "sources/Game/Services/Profile.h"
#include "tests/support/profile_support.h"
#include "tests/support/temp_folder.h"
#include "vexo/filesystem/string.h"

namespace {

constexpr uid_t kProfileWaysStranger = 4243;

// What a folder and everything in it is: each entry's name, mode and owner
// (a file's bytes too); "" when it is not there.
std::string ProfileWaysSnapshot(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return std::string();
    std::string text = path + " " + std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + "\n";
    if (S_ISREG(info.st_mode))
        text += vexo_test::FileBytes(path);
    if (!S_ISDIR(info.st_mode))
        return text;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        text += ProfileWaysSnapshot(path + "/" + name);
    return text;
}

// Where the save hook plants the link: the profile's folder, moved aside,
// and root's folder the link leads to.
std::string g_profileWaysFolder;
std::string g_profileWaysMoved;
std::string g_profileWaysRoots;

void PlantALinkDuringTheSave(Profile&)
{
    if (rename(g_profileWaysFolder.c_str(), g_profileWaysMoved.c_str()) != 0 ||
        symlink(g_profileWaysRoots.c_str(), g_profileWaysFolder.c_str()) != 0 ||
        lchown(g_profileWaysFolder.c_str(), kProfileWaysStranger, kProfileWaysStranger) != 0)
        ADD_FAILURE() << "the link was not planted";
}

class ProfileWaysTest : public testing::Test {
protected:
    ProfileWaysTest()
    {
        m_dir.Write("data/levels/a.xml", vexo_test::LevelFileText("Air"));
        m_dir.Write("roots/kept", "root's own");
        chmod(m_roots.c_str(), 0755);
    }

    std::unique_ptr<Profile> Make(const std::string& path)
    {
        auto profile = std::make_unique<Profile>(path, LevelManager({"a"}));
        profile->SetSaveOnDestroy(false);
        return profile;
    }

    vexo_test::TempFolder m_dir;
    vexo_test::FolderResources m_resources{m_dir.path().string()};
    const std::string m_roots = m_dir / "roots";
};

// The profile's folder moved away during the save, another user's link to
// root's folder put in its place: the save ends in the folder it found, and
// root's folder stays as it was.
TEST_F(ProfileWaysTest, ALinkPlantedDuringASaveIsNeverWrittenThrough)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make a link of another user";
    const std::string path = m_dir / "home/tibbolumo/profile.dat";
    auto profile = Make(path);
    ASSERT_TRUE(profile->Save());
    const std::string before = ProfileWaysSnapshot(m_roots);
    g_profileWaysFolder = m_dir / "home/tibbolumo";
    g_profileWaysMoved = m_dir / "home/moved";
    g_profileWaysRoots = m_roots;
    profile->bombHintCount = 3;
    Profile::SetSaveHook(&PlantALinkDuringTheSave);
    testing::internal::CaptureStderr();
    const bool saved = profile->Save();
    const std::string log = testing::internal::GetCapturedStderr();
    Profile::SetSaveHook(nullptr);
    EXPECT_EQ(ProfileWaysSnapshot(m_roots), before) << log;
    EXPECT_TRUE(saved) << log;
    EXPECT_EQ(Make(m_dir / "home/moved/profile.dat")->bombHintCount, 3) << "saved where the save found its folder";
    EXPECT_TRUE(std::filesystem::is_symlink(g_profileWaysFolder));
    // The next save finds the link, and says so.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(profile->Save());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Profile not saved to " + path + ": it is reached through " + g_profileWaysFolder +
                  ", a link of another user\n");
    EXPECT_EQ(ProfileWaysSnapshot(m_roots), before);
}

// The profile's folder and another user's link to root's folder swapped
// (one step: RENAME_EXCHANGE) as fast as a thread can while the profile is
// saved, a thousand times and more: every save goes into the profile's own
// folder or is refused, and root's folder stays as it was.
TEST_F(ProfileWaysTest, AFolderSwappedWithAnotherUsersLinkIsNeverWrittenThrough)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make a link of another user";
    const std::string folder = m_dir / "home/tibbolumo";
    const std::string planted = m_dir / "home/planted";
    const std::string path = folder + "/profile.dat";
    auto profile = Make(path);
    ASSERT_TRUE(profile->Save());
    ASSERT_EQ(symlink(m_roots.c_str(), planted.c_str()), 0);
    ASSERT_EQ(lchown(planted.c_str(), kProfileWaysStranger, kProfileWaysStranger), 0);
    const std::string before = ProfileWaysSnapshot(m_roots);
    std::atomic<bool> done{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        while (!done.load())
            if (renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, planted.c_str(), RENAME_EXCHANGE) == 0)
                ++swaps;
    });
    int saved = 0;
    testing::internal::CaptureStderr();
    for (int round = 0; (round < 1000 || swaps.load() < 1000) && round < 100000; ++round) {
        profile->bombHintCount = round;
        saved += profile->Save();
    }
    done = true;
    swapper.join();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_GE(swaps.load(), 1000);
    EXPECT_EQ(ProfileWaysSnapshot(m_roots), before) << saved << " saves made";
    EXPECT_GT(saved, 0);
    // Every line is a refusal that names the link.
    for (std::size_t at = 0; at < log.size();) {
        const std::size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end - at);
        EXPECT_EQ(line, "Profile not saved to " + path + ": it is reached through " + folder +
                            ", a link of another user");
        at = end == std::string::npos ? log.size() : end + 1;
    }
}

// A profile.dat of another user's, open to all, left in the user's folder
// (one others could write to for a while): a save replaces it with the
// user's own file, private to the user; it lends the new one neither its
// owner nor its permissions.
TEST_F(ProfileWaysTest, AFileOfAnotherUserLendsTheSavedOneNothing)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const std::string path = m_dir / "home/tibbolumo/profile.dat";
    ASSERT_TRUE(Make(path)->Save());
    ASSERT_EQ(chown(path.c_str(), kProfileWaysStranger, kProfileWaysStranger), 0);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    auto profile = Make(path);
    profile->bombHintCount = 4;
    ASSERT_TRUE(profile->Save());
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, geteuid());
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Make(path)->bombHintCount, 4);
}

// A start whose data folder was removed while it ran, and made again by a
// later start that holds the lock there now: its save writes nothing in the
// later start's folder, waits for nothing, and says why. In a process of
// its own (a lock lost is lost for the process).
TEST_F(ProfileWaysTest, ASaveOfAStartWhoseFolderWentWritesNothingInTheNextOnes)
{
    const std::string data = m_dir / "data";
    auto& macros = vexo::filesystem::GetMacroTable();
    const std::string saved = macros.Get("%local_appdata%");
    macros.Set("%local_appdata%", data + "/TibboLumo");
    const std::string folder = data + "/TibboLumo/tibbolumo";
    const std::string name = "ProfileWaysTest-" + std::to_string(getpid());
    for (const bool byData : {true, false}) {
        SCOPED_TRACE(byData ? "the lock of the game's data" : "the lock of its folder");
        std::filesystem::remove_all(data);
        const std::string said = m_dir / "said.txt";
        const pid_t first = fork();
        ASSERT_GE(first, 0);
        if (first == 0) {
            const int out = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || dup2(out, 2) != 2)
                _exit(2);
            const auto lock = [&] {
                if (byData)
                    return std::make_unique<platform::win32::InstanceLock>(
                        name, platform::win32::GuardedData{data, "TibboLumo", "tibbolumo", "profile.dat"});
                return std::make_unique<platform::win32::InstanceLock>(name, folder);
            };
            auto held = lock();
            if (held->GetState() != platform::win32::InstanceLock::State::Held)
                _exit(3);
            auto profile = Make(Profile::GetFilePath());
            profile->bombHintCount = 5;
            std::filesystem::remove_all(data);
            int taken[2];
            if (pipe(taken) != 0)
                _exit(4);
            const pid_t later = fork();
            if (later == 0) {
                auto second = lock();
                if (second->GetState() != platform::win32::InstanceLock::State::Held || write(taken[1], "h", 1) != 1)
                    _exit(1);
                pause();
                _exit(0);
            }
            char word = 0;
            if (read(taken[0], &word, 1) != 1)
                _exit(5);
            const auto began = std::chrono::steady_clock::now();
            const bool wrote = profile->Save();
            const auto took = std::chrono::steady_clock::now() - began;
            // Written: more than the empty file the later start's lock made.
            std::error_code unknown;
            const bool there = std::filesystem::file_size(folder + "/profile.dat", unknown) > 0 && !unknown;
            kill(later, SIGKILL);
            int laterStatus = 0;
            if (waitpid(later, &laterStatus, 0) != later || !WIFSIGNALED(laterStatus) || WTERMSIG(laterStatus) != SIGKILL)
                _exit(8);
            if (wrote || there)
                _exit(6);
            _exit(took < std::chrono::seconds(2) ? 0 : 7);
        }
        int status = 0;
        ASSERT_EQ(waitpid(first, &status, 0), first);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "6: saved in the later start's folder; 7: the save waited; 8: the "
                                                 "later start ended before it was killed";
        const std::string log = vexo_test::FileBytes(said);
        EXPECT_NE(log.find("Profile not saved to " + folder + "/profile.dat: another start of the game plays on it now\n"),
                  std::string::npos)
            << log;
    }
    macros.Set("%local_appdata%", saved);
}

} // namespace
