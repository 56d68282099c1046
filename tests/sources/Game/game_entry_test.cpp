// The entry point's rules that need no window: the window size chosen from
// the game file and the design camera, the error text and who sees the box.
#include "sources/Game/GameEntry.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/user.h"
#include "platform/win32/user_test_hooks.h"
#include "sources/Game/ResourceLayout.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tree_paths.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"

namespace {

using game_entry::ChooseWindowSize;

// VEXO_QUIT_AFTER_FRAMES takes a whole positive number of frames and
// nothing else; a refused value is said, never taken as no limit or as the
// digits it starts with.
TEST(GameEntry, TheFrameLimitIsAWholePositiveNumberOrRefused)
{
    const struct {
        const char* text;
        bool taken;
        // Expected in frames after the call. Unset and refused texts both leave 0 there, so the
        // return value and the error text are what tell "no limit" from a refusal.
        long frames;
    } cases[] = {
        {nullptr, true, 0}, {"1", true, 1}, {"3000", true, 3000}, {"007", true, 7},
        {"abc", false, 0},  {"-5", false, 0}, {"0", false, 0},      {"", false, 0},
        {"1e2", false, 0},  {"100abc", false, 0}, {" 5", false, 0}, {"5 ", false, 0},
        {"+5", false, 0},   {"99999999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        // Null stands for an unset variable and gets its own label, which keeps it apart from the
        // empty string and keeps a null pointer out of std::string.
        const std::string label = c.text ? std::string("\"") + c.text + "\"" : "unset";
        // No row expects -1, so a parser that returned without writing its result, on a refusal
        // too, fails the check below.
        long frames = -1;
        std::string error;
        EXPECT_EQ(game_entry::ParseFrameLimit(c.text, frames, error), c.taken) << label;
        EXPECT_EQ(frames, c.frames) << label;
        if (c.taken) {
            EXPECT_EQ(error, "") << label;
        } else {
            // rfind with position 0 can match only at the start, so this is a prefix test. Adding
            // c.text is sound because the one null row is a taken one and never gets here.
            EXPECT_EQ(error.rfind(std::string("VEXO_QUIT_AFTER_FRAMES=\"") + c.text + "\" is ", 0), 0u) << error;
        }
    }
    // The loop checks how a refusal begins; one whole message is pinned here, the reason after "is
    // " included.
    long frames = 0;
    std::string error;
    game_entry::ParseFrameLimit("abc", frames, error);
    EXPECT_EQ(error, "VEXO_QUIT_AFTER_FRAMES=\"abc\" is not a whole positive number of frames");
}

// VEXO_INSTANCE_WAIT_SECONDS and VEXO_START_WAIT_SECONDS, by the same rules,
// up to a day; unset is the usual minute.
TEST(GameEntry, TheInstanceAndStartWaitsAreWholePositiveNumbersOfSecondsOrRefused)
{
    // Both parsers have the same signature, so one table of texts runs through each, and the
    // variable's name is what the messages must differ in.
    const struct {
        const char* variable;
        bool (*parse)(const char*, int&, std::string&);
    } waits[] = {
        {"VEXO_INSTANCE_WAIT_SECONDS", &game_entry::ParseInstanceWait},
        {"VEXO_START_WAIT_SECONDS", &game_entry::ParseStartWait},
    };
    const struct {
        const char* text;
        bool taken;
        // A refusal leaves the default of 60 here, not 0. The limit is inclusive: 86400 is 24 * 60
        // * 60 and is taken, 86401 is the first value refused.
        int seconds;
    } cases[] = {
        {nullptr, true, 60}, {"1", true, 1},       {"86400", true, 86400}, {"86401", false, 60},
        {"0", false, 60},    {"-1", false, 60},    {"2s", false, 60},      {"", false, 60},
        {" 5", false, 60},   {"99999999999999999999", false, 60},
    };
    for (const auto& wait : waits) {
        for (const auto& c : cases) {
            const std::string label =
                std::string(wait.variable) + ": " + (c.text ? std::string("\"") + c.text + "\"" : "unset");
            int seconds = -1;
            std::string error;
            EXPECT_EQ(wait.parse(c.text, seconds, error), c.taken) << label;
            EXPECT_EQ(seconds, c.seconds) << label;
            // The error is empty exactly when the text is taken, so a refusal without a reason
            // fails as well as a reason given for a good value.
            EXPECT_EQ(error.empty(), c.taken) << label << ": " << error;
        }
        int seconds = 0;
        std::string error;
        wait.parse("2s", seconds, error);
        EXPECT_EQ(error, std::string(wait.variable) + "=\"2s\" is not a whole positive number of seconds");
        // The same string still holds the "2s" message, so the exact comparison below also shows
        // that a second refusal replaces the old text instead of adding to it.
        wait.parse("86401", seconds, error);
        EXPECT_EQ(error, std::string(wait.variable) + "=\"86401\" is more seconds than a run can count");
    }
}

TEST(GameEntry, TheGameFilesWindowSizeStandsUnlessBothSidesAreZero)
{
    // The scaled rows keep the camera's proportions and end 100 below the desktop's height. For
    // 1024x768 on 1280x720 the height becomes 620 and the width 1024 * 620 / 768 = 826.67, cut to
    // 826. For 2048x1536 on 1024x768, fitting the width of 1024 would still give a height of 768,
    // so the height of 668 decides and the width is 668 * 4 / 3 = 890.67, cut to 890.
    const struct {
        int gameWidth, gameHeight;
        float cameraWidth, cameraHeight;
        int desktopWidth, desktopHeight;
        int width, height;
        bool designAsked;
    } cases[] = {
        {0, 0, 1024, 768, 1280, 720, 826, 620, true},    // too tall: the height gives way
        {0, 0, 2048, 1536, 1024, 768, 890, 668, true},   // too wide, then still too tall
        {0, 0, 960, 640, 1366, 768, 960, 640, true},     // fits
        {0, 0, 1023.9f, 767.9f, 1920, 1080, 1023, 767, true}, // truncated, not rounded
        {0, 0, 0, 0, 1280, 1024, 0, 0, true},            // no design size: nothing to scale
        {1024, 0, 2048, 1536, 800, 600, 1024, 0, false}, // one zero side: passed on unchanged
        {0, 768, 2048, 1536, 800, 600, 0, 768, false},
        {1024, 768, 2048, 1536, 800, 600, 1024, 768, false}, // the window applies its own limit
    };
    for (const auto& c : cases) {
        // Set by the callback alone, so it tells whether the design camera was consulted. It must
        // be when both sides from the game file are zero, and must not be when either side is
        // given.
        bool asked = false;
        const game_entry::WindowSize size = ChooseWindowSize(
            c.gameWidth, c.gameHeight,
            [&](float& width, float& height) {
                asked = true;
                width = c.cameraWidth;
                height = c.cameraHeight;
            },
            c.desktopWidth, c.desktopHeight);
        const std::string label = std::to_string(c.gameWidth) + "x" + std::to_string(c.gameHeight) + " camera " +
                                  std::to_string(c.cameraWidth) + " desktop " + std::to_string(c.desktopWidth);
        EXPECT_EQ(size.width, c.width) << label;
        EXPECT_EQ(size.height, c.height) << label;
        EXPECT_EQ(asked, c.designAsked) << label;
    }
}

TEST(GameEntry, ErrorTextsNameThePlaceTheDescriptionAndABadResource)
{
    EXPECT_EQ(game_entry::FailureText(vexo::GluckBadResource("TibboLumoApplication::DoInitialize",
                                                             "Failed to load root game resource",
                                                             vexo::filesystem::String("data/tibbolumo.game"))),
              "In: TibboLumoApplication::DoInitialize\n"
              "Description: Failed to load root game resource\n"
              "Resource: data/tibbolumo.game\n");
    // An error without a resource has no "Resource:" line at all, rather than an empty one.
    EXPECT_EQ(game_entry::FailureText(vexo::Gluck("SizeManager::SizeManager", "Cannot found \"data/sizes.xml\"")),
              "In: SizeManager::SizeManager\nDescription: Cannot found \"data/sizes.xml\"\n");
}

// What ends a run, what the player reads and the status it ends with: an
// engine error that names a bad resource 1, any other engine error 2, an
// error of a library or the standard library 2 (no engine error, so no bad
// resource), a want of memory 3 with one line and no box. Over a data
// package that did not read, the package is named first as the bad
// resource, whatever the error.
TEST(GameEntry, EachErrorThatEndsARunHasItsCaptionTextAndStatus)
{
    struct Box {
        std::string text, caption;
    };
    std::vector<Box> boxes;
    // The handler stands in for the message box: it records what would be shown and answers at
    // once, so the run goes on without a window.
    platform::win32_test::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, UINT) {
        boxes.push_back({text, caption});
        return IDOK;
    });
    // Either variable can keep the box from being shown, so a value inherited from the test run's
    // environment would make the box checks below fail.
    unsetenv("VEXO_QUIT_AFTER_FRAMES");
    unsetenv("VEXO_NO_DIALOGS");
    vexo_test::TempFolder folder;
    const std::string unreadable = folder / "data.pak";
    {
        // The inner block closes the stream, so the junk is on disk before a case opens the file
        // as a package.
        std::ofstream junk(unreadable, std::ios::binary);
        junk << "not a zip";
    }
    const struct {
        const char* what;
        bool packageFault;
        std::function<void()> fail;
        int status;
        const char* caption; // null: no box
        // A leading "@package@" marks where the package's own report belongs. It is filled in
        // during the loop, since the reason and the temporary path are known only at run time.
        std::string text;
    } cases[] = {
        {"a bad resource", false,
         [] { throw vexo::GluckBadResource("Loader::Load", "load() failed", vexo::filesystem::String("data/a.xml")); },
         1, "catch(const GluckBadResource &gluck)", "In: Loader::Load\nDescription: load() failed\nResource: data/a.xml\n"},
        {"another engine error", false, [] { throw vexo::Gluck("SizeManager::SizeManager", "broken"); }, 2,
         "catch(const Gluck &gluck)", "In: SizeManager::SizeManager\nDescription: broken\n"},
        {"a library's error", false, [] { throw std::runtime_error("json: unexpected end of input"); }, 2,
         "catch(const std::exception &error)", "Description: json: unexpected end of input\n"},
        {"the standard library's error", false, [] { (void)std::vector<int>(7).at(7); }, 2,
         "catch(const std::exception &error)",
         "Description: vector::_M_range_check: __n (which is 7) >= this->size() (which is 7)\n"},
        {"no memory", false, [] { throw std::bad_alloc(); }, 3, nullptr, ""},
        {"a bad resource over an unreadable package", true,
         [] { throw vexo::GluckBadResource("Loader::Load", "load() failed", vexo::filesystem::String("data/a.xml")); },
         1, "catch(const GluckBadResource &gluck)", "@package@In: Loader::Load\nDescription: load() failed\nResource: data/a.xml\n"},
        {"a library's error over an unreadable package", true, [] { throw std::runtime_error("no such member"); }, 1,
         "catch(const GluckBadResource &gluck)", "@package@Description: no such member\n"},
    };
    // Each case opens its own package first, good or bad, so a fault left by one row does not
    // reach the next and the order of rows does not matter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The last package opened tells whether it read.
        ResourceLayout::CreateRootProvider(
            vexo::filesystem::String(c.packageFault ? unreadable : std::string(test_support::DataPackagePath())));
        std::string text = c.text;
        if (text.rfind("@package@", 0) == 0) {
            std::string path, reason;
            // Asserted, not just expected: the wanted text below is built from this reason.
            ASSERT_TRUE(ResourceLayout::GetPackageFault(path, reason));
            ASSERT_EQ(reason.rfind("Not a readable ZIP: ", 0), 0u) << reason;
            // The package's report comes first and the error's own text follows it; 9 is the
            // length of "@package@". The last row thus expects In, Description and Resource lines
            // for the package, then "Description: no such member".
            text = "In: ResourceLayout::CreateRootProvider\nDescription: " + reason + "\nResource: " + unreadable +
                   "\n" + text.substr(9);
        }
        boxes.clear();
        bool released = false;
        testing::internal::CaptureStderr();
        // The empty command line leaves the box enabled. If an error failed to be thrown, the
        // body's 0 would come back, which no row expects.
        const int status = game_entry::RunReported(
            [&]() -> int {
                c.fail();
                return 0;
            },
            [&] { released = true; }, "");
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status);
        // The release callback has to run however the body ended, the case without memory
        // included.
        EXPECT_TRUE(released);
        if (c.caption) {
            // Standard error gets the same text as the box, without the caption.
            EXPECT_EQ(log, text);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, c.caption);
            EXPECT_EQ(boxes[0].text, text);
        } else {
            // Just the start of the line is compared, and the box handler must not have been
            // called.
            EXPECT_EQ(log.rfind("not enough memory to ", 0), 0u) << log;
            EXPECT_TRUE(boxes.empty());
        }
    }
    // The last row left an unreadable package as the one most recently opened. Opening the good
    // one again keeps that fault from colouring the errors of later tests in this process.
    ResourceLayout::CreateRootProvider(vexo::filesystem::String(std::string(test_support::DataPackagePath())));
    // The handler holds a reference to the local boxes, so it has to go before they do.
    platform::win32_test::SetMessageBoxHandler(nullptr);
}

TEST(GameEntry, OnlyAStarterCommandLineHidesTheErrorBox)
{
    struct Box {
        std::string text, caption;
        UINT type;
    };
    std::vector<Box> boxes;
    platform::win32_test::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, UINT type) {
        boxes.push_back({text, caption, type});
        return IDOK;
    });
    const std::string text = "In: here\nDescription: broken\n";
    // Near misses of "Starter": other case, a space before or after, a further word, nothing,
    // another switch. Each must still show the box, so the match is on the whole command line and
    // minds case.
    for (const char* commandLine : {"starter", " Starter", "Starter ", "Starter x", "", "-nofullscreen"}) {
        boxes.clear();
        testing::internal::CaptureStderr();
        game_entry::ReportFailure(text, "catch(const Gluck &gluck)", commandLine, 2);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), text) << commandLine;
        ASSERT_EQ(boxes.size(), 1u) << '"' << commandLine << '"';
        EXPECT_EQ(boxes[0].text, text);
        EXPECT_EQ(boxes[0].caption, "catch(const Gluck &gluck)");
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
    }
    // The exact word hides the box but not the error, which still goes to standard error.
    boxes.clear();
    testing::internal::CaptureStderr();
    game_entry::ReportFailure(text, "catch(const Gluck &gluck)", "Starter", 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), text);
    EXPECT_TRUE(boxes.empty());
    platform::win32_test::SetMessageBoxHandler(nullptr);
}

TEST(GameEntry, AScriptedRunWritesTheBoxToStderrInsteadOfShowingIt)
{
    std::vector<std::string> shown;
    platform::win32_test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
        shown.push_back(text);
        return IDOK;
    });
    const std::string text = "In: here\nDescription: broken\n";
    const struct {
        const char* variable;
        const char* value; // null: unset
        bool box;
    } cases[] = {
        {"VEXO_QUIT_AFTER_FRAMES", "30", false},
        {"VEXO_NO_DIALOGS", "1", false},
        {"VEXO_NO_DIALOGS", "0", true},
        {"VEXO_NO_DIALOGS", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + (c.value ? c.value : "(unset)"));
        // Both are cleared for each row, so the variable under test is the only one that can
        // decide.
        unsetenv("VEXO_QUIT_AFTER_FRAMES");
        unsetenv("VEXO_NO_DIALOGS");
        if (c.value)
            setenv(c.variable, c.value, 1);
        shown.clear();
        testing::internal::CaptureStderr();
        game_entry::ReportFailure(text, "catch(const Gluck &gluck)", "", 2);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(shown.size(), c.box ? 1u : 0u);
        // Without a box the text appears twice: first the plain report, then what the box would
        // have held, as caption, colon, text and a closing newline.
        EXPECT_EQ(log, c.box ? text : text + "catch(const Gluck &gluck): " + text + "\n");
    }
    // Environment changes outlast the test, so the last row's state is not left for others to
    // inherit.
    unsetenv("VEXO_QUIT_AFTER_FRAMES");
    unsetenv("VEXO_NO_DIALOGS");
    platform::win32_test::SetMessageBoxHandler(nullptr);
}

TEST(GameEntry, TerminationWhileTheErrorBoxIsUpEndsWithTheErrorsExitCode)
{
    // A child shows the box (a handler that tells the parent and never
    // answers); the parent signals it once the box is up.
    const struct {
        // SIGTERM appears with both 1 and 2, which shows that the exit code comes from the error
        // and not from the signal.
        int signal;
        int exitCode;
    } cases[] = {{SIGTERM, 1}, {SIGINT, 2}, {SIGTERM, 2}, {SIGHUP, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        // The pipe orders the two processes: the parent must not send the signal before the child
        // is inside the box.
        int up[2];
        ASSERT_EQ(pipe(up), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(up[0]);
            unsetenv("VEXO_QUIT_AFTER_FRAMES");
            unsetenv("VEXO_NO_DIALOGS");
            // An ignored signal stays ignored across fork, so the default action is restored
            // first. That action would kill the child by signal, so a normal exit later shows that
            // the wait for the box dealt with the signal.
            std::signal(c.signal, SIG_DFL);
            platform::win32_test::SetMessageBoxHandler([&](const std::string&, const std::string&, UINT) {
                const char byte = 1;
                (void)!write(up[1], &byte, 1);
                // pause() returns after a signal handler has run, hence the loop: the box is never
                // answered, and the child can end with the right code only by way of the signal.
                for (;;)
                    pause();
                return IDOK;
            });
            // Keeps the child's error report out of the test's own output.
            std::freopen("/dev/null", "w", stderr);
            game_entry::ReportFailure("In: here\nDescription: broken\n", "caption", "", c.exitCode);
            // 100 is none of the expected codes, so an answered box shows up as a failure. _exit
            // skips the exit handlers and buffered output the child copied from the test program.
            _exit(100); // the box was answered
        }
        // With the parent's copy of the write end closed, a child that dies before its box is up
        // makes the read return 0 and fail, instead of blocking for good.
        close(up[1]);
        char byte = 0;
        ASSERT_EQ(read(up[0], &byte, 1), 1); // the box is up
        close(up[0]);
        kill(child, c.signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The exit status has meaning only after a normal exit, so death by signal stops the test
        // here and names the signal.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    }
}

} // namespace
