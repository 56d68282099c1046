#pragma once
// Test hooks of the user layer: what a person or the desktop would do
// (input, closing and resizing windows, answering message boxes). Only tests
// and test tools include this; the engine never does.
#include <functional>
#include <string>

#include "platform/win32/user.h"

namespace platform::win32_test {

// Input events are pushed into SDL's event queue and become messages the
// next time the queue is read, exactly like events from the devices.
// Mouse positions are client coordinates; buttons 0 left, 1 right, 2 middle.
// While real input is off, GetCursorPos answers the last injected pointer
// position (in desktop coordinates) once one was injected.
void InjectMouseMove(HWND window, int x, int y);
void InjectMouseButton(HWND window, int button, bool down);
// Wheel notches, positive away from the user.
void InjectMouseWheel(HWND window, int notches);
// A key by virtual-key code (the key state follows the injected keys).
void InjectKey(HWND window, int virtualKey, bool down);
// Typed text (UTF-8), one character message per code point.
void InjectText(HWND window, const std::string& utf8);
// The close button of the window's frame.
void InjectClose(HWND window);
// The user resizing the window (client size).
void InjectResize(HWND window, int width, int height);
void InjectFocus(HWND window, bool gained);
// The window uncovered: the display lost part of what it showed.
void InjectExposed(HWND window);
// How many times the display has reported losing what a window of the
// program showed (uncovered, shown, restored, resized, moved), counted when
// the message queue is read.
unsigned long WindowContentsLostCount();
// A request to end the program from outside (as on SIGINT/SIGTERM).
void InjectQuit();
// The watch over a request to end the program (termination.h) forgets a
// request that came, as a process that never had one. For a test that
// sends itself SIGTERM or SIGHUP and lives on, so that the watch does not
// end the test program a few seconds later.
void ForgetEndRequest();
// The window loses the focus as the window system reports it (another
// client's window took it), not as injected input: it arrives as SDL's own
// event would.
void LoseFocusFromServer(HWND window);
// Another client of the display destroys the window's X window, as a window
// closer does (xdotool windowclose), and the server has done it on return.
// False where the display is not X.
bool DestroyWindowFromOutside(HWND window);
// Another client of the display unmaps the window's X window (mapped
// false), as xdotool windowunmap does and as a desktop does to a window it
// minimises, or maps it again (mapped true); the server has done it on
// return. The program hears of it the next time its queue is read. False
// where the display is not X.
bool MapWindowFromOutside(HWND window, bool mapped);
// Another client of the display resizes the window's X window to a client
// area of width x height, without the program being told beforehand; the
// server has done it on return. False where the display is not X.
bool ResizeWindowFromOutside(HWND window, int width, int height);
// The error that presenting the window with GLX's SwapBuffers gets where
// the server found the window gone, handed to the program as Xlib hands it
// (a frame presented before the news of the window's end came). False where
// the display is not X or has no GLX.
bool ReportPresentFailureFromServer(HWND window);
// A hidden helper window made under the watch the renderer's probe keeps
// and destroyed, and once the watch has ended the error of GLX's
// GetDrawableAttributes on it, handed to the program as Xlib hands it (the
// library asked before the window went; the error came with a later reply).
// False where the display is not X or has no GLX.
bool ReportLateErrorOnAGoneHelperWindow();
// The window's size as XGetGeometry answers it to the libraries the program
// loads (Mesa's OpenGL asks it before every frame): false where the display
// is not X or the request failed. Width and height are written either way:
// 0xDEAD where the request wrote nothing.
bool GetWindowGeometryAsLibrariesSeeIt(HWND window, unsigned& width, unsigned& height);
// Asks, as the libraries the program loads do, where a window of another
// client lies that is gone (the window manager's frame around the window
// goes as the window does), and the server has answered on return. False
// where the display is not X.
bool AskWhereAnotherClientsGoneWindowLies(HWND window);

// While false, mouse, keyboard and text events from the real devices are
// dropped, so that tests see only injected input. True at start.
void SetRealInputEnabled(bool enabled);

// Replaces the desktop size that GetWindowRect(GetDesktopWindow()) answers
// (width 0 returns to the display's own size).
void SetDesktopSize(int width, int height);

// Answers message boxes instead of showing them (empty function: show them).
using MessageBoxHandler = std::function<int(const std::string& text, const std::string& caption, UINT type)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

// Whether the cursor is currently shown over the program's windows.
bool IsCursorShown();

// How many requests from other processes to raise one of this process's
// windows have arrived (SetForegroundWindow on a window found by FindWindowA
// elsewhere); counted when the message queue is read.
int RaiseRequestsReceived();

// Drops every queued message and pending SDL event.
void FlushMessages();

} // namespace platform::win32_test
