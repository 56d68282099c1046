// What the profile's path names besides a plain file: a link is followed to
// a file of the user's own and saved there, never to another user's file or
// to a device; a FIFO or a file of gigabytes is kept aside as a damaged
// file, not a byte of it copied, and never waited for or read whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "sources/Game/Services/Profile.h"
#include "tests/support/peak_memory.h"
#include "tests/support/profile_support.h"
#include "tests/support/temp_folder.h"
#include "vexo/filesystem/binary_stream.h"

namespace {

using vexo_test::FileBytes;
using vexo_test::PeakMemory;

// A user the tests give files to (only root may).
constexpr uid_t kProfilePlaceOtherUser = 4242;

// The inode of what a path names, links not followed (0 when it names nothing).
ino_t ProfilePlaceInode(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::vector<std::string> ProfilePlaceNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ProfilePlaceTest : public testing::Test {
protected:
    ProfilePlaceTest() { m_dir.Write("data/levels/a.xml", vexo_test::LevelFileText("Air")); }

    std::unique_ptr<Profile> Make(const std::string& path)
    {
        auto profile = std::make_unique<Profile>(path, LevelManager({"a"}));
        profile->SetSaveOnDestroy(false);
        return profile;
    }
    // A saved profile at the path with the given hint count.
    void Saved(const std::string& path, std::int32_t bombHintCount)
    {
        auto profile = Make(path);
        profile->bombHintCount = bombHintCount;
        ASSERT_TRUE(profile->Save());
    }

    vexo_test::TempFolder m_dir;
    vexo_test::FolderResources m_resources{m_dir.path().string()};
};

TEST_F(ProfilePlaceTest, ALinkToAFileOfTheUsersOwnIsFollowedAndStaysALink)
{
    // The link in the data folder, the file in a folder elsewhere, reached
    // through a second link; the file keeps its permissions.
    const std::string path = m_dir / "data/tibbolumo/profile.dat";
    const std::string target = m_dir / "synced/mine.dat";
    Saved(target, 4);
    std::filesystem::permissions(target, std::filesystem::perms(0640));
    std::filesystem::create_directories(m_dir / "data/tibbolumo");
    std::filesystem::create_symlink("../synced/mine.dat", m_dir / "data/hop.dat");
    std::filesystem::create_symlink("../hop.dat", path);
    const ino_t before = ProfilePlaceInode(target);

    testing::internal::CaptureStderr();
    auto profile = Make(path);
    EXPECT_EQ(profile->bombHintCount, 4);
    profile->bombHintCount = 5;
    EXPECT_TRUE(profile->Save());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ(std::filesystem::read_symlink(path), "../hop.dat");
    EXPECT_EQ(std::filesystem::read_symlink(m_dir / "data/hop.dat"), "../synced/mine.dat");
    EXPECT_NE(ProfilePlaceInode(target), before) << "replaced as one step, by a new file";
    EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(target).permissions()) & 0777u, 0640u);
    EXPECT_EQ(Make(target)->bombHintCount, 5);
    EXPECT_EQ(ProfilePlaceNames(m_dir / "synced"), std::vector<std::string>{"mine.dat"});
    EXPECT_EQ(ProfilePlaceNames(m_dir / "data/tibbolumo"), std::vector<std::string>{"profile.dat"});

    // A link to a name still free in a folder of the user's own: the file
    // is made there.
    const std::string fresh = m_dir / "data/tibbolumo/fresh.dat";
    std::filesystem::create_symlink(m_dir / "synced/new.dat", fresh);
    auto newProfile = Make(fresh);
    EXPECT_EQ(newProfile->bombHintCount, 0);
    newProfile->bombHintCount = 6;
    EXPECT_TRUE(newProfile->Save());
    EXPECT_TRUE(std::filesystem::is_symlink(fresh));
    EXPECT_EQ(Make(m_dir / "synced/new.dat")->bombHintCount, 6);
}

TEST_F(ProfilePlaceTest, ALinkToAFileOfAnotherUserIsReadButNeverWritten)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const std::string path = m_dir / "mine/profile.dat";
    const std::string target = m_dir / "theirs/profile.dat";
    Saved(target, 7);
    ASSERT_EQ(chown(target.c_str(), kProfilePlaceOtherUser, kProfilePlaceOtherUser), 0);
    std::filesystem::permissions(target, std::filesystem::perms(0644));
    std::filesystem::create_directories(m_dir / "mine");
    std::filesystem::create_symlink(target, path);
    const std::string bytes = FileBytes(target);

    testing::internal::CaptureStderr();
    auto profile = Make(path);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "Profile " + path + " is a link to " + target +
                       ", a file of another user: the game plays on what it read of it, leaves the file as it is and "
                       "saves no progress\n");
    EXPECT_EQ(profile->bombHintCount, 7);
    profile->bombHintCount = 8;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(profile->Save());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "said once, when the profile was made";

    EXPECT_EQ(std::filesystem::read_symlink(path), target);
    EXPECT_EQ(FileBytes(target), bytes);
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kProfilePlaceOtherUser);
    EXPECT_EQ(ProfilePlaceNames(m_dir / "mine"), std::vector<std::string>{"profile.dat"});

    // A link made into the place of the user's own file after the load is
    // not written through either, and the save says so.
    const std::string own = m_dir / "own/profile.dat";
    Saved(own, 1);
    auto ownProfile = Make(own);
    std::filesystem::remove(own);
    std::filesystem::create_symlink(target, own);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ownProfile->Save());
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "Profile not saved to " + own + ": it is a link to " + target + ", a file of another user\n");
    EXPECT_EQ(FileBytes(target), bytes);

    // A link of another user's, even to a file of the user's own, is never
    // followed: a user may not make the user who runs the game write
    // anywhere else.
    const std::string planted = m_dir / "planted/profile.dat";
    const std::string mine = m_dir / "mine/precious.dat";
    m_dir.Write("mine/precious.dat", "not a profile");
    std::filesystem::create_directories(m_dir / "planted");
    std::filesystem::create_symlink(mine, planted);
    ASSERT_EQ(lchown(planted.c_str(), kProfilePlaceOtherUser, kProfilePlaceOtherUser), 0);
    testing::internal::CaptureStderr();
    auto plantedProfile = Make(planted);
    EXPECT_FALSE(plantedProfile->Save());
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "Profile " + planted + " is a link of another user, to " + mine +
                       ": the game plays on a fresh profile, leaves the file as it is and saves no progress\n");
    EXPECT_EQ(FileBytes(mine), "not a profile");
    EXPECT_TRUE(std::filesystem::is_symlink(planted));
}

TEST_F(ProfilePlaceTest, ALinkToADeviceIsNeitherReadNorCopiedNorReplaced)
{
    const std::string path = m_dir / "mine/profile.dat";
    std::filesystem::create_directories(m_dir / "mine");
    for (const char* device : {"/dev/zero", "/dev/null", "/dev/urandom"}) {
        SCOPED_TRACE(device);
        std::filesystem::remove(path);
        std::filesystem::create_symlink(device, path);
        const long before = PeakMemory();
        testing::internal::CaptureStderr();
        auto profile = Make(path);
        EXPECT_FALSE(profile->Save());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log, "Profile " + path + " is a link to " + device +
                           ", which is not a file: the game plays on a fresh profile, leaves the file as it is and "
                           "saves no progress\n");
        EXPECT_EQ(profile->name, "Player");
        EXPECT_EQ(std::filesystem::read_symlink(path), device);
        EXPECT_EQ(ProfilePlaceNames(m_dir / "mine"), std::vector<std::string>{"profile.dat"});
        EXPECT_LT(PeakMemory() - before, 16L << 20);
    }
}

TEST_F(ProfilePlaceTest, AFileLargerThanAnyProfileIsReadOnlyInPartAndKeptWithoutACopy)
{
    // A whole profile followed by a gigabyte of zeros (a sparse file: it
    // takes no room until someone copies it).
    const std::string path = m_dir / "data/profile.dat";
    Saved(path, 9);
    std::filesystem::resize_file(path, std::uintmax_t(1) << 30);
    const ino_t inode = ProfilePlaceInode(path);
    const long before = PeakMemory();
    auto profile = Make(path);
    EXPECT_LT(PeakMemory() - before, 16L << 20);
    EXPECT_EQ(profile->bombHintCount, 9) << "the fields at its start are taken";
    profile->bombHintCount = 10;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(profile->Save());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "Profile " + path + " was damaged: kept as " + path + ".bad\n");
    EXPECT_EQ(ProfilePlaceInode(path + ".bad"), inode) << "the file itself, under a second name";
    EXPECT_EQ(std::filesystem::file_size(path + ".bad"), std::uintmax_t(1) << 30);
    EXPECT_EQ(Make(path)->bombHintCount, 10);
}

TEST_F(ProfilePlaceTest, AFifoIsNoProfileAndIsKeptAsideAtTheFirstSave)
{
    const std::string path = m_dir / "data/profile.dat";
    std::filesystem::create_directories(m_dir / "data");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // No one writes to it: a load that opened it as a file would wait for ever.
    testing::internal::CaptureStderr();
    auto profile = Make(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(profile->name, "Player");
    profile->bombHintCount = 2;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(profile->Save());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Profile " + path + " is not a file: kept as " + path + ".bad\n");
    EXPECT_TRUE(std::filesystem::is_fifo(path + ".bad"));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(Make(path)->bombHintCount, 2);
}

} // namespace

// A profile that cannot be opened because the process may open no more
// files (ulimit -n) is no fault of the file: the line names the limit, and
// the file is neither written nor kept aside.
TEST_F(ProfilePlaceTest, AProfileNotOpenedForTheLimitOfOpenFilesNamesTheLimitAndStaysAsItIs)
{
    const std::string path = m_dir / "data/tibbolumo/profile.dat";
    Saved(path, 5);
    const std::string before = FileBytes(path);
    const std::string said = m_dir / "said.txt";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int out = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || dup2(out, 2) != 2)
            _exit(2);
        close(out);
        // The lowest free descriptor is the limit: the next open fails.
        const int free = dup(0);
        if (free < 0)
            _exit(2);
        close(free);
        rlimit given{};
        if (getrlimit(RLIMIT_NOFILE, &given) != 0)
            _exit(2);
        const rlimit limit{static_cast<rlim_t>(free), given.rlim_max};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            _exit(2);
        {
            auto profile = Make(path);
            profile->bombHintCount = 9;
            profile->Save();
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream file(said);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Profile " + path + " cannot be read (Too many open files): the process may open no more "
                        "files: its limit of open files (ulimit -n) is "),
              std::string::npos)
        << text;
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(ProfilePlaceNames(m_dir / "data/tibbolumo"), std::vector<std::string>{"profile.dat"});
}
