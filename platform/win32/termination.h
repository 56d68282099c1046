#pragma once
// Ours, beside the Windows user interface: the end of a program that waits in
// a modal box after a fatal error. Message boxes (MessageBoxA) show nothing
// in scripted runs, where nobody would answer them: with VEXO_NO_DIALOGS set
// (to anything but "0") or VEXO_QUIT_AFTER_FRAMES set they write
// "CAPTION: TEXT" to the standard error stream and answer at once.

namespace platform::win32 {

// While one lives, a request to end the program from outside (SIGINT,
// SIGTERM, SIGHUP) ends the process at once with the exit code given, whatever the
// program is waiting for: for the modal box of a fatal error, which no
// message loop watches. The box goes with the process: SDL draws a box on X
// in a child process of the showing thread, and the children that thread
// made since the box went up are ended first. The handlers before it come
// back when it goes.
class ExitOnTermination {
public:
    explicit ExitOnTermination(int exitCode);
    ~ExitOnTermination();
    ExitOnTermination(const ExitOnTermination&) = delete;
    ExitOnTermination& operator=(const ExitOnTermination&) = delete;
};

} // namespace platform::win32
