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

namespace platform::win32 {

// A request to end the program from outside (SIGTERM, SIGINT, SIGHUP) is
// noted for the message pump, which makes it the quit request of the main
// loop (TakeEndRequest), and starts a watch: a program whose main thread
// does not end it within kEndWatchSeconds (stuck in the driver, say) is
// ended by the watch, with a line on stderr, after the program's end save
// (SetEndSave) has saved what can be saved; its exit code is the save's
// answer. The watch never cuts the program's own end save short: while that
// runs it waits up to kEndSaveSeconds more, and once it has run it ends the
// program with the code given (OwnEndSaveDone). A request that comes while
// the program starts (no end save set yet, and not waiting for its display)
// gets kEndSaveSeconds more for the start to reach the main loop, which then
// ends it with its save. A program installs it first
// thing, before its static constructors: a request while it starts (before
// its window, before SDL) is then kept for its main loop like any later one,
// where the signal's default action would end it unsaved. Else it is
// installed as the video subsystem starts, before the display is opened
// (SDL's own handlers are never installed). An ignored signal stays ignored
// (nohup's SIGHUP); calling it again does nothing.
constexpr unsigned kEndWatchSeconds = 5;
constexpr unsigned kEndSaveSeconds = 15;
void InstallEndWatch();
// True once for each request that came since the last call.
bool TakeEndRequest();
// While the main thread waits for something that may never come (the
// display's server, as it is opened), the line that says so (ending in a
// newline; null: none): the watch writes it before its own when it ends the
// program. The text must live until it is taken back with null.
void SetEndWatchWait(const char* line);
// The program's end save: saves what can be saved from whatever thread the
// watch runs on, answers the exit code. Null: nothing to save.
void SetEndSave(int (*save)());
// The program's own end is about to save: true when it may; false when the
// watch is saving or has saved (the watch then ends the program).
bool BeginOwnEndSave();
// The program's own end save is done; the exit code it would end with.
void OwnEndSaveDone(int exitCode);

} // namespace platform::win32
