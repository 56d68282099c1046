// Saving the profile: a process killed at any moment of a save leaves the
// old file or the new one whole, and a save that cannot be made keeps the
// old file and says why.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "sources/Game/Profile.h"
#include "tests/support/profile_support.h"
#include "tests/support/temp_folder.h"
#include "vexo/filesystem/binary_stream.h"

namespace {

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProfileSaveTest : public testing::Test {
protected:
    ProfileSaveTest() { m_dir.Write("data/levels/a.xml", vexo_test::LevelFileText("Air")); }

    std::unique_ptr<Profile> Make(const std::string& path)
    {
        auto profile = std::make_unique<Profile>(path, LevelManager({"a", "b", "c"}));
        profile->SetSaveOnDestroy(false);
        return profile;
    }
    // The bytes a profile would be saved as.
    static std::string Bytes(Profile& profile)
    {
        vexo::serialization::MemoryBinaryStream stream;
        profile.Write(stream);
        return std::string(stream.GetBytes().begin(), stream.GetBytes().end());
    }

    vexo_test::TempFolder m_dir;
    vexo_test::FolderResources m_resources{m_dir.path().string()};
};

TEST_F(ProfileSaveTest, AProcessKilledWhileSavingAlwaysLeavesAWholeProfile)
{
    const std::string path = m_dir / "profile/profile.dat";
    {
        auto profile = Make(path);
        profile->name = std::string(3000, 'n'); // a save of more than one write block
        ASSERT_TRUE(profile->Save());
    }
    const std::size_t size = FileBytes(path).size();
    std::mt19937 random(20261213);
    std::int32_t last = 0;
    int rounds = 0;
    const auto start = std::chrono::steady_clock::now();
    while (rounds < 100 && std::chrono::steady_clock::now() - start < std::chrono::seconds(4)) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves in a loop until killed, one more hint each time; says
            // when the first save is done.
            close(ready[0]);
            auto profile = Make(path);
            for (bool first = true;; first = false) {
                ++profile->bombHintCount;
                profile->Save();
                if (first && write(ready[1], "s", 1) != 1)
                    _exit(1);
            }
        }
        close(ready[1]);
        char signal = 0;
        const bool saving = read(ready[0], &signal, 1) == 1;
        close(ready[0]);
        // Somewhere inside one of the next saves.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 6000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(saving) << "round " << rounds;
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << rounds;

        // Whole: the exact bytes a save of what it holds would write, and
        // at least the save the child reported.
        const std::string bytes = FileBytes(path);
        ASSERT_EQ(bytes.size(), size) << "round " << rounds;
        auto profile = Make(path);
        ASSERT_EQ(Bytes(*profile), bytes) << "round " << rounds;
        ASSERT_GT(profile->bombHintCount, last) << "round " << rounds;
        last = profile->bombHintCount;
        ++rounds;
    }
    EXPECT_GE(rounds, 10);
}

TEST_F(ProfileSaveTest, AFolderBlockedByAPlainFileKeepsTheOldFileAndSaysWhy)
{
    // The profile's folder is taken by a plain file.
    m_dir.Write("blocked", "old bytes");
    const std::string blockedPath = m_dir / "blocked/profile.dat";
    auto blocked = Make(blockedPath);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(blocked->Save());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(FileBytes(m_dir / "blocked"), "old bytes");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find(blockedPath), std::string::npos) << log;
    EXPECT_NE(log.find("Not a directory"), std::string::npos) << log;

    // The temporary's name is taken by a folder: the old profile stays.
    const std::string path = m_dir / "save/profile.dat";
    auto profile = Make(path);
    ASSERT_TRUE(profile->Save());
    const std::string old = FileBytes(path);
    std::filesystem::create_directories(path + ".tmp/inside");
    profile->bombHintCount = 5;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(profile->Save());
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(FileBytes(path), old);
    EXPECT_NE(log.find(path), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

    // The file's own name is taken by a folder: the rename fails and the
    // temporary goes.
    std::filesystem::remove_all(path + ".tmp");
    std::filesystem::remove(path);
    std::filesystem::create_directories(path + "/inside");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(profile->Save());
    log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
    EXPECT_NE(log.find("rename"), std::string::npos) << log;

    // Once the way is clear the same profile saves.
    std::filesystem::remove_all(path);
    EXPECT_TRUE(profile->Save());
    EXPECT_EQ(Make(path)->bombHintCount, 5);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

} // namespace
