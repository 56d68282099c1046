// What the program makes for itself is usable by its owner whatever the
// umask, and what an earlier start left unusable to its owner is given
// back, where it is the user's own; the first folder on a path that may not
// be entered is found. Run as a user the permissions hold for: a child of
// the test, as a user the password database does not know when the test
// runs as root.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/win32/file_sharing.h"
#include "platform/win32/kernel.h"
#include "platform/win32/private/window_registry.h"

namespace {

constexpr uid_t kOwnerPermissionsUser = 4242;

// A folder in /tmp that the ordinary user owns, removed when it goes.
class OwnerPermissionsFolder {
public:
    OwnerPermissionsFolder()
    {
        char name[] = "/tmp/owner-permissions.XXXXXX";
        if (mkdtemp(name))
            m_path = name;
        if (!m_path.empty() && geteuid() == 0 && chown(m_path.c_str(), kOwnerPermissionsUser, kOwnerPermissionsUser) != 0)
            m_path.clear();
    }
    ~OwnerPermissionsFolder()
    {
        if (!m_path.empty())
            std::system(("chmod -R u+rwx '" + m_path + "' 2>/dev/null; rm -rf '" + m_path + "'").c_str());
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Runs `body` in a child as the ordinary user (as itself where the test is
// not root), under the umask given: "" when it passed, else what failed.
std::string OwnerPermissionsRun(mode_t mask, const std::function<std::string()>& body)
{
    int ends[2];
    if (pipe(ends) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        std::string failed;
        if (geteuid() == 0 && (setgid(kOwnerPermissionsUser) != 0 || setuid(kOwnerPermissionsUser) != 0))
            failed = "cannot act as another user";
        umask(mask);
        if (failed.empty())
            failed = body();
        (void)!write(ends[1], failed.data(), failed.size());
        _exit(0);
    }
    close(ends[1]);
    std::string failed;
    char buffer[512];
    ssize_t got = 0;
    while ((got = read(ends[0], buffer, sizeof buffer)) > 0)
        failed.append(buffer, static_cast<std::size_t>(got));
    close(ends[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        failed += " (the child did not end by itself)";
    return failed;
}

// The permission bits of what the path names (links not followed), or -1.
int OwnerPermissionsMode(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

std::string OwnerPermissionsOctal(int mode)
{
    char text[16];
    std::snprintf(text, sizeof text, "%o", mode);
    return text;
}

// The folders and files the program makes, under odd umasks and a usual
// one: a folder gives its owner everything (the umask takes from the others
// only), a file made new has the permissions asked for, a private folder is
// private and usable.
TEST(OwnerPermissions, WhatTheProgramMakesIsUsableByItsOwnerWhateverTheUmask)
{
    const struct {
        mode_t mask;
        int folder; // what CreateDirectoryA makes
    } cases[] = {
        {0277, 0700},
        {0777, 0700},
        {0022, 0755},
        {0027, 0750},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(OwnerPermissionsOctal(static_cast<int>(c.mask)));
        OwnerPermissionsFolder place;
        ASSERT_FALSE(place.Path().empty());
        const std::string root = place.Path();
        EXPECT_EQ(OwnerPermissionsRun(c.mask,
                          [&]() -> std::string {
                              const std::string folder = root + "/made";
                              if (!CreateDirectoryA(folder.c_str(), nullptr))
                                  return "CreateDirectoryA failed";
                              if (OwnerPermissionsMode(folder) != c.folder)
                                  return "a folder made " + OwnerPermissionsOctal(OwnerPermissionsMode(folder));
                              const std::string file = folder + "/file";
                              const int descriptor =
                                  _open(file.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
                              if (descriptor < 0)
                                  return std::string("no file made in it: ") + std::strerror(errno);
                              _close(descriptor);
                              if (OwnerPermissionsMode(file) != 0600)
                                  return "a file made " + OwnerPermissionsOctal(OwnerPermissionsMode(file));
                              std::string refusal;
                              const int own = platform::win32::registry::OpenPrivateFolder(root + "/own", refusal);
                              if (own < 0)
                                  return "a private folder refused: " + refusal;
                              close(own);
                              if (OwnerPermissionsMode(root + "/own") != 0700)
                                  return "a private folder made " + OwnerPermissionsOctal(OwnerPermissionsMode(root + "/own"));
                              return "";
                          }),
                  "");
    }
}

// What an earlier start left so that its owner cannot use it (the folders
// of an odd umask, a lock file made read-only): a folder or file of the
// user's own gets the owner's permissions back, what others may do kept;
// a private folder is made 0700; a link is never followed, and what is not
// the user's own is left as it is.
TEST(OwnerPermissions, WhatTheOwnerCannotUseIsGivenBackWhereItIsTheUsersOwn)
{
    enum class Kind { Folder, File, LinkToFolder, Strangers };
    enum class Call { Give, MakePrivate };
    const struct {
        const char* name;
        Kind kind;
        int mode;
        Call call;
        bool answer;
        int after;
    } cases[] = {
        {"folder 000", Kind::Folder, 0000, Call::Give, true, 0700},
        {"folder 0500", Kind::Folder, 0500, Call::Give, true, 0700},
        {"folder 0355", Kind::Folder, 0355, Call::Give, true, 0755},
        {"folder 0750", Kind::Folder, 0750, Call::Give, true, 0750},
        {"file 0400", Kind::File, 0400, Call::Give, true, 0600},
        {"file 000", Kind::File, 0000, Call::Give, true, 0600},
        {"file 0644", Kind::File, 0644, Call::Give, true, 0644},
        {"private from 000", Kind::Folder, 0000, Call::MakePrivate, true, 0700},
        {"private from 0500", Kind::Folder, 0500, Call::MakePrivate, true, 0700},
        {"private from 0755", Kind::Folder, 0755, Call::MakePrivate, true, 0700},
        {"link to a folder 000", Kind::LinkToFolder, 0000, Call::Give, false, 0000},
        {"another user's folder 000", Kind::Strangers, 0000, Call::Give, false, 0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kind == Kind::Strangers && geteuid() != 0)
            continue; // only root can leave a folder of another user's
        OwnerPermissionsFolder place;
        ASSERT_FALSE(place.Path().empty());
        const std::string path = place.Path() + "/left";
        const std::string target = place.Path() + "/target";
        const std::string judged = c.kind == Kind::LinkToFolder ? target : path;
        if (c.kind == Kind::File) {
            std::FILE* file = std::fopen(path.c_str(), "w");
            ASSERT_NE(file, nullptr);
            std::fclose(file);
        } else {
            ASSERT_EQ(mkdir(judged.c_str(), 0700), 0);
            if (c.kind == Kind::LinkToFolder) {
                ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
            }
        }
        if (geteuid() == 0 && c.kind != Kind::Strangers) {
            ASSERT_EQ(lchown(judged.c_str(), kOwnerPermissionsUser, kOwnerPermissionsUser), 0);
        }
        ASSERT_EQ(chmod(judged.c_str(), static_cast<mode_t>(c.mode)), 0);
        EXPECT_EQ(OwnerPermissionsRun(0022,
                          [&]() -> std::string {
                              bool answer = false;
                              if (c.call == Call::MakePrivate)
                                  answer = platform::win32::MakePrivateToProcessUser(path);
                              else if (c.kind == Kind::File)
                                  answer = platform::win32::GiveOwnerItsFile(path);
                              else
                                  answer = platform::win32::GiveOwnerItsFolder(path);
                              if (answer != c.answer)
                                  return std::string("answered ") + (answer ? "true" : "false");
                              return "";
                          }),
                  "");
        EXPECT_EQ(OwnerPermissionsOctal(OwnerPermissionsMode(judged)), OwnerPermissionsOctal(c.after));
    }
}

// The first folder on a path that may not be entered, from the root down.
TEST(OwnerPermissions, TheFirstFolderThatMayNotBeEnteredIsFound)
{
    OwnerPermissionsFolder place;
    ASSERT_FALSE(place.Path().empty());
    const std::string root = place.Path();
    for (const char* folder : {"/a", "/a/b", "/a/b/c", "/open"})
        ASSERT_EQ(mkdir((root + folder).c_str(), 0700), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(std::system(("chown -R 4242:4242 '" + root + "'").c_str()), 0);
    }
    ASSERT_EQ(chmod((root + "/a/b").c_str(), 0600), 0);
    EXPECT_EQ(OwnerPermissionsRun(0022,
                      [&]() -> std::string {
                          const struct {
                              std::string path;
                              std::string closed;
                          } cases[] = {
                              {root + "/a/b/c/profile.dat", root + "/a/b"},
                              {root + "/a/b/profile.dat", root + "/a/b"},
                              {root + "/a/b", ""},
                              {root + "/open/x/profile.dat", ""},
                          };
                          std::string failed;
                          for (const auto& c : cases) {
                              const std::string closed = platform::win32::FirstFolderNotEntered(c.path);
                              if (closed != c.closed)
                                  failed += c.path + ": \"" + closed + "\" ";
                          }
                          return failed;
                      }),
              "");
}

} // namespace
