// The application's crash dump: a child process that crashes on purpose.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "tests/support/test_app.h"
#include "vexo/crashdump.h"

namespace {

namespace fs = std::filesystem;

TEST(CrashDumpNames, TimeOfInstallationInUtc)
{
    // Each field takes two digits with a leading zero where needed, so March and day 5 become 0305
    // and the year 2024 becomes 24.
    EXPECT_EQ(vexo::crashdump::FileSuffix(1709647629), "-240305-140709.dmp"); // 5 March 2024, 14:07:09 UTC
}

class ApplicationCrash : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The threadsafe style starts the test program afresh for the child, which therefore runs
        // this SetUp again before it reaches the crashing statement.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The child inherits the variable and so shares the parent's folder. A name built from its
        // own process id would send the dump where the parent does not look.
        if (const char* inherited = std::getenv("VEXO_CRASH_TEST_FOLDER")) {
            data = inherited;
        } else {
            data = fs::temp_directory_path() / ("vexo-crash-test-" + std::to_string(::getpid()));
            ::setenv("VEXO_CRASH_TEST_FOLDER", data.c_str(), 1);
        }
        fs::create_directories(data);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    }
    void TearDown() override
    {
        // A child that exits inside the EXPECT_EXIT statement does not get here, so its dump
        // survives for the parent to examine.
        fs::remove_all(data);
        ::unsetenv("VEXO_CRASH_TEST_FOLDER");
    }
    fs::path data;
};

TEST_F(ApplicationCrash, FatalSignalWritesTheMinidumpIntoTheCaptionFolder)
{
    fs::create_directories(data / "Crash Test");
    const std::time_t before = std::time(nullptr);
    EXPECT_EXIT(
        {
            vexo_test::TestApplication app(vexo_test::TestParameters("Crash Test"));
            app.onUpdate = [](int frame) {
                if (frame == 3)
                    ::raise(SIGSEGV);
                return true;
            };
            app.Run();
        },
        ::testing::ExitedWithCode(255), "");
    const std::time_t after = std::time(nullptr);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(data / "Crash Test"))
        files.push_back(entry.path().filename());
    ASSERT_EQ(files.size(), 1u);
    bool named = false;
    // The crash happened in some second between the two readings, so each one is tried: with
    // before 100 and after 102, the suffixes for 100, 101 and 102 all count.
    for (std::time_t t = before; t <= after; ++t)
        named = named || files[0] == "minidump" + vexo::crashdump::FileSuffix(t);
    EXPECT_TRUE(named) << files[0];
    EXPECT_GT(fs::file_size(data / "Crash Test" / files[0]), 0u);
}

TEST_F(ApplicationCrash, NoCaptionFolderNoDump)
{
    EXPECT_EXIT(
        {
            vexo_test::TestApplication app(vexo_test::TestParameters("Missing Folder"));
            ::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(255), "");
    EXPECT_FALSE(fs::exists(data / "Missing Folder"));
}

} // namespace
