#pragma once
// Platform-internal: the display going away under the program, on X
// (user_x11.cpp). Not for code outside platform/win32/.
#include <SDL.h>

#include "platform/win32/user.h"

struct SDL_SysWMmsg;

namespace platform::win32::detail {

// The exit code of a program whose connection to the display broke.
constexpr int kConnectionLostExitCode = 1;

// On SDL's X11 driver (else nothing): a broken connection (the X server
// ended, or closed this client's connection) sends WM_ENDSESSION to every
// top-level window (EndSession), writes one line naming the display to the
// standard error stream and ends the process with kConnectionLostExitCode;
// a window destroyed by another client is asked to close (WM_CLOSE), and
// the X errors of the requests on it from then on are not fatal. Called
// once, when the video subsystem has started.
void InstallX11Handlers();
// An SDL_SYSWMEVENT's message: a DestroyNotify of one of the program's live
// windows is a window destroyed from outside.
void HandleSystemEvent(const SDL_SysWMmsg* message);
bool WasWindowDestroyedOutside();
// Sends WM_ENDSESSION (wParam TRUE, lParam ENDSESSION_CRITICAL) to every
// live top-level window, synchronously.
void EndSession();

} // namespace platform::win32::detail
