#pragma once
// A plain shown window for the tests that draw.
#include <cstdlib>
#include <string>

#include "platform/win32/user.h"

namespace test_support {

inline LRESULT TestWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// A shown window of about that size with a default procedure; null when none could be made.
inline HWND MakeTestWindow(int width, int height, const char* title)
{
    static const char* const className = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = TestWindowProcedure;
        windowClass.lpszClassName = "drawing.test";
        RegisterClassA(&windowClass);
        return "drawing.test";
    }();
    HWND window = CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr,
                                  nullptr, nullptr);
    if (window)
        ShowWindow(window, SW_SHOW);
    return window;
}

// What a test reports when MakeTestWindow made none: the display it was
// made on ("no window on :5"). The X library's own reason, when the server
// refused the connection, went to stderr before.
inline std::string NoWindowText()
{
    const char* display = std::getenv("DISPLAY");
    return std::string("no window on ") + (display && *display ? display : "no display (DISPLAY is unset)");
}

} // namespace test_support
