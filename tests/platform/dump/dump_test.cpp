// Crash dumps written by child processes that fail on purpose.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dump/dump.h"
#include "platform/win32/user.h"
#include "platform/win32/user_test_hooks.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CrashDump : public ::testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The death-test child runs this again in a new process: it finds the
        // parent's folder through the environment.
        if (const char* inherited = std::getenv("VEXO_DUMP_TEST_FOLDER")) {
            folder = inherited;
            deathChild = true;
        } else {
            folder = fs::temp_directory_path() / ("vexo-dump-test-" + std::to_string(::getpid()));
            ::setenv("VEXO_DUMP_TEST_FOLDER", folder.c_str(), 1);
        }
        fs::create_directories(folder);
        // The user's own folder, closed to others, as the data folder is.
        fs::permissions(folder, fs::perms::owner_all);
        settings.smallDumpPath = (folder / "minidump-1.dmp").string();
        settings.fullDumpPath = (folder / "fulldump-1.dmp").string();
        settings.question = L"Whoops! There's been an error. Do you want to generate a complete memory dump?";
        settings.caption = L"Fatal Error";
    }
    void TearDown() override
    {
        platform::dump::Release();
        fs::remove_all(folder);
        ::unsetenv("VEXO_DUMP_TEST_FOLDER");
    }

    fs::path folder;
    platform::dump::Settings settings;
    // This process is the death test's child, which runs the test again up
    // to its statement: what the parent planted is there already.
    bool deathChild = false;
};

// An exception that nothing catches (the death test catches what its
// statement throws, so it leaves through a noexcept function).
[[gnu::noinline]] void Throw()
{
    throw std::runtime_error("nobody catches this");
}

[[gnu::noinline]] void ThrowPastNoexcept() noexcept
{
    Throw();
}

[[gnu::noinline]] void WriteThroughNull(volatile int* target)
{
    *target = 1;
}

TEST_F(CrashDump, FatalSignalWritesTheSmallDumpOnlyAndEndsWithMinusOne)
{
    EXPECT_EXIT(
        {
            // Were a question asked, it would be answered yes.
            platform::win32_test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDYES; });
            platform::dump::Install(settings);
            WriteThroughNull(nullptr);
        },
        ::testing::ExitedWithCode(255),
        "^the program crashed \\(SIGSEGV\\): its crash dump is [^\n]*/minidump-1\\.dmp\n$");
    const std::string dump = ReadFile(settings.smallDumpPath);
    EXPECT_EQ(dump.rfind("VEXODUMP 1\nkind mini\nsignal 11 SIGSEGV\n", 0), 0u) << dump;
    EXPECT_NE(dump.find("\naddress 0x0000000000000000\n"), std::string::npos);
    EXPECT_NE(dump.find("\nthread "), std::string::npos);
    EXPECT_NE(dump.find("\nbacktrace "), std::string::npos);
    EXPECT_NE(dump.find("\nend\n"), std::string::npos);
    // No prompt inside a signal handler: the complete dump is not written.
    EXPECT_FALSE(fs::exists(settings.fullDumpPath));
}

TEST_F(CrashDump, UncaughtExceptionAsksAndYesAddsTheCompleteDump)
{
    const std::string marker = folder / "asked";
    EXPECT_EXIT(
        {
            platform::win32_test::SetMessageBoxHandler(
                [marker](const std::string& text, const std::string& caption, UINT type) {
                    // The small dump exists before the question is shown.
                    std::ofstream(marker) << text << "|" << caption << "|" << type << "|"
                                          << std::filesystem::exists(std::filesystem::path(marker).parent_path() /
                                                                     "minidump-1.dmp");
                    return IDYES;
                });
            platform::dump::Install(settings);
            ThrowPastNoexcept();
        },
        ::testing::ExitedWithCode(255), "");
    EXPECT_EQ(ReadFile(marker), "Whoops! There's been an error. Do you want to generate a complete memory "
                                "dump?|Fatal Error|20|1");
    const std::string small = ReadFile(settings.smallDumpPath);
    EXPECT_NE(small.find("kind mini\nsignal 0 none\nexception std::runtime_error\n"), std::string::npos) << small;
    const std::string full = ReadFile(settings.fullDumpPath);
    EXPECT_EQ(full.rfind("VEXODUMP 1\nkind full\n", 0), 0u);
    EXPECT_NE(full.find("\nmaps\n"), std::string::npos);
    EXPECT_NE(full.find("\nregion 0x"), std::string::npos);
}

TEST_F(CrashDump, AnsweringNoLeavesOnlyTheSmallDump)
{
    EXPECT_EXIT(
        {
            platform::win32_test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDNO; });
            platform::dump::Install(settings);
            ThrowPastNoexcept();
        },
        ::testing::ExitedWithCode(255), "");
    EXPECT_TRUE(fs::exists(settings.smallDumpPath));
    EXPECT_FALSE(fs::exists(settings.fullDumpPath));
}

TEST_F(CrashDump, MissingFolderWritesNothingButStillEnds)
{
    settings.smallDumpPath = (folder / "absent" / "minidump-1.dmp").string();
    EXPECT_EXIT(
        {
            platform::dump::Install(settings);
            ::raise(SIGFPE);
        },
        ::testing::ExitedWithCode(255),
        "^the program crashed \\(SIGFPE\\): no crash dump was written: the folder [^\n]*/absent does not exist\n$");
    EXPECT_FALSE(fs::exists(folder / "absent"));
}

TEST_F(CrashDump, ReleasedHandlerLeavesTheDefaultBehaviourAndOverlongPathsInstallNothing)
{
    EXPECT_EXIT(
        {
            platform::dump::Install(settings);
            platform::dump::Release();
            ::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_FALSE(fs::exists(settings.smallDumpPath));

    settings.smallDumpPath = "/tmp/" + std::string(5000, 'x');
    EXPECT_FALSE(platform::dump::Install(settings));
    EXPECT_FALSE(platform::dump::IsInstalled());
}

// Every dump file in the folder, by name.
std::vector<std::string> DumpFilesIn(const fs::path& where)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(where))
        names.push_back(entry.path().filename().string());
    return names;
}

// A link planted under the dump's own name (the name is known: the time of
// the start) leads nowhere: the dump is made new beside it, under a name no
// one could have guessed, and what the link points at stays as it was.
TEST_F(CrashDump, LinkPlantedUnderTheDumpsNameIsNeverFollowed)
{
    const fs::path precious = folder.parent_path() / (folder.filename().string() + "-precious.txt");
    if (!deathChild) {
        std::ofstream(precious) << "the player's own words";
        fs::create_symlink(precious, settings.smallDumpPath);
        fs::create_symlink(folder / "nowhere", settings.fullDumpPath);
    }
    EXPECT_EXIT(
        {
            platform::dump::Install(settings);
            ::raise(SIGBUS);
        },
        ::testing::ExitedWithCode(255),
        "^the program crashed \\(SIGBUS\\): its crash dump is [^\n]*/minidump-1-[0-9a-f]{16}\\.dmp\n$");
    EXPECT_EQ(ReadFile(precious), "the player's own words");
    fs::remove(precious);
    EXPECT_TRUE(fs::is_symlink(settings.smallDumpPath));
    std::vector<std::string> dumps;
    for (const std::string& name : DumpFilesIn(folder))
        if (name.rfind("minidump-1-", 0) == 0)
            dumps.push_back(name);
    ASSERT_EQ(dumps.size(), 1u);
    const fs::path dump = folder / dumps[0];
    EXPECT_FALSE(fs::is_symlink(dump));
    EXPECT_EQ(ReadFile(dump).rfind("VEXODUMP 1\nkind mini\nsignal 7 SIGBUS\n", 0), 0u);
    EXPECT_EQ(fs::status(dump).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(folder / "nowhere"));
}

// A data folder others may write to (XDG_DATA_HOME a folder of mode 1777):
// another user made the program's folder there first, full of links to the
// player's file. No dump goes there; the line says why.
TEST_F(CrashDump, FolderOfAnotherUserGetsNoDumpAndTheLineSaysWhy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const fs::path shared = folder / "shared";
    const fs::path precious = folder / "precious.txt";
    const fs::path theirs = shared / "TibboLumo";
    settings.smallDumpPath = (theirs / "minidump-1.dmp").string();
    settings.fullDumpPath = (theirs / "fulldump-1.dmp").string();
    if (!deathChild) {
        // The other user reaches the shared folder.
        fs::permissions(folder, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
        fs::create_directory(shared);
        ::chmod(shared.c_str(), 01777);
        std::ofstream(precious) << "the player's own words";
        // Planted by the other user, in a child that is that user.
        const pid_t planter = ::fork();
        ASSERT_GE(planter, 0);
        if (planter == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::mkdir(theirs.c_str(), 0777) != 0 ||
                ::chmod(theirs.c_str(), 0777) != 0 ||
                ::symlink(precious.c_str(), settings.smallDumpPath.c_str()) != 0 ||
                ::symlink(precious.c_str(), settings.fullDumpPath.c_str()) != 0)
                ::_exit(1);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(planter, &status, 0), planter);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the links could not be planted";
    }
    EXPECT_EXIT(
        {
            platform::dump::Install(settings);
            ::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(255),
        "^the program crashed \\(SIGSEGV\\): no crash dump was written: the folder [^\n]*/shared/TibboLumo "
        "belongs to another user\n$");
    EXPECT_EQ(ReadFile(precious), "the player's own words");
    EXPECT_EQ(DumpFilesIn(theirs).size(), 2u);
}

} // namespace
