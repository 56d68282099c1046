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
// whether any server answers there. Starts the video subsystem when it was
// not tried yet.
std::string DisplayFailureText();

// The refresh rate in hertz of the display mode of the screen that shows
// the window (the first screen for a window of none), as the video driver
// reports it; 0 when it reports none or no display was started.
int DisplayRefreshRate(HWND window);

} // namespace platform::win32
