// window_closer PROGRAM [ARGUMENT...]: runs the program and, as a client of
// the same display (DISPLAY), destroys the first window any other client
// makes on it (not an override-redirect one), as soon as the server tells of
// it: a window closer that finds a program's window before the program is
// done with it. The program is stopped (SIGSTOP) from the moment the news
// arrives until the window is destroyed, so that what it does with the
// window comes after, and runs at the lowest priority (nice 19), so that
// the closer, woken by the news, runs before it goes on. Prints
// "destroyed 0xID"; or "gone 0xID" where the window was gone already (the
// program was done with it first, as it may be with a helper window it made
// for a moment on a busy machine), and then goes on with the next window.
// Then it waits for the program and ends with its exit status (128 + the
// signal that ended it).
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

bool g_failed = false;

int Note(Display*, XErrorEvent*)
{
    g_failed = true;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_closer PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_closer: no display\n");
        return 2;
    }
    XSetErrorHandler(Note);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const pid_t child = fork();
    if (child < 0)
        return 2;
    if (child == 0) {
        // The program yields to the closer whenever the closer wakes (on a
        // busy machine as well), as a closer that acts at once would.
        if (nice(19) == -1) {}
        close(ConnectionNumber(display));
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != CreateNotify || event.xcreatewindow.override_redirect)
            continue;
        kill(child, SIGSTOP);
        g_failed = false;
        XDestroyWindow(display, event.xcreatewindow.window);
        XSync(display, False);
        kill(child, SIGCONT);
        std::printf("%s 0x%lx\n", g_failed ? "gone" : "destroyed", event.xcreatewindow.window);
        std::fflush(stdout);
        if (!g_failed)
            break;
    }
    XCloseDisplay(display);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
