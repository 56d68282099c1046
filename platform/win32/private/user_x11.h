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
// While one lives on a thread, the X server's refusal of an OpenGL context
// (an error of GLX's requests that make one) is no reason to end: the
// context is not made, and the maker says why it ends.
class MakingGlContext {
public:
    MakingGlContext();
    ~MakingGlContext();
    MakingGlContext(const MakingGlContext&) = delete;
    MakingGlContext& operator=(const MakingGlContext&) = delete;
};
// The X error code with which the server last refused a GLX request for a
// context while a MakingGlContext lived, and forgets it (0: none since the
// last call). BadValue is the server's refusal to draw OpenGL for the client
// itself (indirect GLX), which the OpenGL library asks for where its own
// driver did not load.
int TakeRefusedGlContextError();
// While one lives, the program makes a helper window for itself that it
// shows no one (the renderer's probe, platform/d3d9), given by Watch once
// SDL has made it: the X errors about a window or drawable that is none of
// the program's windows (the helper, destroyed by another client while SDL
// or the OpenGL library makes it or a context on it) are not fatal, and
// Lost tells whether the helper was found destroyed. A helper destroyed from
// outside counts as the program's window closed from outside: the program's
// next top-level window is asked to close (ClosePendingOn) as soon as it is
// made.
class HelperWindowWatch {
public:
    HelperWindowWatch();
    ~HelperWindowWatch();
    HelperWindowWatch(const HelperWindowWatch&) = delete;
    HelperWindowWatch& operator=(const HelperWindowWatch&) = delete;
    void Watch(SDL_Window* window);
    // Asks the server (while the helper should still exist).
    bool Lost() const;
};
// A top-level window just made: asked to close (WM_CLOSE, with the line of
// a window destroyed from outside) when a helper window was destroyed from
// outside before it.
void ClosePendingOn(HWND window);
// The colours of a message box drawn by SDL's X11 driver. SDL hands the
// server each colour's RGB value as the pixel value, which names that colour
// only where pixels are colours (a TrueColor visual); on a display with a
// colour map (8 bits: PseudoColor and the like) it names an arbitrary cell,
// and the box's button and its label came out black on black. While one
// lives, on such a display, the box's usual colours are held as cells of the
// default colour map (through a connection of its own) and Scheme gives them
// as the values SDL takes for pixels; elsewhere Scheme is null (SDL's own
// colours).
class BoxColours {
public:
    BoxColours();
    ~BoxColours();
    BoxColours(const BoxColours&) = delete;
    BoxColours& operator=(const BoxColours&) = delete;
    const SDL_MessageBoxColorScheme* Scheme() const { return m_held ? &m_scheme : nullptr; }

private:
    void* m_display = nullptr;
    unsigned long m_pixels[SDL_MESSAGEBOX_COLOR_MAX] = {};
    int m_allocated = 0;
    bool m_held = false;
    SDL_MessageBoxColorScheme m_scheme{};
};
// Called for every window the program makes (its SDL window), on the thread
// that drives SDL: readies what ends SDL's waits on a window destroyed from
// outside (user_x11.cpp) once SDL's connection is known.
void WatchWindow(SDL_Window* window);
// Another client of the display destroys the window's X window and waits
// until the server has done it (the test hook DestroyWindowFromOutside).
// False where the display is not X.
bool DestroyFromOutside(SDL_Window* window);
// Another client of the display unmaps (or maps again) the window's X
// window and waits until the server has done it (the test hook
// MapWindowFromOutside). False where the display is not X.
bool MapFromOutside(SDL_Window* window, bool mapped);
// Another client of the display resizes the window's X window (as a window
// manager does when it has got round to a request, or a program of its own
// accord); the server has done it on return (the test hook
// ResizeWindowFromOutside). False where the display is not X.
bool ResizeFromOutside(SDL_Window* window, unsigned width, unsigned height);
// The error of GLX's SwapBuffers on the window that the server found gone,
// as Xlib hands it to the program (the test hook
// ReportPresentFailureFromServer). False where the display is not X or has
// no GLX.
bool ReportPresentFailure(SDL_Window* window);
// A helper window (one a HelperWindowWatch watched) made and destroyed, and
// after its watch the error of GLX's GetDrawableAttributes on it, as Xlib
// hands it to the program when the library's question was sent before the
// window went (the test hook ReportLateErrorOnAGoneHelperWindow). False
// where the display is not X or has no GLX.
bool ReportLateHelperFailure();
// The window's size as XGetGeometry answers it to the libraries the program
// loads (the test hook GetWindowGeometryAsLibrariesSeeIt): false where the
// display is not X or the request failed; width and height are written
// either way (0xDEAD where the request wrote nothing).
bool GeometryAsLibrariesSeeIt(SDL_Window* window, unsigned& width, unsigned& height);
// Asks, on the program's connection, where a window of another client lies
// that the other client has destroyed (as SDL asks of the window manager's
// frame around the window, which goes with it), and waits for the answer
// (the test hook AskWhereAnotherClientsGoneWindowLies). False where the
// display is not X.
bool AskWhereAGoneWindowLies(SDL_Window* window);
// An SDL_SYSWMEVENT's message: a DestroyNotify of one of the program's live
// windows is a window destroyed from outside.
void HandleSystemEvent(const SDL_SysWMmsg* message);
bool WasWindowDestroyedOutside();

// The frame a window manager draws around a top-level window, in pixels on
// each side.
struct FrameExtents {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// Whether a window manager runs on the window's X display (one that names
// itself through _NET_SUPPORTING_WM_CHECK). False elsewhere.
bool WindowManagerRuns(SDL_Window* window);
// The frame the window manager puts around the window with a frame: read
// from the window, or, before the window is shown, asked of the manager
// (_NET_REQUEST_FRAME_EXTENTS) with a short wait for its answer. False where
// no window manager runs or none answered.
bool AskFrameExtents(SDL_Window* window, FrameExtents& frame);
// Sends WM_ENDSESSION (wParam TRUE, lParam ENDSESSION_CRITICAL) to every
// live top-level window, synchronously.
void EndSession();

} // namespace platform::win32::detail
