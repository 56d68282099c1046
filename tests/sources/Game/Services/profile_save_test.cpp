// Saving the profile: a process killed at any moment of a save leaves the
// old file or the new one whole, and a save that cannot be made keeps the
// old file and says why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/file_sharing.h"
#include "platform/win32/process_start.h"
#include "sources/Game/Services/Profile.h"
#include "tests/support/profile_support.h"
#include "tests/support/temp_folder.h"
#include "vexo/filesystem/binary_stream.h"
#include "vexo/filesystem/string.h"

namespace {

using vexo_test::FileBytes;

// The names in a folder, sorted.
std::vector<std::string> ProfileSaveFolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
    // A fixed number of kills at random moments, however long they take on
    // a busy machine.
    constexpr int kRounds = 40;
    for (int rounds = 0; rounds < kRounds; ++rounds) {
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
    }
}

TEST_F(ProfileSaveTest, AFolderBlockedByAPlainFileKeepsTheOldFileAndSaysWhy)
{
    // The profile's folder is taken by a plain file.
    m_dir.Write("blocked", "old bytes");
    const std::string blockedPath = m_dir / "blocked/profile.dat";
    auto blocked = Make(blockedPath);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(blocked->Save());
    EXPECT_TRUE(blocked->SaveFailed());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(FileBytes(m_dir / "blocked"), "old bytes");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find(blockedPath), std::string::npos) << log;
    EXPECT_NE(log.find("Not a directory"), std::string::npos) << log;

    // No temporary can be made beside the file (its name would pass the
    // system's limit on the length of a file name): the old profile stays.
    const std::string longPath = m_dir / ("long/" + std::string(250, 'p'));
    auto longProfile = Make(longPath);
    m_dir.Write("long/" + std::string(250, 'p'), Bytes(*longProfile));
    const std::string longOld = FileBytes(longPath);
    longProfile->bombHintCount = 5;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(longProfile->Save());
    EXPECT_TRUE(longProfile->SaveFailed());
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(FileBytes(longPath), longOld);
    EXPECT_EQ(log, "Profile not saved to " + longPath + ": cannot create the temporary file: File name too long\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir / "long"), {}), 1);

    // A folder where an older build put its temporary stands in no save's
    // way, and stays.
    const std::string path = m_dir / "save/profile.dat";
    auto profile = Make(path);
    ASSERT_TRUE(profile->Save());
    std::filesystem::create_directories(path + ".tmp/inside");
    profile->bombHintCount = 5;
    ASSERT_TRUE(profile->Save());
    EXPECT_EQ(Make(path)->bombHintCount, 5);
    EXPECT_TRUE(std::filesystem::is_directory(path + ".tmp/inside"));

    // The file's own name is taken by a folder: the rename fails and the
    // temporary goes.
    std::filesystem::remove_all(path + ".tmp");
    std::filesystem::remove(path);
    std::filesystem::create_directories(path + "/inside");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(profile->Save());
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ProfileSaveFolderNames(m_dir / "save"), std::vector<std::string>{"profile.dat"});
    EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
    EXPECT_NE(log.find("rename"), std::string::npos) << log;

    // Once the way is clear the same profile saves.
    std::filesystem::remove_all(path);
    EXPECT_TRUE(profile->Save());
    EXPECT_EQ(Make(path)->bombHintCount, 5);
    EXPECT_EQ(ProfileSaveFolderNames(m_dir / "save"), std::vector<std::string>{"profile.dat"});
}

// A version-3 file named "Ann" with the three catalogue levels played.
std::string AnnsFile(std::int32_t version, std::int32_t nameLength, std::int32_t levelCount,
                     const std::string& after = "")
{
    vexo_test::ProfileBytes bytes;
    bytes.Int32(version).Int32(nameLength).Bytes("Ann").Uint8(0).Uint8(0).Uint8(1).Uint8(1).Int32(0).Uint8(0).Uint64(60);
    bytes.Int32(levelCount);
    for (int k = 0; k < 3; ++k)
        bytes.Level(0, 0, 0x17);
    return bytes.Uint8(255).Uint8(255).Int32(0).Int32(-1).Uint8(0).Bytes(after).str();
}

TEST_F(ProfileSaveTest, AProfileThatDidNotReadWholeIsKeptBeforeTheFirstSaveOverIt)
{
    const std::string path = m_dir / "keep/profile.dat";
    const struct {
        const char* name;
        std::string file;
        const char* kept; // the suffix of the copy, or none
    } cases[] = {
        {"whole", AnnsFile(3, 3, 3), nullptr},
        {"name length beyond the file", AnnsFile(3, 1 << 20, 3), ".bad"},
        {"negative name length", AnnsFile(3, -3, 3), ".bad"},
        {"level count beyond the file", AnnsFile(3, 3, 1000), ".bad"},
        {"cut inside the level block", AnnsFile(3, 3, 3).substr(0, 40), ".bad"},
        {"bytes after the last field", AnnsFile(3, 3, 3, "x"), ".bad"},
        {"a newer version", AnnsFile(7, 3, 3, "fields of version 7"), ".v7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_dir / "keep");
        m_dir.Write("keep/profile.dat", c.file);
        // An older copy of that name is replaced.
        if (c.kept)
            m_dir.Write(std::string("keep/profile.dat") + c.kept, "an older copy");
        auto profile = Make(path);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(profile->Save());
        std::string log = testing::internal::GetCapturedStderr();
        if (!c.kept) {
            EXPECT_EQ(log, "");
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir / "keep"), {}), 1);
            continue;
        }
        EXPECT_EQ(FileBytes(path + c.kept), c.file);
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(path + c.kept), std::string::npos) << log;
        // Kept once: the next save writes over the new file only.
        profile->bombHintCount = 9;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(profile->Save());
        log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log, "");
        EXPECT_EQ(FileBytes(path + c.kept), c.file);
        EXPECT_EQ(Make(path)->bombHintCount, 9);
    }
}

TEST_F(ProfileSaveTest, ADamagedProfileIsNotOverwrittenWhenItsCopyCannotBeMade)
{
    const std::string path = m_dir / "stuck/profile.dat";
    const std::string damaged = AnnsFile(3, 1 << 20, 3);
    m_dir.Write("stuck/profile.dat", damaged);
    // The copy's name is taken by a folder.
    std::filesystem::create_directories(path + ".bad/inside");
    auto profile = Make(path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(profile->Save());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(FileBytes(path), damaged);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find(path + ".bad"), std::string::npos) << log;
}

TEST_F(ProfileSaveTest, AStaleTemporaryFromAKilledSaveIsRemovedAtTheNextSave)
{
    const std::string path = m_dir / "stale/profile.dat";
    auto profile = Make(path);
    ASSERT_TRUE(profile->Save());
    // Killed saves left their temporaries: here a link to a file of someone
    // else's, which a save must neither write through nor leave behind, and
    // a temporary of the name a save gives it now. A folder of such a name
    // is no save's, nor a file whose name only looks like one.
    m_dir.Write("elsewhere", "not the profile's");
    std::filesystem::create_symlink(m_dir / "elsewhere", path + ".tmp");
    m_dir.Write("stale/profile.dat.tmp.0123abcd", "half a profile");
    std::filesystem::create_directories(path + ".tmp.89abcdef");
    m_dir.Write("stale/profile.dat.tmp.notours", "someone's");
    profile->bombHintCount = 3;
    ASSERT_TRUE(profile->Save());
    EXPECT_EQ(FileBytes(m_dir / "elsewhere"), "not the profile's");
    EXPECT_EQ(ProfileSaveFolderNames(m_dir / "stale"),
              (std::vector<std::string>{"profile.dat", "profile.dat.tmp.89abcdef", "profile.dat.tmp.notours"}));
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(Make(path)->bombHintCount, 3);
}

// A killed save that was keeping a damaged or newer profile aside leaves its
// second name behind ("profile.dat.bad.tmp"): the next save sweeps it, and
// one of a newer version's, but never a folder of such a name.
TEST_F(ProfileSaveTest, AKeptCopyThatAKilledSaveLeftHalfMadeIsSweptAtTheNextSave)
{
    const std::string path = m_dir / "kept/profile.dat";
    ASSERT_TRUE(Make(path)->Save());
    m_dir.Write("kept/profile.dat.bad.tmp", "a second name of a damaged profile");
    m_dir.Write("kept/profile.dat.v7.tmp", "a second name of a newer profile");
    m_dir.Write("elsewhere", "not the profile's");
    std::filesystem::create_directories(path + ".v8.tmp");
    m_dir.Write("kept/profile.dat.vx.tmp", "someone's");
    auto profile = Make(path);
    profile->bombHintCount = 2;
    ASSERT_TRUE(profile->Save());
    EXPECT_EQ(ProfileSaveFolderNames(m_dir / "kept"),
              (std::vector<std::string>{"profile.dat", "profile.dat.v8.tmp", "profile.dat.vx.tmp"}));
    EXPECT_EQ(Make(path)->bombHintCount, 2);
}

// A profile that no save can ever be written to is said when it is read,
// before the game is played, not only when the first save fails: a folder
// in its place, a name so long that the save's temporary beside it is too
// long for the system. Every save still fails, and says why. A path deeper
// than the system takes whole is no such profile: each step is taken from
// the folder before it, and it saves and reads back.
TEST_F(ProfileSaveTest, AProfileThatCanNeverBeSavedIsSaidAtTheStart)
{
    const std::string folder = m_dir / "folder/profile.dat";
    std::filesystem::create_directories(folder);
    const std::string longName = m_dir / ("named/" + std::string(250, 'p'));
    std::filesystem::create_directories(m_dir / "named");
    const struct {
        std::string path;
        std::string said;
    } cases[] = {
        {folder, "Profile " + folder + " is a folder: the game plays on a fresh profile, but no save of it can be made\n"},
        {longName, "Profile " + longName +
                       " has a name too long for the system to save it beside (File name too long): the game plays "
                       "on a fresh profile, but no save of it can be made\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 80));
        testing::internal::CaptureStderr();
        auto profile = Make(c.path);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(profile->Save());
        EXPECT_TRUE(profile->SaveFailed());
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    }
    // A profile that can be saved says nothing, however deep its folder.
    std::string deep = m_dir.path().string();
    while (deep.size() < 4200)
        deep += "/" + std::string(200, 'd');
    const std::string deepPath = deep + "/TibboLumo/tibbolumo/profile.dat";
    for (const std::string& path : {m_dir / "fine/profile.dat", deepPath}) {
        SCOPED_TRACE(path.substr(0, 80));
        testing::internal::CaptureStderr();
        auto profile = Make(path);
        profile->bombHintCount = 6;
        EXPECT_TRUE(profile->Save());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(Make(path)->bombHintCount, 6);
    }
}

TEST_F(ProfileSaveTest, ProcessesSavingAtTheSameMomentNeverMeetAndLeaveAWholeProfile)
{
    const std::string path = m_dir / "shared/profile.dat";
    ASSERT_TRUE(Make(path)->Save());
    // Three processes save 100 times each, all starting when the parent
    // closes the pipe; each one's stderr goes to a file of its own.
    constexpr int kSavers = 3;
    constexpr int kSaves = 100;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t savers[kSavers];
    for (int saver = 0; saver < kSavers; ++saver) {
        const std::string log = m_dir / ("saver" + std::to_string(saver) + ".log");
        savers[saver] = fork();
        ASSERT_GE(savers[saver], 0);
        if (savers[saver] == 0) {
            close(go[1]);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || dup2(out, 2) != 2)
                _exit(2);
            auto profile = Make(path);
            char word = 0;
            if (read(go[0], &word, 1) != 0)
                _exit(3);
            for (int save = 1; save <= kSaves; ++save) {
                profile->bombHintCount = saver * 1000 + save;
                if (!profile->Save())
                    _exit(1);
            }
            _exit(0);
        }
    }
    close(go[0]);
    close(go[1]);
    for (int saver = 0; saver < kSavers; ++saver) {
        int status = 0;
        ASSERT_EQ(waitpid(savers[saver], &status, 0), savers[saver]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "saver " << saver << ": " << status;
        EXPECT_EQ(FileBytes(m_dir / ("saver" + std::to_string(saver) + ".log")), "") << "saver " << saver;
    }
    // Whole: the bytes a save of what it holds writes, and the last save
    // of one of them; no temporary left.
    auto profile = Make(path);
    EXPECT_EQ(Bytes(*profile), FileBytes(path));
    EXPECT_EQ(profile->bombHintCount % 1000, kSaves);
    EXPECT_EQ(ProfileSaveFolderNames(m_dir / "shared"), std::vector<std::string>{"profile.dat"});
}

// The permission bits of a file (0777 part).
unsigned ProfileSaveMode(const std::string& path)
{
    return static_cast<unsigned>(std::filesystem::status(path).permissions()) & 0777u;
}

TEST_F(ProfileSaveTest, ANewProfileIsPrivateAnExistingOneKeepsItsModeAndAReadOnlyOneStays)
{
    // The file's mode before the save (-1: none yet), after it, and whether
    // the save replaces it.
    const struct {
        int before;
        unsigned after;
        bool saved;
    } cases[] = {{-1, 0600, true},   {0600, 0600, true},  {0640, 0640, true},
                 {0644, 0644, true}, {0444, 0444, false}, {0400, 0400, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        const std::string path = m_dir / ("mode" + std::to_string(c.before) + "/profile.dat");
        auto profile = Make(path);
        if (c.before >= 0) {
            ASSERT_TRUE(profile->Save());
            std::filesystem::permissions(path, static_cast<std::filesystem::perms>(c.before));
        }
        const std::string old = FileBytes(path);
        profile->bombHintCount = 9;
        testing::internal::CaptureStderr();
        EXPECT_EQ(profile->Save(), c.saved);
        // A file its user made read-only stays on purpose: no failed save.
        EXPECT_FALSE(profile->SaveFailed());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ProfileSaveMode(path), c.after);
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
        if (c.saved) {
            EXPECT_EQ(log, "");
            EXPECT_EQ(Make(path)->bombHintCount, 9);
        } else {
            EXPECT_EQ(FileBytes(path), old);
            EXPECT_EQ(log, "Profile not saved to " + path + ": the file is read-only\n");
        }
    }
}

// The profile's folder is the user's alone after a save: a new one, and one
// an earlier save left open to others to read (0755), which anyone could
// then lock and so hold up every save. A lock another user holds all the
// same (taken while the folder was open) is not waited for.
TEST_F(ProfileSaveTest, TheProfilesFolderIsPrivateAndAnotherUsersLockHoldsUpNoSave)
{
    const std::string fresh = m_dir / "fresh/profile.dat";
    const std::string opened = m_dir / "opened/profile.dat";
    std::filesystem::create_directories(m_dir / "opened");
    std::filesystem::permissions(m_dir / "opened", static_cast<std::filesystem::perms>(0755));
    for (const std::string& path : {fresh, opened}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(Make(path)->Save());
        struct stat info {};
        ASSERT_EQ(stat(std::filesystem::path(path).parent_path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
    if (geteuid() != 0)
        return; // only root can be another user too
    const std::string folder = m_dir / "opened";
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t stranger = fork();
    ASSERT_GE(stranger, 0);
    if (stranger == 0) {
        // Opened while it could be, then locked as another user.
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        char word = 0;
        if (fd < 0 || setgid(65534) != 0 || setuid(65534) != 0 || flock(fd, LOCK_EX) != 0 ||
            write(ready[1], "l", 1) != 1 || read(done[0], &word, 1) != 1)
            _exit(1);
        _exit(0);
    }
    char word = 0;
    ASSERT_EQ(read(ready[0], &word, 1), 1) << "the other user did not lock the folder";
    {
        // A wait this long for the other user would outlast the test.
        const platform::win32::FolderLock lock(folder, 3600 * 1000);
        EXPECT_FALSE(lock.IsHeld());
        EXPECT_TRUE(lock.IsHeldByAnotherUser());
    }
    auto profile = Make(opened);
    profile->bombHintCount = 4;
    EXPECT_TRUE(profile->Save());
    EXPECT_EQ(Make(opened)->bombHintCount, 4);
    ASSERT_EQ(write(done[1], "d", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(stranger, &status, 0), stranger);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        close(fd);
}

TEST_F(ProfileSaveTest, WithoutAFolderForTheUsersDataTheProfileIsNeitherReadNorWritten)
{
    // The machine names no such folder: no XDG_DATA_HOME, no HOME, no home
    // in the password database.
    auto& macros = vexo::filesystem::GetMacroTable();
    const std::string saved = macros.Get("%local_appdata%");
    macros.Set("%local_appdata%", "");
    testing::internal::CaptureStderr();
    auto profile = Make(Profile::GetFilePath());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "Profile not kept: no folder for the user's data (XDG_DATA_HOME and HOME unset, and no home in the "
                   "password database); progress is not saved\n");
    EXPECT_EQ(profile->GetPath(), "");
    EXPECT_EQ(profile->name, "Player");
    EXPECT_EQ(profile->levels.GetLevelProfile(1).levelType, 3) << "the level types still come from the level files";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(profile->Save());
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "") << "said once, when the profile was made";
    macros.Set("%local_appdata%", saved);
}

// A data folder whose name holds path words (XDG_DATA_HOME=".../x%app_path%y"):
// the profile is read and saved in that very folder, its name taken as it
// stands, and a tool's file is taken as it stands too.
TEST_F(ProfileSaveTest, AFolderNamedWithPathWordsIsTheFolderItNames)
{
    auto& macros = vexo::filesystem::GetMacroTable();
    const std::string saved = macros.Get("%local_appdata%");
    const std::string folder = m_dir / "x%app_path%y/p%local_appdata%q%temp_path%";
    macros.Set("%local_appdata%", folder);
    {
        auto profile = Make(Profile::GetFilePath());
        profile->bombHintCount = 7;
        EXPECT_TRUE(profile->Save());
    }
    EXPECT_EQ(ProfileSaveFolderNames(folder + "/tibbolumo"), std::vector<std::string>{"profile.dat"});
    EXPECT_EQ(ProfileSaveFolderNames(m_dir.path().string()), (std::vector<std::string>{"data", "x%app_path%y"}));
    EXPECT_EQ(Make(Profile::GetFilePath())->bombHintCount, 7);
    macros.Set("%local_appdata%", saved);

    const std::string file = m_dir / "%temp_path%%app_path%.dat";
    const auto asItStands = [&file] {
        auto profile = std::make_unique<Profile>(file, LevelManager({"a", "b", "c"}), Profile::PathText::AsItStands);
        profile->SetSaveOnDestroy(false);
        return profile;
    };
    auto profile = asItStands();
    profile->bombHintCount = 8;
    EXPECT_TRUE(profile->Save());
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(asItStands()->bombHintCount, 8);
}

// Under a file-size limit the save fails as on a full disk, without the
// process ending on SIGXFSZ: the old file stays, no temporary is left, one
// line says why.
TEST_F(ProfileSaveTest, AFileSizeLimitFailsTheSaveAndKeepsTheOldFile)
{
    const std::string path = m_dir / "limited/profile.dat";
    {
        auto profile = Make(path);
        profile->bombHintCount = 3;
        ASSERT_TRUE(profile->Save());
    }
    const std::string old = FileBytes(path);
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(output[0]);
        dup2(output[1], 2);
        platform::win32::IgnoreFileSizeLimitSignal();
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_FSIZE, &none) != 0)
            _exit(3);
        auto profile = Make(path);
        profile->bombHintCount = 4;
        _exit(profile->Save() ? 0 : 1);
    }
    close(output[1]);
    std::string log;
    char buffer[256];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
        log.append(buffer, static_cast<std::size_t>(n));
    close(output[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(log.rfind("Profile not saved to " + path + ": ", 0), 0u) << log;
    EXPECT_EQ(log.size() - log.rfind(": File too large\n"), sizeof ": File too large\n" - 1) << log;
    EXPECT_EQ(FileBytes(path), old);
    EXPECT_EQ(ProfileSaveFolderNames(m_dir / "limited"), std::vector<std::string>{"profile.dat"});
}

} // namespace

namespace {

// What the save hook of ProfileSaveTest.ASaveAskedForDuringASaveWaitsForIt
// saw: how many saves were past their lock at once, at most.
std::atomic<int> g_savesInside{0};
std::atomic<int> g_mostSavesInside{0};
std::atomic<int> g_savesEntered{0};
std::atomic<pid_t> g_secondSaver{0};

// Whether the thread waits in the kernel for a futex (a mutex held by
// another thread).
bool WaitsForAFutex(pid_t thread)
{
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long call = -1;
    return file >> call && call == SYS_futex;
}

void HoldFirstSave(Profile&)
{
    const int now = ++g_savesInside;
    int most = g_mostSavesInside.load();
    while (now > most && !g_mostSavesInside.compare_exchange_weak(most, now)) {}
    if (++g_savesEntered == 1) {
        // The first save stays here until the second one has come in beside
        // it, or waits for it in the kernel.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (g_savesEntered.load() < 2 && !(g_secondSaver.load() != 0 && WaitsForAFutex(g_secondSaver.load())) &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    --g_savesInside;
}

} // namespace

TEST_F(ProfileSaveTest, ASaveAskedForDuringASaveWaitsForItAndTheLaterStateIsKept)
{
    const std::string path = m_dir / "profile/profile.dat";
    auto profile = Make(path);
    profile->name = "earlier";
    g_savesInside = 0;
    g_mostSavesInside = 0;
    g_savesEntered = 0;
    g_secondSaver = 0;
    Profile::SetSaveHook(&HoldFirstSave);
    std::thread first([&] { EXPECT_TRUE(profile->Save()); });
    while (g_savesEntered.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The first save has made its bytes: the profile changes, and another
    // thread (as the end watch does) saves it.
    profile->name = "later";
    std::thread second([&] {
        g_secondSaver = static_cast<pid_t>(gettid());
        EXPECT_TRUE(profile->Save());
    });
    first.join();
    second.join();
    Profile::SetSaveHook(nullptr);
    EXPECT_EQ(g_mostSavesInside.load(), 1) << "two saves ran at once";
    EXPECT_EQ(g_savesEntered.load(), 2);
    auto again = Make(path);
    EXPECT_EQ(again->name, "later");
    EXPECT_EQ(FileBytes(path).size(), Bytes(*again).size());
}
