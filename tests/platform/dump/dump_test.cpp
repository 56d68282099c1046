// Crash dumps written by child processes that fail on purpose.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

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
        } else {
            folder = fs::temp_directory_path() / ("vexo-dump-test-" + std::to_string(::getpid()));
            ::setenv("VEXO_DUMP_TEST_FOLDER", folder.c_str(), 1);
        }
        fs::create_directories(folder);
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
        ::testing::ExitedWithCode(255), "");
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
        ::testing::ExitedWithCode(255), "");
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

} // namespace
