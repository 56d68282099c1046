// SDL events to messages: window, key, text and mouse events become the
// messages Windows would queue; injected events arrive wrapped in an event
// type of our own, so they pass while real input is dropped.
#include "platform/win32/private/user_state.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/win32/display.h"
#include "platform/win32/process_start.h"
#include "platform/win32/termination.h"
#include "platform/win32/private/user_sdl.h"
#include "platform/win32/private/user_x11.h"
#include "unicode/utf8.h"

namespace platform::win32::detail {

namespace {

bool IsDeviceEvent(std::uint32_t type)
{
    switch (type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

HWND WindowOf(std::uint32_t sdlId)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return FindBySdlIdLocked(sdlId);
}

std::atomic<unsigned long> g_contentsLost{0};
std::atomic<unsigned long> g_displayChanges{0};

void TranslateWindowEvent(const SDL_WindowEvent& e, bool injected)
{
    switch (e.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        ++g_displayChanges;
        break;
    default:
        break;
    }
    switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MOVED:
        ++g_contentsLost;
        break;
    default:
        break;
    }
    auto& s = S();
    HWND window = WindowOf(e.windowID);
    if (!window)
        return;
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
        Post(window, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        WindowRecord* rec = Find(window);
        if (!rec || (rec->clientWidth == e.data1 && rec->clientHeight == e.data2))
            break; // the echo of our own MoveWindow
        rec->clientWidth = e.data1;
        rec->clientHeight = e.data2;
        if (injected && rec->sdl)
            SDL_SetWindowSize(rec->sdl, std::max(1, e.data1), std::max(1, e.data2));
        const bool maximized = rec->sdl && (SDL_GetWindowFlags(rec->sdl) & SDL_WINDOW_MAXIMIZED);
        Post(window, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(e.data1, e.data2));
        break;
    }
    case SDL_WINDOWEVENT_MOVED: {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        if (WindowRecord* rec = Find(window)) {
            rec->x = e.data1;
            rec->y = e.data2;
        }
        break;
    }
    // A window the program shows that the desktop minimised, or that the
    // display stopped showing (unmapped by another client: X's desktops
    // unmap the windows they minimise), is a minimised window: no client
    // area, nothing to draw (IsIconic). A window the program hid itself is
    // not.
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        if (WindowRecord* rec = Find(window); rec && rec->visible && !rec->minimized) {
            rec->minimized = true;
            Post(window, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        break;
    }
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        if (WindowRecord* rec = Find(window); rec && rec->minimized) {
            rec->minimized = false;
            Post(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rec->clientWidth, rec->clientHeight));
        }
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Post(window, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Keys released while another window has the focus never reach us:
        // the keys held go up. While real input is off the keys held are the
        // injected ones, which go up when a key-up is injected, wherever the
        // window system's focus is: another program's window that takes the
        // focus on a shared display (as every new window does on a display
        // without a window manager) lets go of none of them.
        if (injected || s.realInput)
            for (int vk = 0; vk < 256; ++vk)
                s.keys[vk] = false;
        Post(window, WM_ACTIVATE, WA_INACTIVE, 0);
        break;
    default:
        break;
    }
}

void TranslateKey(const SDL_KeyboardEvent& e, int rawVirtualKey)
{
    auto& s = S();
    HWND window = WindowOf(e.windowID);
    if (!window)
        return;
    int vk = VirtualKeyOf(e.keysym);
    if (vk == 0)
        vk = rawVirtualKey;
    if (vk <= 0 || vk > 255)
        return;
    const bool down = e.type == SDL_KEYDOWN;
    const bool wasDown = s.keys[vk] || e.repeat;
    const bool alt = vk == VK_MENU || s.keys[VK_MENU] || (e.keysym.mod & KMOD_ALT);
    const bool ctrl = s.keys[VK_CONTROL] || (e.keysym.mod & KMOD_CTRL);
    s.keys[vk] = down;
    // Alt combinations (and F10) are system keys, unless Ctrl is held too.
    const bool system = (alt && !ctrl) || vk == VK_F10;
    UINT message;
    if (down)
        message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
    else
        message = system ? WM_SYSKEYUP : WM_KEYUP;
    LPARAM lParam = 1;
    if (alt)
        lParam |= LPARAM(1) << 29;
    if (wasDown)
        lParam |= LPARAM(1) << 30;
    if (!down)
        lParam |= LPARAM(1) << 31;
    Post(window, message, static_cast<WPARAM>(vk), static_cast<LPARAM>(static_cast<DWORD>(lParam)));
}

void TranslateText(const SDL_TextInputEvent& e)
{
    auto& s = S();
    HWND window = WindowOf(e.windowID);
    if (!window)
        return;
    const bool system = s.keys[VK_MENU] && !s.keys[VK_CONTROL];
    // Each ill-formed sequence of the text arrives as U+FFFD.
    unicode::DecodeUtf8(e.text, [&](char32_t c) { Post(window, system ? WM_SYSCHAR : WM_CHAR, c, 1); });
}

// A mouse position as Windows reports it: inside the client area. (X11 goes
// on reporting a dragging pointer outside the window; Windows does not.)
LPARAM ClientPosition(HWND window, int x, int y)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    if (WindowRecord* rec = Find(window)) {
        x = std::clamp(x, 0, std::max(0, rec->clientWidth));
        y = std::clamp(y, 0, std::max(0, rec->clientHeight));
    }
    return MAKELPARAM(static_cast<unsigned>(std::max(0, x)), static_cast<unsigned>(std::max(0, y)));
}

void TranslateMouse(const SDL_Event& e)
{
    auto& s = S();
    if (e.type == SDL_MOUSEMOTION) {
        HWND window = WindowOf(e.motion.windowID);
        if (!window)
            return;
        Post(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        Post(window, WM_MOUSEMOVE, MouseKeyFlags(), ClientPosition(window, e.motion.x, e.motion.y));
        return;
    }
    HWND window = WindowOf(e.button.windowID);
    if (!window)
        return;
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    UINT message;
    int vk;
    switch (e.button.button) {
    case SDL_BUTTON_LEFT:
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        vk = VK_LBUTTON;
        break;
    case SDL_BUTTON_RIGHT:
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        vk = VK_RBUTTON;
        break;
    case SDL_BUTTON_MIDDLE:
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        vk = VK_MBUTTON;
        break;
    default:
        return;
    }
    s.keys[vk] = down;
    Post(window, message, MouseKeyFlags(), ClientPosition(window, e.button.x, e.button.y));
}

// A wheel turn: 120 per notch away from the user, the pointer in desktop
// coordinates, as Windows reports it.
void TranslateWheel(const SDL_MouseWheelEvent& e)
{
    HWND window = WindowOf(e.windowID);
    if (!window || e.y == 0)
        return;
    const int notches = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
    const int delta = std::clamp(notches * 120, -32768, 32767);
    POINT at{0, 0};
    GetCursorPos(&at);
    Post(window, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<unsigned>(MouseKeyFlags()), static_cast<unsigned>(delta)),
         MAKELPARAM(static_cast<unsigned>(at.x), static_cast<unsigned>(at.y)));
}

void Translate(const SDL_Event& e, bool injected, int rawVirtualKey)
{
    auto& s = S();
    if (e.type == s.injectEvent && s.injectEvent != 0) {
        std::unique_ptr<Injected> inner(static_cast<Injected*>(e.user.data1));
        if (inner)
            Translate(inner->event, true, inner->rawVirtualKey);
        return;
    }
    if (!injected && IsDeviceEvent(e.type) && !s.realInput)
        return;
    switch (e.type) {
    case SDL_QUIT: {
        // A request to end the program: every top-level window is asked to
        // close. A disabled one (the owner of a modal dialog, which cannot be
        // closed while its dialog runs) is asked once it is enabled again, so
        // the dialog ends first (its close is its Cancel) and the program
        // then ends through its own window as usual.
        std::vector<HWND> open;
        bool any = false;
        {
            std::lock_guard<std::recursive_mutex> guard(s.lock);
            for (auto& [id, rec] : s.windows) {
                if (rec->destroying || rec->parent)
                    continue;
                any = true;
                if (rec->style & WS_DISABLED)
                    rec->closePending = true;
                else
                    open.push_back(ToHandle(id));
            }
        }
        for (HWND w : open)
            Post(w, WM_CLOSE, 0, 0);
        if (!any)
            PostQuitMessage(0);
        break;
    }
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(e.window, injected);
        break;
    case SDL_DISPLAYEVENT:
        ++g_displayChanges;
        break;
    case SDL_SYSWMEVENT:
        HandleSystemEvent(e.syswm.msg);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(e.key, rawVirtualKey);
        break;
    case SDL_TEXTINPUT:
        TranslateText(e.text);
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateMouse(e);
        break;
    case SDL_MOUSEWHEEL:
        TranslateWheel(e.wheel);
        break;
    default:
        break;
    }
}

} // namespace

void PumpSdl()
{
    auto& s = S();
    if (!s.videoReady || std::this_thread::get_id() != s.videoThread)
        return;
    ServeRaiseRequests();
    SDL_PumpEvents();
    const bool processorLimit = TakeProcessorLimitSignal();
    if (TakeEndRequest() || processorLimit) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    SDL_Event events[64];
    int n;
    while ((n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
        for (int i = 0; i < n; ++i)
            Translate(events[i], false, 0);
}

void PushInjected(const SDL_Event& event, int rawVirtualKey)
{
    auto& s = S();
    if (!platform::win32::EnsureVideo() || s.injectEvent == 0)
        return;
    SDL_Event wrapper{};
    wrapper.type = s.injectEvent;
    wrapper.user.data1 = new Injected{event, rawVirtualKey};
    if (SDL_PushEvent(&wrapper) != 1)
        delete static_cast<Injected*>(wrapper.user.data1);
}

std::uint32_t SdlIdOf(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    return rec ? rec->sdlId : 0;
}

} // namespace platform::win32::detail

namespace platform::win32 {

unsigned long WindowContentsLostCount()
{
    return detail::g_contentsLost;
}

unsigned long DisplayChangeCount()
{
    return detail::g_displayChanges;
}

} // namespace platform::win32
