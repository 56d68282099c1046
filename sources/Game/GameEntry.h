#pragma once
// The game's entry point (main.cpp only joins the command line): one
// instance per user, the game's environment, the application started and
// sized, its fullscreen choice from the profile, the main loop, the files
// opened after it, and the error box.
//
// One instance per profile, however close together two starts come: the
// first thing a start does is take the user's instance lock
// (kInstanceLockName, platform/win32/process_start.h) of the profile: its
// lock file in the folder where the profile really lies (the links of the
// user's own on the way to it, and at the profile itself, followed), and the
// profile file itself, so that starts with other surroundings
// (XDG_RUNTIME_DIR set or not) or another path to the same profile find it
// all the same, whoever owns that folder (a group-shared or synced one the
// user's link leads into); never anywhere else: one profile, one lock.
// A start that finds it held by another makes nothing and waits, at most
// kInstanceWaitSeconds, until that start's window is published (then raises
// it and exits with 0, wherever the holder published it) or the lock is let
// go (the other start ended without a window: this one runs). When the
// holder notes that its window could not be published (no room in the folder
// of the published windows), a line says so at once and the start exits
// with 0: the game runs, and no wait would find its window. A wait that
// lasts says so on stderr, in one line, and for how long it lasts: at once
// when the holder is stopped (it will not go on by itself), else after
// kInstanceQuietSeconds (a start that loses a race with a double click is
// silent). When the window has not come by the end, nothing ran and nothing
// was raised: a line on stderr and exit code kInstanceWaitExitCode. A
// request to end the program (SIGTERM, SIGINT, SIGHUP) ends the wait at
// once, with 0: nothing ran. The
// holder lets go when it ends, and before its error box, which it shows with
// its window gone. Where the lock cannot be had (no folder private to the
// user, the profile's folder not the user's own, a file system without
// locks), one line on stderr says why, naming the folder refused, and that
// a second start will not be caught, and a running game is still found by
// its window where there is a folder to publish it in.
//
// Exit codes: 0 after a normal run, a quit from outside (SIGTERM, SIGINT,
// SIGHUP, the close button) or when another instance runs (it is raised
// instead); kInstanceWaitExitCode (5) when another start held the instance
// lock and its window never came; 1 after an engine resource error (or any
// error over a data package that did not read), or at once, before anything
// is made, when there is no display to show the window on (kNoDisplayText on
// stderr when none was named, else "no display: " and what failed: the
// video driver SDL_VIDEODRIVER names, the X server of DISPLAY); 2 after any
// other engine error or another std::exception (a library's, the standard
// library's); kNoMemoryExitCode (3) when memory ran out, wherever it
// ran out (an allocation that failed, the renderer that could not start for
// want of memory, a library that did not survive a failed allocation): one
// line on stderr, "not enough memory to " and what the game was doing ("start
// the renderer", "run the game"), and never a crash dump or the error box;
// kSaveFailedExitCode (4) after a run whose profile could not be saved at
// its end (the disk full or read-only, no permission: the line on stderr
// names the cause), though not where the profile saves nothing on purpose
// (a link or a file it does not write, a file made read-only by the user).
//
// VEXO_QUIT_AFTER_FRAMES=N in the environment makes the game request its own
// exit after N frames (scripted runs; N a whole positive number, anything
// else is refused before anything is made: a line on stderr and exit code
// kFrameLimitExitCode); such a run, like one with
// VEXO_NO_DIALOGS, writes the error box to the standard error stream instead
// of showing it. SIGINT, SIGTERM and SIGHUP while the error box is up end
// the process with the error's exit code.
#include <exception>
#include <functional>
#include <string>

#include "sources/Game/ExitCodes.h"
#include "sources/Game/WindowSize.h"

class TibboLumoApplication;
namespace vexo {
class Gluck;
}

namespace game_entry {

// The class and title by which a running game's window is found.
constexpr const char* kWindowClass = "vexo::WindowCreator.Win32";
constexpr const char* kWindowTitle = "TibboLumo";
// The application's folder under the user's data folder ("%local_appdata%"
// then ends in it); the profile lies in its "tibbolumo" folder.
constexpr const char* kApplicationName = "TibboLumo";
// The command line of a launcher's check: no error box then.
constexpr const char* kStarterCommandLine = "Starter";
// The user's instance lock, and how long a second start waits for the
// window of the start that holds it; then it says so on stderr and exits
// with kInstanceWaitExitCode. kInstanceWaitVariable, when set, gives the
// wait in whole seconds instead (tests; a text that is not a whole positive
// number is refused as the frame limit's is, with kFrameLimitExitCode). A
// start that waits longer than kInstanceQuietSeconds for a holder that runs
// says that it waits.
constexpr const char* kInstanceLockName = "TibboLumo";
constexpr int kInstanceWaitSeconds = 60;
constexpr const char* kInstanceWaitVariable = "VEXO_INSTANCE_WAIT_SECONDS";
// Half the usual wait: a start whose window takes this long on a busy
// machine (software rendering, two starts racing) is not yet a stuck one.
constexpr int kInstanceQuietSeconds = 30;
// The line a start without a display writes (exit code kNoDisplayExitCode).
constexpr const char* kNoDisplayText = "no display: set DISPLAY or start a desktop session";
// The variable that ends a scripted run after so many frames (a start that
// refuses its value exits with kFrameLimitExitCode).
constexpr const char* kFrameLimitVariable = "VEXO_QUIT_AFTER_FRAMES";
// (Tests) The variable that stops the main thread for good after so many
// frames, as a driver that never answers would: a whole positive number, as
// the frame limit's; what ends such a game is the watch over a request to
// end it (platform/win32/termination.h).
constexpr const char* kStallVariable = "VEXO_STALL_AFTER_FRAMES";
// The variable naming a file in which the game notes each screen it has
// shown (a line "shown CLASS" once the screen is current and its pictures
// have loaded), each level whose goal is reached (a line "won N", N the
// level's number, once its end sequence has started) and each window that
// has appeared over the current screen (a line "window NAME"), for checks
// that watch the game from outside.
constexpr const char* kScreenLogVariable = "TIBBOLUMO_SCREEN_LOG";

// The error's text: "In: " place, "Description: " description and, for a
// bad resource, "Resource: " name, each line ending in a newline.
std::string FailureText(const vexo::Gluck& error);
// Writes the text to the standard error stream and, unless the command line
// is exactly "Starter", shows it in a box with the caption (no owner, OK
// only); a scripted run (VEXO_NO_DIALOGS or VEXO_QUIT_AFTER_FRAMES set)
// writes "CAPTION: TEXT" there instead of showing the box, since nobody
// would answer it. While the box is up, SIGINT, SIGTERM and SIGHUP end the
// process with the exit code given, the one the failure ends the run with.
void ReportFailure(const std::string& text, const std::string& caption, const std::string& commandLine,
                   int exitCode);
// Reports an engine error that ended the run (ReportFailure) and answers the
// exit code: 1 with the caption "catch(const GluckBadResource &gluck)" for a
// bad resource, 2 with "catch(const Gluck &gluck)" for any other. When the
// data package did not read (ResourceLayout::GetPackageFault), its fault
// comes first, as a bad resource of place
// "ResourceLayout::CreateRootProvider" naming the package, then the error.
// When files of the package were found damaged (ResourceLayout::
// GetDamagedFiles), their lines follow the error's text.
int ReportEngineError(const vexo::Gluck& error, const std::string& commandLine);
// Reports another std::exception that ended the run (a library's, the
// standard library's): no engine error, so no bad resource either. It
// answers 2 with the one line "Description: " + what() (then the damaged
// files of the package, when any were found) in the box
// "catch(const std::exception &error)"; over a data package that did not
// read, 1 with the package's fault first in the bad resource's box, as
// ReportEngineError does.
int ReportOtherError(const std::exception& error, const std::string& commandLine);

// Runs a game's whole life (`run` makes the application, runs its loop and
// answers the exit code) and ends what escapes it, after unwinding (the
// application gone and its profile saved) and after `released` (the
// instance lock let go, so that a start while the box is up runs): an engine
// error as ReportEngineError, a want of memory as one line "not enough memory
// to " and the task (no box, kNoMemoryExitCode), any other std::exception as
// ReportOtherError.
int RunReported(const std::function<int()>& run, const std::function<void()>& released,
                const std::string& commandLine);

// After the application's Initialize: the window sized (DesktopWindowSize over
// the game file's size, WindowSize.h), with that size as the picture's
// shape (fullscreen on a desktop of another shape shows bars, not a
// stretched picture), then fullscreen when the profile asks for it, else
// centred on the desktop. A window mode the player chose for this start
// (vexo::lib3d::Application::get_chosen_fullscreen: "-nofullscreen", the
// video-settings file, the settings dialog) is written into the profile's
// flag first, so that it holds for this start and, the profile saved, for
// the later ones.
void PrepareWindow(TibboLumoApplication& application);

// The frame limit of a scripted run from the text of VEXO_QUIT_AFTER_FRAMES:
// null (unset) gives 0, no limit; otherwise the text must be a whole
// positive number in decimal digits alone (no sign, space, exponent or
// anything after the digits) that a long holds. False for any other text,
// with the line that says why in error (frames then 0).
bool ParseFrameLimit(const char* text, long& frames, std::string& error,
                     const char* variable = kFrameLimitVariable);
// The instance wait from the text of kInstanceWaitVariable, by the same
// rules: null gives kInstanceWaitSeconds; a whole positive number of
// seconds up to a day is taken; false for anything else, with the line that
// says why in error (seconds then kInstanceWaitSeconds).
bool ParseInstanceWait(const char* text, int& seconds, std::string& error);
// The start's bound (platform::win32::kStartWaitVariable, start_watch.h) by
// the same rules: null gives platform::win32::kStartWaitSeconds.
bool ParseStartWait(const char* text, int& seconds, std::string& error);

// The whole run; answers the exit code.
int RunGame(const std::string& commandLine);

} // namespace game_entry
