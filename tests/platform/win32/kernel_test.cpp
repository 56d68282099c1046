// The kernel stand-ins that the layers above the platform wait with.
#include "platform/win32/kernel.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

int g_kernelSleepHandlerPipe = -1;

void KernelSleepSignalHandler(int)
{
    const char byte = 'h';
    (void)!write(g_kernelSleepHandlerPipe, &byte, 1);
}

// Sleep(INFINITE) suspends its thread for good: a signal runs its handler
// and the thread sleeps on, it never returns (a game whose main loop stalls
// on purpose waits so until it is ended from outside).
TEST(Kernel, SleepInfiniteNeverReturnsWhateverSignalsCome)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        g_kernelSleepHandlerPipe = pipeEnds[1];
        struct sigaction action = {};
        action.sa_handler = KernelSleepSignalHandler;
        sigaction(SIGUSR1, &action, nullptr);
        const char ready = 's';
        (void)!write(pipeEnds[1], &ready, 1);
        Sleep(INFINITE);
        const char returned = 'r';
        (void)!write(pipeEnds[1], &returned, 1);
        _exit(0);
    }
    close(pipeEnds[1]);
    char byte = 0;
    ASSERT_EQ(read(pipeEnds[0], &byte, 1), 1);
    EXPECT_EQ(byte, 's');
    // Each signal's handler writes its byte; a Sleep that returned would
    // write 'r' right after the first one.
    for (int signal = 1; signal <= 3; ++signal) {
        kill(child, SIGUSR1);
        ASSERT_EQ(read(pipeEnds[0], &byte, 1), 1);
        EXPECT_EQ(byte, 'h') << "after signal " << signal;
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own: Sleep returned";
    EXPECT_EQ(read(pipeEnds[0], &byte, 1), 0) << "the child wrote '" << byte << "' after its last signal";
    close(pipeEnds[0]);
}

} // namespace
