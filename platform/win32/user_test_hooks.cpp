// The user layer's test hooks: injected input and window events, the desktop
// size, message-box answers.
#include "platform/win32/user_test_hooks.h"

#include <algorithm>

#include "platform/win32/private/user_sdl.h"
#include "platform/win32/private/user_state.h"
#include "platform/win32/private/user_x11.h"

namespace platform::win32_test {

using namespace platform::win32::detail;

// Leaves the position in two places besides the event: in the window's record, where
// InjectMouseButton reads it, and as a screen position in the shared state. With the client origin
// at (100, 50), a move to (10, 20) is stored there as (110, 70).
void InjectMouseMove(HWND window, int x, int y)
{
    {
        std::lock_guard<std::recursive_mutex> guard(S().lock);
        if (WindowRecord* rec = Find(window)) {
            rec->injectedMouseX = x;
            rec->injectedMouseY = y;
            const POINT origin = ClientOriginLocked(*rec);
            S().injectedCursor = true;
            S().injectedCursorAt = POINT{origin.x + x, origin.y + y};
        }
    }
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SdlIdOf(window);
    e.motion.x = x;
    e.motion.y = y;
    PushInjected(e);
}

void InjectMouseButton(HWND window, int button, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    {
        // A button event carries no position of its own: it lands where the last InjectMouseMove
        // on this window left the pointer, so a test moves first. For an unknown window it stays
        // at (0, 0).
        std::lock_guard<std::recursive_mutex> guard(S().lock);
        if (WindowRecord* rec = Find(window)) {
            e.button.x = rec->injectedMouseX;
            e.button.y = rec->injectedMouseY;
        }
    }
    e.button.windowID = SdlIdOf(window);
    // 1 is the right button and 2 the middle one; every other value, 0 included, is the left.
    e.button.button = button == 1 ? SDL_BUTTON_RIGHT : button == 2 ? SDL_BUTTON_MIDDLE : SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Each press counts as a single click, however quickly two follow each other.
    e.button.clicks = 1;
    PushInjected(e);
}

void InjectMouseWheel(HWND window, int notches)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = SdlIdOf(window);
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    PushInjected(e);
}

void InjectKey(HWND window, int virtualKey, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SdlIdOf(window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym = KeysymOf(virtualKey);
    // A key SDL has no scancode for would lose its identity in the event, so its virtual key is
    // handed over beside it; 0 says the keysym is enough.
    PushInjected(e, e.key.keysym.scancode == SDL_SCANCODE_UNKNOWN ? virtualKey : 0);
}

void InjectText(HWND window, const std::string& utf8)
{
    // SDL carries at most 31 bytes per event: split between characters.
    std::size_t start = 0;
    // Steps back from a continuation byte so that no character is cut. Twenty two-byte characters
    // make 40 bytes: the first cut falls at 31, inside a character, and moves back to 30; the
    // second event takes the remaining 10.
    while (start < utf8.size()) {
        std::size_t end = std::min(utf8.size(), start + SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        while (end < utf8.size() && end > start && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        // Reached only when a whole event's worth of bytes holds no place to cut, which valid
        // UTF-8 cannot cause. Without the break the loop would never advance; the rest of the text
        // is dropped.
        if (end == start)
            break;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SdlIdOf(window);
        // At most 31 of the 32 bytes are filled, and the event was zeroed, so the text stays
        // terminated.
        std::copy(utf8.begin() + static_cast<std::ptrdiff_t>(start), utf8.begin() + static_cast<std::ptrdiff_t>(end),
                  e.text.text);
        PushInjected(e);
        start = end;
    }
}

namespace {
void InjectWindowEvent(HWND window, Uint8 event, int data1 = 0, int data2 = 0)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SdlIdOf(window);
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    PushInjected(e);
}
} // namespace

void InjectClose(HWND window) { InjectWindowEvent(window, SDL_WINDOWEVENT_CLOSE); }
// Unlike InjectFocus, this puts the event straight into SDL's own queue instead of going through
// PushInjected, which is why video must have started; otherwise nothing is sent.
void LoseFocusFromServer(HWND window)
{
    if (!platform::win32::EnsureVideo())
        return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SdlIdOf(window);
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}
void InjectResize(HWND window, int width, int height)
{
    // Only the event is sent; the SDL window itself is not resized here, as
    // ResizeWindowFromOutside asks for.
    InjectWindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, width, height);
}
void InjectFocus(HWND window, bool gained)
{
    InjectWindowEvent(window, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}
void InjectExposed(HWND window)
{
    InjectWindowEvent(window, SDL_WINDOWEVENT_EXPOSED);
}
unsigned long WindowContentsLostCount()
{
    // The full qualification matters: the bare name would find this function and call itself
    // without end.
    return platform::win32::WindowContentsLostCount();
}

bool DestroyWindowFromOutside(HWND window)
{
    // GetSdlWindow gives null for an unknown window and for one already being destroyed, here and
    // in the hooks below.
    return DestroyFromOutside(platform::win32::GetSdlWindow(window));
}

bool ResizeWindowFromOutside(HWND window, int width, int height)
{
    // Clamped before the cast, since a negative size would turn into a huge unsigned one: 0 by -5
    // becomes 1 by 1.
    return ResizeFromOutside(platform::win32::GetSdlWindow(window), static_cast<unsigned>(std::max(1, width)),
                             static_cast<unsigned>(std::max(1, height)));
}

bool MapWindowFromOutside(HWND window, bool mapped)
{
    return MapFromOutside(platform::win32::GetSdlWindow(window), mapped);
}

bool ReportPresentFailureFromServer(HWND window)
{
    return ReportPresentFailure(platform::win32::GetSdlWindow(window));
}

bool ReportLateErrorOnAGoneHelperWindow()
{
    return ReportLateHelperFailure();
}

bool GetWindowGeometryAsLibrariesSeeIt(HWND window, unsigned& width, unsigned& height)
{
    return GeometryAsLibrariesSeeIt(platform::win32::GetSdlWindow(window), width, height);
}

bool AskWhereAnotherClientsGoneWindowLies(HWND window)
{
    return AskWhereAGoneWindowLies(platform::win32::GetSdlWindow(window));
}

void InjectQuit()
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    PushInjected(e);
}

void SetRealInputEnabled(bool enabled) { S().realInput = enabled; }

void SetDesktopSize(int width, int height)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    S().desktopWidth = width;
    S().desktopHeight = height;
}

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    // MessageBoxA copies the handler under this same lock and calls the copy after releasing it,
    // so a handler may replace itself while it runs. An empty one brings the real boxes back.
    S().messageBoxHandler = std::move(handler);
}

bool IsCursorShown()
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return S().cursorShown;
}

void FlushMessages()
{
    auto& s = S();
    // SDL's events are pumped on the thread that started video; from another thread only the
    // message queue is emptied.
    if (s.videoReady && std::this_thread::get_id() == s.videoThread) {
        SDL_PumpEvents();
        SDL_Event events[64];
        int n;
        // Takes events out in batches of 64 until none is left. An injected event owns a heap
        // object that its normal reader will now never see, so it is freed here. An injectEvent of
        // 0 means no event type was registered.
        while ((n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
            for (int i = 0; i < n; ++i)
                if (events[i].type == s.injectEvent && s.injectEvent != 0)
                    delete static_cast<Injected*>(events[i].user.data1);
    }
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    s.queue.clear();
}

} // namespace platform::win32_test
