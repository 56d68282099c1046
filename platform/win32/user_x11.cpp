// The display going away under the program, on X: the connection lost (the
// server ended, or killed the program's connection) and a window destroyed
// by another client. Neither is a Windows event; both end the program the
// nearest Windows way, so that it keeps what it has not yet saved.
#include "platform/win32/private/user_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/private/user_state.h"

namespace platform::win32::detail {

namespace {

XErrorHandler g_previousErrorHandler = nullptr;
// Set once a window of ours was destroyed by another client: the requests
// on it (drawing, presenting, hiding, destroying) fail from then on, and
// those failures are expected.
std::atomic<bool> g_windowDestroyedOutside{false};
std::atomic<bool> g_connectionLost{false};

// The X window of an SDL window, or 0.
unsigned long X11WindowOf(SDL_Window* sdl)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

// The display's name as the connection was opened (DISPLAY), for the message.
std::string DisplayName(Display* display)
{
    const char* name = display ? DisplayString(display) : nullptr;
    if (!name || !*name)
        name = std::getenv("DISPLAY");
    return name ? name : "";
}

// A live window of the program whose X window is this one: asked to close
// (once), as its close button would. False when no live window has it.
bool CloseLostWindow(unsigned long xWindow)
{
    static std::set<unsigned long> closed;
    HWND lost = nullptr;
    {
        auto& s = S();
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        // Windows the program destroyed itself have left the records (or
        // are marked as going) before their X window goes.
        for (auto& [id, rec] : s.windows)
            if (!rec->destroying && rec->sdl && X11WindowOf(rec->sdl) == xWindow) {
                lost = ToHandle(id);
                break;
            }
        if (!lost)
            return false;
        g_windowDestroyedOutside.store(true);
        if (!closed.insert(xWindow).second)
            return true;
    }
    std::fprintf(stderr, "A window of the program was destroyed from outside: it is closed\n");
    Post(lost, WM_CLOSE, 0, 0);
    return true;
}

int OnXError(Display* display, XErrorEvent* error)
{
    // A request on a window of ours that another client destroyed (drawing
    // into it may come before the news of its end): the window is closed.
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) && CloseLostWindow(error->resourceid))
        return 0;
    // Once a window was destroyed under the program, requests on it (and on
    // what hangs on it) fail until the program has closed it: not a reason
    // to end at once.
    if (g_windowDestroyedOutside.load())
        return 0;
    return g_previousErrorHandler ? g_previousErrorHandler(display, error) : 0;
}

// Xlib calls this when the connection breaks, and ends the process when it
// returns: the program's windows get WM_ENDSESSION first (the session is
// ending: save now), then one line says why the program ends.
int OnConnectionLost(Display* display)
{
    if (!g_connectionLost.exchange(true)) {
        EndSession();
        const std::string name = DisplayName(display);
        std::fprintf(stderr,
                     "The connection to the display \"%s\" was lost (the X server ended or closed the "
                     "connection): the program ends\n",
                     name.c_str());
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // Nothing more can be shown, and the rest of the process's end would
    // talk to the dead connection: end here.
    _exit(kConnectionLostExitCode);
}

} // namespace

void InstallX11Handlers()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return;
    XSetIOErrorHandler(OnConnectionLost);
    g_previousErrorHandler = XSetErrorHandler(OnXError);
    // Every X event also arrives as SDL_SYSWMEVENT, DestroyNotify among them.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void HandleSystemEvent(const SDL_SysWMmsg* message)
{
    if (!message || message->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& event = message->msg.x11.event;
    if (event.type == DestroyNotify)
        CloseLostWindow(event.xdestroywindow.window);
}

bool WasWindowDestroyedOutside()
{
    return g_windowDestroyedOutside.load();
}

void EndSession()
{
    std::vector<HWND> open;
    {
        auto& s = S();
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        for (auto& [id, rec] : s.windows)
            if (!rec->destroying && !rec->parent)
                open.push_back(ToHandle(id));
    }
    for (HWND window : open)
        if (IsWindow(window))
            SendMessageA(window, WM_ENDSESSION, TRUE, static_cast<LPARAM>(ENDSESSION_CRITICAL));
}

} // namespace platform::win32::detail
