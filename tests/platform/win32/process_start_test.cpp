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
#include <unistd.h>

#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <thread>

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

} // namespace
