// window_closer: a client of the display (DISPLAY) that destroys the first
// window another client makes on it (not an override-redirect one), as
// soon as the server tells of it: a window closer that finds a program's
// window before the program is done with it. Prints "ready" once it
// watches, then "destroyed 0xID" and ends.
#include <X11/Xlib.h>

#include <cstdio>

namespace {

int Quiet(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_closer: no display\n");
        return 2;
    }
    XSetErrorHandler(Quiet);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != CreateNotify || event.xcreatewindow.override_redirect)
            continue;
        XDestroyWindow(display, event.xcreatewindow.window);
        XSync(display, False);
        std::printf("destroyed 0x%lx\n", event.xcreatewindow.window);
        std::fflush(stdout);
        break;
    }
    XCloseDisplay(display);
    return 0;
}
