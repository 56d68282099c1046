#pragma once
// Platform-internal: the SDL side of the user layer, for the other platform
// layers (the Direct3D stand-in creates its OpenGL context on a window made
// by CreateWindowExA). Not for code above platform/.
#include <cstdint>

#include "platform/win32/user.h"

struct SDL_Window;

namespace platform::win32 {

// Initialises SDL's video subsystem once, on the display SDL finds or the
// driver SDL_VIDEODRIVER names (never a stand-in without a display). Call it
// before SDL_GL_SetAttribute: OpenGL attributes must be set before the window
// is created. False when no video driver could start.
bool EnsureVideo();

// The SDL window of a live window, or null. Every window is created with
// SDL_WINDOW_OPENGL when the driver can do it (see WindowHasOpenGl).
SDL_Window* GetSdlWindow(HWND window);
bool WindowHasOpenGl(HWND window);

// The window of an SDL window id, or null.
HWND FindWindowBySdlId(std::uint32_t id);

// A hold on the SDL window of a live OpenGL window, for an OpenGL context
// made on it: the Direct3D stand-in's device, which may outlive the window
// (an application's main window is destroyed when it closes, the device and
// its textures only later), and whose objects are released only while its
// context is current, which needs the SDL window. While held, DestroyWindow
// ends the window for everyone else (its handle, its published entry, its
// messages and events) and hides the SDL window without destroying it; the
// last release destroys it then. Null (and no hold) for a window that is not
// live or has no OpenGL.
SDL_Window* HoldSdlWindow(HWND window);
void ReleaseSdlWindow(SDL_Window* sdl);

// How many times the display has lost what a window showed: a window
// uncovered (exposed), shown, restored, resized or moved, any window of the
// program. What was presented into a window before the count last changed
// may need drawing again.
unsigned long WindowContentsLostCount();

} // namespace platform::win32
