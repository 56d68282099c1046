// Module, window classes and windows: creation and destruction, text,
// visibility, enabled state, placement and styles. Top-level windows are
// backed by SDL windows; a dialog's controls are windows without one, whose
// text requests go to their window procedure (WM_SETTEXT, WM_GETTEXT).
#include "platform/win32/private/user_state.h"

#include <algorithm>
#include <vector>

#include "platform/win32/private/user_sdl.h"
#include "platform/win32/private/user_x11.h"
#include "platform/win32/private/window_registry.h"
#include "platform/win32/start_watch.h"
#include "unicode/utf8.h"

using namespace platform::win32::detail;

namespace {

int g_module;

bool IsPopup(const WindowRecord& rec)
{
    return (rec.style & WS_POPUP) && (rec.style & WS_CAPTION) != WS_CAPTION;
}

void ApplyStyle(WindowRecord& rec)
{
    if (!rec.sdl)
        return;
    const bool bordered = !IsPopup(rec);
    if (bordered && rec.managedFullscreen) {
        // Back from the whole display: the window manager gives back the
        // frame and the place it had; MoveWindow places it from there.
        SDL_SetWindowFullscreen(rec.sdl, 0);
        rec.managedFullscreen = false;
    }
    SDL_SetWindowBordered(rec.sdl, bordered ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(rec.sdl, (rec.style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(rec.sdl, (rec.exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
}

// The frame around a top-level window with a caption, as the window manager
// draws it (zeros where none runs, for a popup window and for a control).
FrameExtents FrameOf(HWND window)
{
    SDL_Window* sdl = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(S().lock);
        WindowRecord* rec = Find(window);
        if (!rec || !rec->sdl || rec->parent || IsPopup(*rec) || rec->managedFullscreen)
            return {};
        if (rec->frameKnown)
            return {rec->frameLeft, rec->frameTop, rec->frameRight, rec->frameBottom};
        sdl = rec->sdl;
    }
    // Asked without the lock: the manager may take a moment to answer.
    FrameExtents frame;
    if (!AskFrameExtents(sdl, frame)) {
        // No manager (nothing to keep: one may start later), or one that did
        // not answer (its frame stays unknown: none is counted).
        if (!WindowManagerRuns(sdl))
            return {};
        frame = FrameExtents{};
    }
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    if (WindowRecord* rec = Find(window)) {
        rec->frameKnown = true;
        rec->frameLeft = frame.left;
        rec->frameTop = frame.top;
        rec->frameRight = frame.right;
        rec->frameBottom = frame.bottom;
    }
    return frame;
}

} // namespace

HMODULE GetModuleHandleA(LPCSTR name)
{
    return name ? nullptr : static_cast<HMODULE>(&g_module);
}

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc)
        return 0;
    auto& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    auto [it, added] = s.classes.emplace(windowClass->lpszClassName, *windowClass);
    if (!added)
        return 0;
    return static_cast<ATOM>(0xC000 + s.classes.size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    if (!className)
        return FALSE;
    auto& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    return s.classes.erase(className) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Windows

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU, HINSTANCE, void*)
{
    if (!className || !platform::win32::EnsureVideo())
        return nullptr;
    auto& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    auto cls = s.classes.find(className);
    if (cls == s.classes.end())
        return nullptr;

    auto rec = std::make_unique<WindowRecord>();
    rec->proc = cls->second.lpfnWndProc;
    rec->className = cls->first;
    rec->classCursor = cls->second.hCursor;
    rec->style = style & ~WS_VISIBLE;
    rec->exStyle = exStyle;
    rec->title = title ? title : "";
    rec->x = x;
    rec->y = y;
    rec->clientWidth = std::max(0, width);
    rec->clientHeight = std::max(0, height);

    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
    if (style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION)
        flags |= SDL_WINDOW_BORDERLESS;
    if (exStyle & WS_EX_TOPMOST)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    const int w = std::max(1, width), h = std::max(1, height);
    // A framebuffer with an alpha channel, so that a device can draw into
    // the window's own framebuffer as into its back buffer.
    // SDL tries an OpenGL context while it makes the first OpenGL window.
    const MakingGlContext making;
    int alphaBits = 0;
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alphaBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    rec->sdl = SDL_CreateWindow(rec->title.c_str(), x, y, w, h, flags);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alphaBits);
    if (rec->sdl && SDL_ISPIXELFORMAT_ALPHA(SDL_GetWindowPixelFormat(rec->sdl))) {
        // A window whose visual itself has alpha could be shown see-through
        // by a compositing desktop: made again without the request.
        SDL_DestroyWindow(rec->sdl);
        rec->sdl = SDL_CreateWindow(rec->title.c_str(), x, y, w, h, flags);
    }
    rec->opengl = rec->sdl != nullptr;
    if (!rec->sdl)
        rec->sdl = SDL_CreateWindow(rec->title.c_str(), x, y, w, h, flags & ~SDL_WINDOW_OPENGL);
    if (!rec->sdl)
        return nullptr;
    rec->sdlId = SDL_GetWindowID(rec->sdl);
    WatchWindow(rec->sdl);

    const std::uintptr_t id = s.nextId++;
    platform::win32::registry::Publish(id, rec->className, rec->title);
    s.windows.emplace(id, std::move(rec));
    HWND window = ToHandle(id);
    if (!parent)
        ClosePendingOn(window);
    if (style & WS_VISIBLE)
        ShowWindow(window, SW_SHOW);
    return window;
}

BOOL DestroyWindow(HWND window)
{
    auto& s = S();
    // Controls go first, as on Windows.
    for (HWND child : ChildrenOf(window))
        DestroyWindow(child);
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        WindowRecord* rec = Find(window);
        if (!rec || rec->destroying)
            return FALSE;
        rec->destroying = true;
    }
    SendMessageA(window, WM_DESTROY, 0, 0);
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    std::unique_ptr<WindowRecord> gone;
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        auto it = s.windows.find(ToId(window));
        if (it == s.windows.end())
            return FALSE;
        gone = std::move(it->second);
        s.windows.erase(it);
    }
    if (gone->sdl)
        platform::win32::registry::Withdraw(ToId(window));
    if (gone->sdl) {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        auto hold = s.sdlHolds.find(gone->sdl);
        if (hold != s.sdlHolds.end()) {
            // An OpenGL context still needs it: hidden now, destroyed by the
            // last ReleaseSdlWindow.
            hold->second.orphaned = true;
            SDL_HideWindow(gone->sdl);
        } else {
            SDL_DestroyWindow(gone->sdl);
        }
    }
    // Messages already posted to it stay queued (a posted WM_QUIT must still
    // end the loop); dispatching them does nothing.
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    if (ToId(window) == kDesktopId)
        return TRUE;
    if (ToId(window) >= platform::win32::registry::kRemoteBase)
        return platform::win32::registry::IsRemoteAlive(ToId(window)) ? TRUE : FALSE;
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return Find(window) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    for (WindowRecord* rec = Find(window); rec; rec = rec->parent ? Find(rec->parent) : nullptr)
        if (!rec->visible)
            return FALSE;
    return Find(window) ? TRUE : FALSE;
}

namespace {

// The window procedure of a control (text requests go there), or null for a
// top-level window.
WNDPROC ControlProc(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    return rec && rec->parent ? rec->proc : nullptr;
}

int CopyText(const std::string& text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const int n = std::min<int>(static_cast<int>(text.size()), size - 1);
    std::copy(text.begin(), text.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}

// The whole text of a window or control.
std::string TextOf(HWND window)
{
    if (WNDPROC proc = ControlProc(window)) {
        const LRESULT length = proc(window, WM_GETTEXTLENGTH, 0, 0);
        if (length <= 0)
            return std::string();
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        const LRESULT got = proc(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(got, 0, length)));
        return text;
    }
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    if (!rec)
        return std::string();
    // What the window system holds, not only what we were told.
    return rec->sdl ? SDL_GetWindowTitle(rec->sdl) : rec->title;
}

} // namespace

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    if (WNDPROC proc = ControlProc(window))
        return proc(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    if (!rec)
        return FALSE;
    rec->title = text ? text : "";
    if (rec->sdl) {
        SDL_SetWindowTitle(rec->sdl, rec->title.c_str());
        platform::win32::registry::Publish(ToId(window), rec->className, rec->title);
    }
    return TRUE;
}

int GetWindowTextA(HWND window, char* buffer, int size)
{
    return CopyText(TextOf(window), buffer, size);
}

int GetWindowTextLengthA(HWND window)
{
    return static_cast<int>(TextOf(window).size());
}

BOOL SetWindowTextW(HWND window, const wchar_t* text)
{
    const std::string utf8 = text ? unicode::WideToUtf8(text) : std::string();
    return SetWindowTextA(window, utf8.c_str());
}

int GetWindowTextW(HWND window, wchar_t* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const std::wstring text = unicode::Utf8ToWide(TextOf(window));
    const int n = std::min<int>(static_cast<int>(text.size()), size - 1);
    std::copy(text.begin(), text.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}

int GetWindowTextLengthW(HWND window)
{
    return static_cast<int>(unicode::Utf8ToWide(TextOf(window)).size());
}

int GetClassNameA(HWND window, char* buffer, int size)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    return CopyText(rec ? rec->className : std::string(), buffer, size);
}

BOOL ShowWindow(HWND window, int command)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    if (!rec)
        return FALSE;
    const BOOL wasVisible = rec->visible ? TRUE : FALSE;
    if (rec->parent) { // a control is only shown or hidden
        rec->visible = command != SW_HIDE;
        return wasVisible;
    }
    if (!rec->sdl)
        return FALSE;
    switch (command) {
    case SW_HIDE:
        SDL_HideWindow(rec->sdl);
        rec->visible = false;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        SDL_ShowWindow(rec->sdl);
        SDL_MinimizeWindow(rec->sdl);
        rec->visible = true;
        break;
    case SW_MAXIMIZE:
        SDL_ShowWindow(rec->sdl);
        SDL_MaximizeWindow(rec->sdl);
        rec->visible = true;
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        SDL_ShowWindow(rec->sdl);
        if (SDL_GetWindowFlags(rec->sdl) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
            SDL_RestoreWindow(rec->sdl);
        rec->visible = true;
        break;
    default:
        SDL_ShowWindow(rec->sdl);
        rec->visible = true;
        break;
    }
    // A top-level window shown (even one the desktop hides again at once)
    // ends the start's watch.
    if (rec->visible)
        platform::win32::NoteStartShown();
    return wasVisible;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    if (!rec)
        return FALSE;
    const BOOL wasDisabled = (rec->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable)
        rec->style &= ~WS_DISABLED;
    else
        rec->style |= WS_DISABLED;
    if (enable && rec->closePending) {
        rec->closePending = false;
        Post(window, WM_CLOSE, 0, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    return rec && !(rec->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND GetParent(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    return rec ? (rec->parent ? rec->parent : rec->owner) : nullptr;
}

BOOL UpdateWindow(HWND window)
{
    return IsWindow(window);
}

HWND GetDesktopWindow()
{
    return ToHandle(kDesktopId);
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    if (!rect)
        return FALSE;
    auto& s = S();
    if (ToId(window) == kDesktopId) {
        int w = s.desktopWidth, h = s.desktopHeight;
        if (w <= 0 || h <= 0) {
            SDL_Rect bounds{0, 0, 1024, 768};
            if (!platform::win32::EnsureVideo() || SDL_GetDisplayBounds(0, &bounds) != 0 || bounds.w <= 0 ||
                bounds.h <= 0)
                bounds = SDL_Rect{0, 0, 1024, 768};
            w = bounds.w;
            h = bounds.h;
        }
        *rect = RECT{0, 0, w, h};
        return TRUE;
    }
    // With the frame a window manager draws around it, as on Windows.
    const FrameExtents frame = FrameOf(window);
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    WindowRecord* rec = Find(window);
    if (!rec)
        return FALSE;
    const POINT origin = ClientOriginLocked(*rec);
    *rect = RECT{origin.x - frame.left, origin.y - frame.top, origin.x + rec->clientWidth + frame.right,
                 origin.y + rec->clientHeight + frame.bottom};
    return TRUE;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CMONITORS:
        return platform::win32::EnsureVideo() ? std::max(SDL_GetNumVideoDisplays(), 0) : 0;
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        RECT desktop{};
        GetWindowRect(GetDesktopWindow(), &desktop);
        return index == SM_CXSCREEN ? desktop.right : desktop.bottom;
    }
    default:
        return 0;
    }
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    if (!rect)
        return FALSE;
    if (ToId(window) == kDesktopId)
        return GetWindowRect(window, rect);
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    if (!rec)
        return FALSE;
    // A minimised window has no client area (its size comes back with it).
    if (rec->minimized)
        *rect = RECT{0, 0, 0, 0};
    else
        *rect = RECT{0, 0, rec->clientWidth, rec->clientHeight};
    return TRUE;
}

BOOL IsIconic(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    return rec && !rec->parent && rec->minimized ? TRUE : FALSE;
}

namespace {
BOOL OffsetByClientOrigin(HWND window, POINT* point, int sign)
{
    if (!point)
        return FALSE;
    if (ToId(window) == kDesktopId)
        return TRUE;
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    if (!rec)
        return FALSE;
    const POINT origin = ClientOriginLocked(*rec);
    point->x += sign * origin.x;
    point->y += sign * origin.y;
    return TRUE;
}
} // namespace

BOOL ScreenToClient(HWND window, POINT* point)
{
    return OffsetByClientOrigin(window, point, -1);
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    return OffsetByClientOrigin(window, point, 1);
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    width = std::max(0, width);
    height = std::max(0, height);
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    bool wholeDisplay = false;
    SDL_Window* sdl = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(S().lock);
        WindowRecord* rec = Find(window);
        if (!rec || (!rec->sdl && !rec->parent))
            return FALSE;
        sdl = rec->parent ? nullptr : rec->sdl;
        // A popup window over the whole display is a fullscreen window: a
        // window manager is asked to show it so (without its frame, above
        // its panels), rather than told where to put it.
        wholeDisplay = sdl && IsPopup(*rec) && x == desktop.left && y == desktop.top &&
                       width == desktop.right - desktop.left && height == desktop.bottom - desktop.top;
    }
    const bool managed = wholeDisplay && WindowManagerRuns(sdl);
    // A top-level window is placed with its frame, as on Windows.
    const FrameExtents frame = managed ? FrameExtents{} : FrameOf(window);
    {
        std::lock_guard<std::recursive_mutex> guard(S().lock);
        WindowRecord* rec = Find(window);
        if (!rec)
            return FALSE;
        if (rec->sdl && rec->managedFullscreen && !managed) {
            SDL_SetWindowFullscreen(rec->sdl, 0);
            rec->managedFullscreen = false;
        }
        x += frame.left;
        y += frame.top;
        width = std::max(0, width - frame.left - frame.right);
        height = std::max(0, height - frame.top - frame.bottom);
        rec->x = x;
        rec->y = y;
        rec->clientWidth = width;
        rec->clientHeight = height;
        if (rec->sdl && managed) {
            if (!rec->managedFullscreen)
                SDL_SetWindowFullscreen(rec->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
            rec->managedFullscreen = true;
        } else if (rec->sdl) {
            // SDL places the client area where it knows the frame around it;
            // where it does not yet (a window not shown yet, or one whose
            // frame the manager has just given back), the manager takes the
            // place asked for as its frame's.
            int top = 0, left = 0, bottom = 0, right = 0;
            const bool sdlKnowsFrame = SDL_GetWindowBordersSize(rec->sdl, &top, &left, &bottom, &right) == 0 &&
                                       (top || left || bottom || right);
            if (sdlKnowsFrame)
                SDL_SetWindowPosition(rec->sdl, x, y);
            else
                SDL_SetWindowPosition(rec->sdl, x - frame.left, y - frame.top);
            SDL_SetWindowSize(rec->sdl, std::max(1, width), std::max(1, height));
        }
    }
    // Every placement reports the client size, changed or not.
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    return TRUE;
}

LONG GetWindowLongA(HWND window, int index)
{
    return static_cast<LONG>(GetWindowLongPtrA(window, index));
}

LONG SetWindowLongA(HWND window, int index, LONG value)
{
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        return static_cast<LONG>(SetWindowLongPtrA(window, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
    return static_cast<LONG>(SetWindowLongPtrA(window, index, value));
}

LONG_PTR GetWindowLongPtrA(HWND window, int index)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    if (!rec)
        return 0;
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(rec->style | (rec->visible ? WS_VISIBLE : 0)));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(rec->exStyle));
    case GWLP_USERDATA:
        return rec->userData;
    default:
        return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    if (!rec)
        return 0;
    LONG_PTR previous = 0;
    switch (index) {
    case GWL_STYLE:
        previous = static_cast<LONG_PTR>(static_cast<LONG>(rec->style | (rec->visible ? WS_VISIBLE : 0)));
        rec->style = static_cast<DWORD>(value) & ~WS_VISIBLE;
        ApplyStyle(*rec);
        break;
    case GWL_EXSTYLE:
        previous = static_cast<LONG_PTR>(static_cast<LONG>(rec->exStyle));
        rec->exStyle = static_cast<DWORD>(value);
        ApplyStyle(*rec);
        break;
    case GWLP_USERDATA:
        previous = rec->userData;
        rec->userData = value;
        break;
    default:
        break;
    }
    return previous;
}
