#pragma once
// Ours, beside the Windows user interface: why no window can be shown.
// Windows always has a display; here the program may start where none can
// be reached (GetSystemMetrics(SM_CMONITORS) then answers 0).
#include <string>

#include "platform/win32/user.h"

namespace platform::win32 {

// Empty while the display works, or when none was named at all (DISPLAY,
// WAYLAND_DISPLAY and SDL_VIDEODRIVER unset: the start without a desktop
// session). Otherwise one line that says what failed, without a line break:
//   the video driver "NAME" named by SDL_VIDEODRIVER did not start: REASON
//   the X server of the display "NAME" (DISPLAY) did not accept the connection: REASON
//   the Wayland display "NAME" (WAYLAND_DISPLAY) did not accept the connection: REASON
// (also where SDL fell back to a driver that shows nothing, which is taken
// only when SDL_VIDEODRIVER names it). REASON is SDL's own account, for X
// what the server answers a connection of the layer's own
// (private/x11_server_probe.h): that none answers, with the system's reason
// ("no X server answers there (No such file or directory)"), or its refusal
// in its own words ("the server refused the connection: Maximum number of
// clients reached"). Starts the video subsystem when it was not tried yet.
std::string DisplayFailureText();

// The refresh rate in hertz of the display mode of the screen that shows
// the window (the first screen for a window of none), as the video driver
// reports it; 0 when it reports none or no display was started.
int DisplayRefreshRate(HWND window);
// How many times, as the message queue was read, a window of the program
// was shown, moved or resized or went to another screen, or the screens
// changed (connected, removed, turned): a refresh rate read before the count
// last changed may no longer be the window's.
unsigned long DisplayChangeCount();

// Mesa's software renderer starts a drawing thread per processor and waits
// for ever for one it could not start. Under a limit on the user's
// processes (RLIMIT_NPROC; root is not held to it) that leaves no room for
// them all, it is told (LP_NUM_THREADS) to start as many as fit, none at
// least (it then draws on the calling thread); a count the user chose
// stays. Runs once, before the video subsystem starts (the renderer reads
// the count when the display is first opened for OpenGL).
void FitRendererThreads();
// The threads besides the renderer's that the program may still start once
// it runs (sound, the loader, the end watch).
constexpr long kRendererThreadReserve = 4;
// How many drawing threads to ask for under a limit of processLimit tasks
// for the user, userTasks of which run: -1 for the renderer's own choice
// (one a processor) where that fits, else as many as leave
// kRendererThreadReserve free, 0 at least.
int RendererThreadsFor(long processLimit, long userTasks, long processors);

} // namespace platform::win32
