// What a program does first: standard streams that are closed are opened on
// /dev/null, and the instance lock is held by one process of the user at a
// time, let go when its holder ends or releases it, and never passed on to
// a program the holder starts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <dirent.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/private/child_start.h"
#include "platform/win32/private/window_registry.h"
#include "platform/win32/process_start.h"
#include "tests/support/wait.h"

extern char** environ;

namespace {

using platform::win32::InstanceLock;

// Runs `body` in a forked child and answers its exit status (-1 when it
// did not exit by itself).
template <class Body>
int ProcessStartInChild(const Body& body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// What a descriptor is open on ("" when it is closed).
std::string ProcessStartDescriptorTarget(int descriptor)
{
    char target[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    return length < 0 ? std::string() : std::string(target, static_cast<std::size_t>(length));
}

TEST(StandardStreams, ClosedOnesAreOpenedOnDevNullSoThatFilesTakeOtherNumbers)
{
    // Each combination of closed streams, in a child of its own.
    for (int closed = 1; closed < 8; ++closed) {
        SCOPED_TRACE(closed);
        const int status = ProcessStartInChild([closed] {
            for (int descriptor = 0; descriptor <= 2; ++descriptor)
                if (closed & (1 << descriptor))
                    close(descriptor);
            platform::win32::OpenClosedStandardStreams();
            for (int descriptor = 0; descriptor <= 2; ++descriptor)
                if ((closed & (1 << descriptor)) && ProcessStartDescriptorTarget(descriptor) != "/dev/null")
                    return 10 + descriptor;
            // The next file opened is no standard stream.
            const int file = open("/proc/self/stat", O_RDONLY);
            return file > 2 ? 0 : 20;
        });
        EXPECT_EQ(status, 0);
    }
    // Open ones are left as they are.
    const std::string before = ProcessStartDescriptorTarget(1);
    platform::win32::OpenClosedStandardStreams();
    EXPECT_EQ(ProcessStartDescriptorTarget(1), before);
}

class InstanceLockTest : public testing::Test {
protected:
    ~InstanceLockTest() override
    {
        if (!platform::win32::registry::Folder().empty())
            unlink((platform::win32::registry::Folder() + m_name + ".lock").c_str());
    }

    // A child that holds the lock (in `folder`, or in the user's own folder)
    // and has stopped; -1, with the failure added, when it did not get it.
    pid_t StoppedHolder(const std::string& folder = std::string()) const
    {
        const pid_t holder = fork();
        if (holder == 0) {
            InstanceLock held(m_name, folder);
            if (held.GetState() != InstanceLock::State::Held)
                _exit(1);
            raise(SIGSTOP);
            pause();
            _exit(0);
        }
        int status = 0;
        if (holder < 0 || waitpid(holder, &status, WUNTRACED) != holder || !WIFSTOPPED(status)) {
            ADD_FAILURE() << "the holder did not get the lock: " << status;
            return -1;
        }
        return holder;
    }

    const std::string m_name = "InstanceLockTest-" + std::to_string(getpid());
};

TEST_F(InstanceLockTest, OneProcessHoldsItAndAnotherTakesItOnceItIsLetGo)
{
    if (platform::win32::registry::Folder().empty())
        GTEST_SKIP() << "no folder private to the user";
    // The other process is forked before the lock is taken (a forked copy
    // of the holder's descriptor would hold it too), and tries on word.
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char word = 0;
        if (read(toChild[0], &word, 1) != 1)
            _exit(2);
        InstanceLock second(m_name);
        const char state = second.GetState() == InstanceLock::State::Taken ? 't' : 'x';
        if (write(fromChild[1], &state, 1) != 1 || read(toChild[0], &word, 1) != 1)
            _exit(2);
        _exit(second.TryAgain() && second.GetState() == InstanceLock::State::Held ? 0 : 1);
    }
    auto lock = std::make_unique<InstanceLock>(m_name);
    EXPECT_EQ(lock->GetState(), InstanceLock::State::Held);
    ASSERT_EQ(write(toChild[1], "t", 1), 1);
    char state = 0;
    ASSERT_EQ(read(fromChild[0], &state, 1), 1);
    EXPECT_EQ(state, 't') << "the other process found it taken";
    lock->Release();
    EXPECT_EQ(lock->GetState(), InstanceLock::State::Unusable);
    ASSERT_EQ(write(toChild[1], "r", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process took it once let go: " << status;
    close(toChild[0]);
    close(toChild[1]);
    close(fromChild[0]);
    close(fromChild[1]);

    // A process that ends lets go, however it ends: here killed while it
    // holds it (-1: it did not exit by itself).
    EXPECT_EQ(ProcessStartInChild([this] {
                  InstanceLock held(m_name);
                  if (held.GetState() != InstanceLock::State::Held)
                      return 1;
                  raise(SIGKILL);
                  return 2;
              }),
              -1);
    EXPECT_EQ(InstanceLock(m_name).GetState(), InstanceLock::State::Held);
}

TEST_F(InstanceLockTest, AProgramTheHolderStartsDoesNotHoldIt)
{
    if (platform::win32::registry::Folder().empty())
        GTEST_SKIP() << "no folder private to the user";
    auto lock = std::make_unique<InstanceLock>(m_name);
    ASSERT_EQ(lock->GetState(), InstanceLock::State::Held);
    // A program started while it is held, still running when it is let go.
    pid_t sleeper = 0;
    char program[] = "sleep";
    char seconds[] = "60";
    char* argv[] = {program, seconds, nullptr};
    ASSERT_EQ(posix_spawnp(&sleeper, "sleep", nullptr, nullptr, argv, environ), 0);
    lock.reset();
    // The started program lets go of its copy as its exec completes, a
    // moment after posix_spawnp returns.
    InstanceLock again(m_name);
    EXPECT_TRUE(vexo_test::WaitFor("the lock to be free while the started program runs",
                                   [&] { return again.TryAgain(); },
                                   [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); },
                                   std::chrono::seconds(30)));
    EXPECT_EQ(kill(sleeper, 0), 0) << "the started program still runs";
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);
}

// The content of a file ("" when it cannot be read).
std::string ProcessStartFileText(const std::string& path)
{
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[256];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

void ProcessStartWriteFile(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

// Whatever lies under the lock file's name and is not the game's own lock
// file is never followed, locked, written or emptied: a link (dangling, or
// to a file of the user's) goes, a folder is kept aside with what it holds,
// a FIFO goes, a file of the user's under a second name (hard-linked there)
// loses that name and keeps its bytes, and a file of the user's that holds
// anything but a note is kept aside whole; a note an earlier start left is
// the lock file still. Then the lock is had as ever.
TEST_F(InstanceLockTest, WhatLiesInTheLockFilesPlaceIsPutAsideNeverFollowedOrWritten)
{
    const std::string folder = platform::win32::registry::Folder();
    if (folder.empty())
        GTEST_SKIP() << "no folder private to the user";
    const std::string path = folder + m_name + ".lock";
    const std::string target = folder + m_name + ".target";
    const std::string aside = path + ".bad-" + std::to_string(getpid());
    for (const char* kind : {"dangling link", "link to a file", "folder", "FIFO", "second name", "other content",
                             "earlier note"}) {
        SCOPED_TRACE(kind);
        const std::string what = kind;
        ino_t before = 0;
        if (what == "dangling link") {
            ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        } else if (what == "link to a file") {
            ProcessStartWriteFile(target, "kept");
            ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        } else if (what == "folder") {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
            ASSERT_EQ(mkdir((path + "/inside").c_str(), 0700), 0);
        } else if (what == "FIFO") {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else if (what == "second name") {
            ProcessStartWriteFile(target, "kept notes");
            ASSERT_EQ(chmod(target.c_str(), 0600), 0);
            ASSERT_EQ(link(target.c_str(), path.c_str()), 0);
        } else if (what == "other content") {
            ProcessStartWriteFile(path, "my notes");
            ASSERT_EQ(chmod(path.c_str(), 0600), 0);
        } else {
            ProcessStartWriteFile(path, "process 1\nwindows /nowhere/\nend\n");
            ASSERT_EQ(chmod(path.c_str(), 0600), 0);
            struct stat info {};
            ASSERT_EQ(stat(path.c_str(), &info), 0);
            before = info.st_ino;
        }
        {
            InstanceLock lock(m_name);
            EXPECT_EQ(lock.GetState(), InstanceLock::State::Held) << lock.GetWhyUnusable();
            struct stat info {};
            ASSERT_EQ(lstat(path.c_str(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(info.st_nlink, 1u);
            if (before != 0) {
                EXPECT_EQ(info.st_ino, before) << "the note of an earlier start is not the lock file";
            }
            EXPECT_EQ(ProcessStartFileText(path).compare(0, 8, "process "), 0) << "no note of the holder";
            // Another process finds it taken.
            EXPECT_EQ(ProcessStartInChild([this] {
                          return InstanceLock(m_name).GetState() == InstanceLock::State::Taken ? 0 : 1;
                      }),
                      0);
        }
        struct stat info {};
        if (what == "dangling link") {
            EXPECT_NE(lstat(target.c_str(), &info), 0) << "the link was followed";
        }
        if (what == "link to a file") {
            EXPECT_EQ(ProcessStartFileText(target), "kept");
        }
        if (what == "second name") {
            EXPECT_EQ(ProcessStartFileText(target), "kept notes") << "the file was written through its second name";
            ASSERT_EQ(stat(target.c_str(), &info), 0);
            EXPECT_EQ(info.st_nlink, 1u);
        }
        if (what == "other content") {
            EXPECT_EQ(ProcessStartFileText(aside), "my notes") << "the file is not kept aside whole";
        }
        if (what == "folder") {
            EXPECT_EQ(lstat((aside + "/inside").c_str(), &info), 0) << "the folder is not kept aside";
            rmdir((aside + "/inside").c_str());
            rmdir(aside.c_str());
        }
        unlink(aside.c_str());
        unlink(target.c_str());
        unlink(path.c_str());
    }
}

// A start that waits can tell who holds the lock, and whether that process
// is stopped.
TEST_F(InstanceLockTest, TheHolderAndWhetherItIsStoppedAreKnown)
{
    if (platform::win32::registry::Folder().empty())
        GTEST_SKIP() << "no folder private to the user";
    const pid_t holder = StoppedHolder();
    ASSERT_GT(holder, 0);
    InstanceLock waiting(m_name);
    EXPECT_EQ(waiting.GetState(), InstanceLock::State::Taken);
    InstanceLock::Holder found = waiting.GetHolder();
    EXPECT_EQ(found.process, holder);
    EXPECT_TRUE(found.stopped);
    kill(holder, SIGCONT);
    EXPECT_TRUE(vexo_test::WaitFor("the holder to run again", [&] { return !waiting.GetHolder().stopped; },
                                   [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); },
                                   std::chrono::seconds(30)));
    EXPECT_EQ(waiting.GetHolder().process, holder);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
}

// A lock in the folder of the data it guards: the folder is made with what
// is missing above it, private to the user (also where it was open to
// others), and a start that finds the lock taken reads from the holder's
// note where the holder publishes its windows and, once it knows, that they
// could not be published, and why.
TEST_F(InstanceLockTest, TheHoldersNoteSaysWhereItsWindowsAreAndThatTheyCouldNotBePublished)
{
    if (platform::win32::registry::Folder().empty())
        GTEST_SKIP() << "no folder private to the user";
    char base[] = "/tmp/instance-note-test.XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const std::string data = std::string(base) + "/share/App";
    ASSERT_EQ(mkdir((std::string(base) + "/share").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(data.c_str(), 0775), 0);
    ASSERT_EQ(chmod(data.c_str(), 0775), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        InstanceLock held(m_name, data);
        if (held.GetState() != InstanceLock::State::Held)
            _exit(1);
        raise(SIGSTOP);
        platform::win32::registry::NoteInstanceWindows(false, "no room for it");
        raise(SIGSTOP);
        platform::win32::registry::NoteInstanceWindows(true, "");
        raise(SIGSTOP);
        pause();
        _exit(0);
    }
    const auto stopped = [&] {
        int status = 0;
        return waitpid(holder, &status, WUNTRACED) == holder && WIFSTOPPED(status);
    };
    ASSERT_TRUE(stopped()) << "the holder did not get the lock";
    struct stat info {};
    ASSERT_EQ(stat(data.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(lstat((data + "/" + m_name + ".lock").c_str(), &info), 0);

    InstanceLock waiting(m_name, data);
    ASSERT_EQ(waiting.GetState(), InstanceLock::State::Taken);
    InstanceLock::Holder found = waiting.GetHolder();
    EXPECT_EQ(found.process, holder);
    EXPECT_EQ(found.windows, platform::win32::registry::Folder());
    EXPECT_FALSE(found.unpublished);
    kill(holder, SIGCONT);
    ASSERT_TRUE(stopped());
    found = waiting.GetHolder();
    EXPECT_TRUE(found.unpublished);
    EXPECT_EQ(found.unpublishedWhy, "no room for it");
    EXPECT_EQ(found.windows, platform::win32::registry::Folder());
    kill(holder, SIGCONT);
    ASSERT_TRUE(stopped());
    EXPECT_FALSE(waiting.GetHolder().unpublished);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    // Let go: the next start holds it, and no note of the last holder counts.
    EXPECT_TRUE(waiting.TryAgain());

    std::system(("rm -rf '" + std::string(base) + "'").c_str());
}

// No value in the holder's note adds a line to it: a folder of its windows
// or a reason that holds a line break (taken from the environment) reads
// back whole, and forges nothing ("unseen" a driver).
TEST_F(InstanceLockTest, NoValueInTheHoldersNoteAddsALineToIt)
{
    char base[] = "/tmp/instance-note-test.XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const std::string data = std::string(base) + "/App";
    const std::string windows = "/run/user/1\nunseen offscreen\\n\n";
    const std::string why = "a reason\nunseen offscreen\nend";
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        InstanceLock held(m_name, data);
        if (held.GetState() != InstanceLock::State::Held)
            _exit(1);
        platform::win32::registry::NoteInstanceWindowsFolder(windows);
        platform::win32::registry::NoteInstanceWindows(false, why);
        raise(SIGSTOP);
        pause();
        _exit(0);
    }
    int status = 0;
    ASSERT_TRUE(waitpid(holder, &status, WUNTRACED) == holder && WIFSTOPPED(status))
        << "the holder did not get the lock";
    InstanceLock waiting(m_name, data);
    ASSERT_EQ(waiting.GetState(), InstanceLock::State::Taken);
    const InstanceLock::Holder found = waiting.GetHolder();
    EXPECT_EQ(found.process, holder);
    EXPECT_EQ(found.windows, windows);
    EXPECT_TRUE(found.unpublished);
    EXPECT_EQ(found.unpublishedWhy, why);
    EXPECT_EQ(found.unseenDriver, "");
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    std::system(("rm -rf '" + std::string(base) + "'").c_str());
}

// The data a lock of the tests guards: "profile.dat" in "App/prof" of the
// data folder given.
platform::win32::GuardedData ProcessStartData(const std::string& home, const std::string& file = "profile.dat")
{
    return platform::win32::GuardedData{home, "App", "prof", file};
}

// A child that holds the lock of the data given and stops; it then looks at
// its lock again (Keep) at each byte written to `words`, and ends when it is
// closed. -1, with the failure added, when it did not get the lock.
pid_t ProcessStartKeepingHolder(const std::string& name, const platform::win32::GuardedData& data, int words[2])
{
    if (pipe(words) != 0)
        return -1;
    const pid_t holder = fork();
    if (holder == 0) {
        close(words[1]);
        InstanceLock held(name, data);
        if (held.GetState() != InstanceLock::State::Held)
            _exit(1);
        raise(SIGSTOP);
        char word = 0;
        while (read(words[0], &word, 1) == 1)
            platform::win32::registry::KeepInstanceNote();
        _exit(0);
    }
    close(words[0]);
    int status = 0;
    if (holder < 0 || waitpid(holder, &status, WUNTRACED) != holder || !WIFSTOPPED(status)) {
        ADD_FAILURE() << "the holder did not get the lock: " << status;
        return -1;
    }
    kill(holder, SIGCONT);
    return holder;
}

// The lock of the program's data is its lock file and the guarded file
// itself (made empty where missing): whichever of them is removed under the
// holder, and whatever path leads to them (a link on the way), a later start
// finds it taken; the removed lock file comes back with the holder's note
// once the holder looks (as its message pump does now and then).
TEST_F(InstanceLockTest, TheLockHoldsWhicheverOfItsFilesGoesAndWhateverPathLeadsThere)
{
    char base[] = "/tmp/instance-folder-test.XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const std::string root = base;
    ASSERT_EQ(mkdir((root + "/real").c_str(), 0700), 0);
    ASSERT_EQ(symlink((root + "/real").c_str(), (root + "/link").c_str()), 0);
    const std::string folder = root + "/real/App/prof";
    const std::string note = folder + "/" + m_name + ".lock";
    const std::string profile = folder + "/profile.dat";
    int words[2];
    const pid_t holder = ProcessStartKeepingHolder(m_name, ProcessStartData(root + "/real"), words);
    ASSERT_GT(holder, 0);
    struct stat info {};
    ASSERT_EQ(stat(profile.c_str(), &info), 0) << "the guarded file is not made";
    EXPECT_EQ(info.st_size, 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    const auto taken = [&](const std::string& home) {
        InstanceLock waiting(m_name, ProcessStartData(home));
        EXPECT_EQ(waiting.GetState(), InstanceLock::State::Taken) << waiting.GetWhyUnusable();
        EXPECT_EQ(waiting.GetHolder().process, holder);
        EXPECT_FALSE(waiting.TryAgain());
    };
    ASSERT_EQ(unlink(note.c_str()), 0);
    for (const std::string& home : {root + "/real", root + "/link"}) {
        SCOPED_TRACE("the lock file removed, by " + home);
        taken(home);
    }
    ASSERT_EQ(write(words[1], "k", 1), 1);
    EXPECT_TRUE(vexo_test::WaitFor("the holder's note to be made again",
                                   [&] {
                                       InstanceLock waiting(m_name, ProcessStartData(root + "/real"));
                                       return access(note.c_str(), F_OK) == 0 &&
                                              waiting.GetHolder().windows == platform::win32::registry::Folder();
                                   },
                                   [&] {
                                       if (write(words[1], "k", 1) != 1)
                                           ADD_FAILURE() << "the holder is gone";
                                       std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                   },
                                   std::chrono::seconds(30)));
    ASSERT_EQ(unlink(profile.c_str()), 0);
    for (const std::string& home : {root + "/real", root + "/link"}) {
        SCOPED_TRACE("the guarded file removed, by " + home);
        taken(home);
    }
    close(words[1]);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Let go: the next start holds it; the empty file it makes goes with it.
    {
        InstanceLock next(m_name, ProcessStartData(root + "/link"));
        EXPECT_EQ(next.GetState(), InstanceLock::State::Held);
        EXPECT_EQ(access(profile.c_str(), F_OK), 0);
    }
    EXPECT_NE(access(profile.c_str(), F_OK), 0) << "the empty file made by the lock is left";
    std::system(("rm -rf '" + root + "'").c_str());
}

// A save renames a new file over the guarded one: the holder's lock goes
// with the name (ReplaceFileIn's `locked`, then HoldFile), so that with its
// lock file removed as well a later start still finds it taken.
TEST_F(InstanceLockTest, TheLockGoesWithTheFileASaveRenamesIntoPlace)
{
    char base[] = "/tmp/instance-carry-test.XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const std::string root = base;
    const std::string folder = root + "/App/prof";
    int toHolder[2];
    int fromHolder[2];
    ASSERT_EQ(pipe(toHolder), 0);
    ASSERT_EQ(pipe(fromHolder), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        InstanceLock held(m_name, ProcessStartData(root));
        if (held.GetState() != InstanceLock::State::Held)
            _exit(1);
        platform::win32::WayRefusal refusal;
        platform::win32::FolderWay way;
        way.path = folder;
        const platform::win32::HeldFolder place = platform::win32::OpenFolder(way, refusal);
        if (!InstanceLock::GuardsFile(place, "profile.dat") || InstanceLock::GuardsFile(place, "other.dat"))
            _exit(2);
        std::string reason;
        int locked = -1;
        if (!platform::win32::ReplaceFileIn(place, "profile.dat", "saved", 5, nullptr, reason, &locked) || locked < 0)
            _exit(3);
        InstanceLock::HoldFile(locked);
        char word = 0;
        if (write(fromHolder[1], "s", 1) != 1 || read(toHolder[0], &word, 1) != 1)
            _exit(4);
        _exit(0);
    }
    char word = 0;
    ASSERT_EQ(read(fromHolder[0], &word, 1), 1) << "the holder did not save";
    ASSERT_EQ(unlink((folder + "/" + m_name + ".lock").c_str()), 0);
    {
        InstanceLock waiting(m_name, ProcessStartData(root));
        EXPECT_EQ(waiting.GetState(), InstanceLock::State::Taken) << "the saved file is not locked";
        EXPECT_EQ(waiting.GetHolder().process, holder);
    }
    ASSERT_EQ(write(toHolder[1], "e", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "2: guards the wrong file; 3: not saved: " << status;
    EXPECT_EQ(ProcessStartFileText(folder + "/profile.dat"), "saved") << "a saved file went with the lock";
    for (const int fd : {toHolder[0], toHolder[1], fromHolder[0], fromHolder[1]})
        close(fd);
    std::system(("rm -rf '" + root + "'").c_str());
}

// A try that fails for want of room in the kernel's lock table says nothing
// of the holder: while one is listed the start still finds the lock taken
// (and waits on); with none listed, the lock is not to be had, and says why.
TEST_F(InstanceLockTest, AFullLockTableNeitherLetsAStartBesideTheHolderNorHidesThatLocksFail)
{
    char base[] = "/tmp/instance-nolock-test.XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const std::string data = std::string(base) + "/App";
    const pid_t holder = StoppedHolder(data);
    ASSERT_GT(holder, 0);
    {
        InstanceLock waiting(m_name, data);
        ASSERT_EQ(waiting.GetState(), InstanceLock::State::Taken);
        platform::win32_test::FailInstanceLockTries(ENOLCK);
        EXPECT_FALSE(waiting.TryAgain());
        EXPECT_EQ(waiting.GetState(), InstanceLock::State::Taken) << waiting.GetWhyUnusable();
        EXPECT_EQ(waiting.GetHolder().process, holder);
        platform::win32_test::FailInstanceLockTries(0);
    }
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    platform::win32_test::FailInstanceLockTries(ENOLCK);
    InstanceLock alone(m_name, data);
    platform::win32_test::FailInstanceLockTries(0);
    EXPECT_EQ(alone.GetState(), InstanceLock::State::Unusable);
    EXPECT_EQ(alone.GetWhyUnusable(), "locks are not to be had in " + data + "/: " + std::strerror(ENOLCK));
    std::system(("rm -rf '" + std::string(base) + "'").c_str());
}

// The lock lies with the data it guards: in the folder where the guarded
// file really lies, the file locked beside it, whoever owns that folder
// where the file is the user's, with a name of its own beside a file of
// another name; in the folder of its path where the file it leads to is
// none of the user's; else nowhere, the folder named with the reason. Never
// in the folder of the published windows, which other surroundings change:
// a start with other surroundings would not find it there.
TEST_F(InstanceLockTest, TheLockLiesWithTheDataItGuardsOrNowhere)
{
    char base[] = "/tmp/instance-place-test.XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const std::string root = base;
    std::fclose(std::fopen((root + "/file").c_str(), "w"));
    ASSERT_EQ(mkdir((root + "/real").c_str(), 0700), 0);
    ASSERT_EQ(symlink((root + "/real").c_str(), (root + "/link").c_str()), 0);
    // A folder the user's link at the profile leads into: the user's own,
    // and (only root can give one away) another user's that the user's
    // group may write to, as a family shares one.
    ASSERT_EQ(mkdir((root + "/synced").c_str(), 0755), 0);
    ProcessStartWriteFile(root + "/synced/mine.dat", "");
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(mkdir((root + "/family").c_str(), 0700), 0);
        ASSERT_EQ(chown((root + "/family").c_str(), 4242, getegid()), 0);
        ASSERT_EQ(chmod((root + "/family").c_str(), 02775), 0);
        ProcessStartWriteFile(root + "/family/mine.dat", "");
        ProcessStartWriteFile(root + "/family/theirs.dat", "");
        ASSERT_EQ(chown((root + "/family/theirs.dat").c_str(), 4242, 4242), 0);
    }
    // The data folder of a case, its profile a link to `target` ("" none).
    const auto linkedData = [&](const std::string& name, const std::string& target) {
        const std::string home = root + "/" + name;
        std::system(("mkdir -p '" + home + "/App/prof'").c_str());
        if (!target.empty() && symlink(target.c_str(), (home + "/App/prof/profile.dat").c_str()) != 0)
            ADD_FAILURE() << "no link " << home;
        return home;
    };
    const struct {
        const char* name;
        std::string home;   // a data folder, or:
        std::string given;  // a folder given
        std::string folder; // where the lock file lies ("": none, Unusable)
        std::string lockFile;
        std::string why;
        bool needsRoot;
    } cases[] = {
        {"the data's folder", root + "/own", "", root + "/own/App/prof/", m_name + ".lock", "", false},
        {"the user's link on the way", root + "/link", "", root + "/link/App/prof/", m_name + ".lock", "", false},
        {"the profile a link into a folder of the user's",
         linkedData("tosynced", root + "/synced/mine.dat"), "", root + "/synced/", m_name + "-mine.dat.lock", "", false},
        {"the profile a link into a folder of another user's",
         asRoot ? linkedData("tofamily", root + "/family/mine.dat") : "", "", root + "/family/", m_name + "-mine.dat.lock",
         "", true},
        {"the profile a link to another user's file",
         asRoot ? linkedData("totheirs", root + "/family/theirs.dat") : "", "", root + "/totheirs/App/prof/",
         m_name + ".lock", "", true},
        {"a file in the way",
         root + "/file",
         "",
         "",
         "",
         "no folder of the user's own where the data it guards lies (" + root + "/file/App/prof: Not a directory)",
         false},
        {"a folder given", "", root + "/given/App", root + "/given/App/", m_name + ".lock", "", false},
        {"a file in the way of a folder given",
         "",
         root + "/file/App",
         "",
         "",
         "no folder of the user's own where the data it guards lies (" + root + "/file/App: Not a directory)",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !asRoot)
            continue;
        std::unique_ptr<InstanceLock> lock = c.home.empty() ? std::make_unique<InstanceLock>(m_name, c.given)
                                                            : std::make_unique<InstanceLock>(m_name, ProcessStartData(c.home));
        EXPECT_EQ(lock->GetFolder(), c.folder);
        if (c.folder.empty()) {
            EXPECT_EQ(lock->GetState(), InstanceLock::State::Unusable);
            EXPECT_EQ(lock->GetWhyUnusable(), c.why);
        } else {
            EXPECT_EQ(lock->GetState(), InstanceLock::State::Held) << lock->GetWhyUnusable();
            struct stat info {};
            EXPECT_EQ(lstat((c.folder + c.lockFile).c_str(), &info), 0) << c.lockFile;
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(info.st_uid, geteuid());
            EXPECT_EQ(info.st_mode & 07777, 0600u);
        }
        lock.reset();
        if (!platform::win32::registry::Folder().empty()) {
            EXPECT_NE(access((platform::win32::registry::Folder() + m_name + ".lock").c_str(), F_OK), 0)
                << "a lock in the folder of the published windows";
        }
    }
    // Folders reached by their own names are the game's own, made private;
    // those a link leads to keep their permissions.
    struct stat info {};
    ASSERT_EQ(stat((root + "/own/App/prof").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(stat((root + "/own/App").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(stat((root + "/synced").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    if (asRoot) {
        ASSERT_EQ(stat((root + "/family").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 02775u);
    }
    std::system(("rm -rf '" + root + "'").c_str());
}

// The folder of the published windows and of the locks: only a real folder
// of the user's own that no one else may write to; one that others may only
// read is made private.
TEST(PrivateFolder, OnlyAFolderOfTheUsersOwnThatNoOneElseMayWriteToIsUsed)
{
    char base[] = "/tmp/private-folder-test.XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const std::string root = base;
    const struct {
        const char* name;
        int mode; // -1: not made beforehand
        const char* refusal; // "" when used
    } cases[] = {
        {"missing", -1, ""},
        {"private", 0700, ""},
        {"readable", 0755, ""},
        {"group-writable", 0770, "others may write to it"},
        {"open", 0777, "others may write to it"},
        {"sticky-open", 01777, "others may write to it"},
        {"link", -2, "not a folder"},
        {"file", -3, "not a folder"},
        {"stranger", -4, "it belongs to another user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = root + "/" + c.name;
        if (c.mode >= 0) {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
            ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(c.mode)), 0);
        } else if (c.mode == -2) {
            ASSERT_EQ(mkdir((root + "/real").c_str(), 0700), 0);
            ASSERT_EQ(symlink((root + "/real").c_str(), path.c_str()), 0);
        } else if (c.mode == -3) {
            std::fclose(std::fopen(path.c_str(), "w"));
        } else if (c.mode == -4) {
            if (geteuid() != 0)
                continue; // only root can give a folder away
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
            ASSERT_EQ(chown(path.c_str(), 4242, 4242), 0);
        }
        std::string refusal;
        const int fd = platform::win32::registry::OpenPrivateFolder(path, refusal);
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(fd >= 0, std::string(c.refusal).empty());
        if (fd >= 0) {
            struct stat info {};
            ASSERT_EQ(stat(path.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0700u);
            close(fd);
        }
    }
    std::system(("rm -rf '" + root + "'").c_str());
}

// Standard error (and output) on a pipe whose reader has gone, or that is
// full and that its reader does not read: a line written there fails and is
// dropped at once, the program goes on; a line that finds room goes through
// whole; the pipe's description the program was given still waits.
TEST(StandardStreams, APipeWhoseReaderLeftOrDoesNotReadNeitherEndsNorHoldsTheProgram)
{
    enum class Reader { Gone, NotReading, NotReadingThenReading };
    const struct {
        const char* name;
        Reader reader;
    } cases[] = {
        {"reader gone", Reader::Gone},
        {"pipe full", Reader::NotReading},
        {"pipe full, then read", Reader::NotReadingThenReading},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int status = ProcessStartInChild([&c] {
            alarm(30); // a write that waits ends the child: a failure
            int ends[2];
            if (pipe(ends) != 0)
                return 10;
            if (c.reader == Reader::Gone) {
                close(ends[0]);
            } else {
                const int size = fcntl(ends[1], F_GETPIPE_SZ);
                const std::string filler(static_cast<std::size_t>(size), 'f');
                if (size <= 0 || write(ends[1], filler.data(), filler.size()) != size)
                    return 11;
            }
            if (dup2(ends[1], 1) != 1 || dup2(ends[1], 2) != 2)
                return 12;
            platform::win32::IgnoreBrokenPipeSignal();
            platform::win32::KeepStandardStreamsFromWaiting();
            const std::string line = "a line of the program\n";
            errno = 0;
            if (std::fputs(line.c_str(), stderr) >= 0 || (errno != EPIPE && errno != EAGAIN))
                return 13;
            std::clearerr(stderr);
            std::printf("%s", line.c_str());
            if (std::fflush(stdout) == 0)
                return 14;
            std::clearerr(stdout);
            if (fcntl(ends[1], F_GETFL) & O_NONBLOCK)
                return 15; // the description given was changed
            if (c.reader == Reader::NotReadingThenReading) {
                std::vector<char> taken(8192);
                if (read(ends[0], taken.data(), taken.size()) != static_cast<ssize_t>(taken.size()))
                    return 16;
                if (std::fputs(line.c_str(), stderr) < 0)
                    return 17;
            }
            return 0;
        });
        EXPECT_EQ(status, 0);
    }
}

// Standard error (and output) on a terminal that the player stopped with
// Ctrl-S (XOFF), whose other side nobody reads: a line written there fails
// and is dropped at once, the program goes on; the terminal's description
// the program was given still waits, and the terminal is not made the
// program's controlling one.
TEST(StandardStreams, ATerminalStoppedWithCtrlSHoldsNoWrite)
{
    const int status = ProcessStartInChild([] {
        alarm(30); // a write that waits ends the child: a failure
        if (setsid() < 0)
            return 9; // no controlling terminal: opening one could make it so
        const int controller = posix_openpt(O_RDWR | O_NOCTTY);
        if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0)
            return 10;
        const char* name = ptsname(controller);
        const int terminal = name ? open(name, O_RDWR | O_NOCTTY) : -1;
        if (terminal < 0 || tcflow(terminal, TCOOFF) != 0)
            return 11;
        if (dup2(terminal, 1) != 1 || dup2(terminal, 2) != 2)
            return 12;
        platform::win32::KeepStandardStreamsFromWaiting();
        const std::string line = "a line of the program\n";
        errno = 0;
        if (std::fputs(line.c_str(), stderr) >= 0 || errno != EAGAIN)
            return 13;
        std::clearerr(stderr);
        std::printf("%s", line.c_str());
        if (std::fflush(stdout) == 0)
            return 14;
        std::clearerr(stdout);
        if (fcntl(terminal, F_GETFL) & O_NONBLOCK)
            return 15; // the description given was changed
        if (open("/dev/tty", O_RDONLY) >= 0)
            return 16; // made the controlling terminal
        // Started again, the terminal takes the program's lines.
        if (tcflow(terminal, TCOON) != 0 || std::fputs(line.c_str(), stderr) < 0)
            return 17;
        return 0;
    });
    EXPECT_EQ(status, 0);
}

// A program started from one that replaced its streams, ignores SIGPIPE and
// SIGXFSZ and holds back SIGCONT gets what that one was given: the
// waiting description of its standard error, the default actions, and
// SIGCONT not held back.
TEST(StandardStreams, AProgramStartedGetsBackWhatTheProgramWasGiven)
{
    char folder[] = "/tmp/process-start-child.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string report = std::string(folder) + "/report";
    const int status = ProcessStartInChild([&report] {
        alarm(30);
        int ends[2];
        if (pipe(ends) != 0 || dup2(ends[1], 2) != 2)
            return 10;
        platform::win32::IgnoreBrokenPipeSignal();
        platform::win32::IgnoreFileSizeLimitSignal();
        platform::win32::KeepStandardStreamsFromWaiting();
        platform::win32::WatchProcessStops();
        if (!(fcntl(2, F_GETFL) & O_NONBLOCK))
            return 11; // the program's own stream never waits
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_t actions;
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
        if (!platform::win32::detail::ChildStartSurroundings(attributes, actions))
            return 12;
        posix_spawn_file_actions_addopen(&actions, 1, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char shell[] = "sh";
        char option[] = "-c";
        char script[] = "grep -E '^(SigBlk|SigIgn):' /proc/self/status; grep '^flags:' /proc/self/fdinfo/2";
        char* argv[] = {shell, option, script, nullptr};
        pid_t child = 0;
        if (posix_spawnp(&child, "sh", &actions, &attributes, argv, environ) != 0)
            return 13;
        int childStatus = 0;
        if (waitpid(child, &childStatus, 0) != child || !WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0)
            return 14;
        return 0;
    });
    ASSERT_EQ(status, 0);
    std::FILE* file = std::fopen(report.c_str(), "r");
    ASSERT_NE(file, nullptr);
    unsigned long long blocked = ~0ull, ignored = ~0ull, flags = ~0ull;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        std::sscanf(line, "SigBlk: %llx", &blocked);
        std::sscanf(line, "SigIgn: %llx", &ignored);
        std::sscanf(line, "flags: %llo", &flags);
    }
    std::fclose(file);
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
    const auto bit = [](int signal) { return 1ull << (signal - 1); };
    EXPECT_EQ(blocked & bit(SIGCONT), 0u) << "SIGCONT held back";
    EXPECT_EQ(ignored & (bit(SIGPIPE) | bit(SIGXFSZ)), 0u) << "SIGPIPE or SIGXFSZ ignored";
    EXPECT_EQ(flags & O_NONBLOCK, 0u) << "its standard error never waits";
}

// Watched, every continue of the process since the last look is told once.
TEST(ProcessStops, AContinueIsToldOnceWhileTheyAreWatched)
{
    const int status = ProcessStartInChild([] {
        if (platform::win32::TakeProcessContinued())
            return 10;
        kill(getpid(), SIGCONT); // not watched: nothing is kept
        platform::win32::WatchProcessStops();
        if (platform::win32::TakeProcessContinued())
            return 11;
        kill(getpid(), SIGCONT);
        kill(getpid(), SIGCONT);
        if (!platform::win32::TakeProcessContinued())
            return 12;
        if (platform::win32::TakeProcessContinued())
            return 13;
        platform::win32_test::ForgetProcessStops();
        kill(getpid(), SIGCONT);
        return platform::win32::TakeProcessContinued() ? 14 : 0;
    });
    EXPECT_EQ(status, 0);
}

TEST(PrivateFolder, TheRuntimeFolderThenTmpThenTheDataFolder)
{
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    using platform::win32::registry::FolderCandidates;
    const std::string inData = std::string("/home/u/.local/share/vexo-windows-") + host;
    EXPECT_EQ(FolderCandidates("/run/user/7", "/home/u/.local/share", 7),
              (std::vector<std::string>{"/run/user/7/vexo-windows", "/tmp/vexo-windows-7", inData}));
    EXPECT_EQ(FolderCandidates(nullptr, "/home/u/.local/share", 7),
              (std::vector<std::string>{"/tmp/vexo-windows-7", inData}));
    // Relative places are no places.
    EXPECT_EQ(FolderCandidates("run", "share", 7), (std::vector<std::string>{"/tmp/vexo-windows-7"}));
}

} // namespace
