#pragma once
// Test hooks of the shell layer. Only tests and test tools include this.
namespace platform::shell_test {

// Waits until every program ShellExecuteA started has ended, at most the
// time given; false on timeout. Programs are reaped in the background
// whether or not anybody waits.
bool WaitForLaunches(int milliseconds);

} // namespace platform::shell_test
