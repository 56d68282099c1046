// The shell's special folders of the user: the XDG data folder, else the
// home's .local/share, the home taken from $HOME or, without it, from the
// password database; never a folder relative to the working folder.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/win32/shell.h"
#include "tests/support/utf8_cases.h"

namespace {

// The folder's path, or nothing when the shell does not report it.
std::optional<std::string> ShellFolderPath(int folder)
{
    LPITEMIDLIST list = nullptr;
    if (SHGetSpecialFolderLocation(nullptr, folder, &list) != S_OK)
        return std::nullopt;
    char path[MAX_PATH] = {};
    const BOOL ok = SHGetPathFromIDListA(list, path);
    ILFree(list);
    if (!ok)
        return std::nullopt;
    return std::string(path);
}

// Sets or unsets an environment variable (null unsets).
void ShellFolderSetEnvironment(const char* name, const char* value)
{
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

class ShellFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto& [name, value] : m_saved)
            if (const char* current = std::getenv(name))
                value = current;
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved)
            ShellFolderSetEnvironment(name, value ? value->c_str() : nullptr);
    }

private:
    std::pair<const char*, std::optional<std::string>> m_saved[2] = {{"HOME", std::nullopt},
                                                                     {"XDG_DATA_HOME", std::nullopt}};
};

TEST_F(ShellFolders, DataAndDesktopFollowXdgThenHomeThenThePasswordDatabase)
{
    const passwd* user = getpwuid(getuid());
    if (!user || !user->pw_dir || user->pw_dir[0] != '/')
        GTEST_SKIP() << "this user has no home in the password database";
    const std::string database = user->pw_dir;
    struct Case {
        const char* xdg;
        const char* home;
        std::string data;
        std::string desktop;
    } cases[] = {
        {"/x/data", "/h", "/x/data", "/h/Desktop"},
        {"relative/data", "/h", "/h/.local/share", "/h/Desktop"},
        {nullptr, "/h", "/h/.local/share", "/h/Desktop"},
        // No usable $HOME: the password database's home.
        {nullptr, nullptr, database + "/.local/share", database + "/Desktop"},
        {"", "", database + "/.local/share", database + "/Desktop"},
        {"relative/data", "relative/home", database + "/.local/share", database + "/Desktop"},
        {"/x/data", nullptr, "/x/data", database + "/Desktop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") +
                     " HOME=" + (c.home ? c.home : "(unset)"));
        ShellFolderSetEnvironment("XDG_DATA_HOME", c.xdg);
        ShellFolderSetEnvironment("HOME", c.home);
        EXPECT_EQ(ShellFolderPath(CSIDL_APPDATA), c.data);
        EXPECT_EQ(ShellFolderPath(CSIDL_LOCAL_APPDATA), c.data);
        EXPECT_EQ(ShellFolderPath(CSIDL_PROGRAMS), c.data + "/applications");
        EXPECT_EQ(ShellFolderPath(CSIDL_DESKTOPDIRECTORY), c.desktop);
    }
}

// A folder's path in wide characters reads each ill-formed sequence of its
// bytes as one U+FFFD (an overlong '/' stays no '/').
TEST_F(ShellFolders, AWidePathReadsEachIllFormedSequenceAsOneReplacement)
{
    for (const auto& c : utf8_cases::Utf8Cases()) {
        SCOPED_TRACE(c.what);
        ShellFolderSetEnvironment("XDG_DATA_HOME", ("/x" + c.bytes).c_str());
        LPITEMIDLIST list = nullptr;
        ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_LOCAL_APPDATA, &list), S_OK);
        wchar_t path[MAX_PATH] = {};
        EXPECT_TRUE(SHGetPathFromIDListW(list, path));
        ILFree(list);
        EXPECT_EQ(std::wstring(path), L"/x" + std::wstring(c.codePoints.begin(), c.codePoints.end()));
    }
}

TEST_F(ShellFolders, WithoutAnyHomeTheUsersFoldersAreNotReported)
{
    // A user id that the password database does not know: only root can
    // take one, in a child.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs to run as a user the password database does not know (root can become one)";
    uid_t unknown = 4242;
    while (getpwuid(unknown))
        ++unknown;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(unknown) != 0 || setuid(unknown) != 0)
            _exit(2);
        ::unsetenv("HOME");
        ::unsetenv("XDG_DATA_HOME");
        bool none = true;
        for (const int folder : {CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_PROGRAMS, CSIDL_DESKTOPDIRECTORY})
            none = none && !ShellFolderPath(folder);
        // The system's folders stay.
        _exit(none && ShellFolderPath(CSIDL_FONTS) == "/usr/share/fonts" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a user folder was reported; 2: the user id could not be taken";
}

} // namespace
