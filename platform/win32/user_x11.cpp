// The display going away under the program, on X: the connection lost (the
// server ended, or killed the program's connection) and a window destroyed
// by another client. Neither is a Windows event; both end the program the
// nearest Windows way, so that it keeps what it has not yet saved.
//
// SDL's X11 driver waits, without a time limit, for the MapNotify of a window
// it maps (SDL_ShowWindow) and the UnmapNotify of one it unmaps
// (SDL_HideWindow, and SDL_DestroyWindow of a shown window). A window that
// another client destroyed first sends neither, and whether SDL takes it as
// mapped is left to chance (it reads the attributes of a window that is gone),
// so showing, hiding or destroying it could wait for ever: a window closer that
// finds the window as soon as it is made destroys it before the program shows
// it. The request SDL waits on fails then, with BadWindow; on that failure a
// connection of our own sends SDL's connection the event it waits for.
//
// Mesa's software OpenGL on GLX asks the size of the window it draws into
// with XGetGeometry before each frame and, where the window is gone, takes
// the width and height that the failed request left unwritten: the frames of
// a window destroyed from outside made and cleared buffers of any size (up to
// gigabytes, for seconds to minutes each). The program's own XGetGeometry,
// exported to the libraries it loads (platform/CMakeLists.txt), answers a
// failed request with zeros.
#include "platform/win32/private/user_x11.h"

// Before the X11 headers, whose macros (None) would rename its names.
#include "platform/win32/process_start.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/private/user_state.h"

namespace platform::win32::detail {

namespace {

// The core protocol's request codes of MapWindow and UnmapWindow
// (X11/Xproto.h, whose types clash with the Windows ones).
constexpr unsigned char kMapWindowRequest = 8;
constexpr unsigned char kUnmapWindowRequest = 10;
constexpr unsigned char kSendEventRequest = 25;
constexpr unsigned char kTranslateCoordsRequest = 40;

XErrorHandler g_previousErrorHandler = nullptr;
// The major request code of the GLX extension on the program's connection
// (0 until its first window is made, or where the server has no GLX).
std::atomic<int> g_glxRequest{0};
// The first error code of the GLX extension, its BadDrawable being the
// third, and the minor code of its SwapBuffers request (GL/glxproto.h).
std::atomic<int> g_glxFirstError{0};
constexpr int kGlxBadDrawable = 2;
constexpr unsigned char kGlxSwapBuffers = 11;
constexpr unsigned char kGlxGetDrawableAttributes = 29;
// GLX requests that make a context.
constexpr unsigned char kGlxCreateContext = 3;
constexpr unsigned char kGlxCreateNewContext = 24;
constexpr unsigned char kGlxCreateContextAttribs = 34;
// Above 0 while MakingGlContext objects live.
std::atomic<int> g_makingGlContext{0};
// The X error code of the last GLX request for a context that the server
// refused while one was being made (0: none since it was last taken).
std::atomic<int> g_refusedGlContextError{0};
// Set once a window of ours was destroyed by another client: the requests
// on it (drawing, presenting, hiding, destroying) fail from then on, and
// those failures are expected.
std::atomic<bool> g_windowDestroyedOutside{false};
std::atomic<bool> g_connectionLost{false};
// The X window of the live HelperWindowWatch (0: none), whether it was found
// destroyed, and whether a close is owed to the next top-level window.
std::atomic<unsigned long> g_helperWindow{0};
std::atomic<Display*> g_helperDisplay{nullptr};
std::atomic<bool> g_helperLost{false};
std::atomic<bool> g_helperMaking{false};
std::atomic<bool> g_closePending{false};
// The X windows of the last few helpers whose watch has ended: each is gone
// by then (its maker destroyed it), and the errors of requests made on it
// before may come after the watch (the OpenGL library's questions about the
// drawable as its context let go of it reach the server first, and their
// errors arrive with the next reply read).
constexpr std::size_t kFormerHelpers = 8;
std::atomic<unsigned long> g_formerHelpers[kFormerHelpers];
std::atomic<std::size_t> g_nextFormerHelper{0};

bool FormerHelper(unsigned long window)
{
    if (window == 0)
        return false;
    for (const auto& former : g_formerHelpers)
        if (former.load() == window)
            return true;
    return false;
}
constexpr const char* kDestroyedOutsideLine = "A window of the program was destroyed from outside: it is closed\n";

// What ends SDL's waits for a window destroyed from outside: a window that
// SDL's connection made (never shown; events sent to it with no event mask
// go to that connection) and a connection of our own that sends them, made
// once the program's first window shows SDL's connection.
struct WaitWaker {
    std::mutex lock;
    // Set once, by the program's first window.
    std::atomic<Display*> programDisplay{nullptr};
    std::atomic<Display*> sender{nullptr};
    Window target = 0;
};

WaitWaker& Waker()
{
    static WaitWaker waker;
    return waker;
}

// Sends SDL's connection the MapNotify (mapped) or UnmapNotify of the X
// window that SDL waits for. The event is reported on the waker's own window,
// so that SDL, when it reads it without waiting for it, finds no window of
// its own there and drops it.
void WakeWait(int type, unsigned long xWindow)
{
    WaitWaker& waker = Waker();
    std::lock_guard<std::mutex> guard(waker.lock);
    if (!waker.sender)
        return;
    XEvent event{};
    event.type = type;
    if (type == MapNotify) {
        event.xmap.event = waker.target;
        event.xmap.window = xWindow;
    } else {
        event.xunmap.event = waker.target;
        event.xunmap.window = xWindow;
    }
    XSendEvent(waker.sender, waker.target, False, NoEventMask, &event);
    XFlush(waker.sender);
}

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
    // An error that names no resource (a refused GLX context, say) is about
    // no window.
    if (xWindow == 0)
        return false;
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
    std::fputs(kDestroyedOutsideLine, stderr);
    Post(lost, WM_CLOSE, 0, 0);
    return true;
}

int OnXError(Display* display, XErrorEvent* error)
{
    // The waker's own connection: nothing of the program's hangs on it.
    if (display == Waker().sender)
        return 0;
    // A request on the helper window that another client destroyed (GLX's
    // questions about it while a context is made current there, first).
    const unsigned long helper = g_helperWindow.load();
    // A context the server would not make (GLX's CreateContext,
    // CreateNewContext or CreateContextAttribsARB refused, as when the
    // driver could not be loaded for want of memory, or when the OpenGL
    // library's own driver did not load and the server will not draw in its
    // place) names no window: no sign of one destroyed from outside.
    const bool refusedContext =
        g_makingGlContext.load() > 0 && error->request_code >= 128 &&
        (error->minor_code == kGlxCreateContext || error->minor_code == kGlxCreateNewContext ||
         error->minor_code == kGlxCreateContextAttribs);
    // An error about a window or drawable then is the helper's (before SDL
    // has told its id, too: the errors of GLX's requests on it, which name
    // no resource, while its id is still 0); once it is lost, the requests on
    // what the libraries made on it (their graphics contexts) fail as well.
    if (g_helperMaking.load() && !refusedContext &&
        (g_helperLost.load() || error->resourceid == helper || error->error_code == BadWindow ||
         error->error_code == BadDrawable) &&
        !CloseLostWindow(error->resourceid)) {
        g_helperLost.store(true);
        return 0;
    }
    // A request made on a helper window before its watch ended, whose error
    // came after: the window is gone and nothing waits on it. A helper
    // destroyed from outside owes a close already (~HelperWindowWatch).
    if ((error->error_code == BadWindow || error->error_code == BadDrawable || error->request_code >= 128) &&
        FormerHelper(error->resourceid))
        return 0;
    // Mapping or unmapping a window that is gone: SDL now waits for the
    // event that would have followed.
    if (error->error_code == BadWindow && display == Waker().programDisplay &&
        (error->request_code == kMapWindowRequest || error->request_code == kUnmapWindowRequest))
        WakeWait(error->request_code == kMapWindowRequest ? MapNotify : UnmapNotify, error->resourceid);
    // A request on a window of ours that another client destroyed (drawing
    // into it, or presenting it with GLX's SwapBuffers, which fails with
    // GLX's own BadDrawable, may come before the news of its end): the
    // window is closed.
    const int glx = g_glxRequest.load();
    const bool onGlx = glx != 0 && error->request_code == glx;
    if ((error->error_code == BadWindow || error->error_code == BadDrawable || onGlx) &&
        CloseLostWindow(error->resourceid))
        return 0;
    // Where a window lies, asked of another client's window that is gone:
    // the window manager's frame around ours goes as ours does, and the
    // libraries may still ask about it on their way out. Nothing waits on
    // the answer.
    if (error->error_code == BadWindow && error->request_code == kTranslateCoordsRequest)
        return 0;
    // An event sent to a window of the program that is gone: SDL wakes its
    // waits with an event to a window that waited last (over a connection
    // of its own for the purpose), which may be a dialog the program has
    // closed since. Nothing was to be delivered there.
    if (error->error_code == BadWindow && error->request_code == kSendEventRequest)
        return 0;
    // A context the server would not make: it is not made, and the start
    // that asked for it says why and ends.
    if (refusedContext) {
        g_refusedGlContextError.store(error->error_code);
        return 0;
    }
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
    DrainStandardStreams();
    // Nothing more can be shown, and the rest of the process's end would
    // talk to the dead connection: end here.
    _exit(kConnectionLostExitCode);
}

} // namespace

MakingGlContext::MakingGlContext()
{
    ++g_makingGlContext;
}

MakingGlContext::~MakingGlContext()
{
    --g_makingGlContext;
}

HelperWindowWatch::HelperWindowWatch()
{
    g_helperLost.store(false);
    g_helperMaking.store(true);
}

void HelperWindowWatch::Watch(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    g_helperDisplay.store(info.info.x11.display);
    g_helperWindow.store(static_cast<unsigned long>(info.info.x11.window));
}

HelperWindowWatch::~HelperWindowWatch()
{
    // The helper may be gone by now (its maker destroyed it): not asked.
    if (const unsigned long helper = g_helperWindow.load())
        g_formerHelpers[g_nextFormerHelper++ % kFormerHelpers].store(helper);
    g_helperWindow.store(0);
    g_helperDisplay.store(nullptr);
    g_helperMaking.store(false);
    if (g_helperLost.load())
        g_closePending.store(true);
}

bool HelperWindowWatch::Lost() const
{
    Display* display = g_helperDisplay.load();
    const unsigned long helper = g_helperWindow.load();
    if (display && helper) {
        // Asked of the server, after every request on its way: a window
        // that is gone answers with an error (taken by OnXError).
        XWindowAttributes attributes;
        XGetWindowAttributes(display, helper, &attributes);
        XSync(display, False);
    }
    return g_helperLost.load();
}

void ClosePendingOn(HWND window)
{
    if (!g_closePending.exchange(false))
        return;
    std::fputs(kDestroyedOutsideLine, stderr);
    Post(window, WM_CLOSE, 0, 0);
}

BoxColours::BoxColours()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const int screen = DefaultScreen(display);
    const Visual* visual = DefaultVisual(display, screen);
    // Pixels are colours on these (SDL's values are right there).
    if (visual->c_class == TrueColor || visual->c_class == DirectColor) {
        XCloseDisplay(display);
        return;
    }
    // SDL's own colours: background, text, button border, button
    // background, button selected.
    static constexpr unsigned char kColours[SDL_MESSAGEBOX_COLOR_MAX][3] = {
        {56, 54, 53}, {209, 207, 205}, {140, 135, 129}, {105, 102, 99}, {205, 202, 53}};
    const Colormap map = DefaultColormap(display, screen);
    for (int i = 0; i < SDL_MESSAGEBOX_COLOR_MAX; ++i) {
        XColor colour{};
        colour.red = static_cast<unsigned short>(kColours[i][0] * 257);
        colour.green = static_cast<unsigned short>(kColours[i][1] * 257);
        colour.blue = static_cast<unsigned short>(kColours[i][2] * 257);
        colour.flags = DoRed | DoGreen | DoBlue;
        unsigned long pixel;
        if (XAllocColor(display, map, &colour)) {
            pixel = colour.pixel;
            m_pixels[m_allocated++] = pixel;
        } else {
            // A full colour map: light text on dark ground all the same.
            const bool light = kColours[i][0] + kColours[i][1] + kColours[i][2] > 3 * 128;
            pixel = light ? WhitePixel(display, screen) : BlackPixel(display, screen);
        }
        m_scheme.colors[i] = SDL_MessageBoxColor{static_cast<Uint8>((pixel >> 16) & 0xFF),
                                                 static_cast<Uint8>((pixel >> 8) & 0xFF),
                                                 static_cast<Uint8>(pixel & 0xFF)};
    }
    XSync(display, False);
    m_display = display;
    m_held = true;
}

BoxColours::~BoxColours()
{
    auto* display = static_cast<Display*>(m_display);
    if (!display)
        return;
    if (m_allocated > 0)
        XFreeColors(display, DefaultColormap(display, DefaultScreen(display)), m_pixels, m_allocated, 0);
    XCloseDisplay(display);
}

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

void WatchWindow(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    WaitWaker& waker = Waker();
    Display* expected = nullptr;
    if (!waker.programDisplay.compare_exchange_strong(expected, display))
        return;
    int glxRequest = 0, firstEvent = 0, firstError = 0;
    if (XQueryExtension(display, "GLX", &glxRequest, &firstEvent, &firstError)) {
        g_glxFirstError.store(firstError);
        g_glxRequest.store(glxRequest);
    }
    Display* sender = XOpenDisplay(DisplayString(display));
    if (!sender)
        return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window target = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, InputOnly,
                                        CopyFromParent, CWOverrideRedirect, &attributes);
    // The window exists before anything is sent to it.
    XSync(display, False);
    std::lock_guard<std::mutex> guard(waker.lock);
    waker.target = target;
    waker.sender = sender;
}

namespace {

// Runs the action on the window's X window through a connection of its own,
// as another program on the same display would; false where the window or
// the display cannot be had.
template <typename Action>
bool ActFromOutside(SDL_Window* window, Action action)
{
    const unsigned long xWindow = X11WindowOf(window);
    const Display* program = Waker().programDisplay.load();
    if (!xWindow || !program)
        return false;
    Display* other = XOpenDisplay(DisplayString(program));
    if (!other)
        return false;
    action(other, xWindow);
    XSync(other, False);
    XCloseDisplay(other);
    return true;
}

} // namespace

bool DestroyFromOutside(SDL_Window* window)
{
    return ActFromOutside(window, [](Display* other, Window xWindow) { XDestroyWindow(other, xWindow); });
}

bool ResizeFromOutside(SDL_Window* window, unsigned width, unsigned height)
{
    return ActFromOutside(
        window, [width, height](Display* other, Window xWindow) { XResizeWindow(other, xWindow, width, height); });
}

bool MapFromOutside(SDL_Window* window, bool mapped)
{
    return ActFromOutside(window, [mapped](Display* other, Window xWindow) {
        if (mapped)
            XMapWindow(other, xWindow);
        else
            XUnmapWindow(other, xWindow);
    });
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

int TakeRefusedGlContextError()
{
    return g_refusedGlContextError.exchange(0);
}

namespace {

// The X window and display of an SDL window on X, else false.
bool X11Parts(SDL_Window* window, Display*& display, Window& xWindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    xWindow = info.info.x11.window;
    return display && xWindow;
}

// The window a property of type WINDOW names, or 0.
Window WindowProperty(Display* display, Window on, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, on, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        named = static_cast<Window>(reinterpret_cast<unsigned long*>(data)[0]);
    if (data)
        XFree(data);
    return named;
}

// _NET_FRAME_EXTENTS of the window (left, right, top, bottom), when set.
bool ReadFrameExtents(Display* display, Window xWindow, FrameExtents& frame)
{
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool read = false;
    if (XGetWindowProperty(display, xWindow, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 4 && data) {
        const auto* sides = reinterpret_cast<unsigned long*>(data);
        frame.left = static_cast<int>(sides[0]);
        frame.right = static_cast<int>(sides[1]);
        frame.top = static_cast<int>(sides[2]);
        frame.bottom = static_cast<int>(sides[3]);
        read = true;
    }
    if (data)
        XFree(data);
    return read;
}

bool ManagerRuns(Display* display)
{
    // The manager names a window of its own on the root window, and the
    // same window on itself: a name left behind by a manager that ended
    // names a window that is gone or names nothing.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window named = WindowProperty(display, DefaultRootWindow(display), check);
    return named != 0 && WindowProperty(display, named, check) == named;
}

} // namespace

bool WindowManagerRuns(SDL_Window* window)
{
    Display* display = nullptr;
    Window xWindow = 0;
    if (!X11Parts(window, display, xWindow))
        return false;
    // The manager's own window may be gone between the two reads.
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XSync(display, False);
    const bool runs = ManagerRuns(display);
    XSync(display, False);
    XSetErrorHandler(previous);
    return runs;
}

bool AskFrameExtents(SDL_Window* window, FrameExtents& frame)
{
    Display* display = nullptr;
    Window xWindow = 0;
    if (!X11Parts(window, display, xWindow) || !WindowManagerRuns(window))
        return false;
    if (ReadFrameExtents(display, xWindow, frame) && (frame.left || frame.top || frame.right || frame.bottom))
        return true;
    // A window not shown yet: the manager tells what frame it would give it.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = xWindow;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XFlush(display);
    // A manager answers at once; one that does not (it does not know the
    // request) costs the program's first window a moment, once.
    for (int step = 0; step < 100; ++step) {
        if (ReadFrameExtents(display, xWindow, frame) && (frame.left || frame.top || frame.right || frame.bottom))
            return true;
        SDL_Delay(5);
    }
    return false;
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

namespace {

// The error of a GLX request (major opcode glx, minor) about the resource,
// handed to the program's handler as Xlib hands it.
void HandGlxError(Display* program, unsigned long resource, int code, int glx, unsigned char minor)
{
    XErrorEvent error{};
    error.type = 0;
    error.display = program;
    error.resourceid = resource;
    error.serial = LastKnownRequestProcessed(program);
    error.error_code = static_cast<unsigned char>(code);
    error.request_code = static_cast<unsigned char>(glx);
    error.minor_code = minor;
    OnXError(program, &error);
}

} // namespace

bool ReportPresentFailure(SDL_Window* window)
{
    const unsigned long xWindow = X11WindowOf(window);
    Display* program = Waker().programDisplay.load();
    const int glx = g_glxRequest.load();
    if (!xWindow || !program || !glx)
        return false;
    HandGlxError(program, xWindow, g_glxFirstError.load() + kGlxBadDrawable, glx, kGlxSwapBuffers);
    return true;
}

bool ReportLateHelperFailure()
{
    Display* program = Waker().programDisplay.load();
    const int glx = g_glxRequest.load();
    if (!program || !glx)
        return false;
    unsigned long gone = 0;
    {
        HelperWindowWatch watch;
        SDL_Window* helper = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
        if (!helper)
            return false;
        watch.Watch(helper);
        gone = X11WindowOf(helper);
        SDL_DestroyWindow(helper);
    }
    if (!gone)
        return false;
    HandGlxError(program, gone, BadDrawable, glx, kGlxGetDrawableAttributes);
    return true;
}

bool GeometryAsLibrariesSeeIt(SDL_Window* window, unsigned& width, unsigned& height)
{
    // Never a window's size: what a request that writes nothing leaves.
    width = height = 0xDEADu;
    const unsigned long xWindow = X11WindowOf(window);
    Display* program = Waker().programDisplay.load();
    using Query = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
    const auto query = reinterpret_cast<Query>(dlsym(RTLD_DEFAULT, "XGetGeometry"));
    if (!xWindow || !program || !query)
        return false;
    Window root = 0;
    int x = 0, y = 0;
    unsigned border = 0, depth = 0;
    return query(program, xWindow, &root, &x, &y, &width, &height, &border, &depth) != 0;
}

bool AskWhereAGoneWindowLies(SDL_Window* window)
{
    Display* display = nullptr;
    Window xWindow = 0;
    Window gone = 0;
    const bool made = X11Parts(window, display, xWindow) && ActFromOutside(window, [&gone](Display* other, Window) {
        gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 16, 16, 0, 0, 0);
        XSync(other, False);
        XDestroyWindow(other, gone);
    });
    if (!made)
        return false;
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(display, gone, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    XSync(display, False);
    return true;
}

} // namespace platform::win32::detail

// Xlib's XGetGeometry, which writes nothing where the request fails (the
// drawable gone), with zeros written then (see the top of the file).
extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y, unsigned* width,
                               unsigned* height, unsigned* border, unsigned* depth)
{
    using Query = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
    static const auto xlib = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "XGetGeometry"));
    const Status status = xlib ? xlib(display, drawable, root, x, y, width, height, border, depth) : 0;
    if (!status) {
        for (unsigned* field : {width, height, border, depth})
            if (field)
                *field = 0;
        if (x)
            *x = 0;
        if (y)
            *y = 0;
        if (root)
            *root = 0;
    }
    return status;
}

// Xlib's XGetWindowAttributes, which writes nothing where the window is gone:
// SDL reads the attributes of a window it has just made, and another client
// may have destroyed it by then (a window closer). The fields then describe
// an unmapped window of the screen's default visual, never what the stack
// held (SDL took the visual from there and crashed).
extern "C" Status XGetWindowAttributes(Display* display, Window window, XWindowAttributes* attributes)
{
    using Query = Status (*)(Display*, Window, XWindowAttributes*);
    static const auto xlib = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "XGetWindowAttributes"));
    const Status status = xlib ? xlib(display, window, attributes) : 0;
    if (!status && attributes && display) {
        std::memset(attributes, 0, sizeof *attributes);
        const int screen = DefaultScreen(display);
        attributes->visual = DefaultVisual(display, screen);
        attributes->depth = DefaultDepth(display, screen);
        attributes->root = RootWindow(display, screen);
        attributes->colormap = DefaultColormap(display, screen);
        attributes->screen = ScreenOfDisplay(display, screen);
        attributes->map_state = IsUnmapped;
        attributes->c_class = InputOutput;
    }
    return status;
}
