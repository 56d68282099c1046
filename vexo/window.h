#pragma once
// The main window.
#include <functional>
#include <memory>
#include <vector>

#include "platform/win32/user.h"
#include "vexo/nocopy.h"

namespace vexo {

// The part of a client area of clientWidth x clientHeight that shows a
// picture of the shape shapeWidth : shapeHeight: the largest rectangle of that
// shape, centred, in whole pixels; the rest of the client area is bars. A
// client area whose shape is the picture's to within a pixel or two each way
// (a window sized for the picture and rounded) is the whole picture, and so
// is any client area while the shape is not known (a side not above 0).
RECT FitPicture(int clientWidth, int clientHeight, int shapeWidth, int shapeHeight);

// One main window: placement, client size and fullscreen mode.
class Window : private Nocopy {
public:
    Window(HINSTANCE instance, HWND window);

    // Requests a client size. A size wider or taller than the desktop is
    // shrunk to the desktop less 100 pixels, aspect kept (width first).
    void SetClientSize(int width, int height);
    // The client size SetClientSize gives for the size asked for.
    void FitClientSize(int& width, int& height) const;
    // Centres the window on the desktop (not in fullscreen).
    void Center();
    // Covers the desktop with a frameless topmost window.
    void GoFullscreen();
    // Fullscreen on, or back to the saved style, centred.
    void ToggleFullscreen();

    HWND GetHandle() const { return window; }
    bool IsFullscreen() const { return fullscreen; }

    // The shape of the picture the application draws (its design size, say):
    // a client area of another shape (fullscreen on a wide desktop, a window
    // a window manager maximised) shows the picture at this shape, as large
    // as fits and centred, with bars at the sides or at the top and bottom.
    // Not set (0 x 0): the picture fills the client area, whatever its shape.
    void SetPictureShape(int width, int height);
    int GetPictureShapeWidth() const { return pictureWidth; }
    int GetPictureShapeHeight() const { return pictureHeight; }
    // Where the picture lies in the client area now (FitPicture of the
    // client area and the picture's shape), in client pixels.
    RECT GetPictureRect() const;

    HINSTANCE instance;
    HWND window;
    bool fullscreen = false;
    LONG savedStyle = 0;
    // The window size with its frame, as last set; -1 until set.
    int outerWidth = -1;
    int outerHeight = -1;
    // The last requested client size; -1 until set.
    int clientWidth = -1;
    int clientHeight = -1;
    // The picture's shape; 0 until set.
    int pictureWidth = 0;
    int pictureHeight = 0;
};

// A window-procedure hook: a non-zero answer handles the message.
using WindowHook = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Registers the window class, creates the main window and owns it; messages
// go through the hooks in the order they were added.
class WindowCreator : private Nocopy {
public:
    static constexpr const char* kClassName = "vexo::WindowCreator.Win32";
    static constexpr const char* kInitialTitle = "Loading...";

    // Throws Gluck ("vexo::WindowCreator::WindowCreator", "Could not create
    // main window") when the window cannot be created.
    WindowCreator(int width, int height, bool windowed, HICON icon);
    ~WindowCreator();

    // Appends a hook at the end of the list.
    void AddHook(WindowHook hook);

    Window& GetWindow() { return *m_window; }
    HWND GetHandle() const { return m_window->window; }

private:
    static LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::unique_ptr<Window> m_window;
    std::vector<WindowHook> m_hooks;
};

} // namespace vexo
