#pragma once
// Waiting in tests for work done elsewhere: the background picture loader,
// show and hide animations that start once their pictures are drawn, the X
// server, child processes. A test never counts frames or seconds for such
// work; it runs its step (a frame, a pump, a short sleep) until the
// condition holds, and gives up only after a generous wall-clock limit with
// a message naming the condition. How long a frame takes says nothing about
// how far another thread has come on a busy machine.
//
//   ASSERT_TRUE(vexo_test::WaitFor("the menu has started", [&] { return menu.IsStarted(); },
//                                  [&] { Frames(1); }));
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace vexo_test {

// Long enough for a machine under heavy load, short of CTest's limit of a
// test (300 s) so that the test fails with its own message.
inline constexpr std::chrono::seconds kWaitLimit{90};

// Runs step() until done() holds; done() is asked first, so a condition
// that already holds costs no step. Fails with "gave up waiting for
// CONDITION after N s (M steps)" when the limit passes first.
template <class Done, class Step>
::testing::AssertionResult WaitFor(const std::string& condition, Done&& done, Step&& step,
                                   std::chrono::milliseconds limit = kWaitLimit)
{
    const auto start = std::chrono::steady_clock::now();
    long steps = 0;
    while (!done()) {
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited >= limit)
            return ::testing::AssertionFailure()
                   << "gave up waiting for " << condition << " after "
                   << std::chrono::duration_cast<std::chrono::seconds>(waited).count() << " s (" << steps
                   << " steps)";
        step();
        ++steps;
    }
    return ::testing::AssertionSuccess();
}

// WaitFor with a short sleep as the step, for work of other threads or
// processes that needs no pumping.
template <class Done>
::testing::AssertionResult WaitFor(const std::string& condition, Done&& done,
                                   std::chrono::milliseconds limit = kWaitLimit)
{
    return WaitFor(condition, done, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, limit);
}

} // namespace vexo_test
