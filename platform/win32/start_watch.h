#pragma once
// Ours, beside the Windows user interface: a bound on the program's start.
// A start can wait inside a library for something that never comes (a FIFO
// where the time zone's file, the cookie file or a configuration file should
// be, a session bus that was stopped): launched from a menu, it has nobody to
// end it. The watch ends a start that has shown no window in time, naming the
// step it is stuck in.

namespace platform::win32 {

// How long a start may take to show its first window, and the variable that
// sets it in whole seconds (the program parses it).
constexpr int kStartWaitSeconds = 60;
constexpr const char* kStartWaitVariable = "VEXO_START_WAIT_SECONDS";
// The exit code of a start the watch ended.
constexpr int kStartStuckExitCode = 1;

// Starts the watch (once; later calls do nothing): a start that has shown no
// window `seconds` after this call (the time it was stopped not counted) is
// ended by a thread of the watch, with
// kStartStuckExitCode and one line on stderr naming its step,
//   no window after 60 s: the start is still reading the time zone (TZ); it ends
// written within a second even to a stream nobody reads. Then it takes the
// first step: reading the time zone (which libraries read at their first use
// of the local time, where a FIFO would hold them for ever).
void WatchStart(int seconds);

// The step the start is in, told by the watch (a text that lives as long as
// the program). While one lives, its step is the start's; the one before
// comes back as it goes.
class StartStep {
public:
    explicit StartStep(const char* step);
    ~StartStep();
    StartStep(const StartStep&) = delete;
    StartStep& operator=(const StartStep&) = delete;

private:
    const char* previous_;
};

// While one lives, the watch's time stands still: a wait with a bound of its
// own (a second start waiting for the window of the first one).
class StartWaitUncounted {
public:
    StartWaitUncounted();
    ~StartWaitUncounted();
    StartWaitUncounted(const StartWaitUncounted&) = delete;
    StartWaitUncounted& operator=(const StartWaitUncounted&) = delete;
};

// A window is shown (the first frame, a message box, a dialog): the start is
// over for the watch, which ends.
void NoteStartShown();

} // namespace platform::win32
