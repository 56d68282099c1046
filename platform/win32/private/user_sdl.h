#pragma once
// Platform-internal: the SDL side of the user layer, for the other platform
// layers (the Direct3D stand-in creates its OpenGL context on a window made
// by CreateWindowExA). Not for code above platform/.
#include <cstdint>

#include "platform/win32/user.h"

struct SDL_Window;

namespace platform::win32 {

// Initialises SDL's video subsystem once (falling back to the "offscreen"
// driver when there is no display and no driver was asked for). Call it
// before SDL_GL_SetAttribute: OpenGL attributes must be set before the window
// is created. False when no video driver could start.
bool EnsureVideo();

// The SDL window of a live window, or null. Every window is created with
// SDL_WINDOW_OPENGL when the driver can do it (see WindowHasOpenGl).
SDL_Window* GetSdlWindow(HWND window);
bool WindowHasOpenGl(HWND window);

// The window of an SDL window id, or null.
HWND FindWindowBySdlId(std::uint32_t id);

} // namespace platform::win32
