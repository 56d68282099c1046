// The SDL side of the user layer for the other platform layers: the video
// subsystem, and the SDL window behind a window handle.
#include "platform/win32/private/user_sdl.h"

#include "platform/win32/private/user_state.h"
#include "platform/win32/private/user_x11.h"
#include "platform/win32/private/window_registry.h"
#include "platform/win32/private/x11_server_probe.h"

#include <X11/Xlib.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/display.h"
#include "platform/win32/start_watch.h"
#include "platform/win32/termination.h"

namespace platform::win32 {

using namespace detail;

namespace {

// SDL_VIDEODRIVER (environment or hint) names the driver to use.
bool ExplicitVideoDriver()
{
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return driver && *driver;
}

// SDL's drivers without a display: their windows are never seen.
bool ShowsNothing(const char* driver)
{
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}

// How long the X server of DISPLAY is given to answer the question why it
// could not be used.
constexpr int kX11ProbeWaitMs = 2000;
// How long it is given to answer a new client before the start gives up on
// it: Xlib waits for the answer for ever (a server that has not answered in
// that time will not).
constexpr int kX11AnswerWaitSeconds = 15;

std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Why no connection to the X server of DISPLAY opens: asked again on
// connections of our own, since Xlib tells no reason (it writes a refusing
// server's words to stderr, and errno holds whatever its last failed call
// left there: a server out of client slots was told as no server at all).
// SDL's driver opens more than one connection: a server with one client
// slot free took the first and refused the next, and gives that slot to
// whoever asks after SDL let it go. So the first connection asked for is held
// while a second is asked for; the server is told as one that answers only
// where both were accepted.
std::string ProbeX11Connection()
{
    const std::string display = EnvironmentValue("DISPLAY");
    int held = -1;
    XServerAnswer answer = AskXServer(display, kX11ProbeWaitMs, &held);
    if (held >= 0) {
        answer = AskXServer(display, kX11ProbeWaitMs);
        close(held);
    }
    if (answer.kind == XServerAnswer::Kind::NotAsked) {
        // A display name of a form only Xlib reads.
        Display* first = XOpenDisplay(nullptr);
        Display* second = first ? XOpenDisplay(nullptr) : nullptr;
        for (Display* opened : {second, first})
            if (opened)
                XCloseDisplay(opened);
        if (second)
            return "it answers now, but SDL's X11 driver did not start";
        return first ? "Xlib could not open a second connection to it" : "Xlib could not open it";
    }
    if (answer.kind == XServerAnswer::Kind::Accepted)
        return "it answers now, but SDL's X11 driver did not start";
    return DescribeXServerAnswer(answer);
}

// Whether SDL's video start will open a connection to the X server of
// DISPLAY.
bool OpensX11()
{
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return !EnvironmentValue("DISPLAY").empty() && (!driver || !*driver || std::strcmp(driver, "x11") == 0);
}

// The X server of DISPLAY asked before SDL opens its connections, which
// would wait for ever where the probe gave up: a server that takes them and
// never answers, one that takes none (its queue of connections full, a host
// that drops them), a cookie file that cannot be read (a FIFO nobody
// writes). Why it cannot be used when that is so after
// kX11AnswerWaitSeconds, else empty (whatever else it answered, SDL's driver
// meets it and says so).
std::string SilentX11Server()
{
    const std::string display = EnvironmentValue("DISPLAY");
    const XServerAnswer answer = AskXServer(display, kX11AnswerWaitSeconds * 1000);
    const std::string bound = " in " + std::to_string(kX11AnswerWaitSeconds) + " s";
    switch (answer.kind) {
    case XServerAnswer::Kind::Silent:
    case XServerAnswer::Kind::NotTaken:
        return "the X server of the display \"" + display + "\" (DISPLAY) did not accept the connection: " +
               DescribeXServerAnswer(answer) + bound;
    case XServerAnswer::Kind::Unreadable:
        return DescribeXServerAnswer(answer) + ": the display \"" + display + "\" (DISPLAY) was not opened";
    default:
        return "";
    }
}

// SDL's own words on its X11 driver, asked for by name: where SDL fell back
// to a driver that shows nothing, the driver that failed left no error of
// its own (empty when the driver starts now; it is ended again).
std::string X11DriverError()
{
    SDL_ClearError();
    if (SDL_VideoInit("x11") == 0) {
        SDL_VideoQuit();
        return "";
    }
    const char* error = SDL_GetError();
    return error ? error : "";
}

std::string& VideoFailure()
{
    static std::string failure;
    return failure;
}

// What failed, from the names the environment gave and SDL's error.
std::string DescribeFailure(const std::string& sdlError, const char* nothingDriver)
{
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const std::string reason = sdlError.empty() ? "no reason given" : sdlError;
    if (hint && *hint)
        return std::string("the video driver \"") + hint + "\" named by SDL_VIDEODRIVER did not start: " + reason;
    const std::string display = EnvironmentValue("DISPLAY");
    const std::string wayland = EnvironmentValue("WAYLAND_DISPLAY");
    // SDL fell back to a driver that shows nothing because the display
    // named did not answer: that display is what failed.
    if (nothingDriver && display.empty() && wayland.empty())
        return "";
    // The probe says what the server does now; SDL's own words say what its
    // driver met when it tried.
    if (!display.empty()) {
        const std::string probe = ProbeX11Connection();
        const std::string words = nothingDriver ? X11DriverError() : sdlError;
        return "the X server of the display \"" + display + "\" (DISPLAY) did not accept the connection: " + probe +
               (words.empty() ? std::string() : " (SDL: " + words + ")");
    }
    if (!wayland.empty())
        return "the Wayland display \"" + wayland + "\" (WAYLAND_DISPLAY) did not accept the connection: " + reason;
    return "";
}

} // namespace

std::string DisplayFailureText()
{
    EnsureVideo();
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return S().videoReady ? std::string() : VideoFailure();
}

int DisplayRefreshRate(HWND window)
{
    if (!S().videoReady)
        return 0;
    SDL_Window* sdl = GetSdlWindow(window);
    int display = sdl ? SDL_GetWindowDisplayIndex(sdl) : 0;
    SDL_DisplayMode mode{};
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0)
        return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

bool EnsureVideo()
{
    auto& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (s.videoTried)
        return s.videoReady;
    s.videoTried = true;
    FitRendererThreads();
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The requests to end the program are answered before the display is
    // opened, which may take long (an X server that takes the connection and
    // does not answer): ours, the same before SDL starts as after it, and
    // never SDL's own besides them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    InstallEndWatch();
    {
        // SDL asks the session bus here.
        const StartStep step("starting SDL's events (and the session bus)");
        SDL_InitSubSystem(SDL_INIT_EVENTS);
    }
    // What the watch says when the display's server holds the start (kept
    // for good: the watch may read it from any thread).
    static const std::string opening = "the program is still opening the display \"" +
                                       EnvironmentValue("DISPLAY") +
                                       "\" (DISPLAY): its X server does not answer\n";
    // The start's step meanwhile (kept for good too).
    static const std::string asking = "opening the display \"" + EnvironmentValue("DISPLAY") + "\" (DISPLAY)";
    // The end watch's wait lasts only while the server has not answered:
    // once it has, a start still held in SDL's video start is no wait for
    // the server.
    std::string silent;
    if (OpensX11()) {
        SetEndWatchWait(opening.c_str());
        const StartStep step(asking.c_str());
        silent = SilentX11Server();
        SetEndWatchWait(nullptr);
    }
    HoldIfAsked("video start");
    if (silent.empty()) {
        // The display's connection, the input method with its compose
        // file, the session bus.
        const StartStep step("starting SDL's video");
        s.videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!silent.empty())
        VideoFailure() = silent;
    else if (!s.videoReady)
        VideoFailure() = DescribeFailure(SDL_GetError(), nullptr);
    // Without a display SDL falls back to a driver that shows nothing
    // (drawing into memory, or nowhere): taken only when SDL_VIDEODRIVER
    // names it, as tests and tools do to run without an X server.
    if (s.videoReady && !ExplicitVideoDriver() && ShowsNothing(SDL_GetCurrentVideoDriver())) {
        const std::string driver = SDL_GetCurrentVideoDriver();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        VideoFailure() = DescribeFailure("", driver.c_str());
        s.videoReady = false;
    }
    if (s.videoReady && ShowsNothing(SDL_GetCurrentVideoDriver()))
        registry::NoteInstanceUnseen(SDL_GetCurrentVideoDriver());
    if (s.videoReady) {
        InstallX11Handlers();
        s.videoThread = std::this_thread::get_id();
        s.injectEvent = SDL_RegisterEvents(1);
        if (s.injectEvent == static_cast<std::uint32_t>(-1))
            s.injectEvent = 0;
        ApplyCursor();
    }
    return s.videoReady;
}

SDL_Window* GetSdlWindow(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    return rec && !rec->destroying ? rec->sdl : nullptr;
}

bool WindowHasOpenGl(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    return rec && rec->opengl;
}

HWND FindWindowBySdlId(std::uint32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return FindBySdlIdLocked(id);
}

SDL_Window* HoldSdlWindow(HWND window)
{
    auto& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    WindowRecord* rec = Find(window);
    if (!rec || rec->destroying || !rec->opengl || !rec->sdl)
        return nullptr;
    ++s.sdlHolds[rec->sdl].count;
    return rec->sdl;
}

void ReleaseSdlWindow(SDL_Window* sdl)
{
    auto& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    auto hold = s.sdlHolds.find(sdl);
    if (hold == s.sdlHolds.end() || --hold->second.count > 0)
        return;
    const bool orphaned = hold->second.orphaned;
    s.sdlHolds.erase(hold);
    if (orphaned)
        SDL_DestroyWindow(sdl);
}

} // namespace platform::win32
