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
// recorded by its handler, which does nothing else: the message pump makes
// it the quit request of the main loop (TakeEndRequest), and a watch on a
// thread of its own times the answer. A program whose main loop does not end
// it within kEndWatchSeconds (stuck in the driver, say) is ended by the
// watch, with a line on stderr, after the program's end save (SetEndSave)
// has saved what can be saved, on a thread of its own and within
// kEndSaveSeconds; its exit code is the save's answer. The watch never cuts
// the program's own end save short: while that runs it waits up to
// kEndSaveSeconds, and once it has run, what is left of the end gets as long
// again before the watch ends the program with the code given
// (OwnEndSaveDone). A request that comes while the program starts (its main
// loop not yet running, MainLoopStarted) gives the start kEndSaveSeconds
// more to reach the main loop, which then ends it with its save; only while
// the start waits for its display's server (SetEndWatchWait) is it told at
// kEndWatchSeconds that it waits there. A program installs it first thing,
// before its static constructors: a request while it starts (before its
// window, before SDL) is then kept for its main loop like any later one,
// where the signal's default action would end it unsaved. Else it is
// installed as the video subsystem starts, before the display is opened
// (SDL's own handlers are never installed). An ignored signal stays ignored
// (nohup's SIGHUP); calling it again does nothing but start the watch's
// thread where that could not start before (a limit on the user's
// processes): without it, the request arms an alarm that ends the program,
// unsaved, kEndWatchSeconds + kEndSaveSeconds after the request. SIGALRM
// from anywhere else is ignored.
constexpr unsigned kEndWatchSeconds = 5;
constexpr unsigned kEndSaveSeconds = 15;
void InstallEndWatch();
// Right after InstallEndWatch, from the program's environment as its loader
// hands it over (before the C library has it): lets in the requests that
// the launcher held back (platform/launcher/launcher.h), so that one that
// came while the program loaded is taken now, as any later one. Nothing
// where the program was not started by the launcher.
void LetHeldRequestsIn(char** environment);
// True once for each request that came since the last call.
bool TakeEndRequest();
// Whether a request came at all (it stays so; for a wait that is no main
// loop, which asks again and again without taking it).
bool EndRequested();
// The main loop runs: from now on a request it does not answer within
// kEndWatchSeconds is the end of a stuck program.
void MainLoopStarted();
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
// The program ends with a failure (said on stderr), with this exit code: a
// start that failed after its own end save had run (a request that came
// while it started) ends with its failure's code, never with the save's,
// should the watch end it.
void EndWithFailure(int exitCode);
// Whether the watch runs on a thread of its own.
bool EndWatchHasThread();
// For the process checks, which need the program held at a moment of its
// start or end: where the environment's VEXO_HOLD_AT names `moment`, the
// calling thread writes "held at MOMENT" on stderr and waits until the file
// VEXO_HOLD_FILE names is gone, then writes "let go at MOMENT".
void HoldIfAsked(const char* moment);

} // namespace platform::win32
