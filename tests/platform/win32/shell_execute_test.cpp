// ShellExecuteA: an Internet shortcut's web address goes to xdg-open as one
// argument; nothing else runs. A recording xdg-open first on the PATH writes
// down every call.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/shell.h"
#include "platform/win32/shell_test_hooks.h"
#include "tests/support/temp_folder.h"

namespace {

// The Win32 convention hides a status in the returned handle: values above 32 mean success, lower
// ones are error codes such as SE_ERR_FNF.
bool Started(HMODULE result)
{
    return reinterpret_cast<std::intptr_t>(result) > 32;
}

// Each test writes its files into the temporary folder, opens one through ShellExecuteA and
// compares what the recorder wrote. The folder's bin comes first on the PATH, so its script is
// found before an installed xdg-open.
class ShellExecute : public testing::Test {
protected:
    void SetUp() override
    {
        // The recorder: the argument count, then each argument on a line.
        folder.Write("bin/xdg-open",
                     "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '" +
                         (folder / "record") + "'\n");
        // Without the execute bit the PATH lookup could not start the script.
        chmod((folder / "bin/xdg-open").c_str(), 0755);
        const char* path = std::getenv("PATH");
        m_oldPath = path ? path : "";
        setenv("PATH", ((folder / "bin") + ":" + m_oldPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", m_oldPath.c_str(), 1); }

    // Waits for the launched openers before returning, so a test can read the record or replace
    // the script without racing a running child.
    HMODULE Open(const std::string& relative)
    {
        const std::string path = folder / relative;
        HMODULE result = ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, 1);
        EXPECT_TRUE(platform::shell_test::WaitForLaunches(10000));
        return result;
    }

    // If the recorder never ran there is no file to read and the result is an empty string, which
    // the tests take as "nothing was launched".
    std::string Record()
    {
        std::ifstream file(folder / "record");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    vexo_test::TempFolder folder;
    std::string m_oldPath;
};

TEST_F(ShellExecute, WebAddressArrivesAsOneArgumentVerbatim)
{
    // A shell would split this address at the space and the semicolon and run $(x). The recorded
    // count of 1 shows that none of this happened, and the line's \r is gone too.
    folder.Write("play.url", "[InternetShortcut]\r\nURL=https://example.org/a;b $(x)\r\n");
    EXPECT_TRUE(Started(Open("play.url")));
    EXPECT_EQ(Record(), "1\nhttps://example.org/a;b $(x)\n");
}

TEST_F(ShellExecute, PlainHttpWithoutSectionAndAnyCaseOfKeyAndSuffix)
{
    folder.Write("SITE.URL", "url=http://example.org/?q='quoted'&r=`x`\n");
    EXPECT_TRUE(Started(Open("SITE.URL")));
    EXPECT_EQ(Record(), "1\nhttp://example.org/?q='quoted'&r=`x`\n");
}

TEST_F(ShellExecute, OtherSchemesAndFilesRunNothing)
{
    folder.Write("file.url", "[InternetShortcut]\nURL=file:///etc/passwd\n");
    folder.Write("script.url", "[InternetShortcut]\nURL=javascript:alert(1)\n");
    // Starts with "http" but has another scheme, so comparing only those four letters would let it
    // through.
    folder.Write("spoof.url", "[InternetShortcut]\nURL= httpx://example.org\n");
    folder.Write("option.url", "[InternetShortcut]\nURL=--help\n");
    folder.Write("empty.url", "[InternetShortcut]\n");
    // The content is acceptable here; only the file's suffix rules it out.
    folder.Write("readme.txt", "URL=https://example.org\n");
    for (const char* name : {"file.url", "script.url", "spoof.url", "option.url", "empty.url", "readme.txt"})
        EXPECT_FALSE(Started(Open(name))) << name;
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(Open("missing.url")), SE_ERR_FNF);
    // The recorder appends, so this one check covers every call above.
    EXPECT_EQ(Record(), "");
}

TEST_F(ShellExecute, ProgramsNeverRun)
{
    // An executable that would leave a mark if anything ran it.
    folder.Write("fscommand/wgame.exe", "#!/bin/sh\ntouch '" + (folder / "ran") + "'\n");
    chmod((folder / "fscommand/wgame.exe").c_str(), 0755);
    EXPECT_FALSE(Started(Open("fscommand/wgame.exe")));
    EXPECT_FALSE(std::filesystem::exists(folder / "ran"));
    EXPECT_EQ(Record(), "");
}

TEST_F(ShellExecute, OnlyTheOpenVerb)
{
    folder.Write("play.url", "[InternetShortcut]\nURL=https://example.org/\n");
    const std::string path = folder / "play.url";
    EXPECT_FALSE(Started(ShellExecuteA(nullptr, "print", path.c_str(), nullptr, nullptr, 1)));
    // A null verb counts as "open". The single entry in the record comes from this call, so
    // "print" launched nothing.
    EXPECT_TRUE(Started(ShellExecuteA(nullptr, nullptr, path.c_str(), nullptr, nullptr, 1)));
    EXPECT_TRUE(platform::shell_test::WaitForLaunches(10000));
    EXPECT_EQ(Record(), "1\nhttps://example.org/\n");
}

// An opener that cannot be started, or that ends in failure (xdg-open's
// status 3: no browser), is told: at once by the result where it cannot
// start, by the failure handler with the address once it has ended.
TEST_F(ShellExecute, AnOpenerThatFailsIsToldWithTheAddress)
{
    folder.Write("site.url", "[InternetShortcut]\nURL=https://example.org/x\n");
    std::mutex lock;
    std::vector<std::string> failed;
    // The handler holds references to lock and failed, so it must be unset before they go out of
    // scope.
    SetShellOpenFailureHandler([&](const std::string& address) {
        std::lock_guard<std::mutex> guard(lock);
        failed.push_back(address);
    });
    // All three scripts start, so Open succeeds each time; only statuses 3 and 4 reach the
    // handler, giving the two addresses expected at the end.
    for (const int status : {0, 3, 4}) {
        folder.Write("bin/xdg-open", "#!/bin/sh\nexit " + std::to_string(status) + "\n");
        EXPECT_TRUE(Started(Open("site.url"))) << status;
    }
    const char* path = std::getenv("PATH");
    const std::string withOpener = path ? path : "";
    // With no opener on the PATH the error comes back directly, and the handler gets no third
    // address.
    setenv("PATH", (folder / "empty").c_str(), 1);
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(Open("site.url")), SE_ERR_NOASSOC) << "no xdg-open";
    setenv("PATH", withOpener.c_str(), 1);
    SetShellOpenFailureHandler(nullptr);
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(failed, (std::vector<std::string>{"https://example.org/x", "https://example.org/x"}));
}

} // namespace
