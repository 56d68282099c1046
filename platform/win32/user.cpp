/*
 * Carries the Windows calls for windows, messages, cursor, keys and message boxes on SDL. One
 * State object, reached through S(), holds the window records, the classes, the message queue and
 * the key states. PumpSdl takes SDL's events, Translate turns them into queued messages through
 * Post, and PeekMessageA or GetMessageA hands them to the program, whose DispatchMessageA calls
 * the window's procedure. Injected test input travels the same way inside an SDL event of its own,
 * so real devices can be shut out without losing it. EnsureVideo must succeed before a window can
 * be made, and the thread that makes its first call is the one that pumps SDL.
 */
#include "platform/win32/user.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win32/user_sdl.h"
#include "platform/win32/user_test_hooks.h"

namespace {

// ---------------------------------------------------------------------------
// State

int g_arrowCursor;
// Only the addresses matter: &g_stockObjects[n] is the handle of stock object n, as &g_arrowCursor
// is the arrow's and &g_module the program's. They are distinct and never null, and nothing reads
// the numbers behind them.
int g_stockObjects[32];
int g_module;

// One window as the Windows calls see it, owned by State::windows. Position and client size hold
// what was last asked for or last reported by SDL. The client size may be 0 here, although the SDL
// window is asked to be at least 1 by 1.
struct WindowRecord {
    SDL_Window* sdl = nullptr;
    std::uint32_t sdlId = 0;
    WNDPROC proc = nullptr;
    std::string className;
    HCURSOR classCursor = nullptr;
    // WS_VISIBLE is kept out of this field. The visible flag holds it, and the GWL_STYLE queries
    // add it back.
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR userData = 0;
    std::string title;
    int x = 0, y = 0;
    int clientWidth = 0, clientHeight = 0;
    bool visible = false;
    // Changed by SDL's window events only, not by ShowWindow, so that the event can tell a real
    // change from a repeated one and post WM_SIZE once.
    bool minimized = false;
    // False when the window could only be created without OpenGL support.
    bool opengl = false;
    // Set before WM_DESTROY is sent. From then on SDL events no longer find the window, while its
    // procedure can still be reached through the record.
    bool destroying = false;
    int injectedMouseX = 0, injectedMouseY = 0; // where injected buttons happen
};

// What an injected-input SDL event carries: the device event itself, and a
// virtual-key code for keys that have no SDL scancode.
struct Injected {
    // A full copy of the event, since it is read long after the injecting call has returned.
    SDL_Event event;
    int rawVirtualKey = 0;
};

struct State {
    // Recursive, because holders call functions that lock again: TranslateWindowEvent calls Post
    // with it held, and CreateWindowExA calls ShowWindow.
    std::recursive_mutex lock; // guards everything below; never held while a window procedure runs
    std::deque<MSG> queue;
    std::map<std::string, WNDCLASSA> classes;
    std::map<std::uintptr_t, std::unique_ptr<WindowRecord>> windows;
    // Counts up and is never set back, so the handle of a destroyed window finds no record instead
    // of a newer window. It starts above kDesktopId.
    std::uintptr_t nextId = 0x100;

    // Makes the first attempt final: once EnsureVideo has failed, later calls fail without trying
    // SDL again.
    bool videoTried = false;
    bool videoReady = false;
    std::thread::id videoThread;
    // The SDL event type registered for injected input; 0 means that none could be had, and
    // injection then does nothing.
    std::uint32_t injectEvent = 0;

    // Indexed by virtual-key code, mouse buttons included. Atomic because GetAsyncKeyState and the
    // translation of events use it without the lock.
    std::atomic<bool> keys[256] = {};
    HCURSOR cursor = reinterpret_cast<HCURSOR>(&g_arrowCursor);
    // ShowCursor's counter: the cursor is hidden while it is below 0, and also while no cursor is
    // set.
    int showCount = 0;
    bool cursorShown = true;

    std::atomic<bool> realInput{true};
    // A desktop size set by a test; unless both are above 0, GetWindowRect asks SDL for the real
    // one.
    int desktopWidth = 0, desktopHeight = 0;
    platform::win32_test::MessageBoxHandler messageBoxHandler;
};

// Kept for the whole run: windows and messages may be used from static destructors.
State& S()
{
    static State* state = new State;
    return *state;
}

// The desktop has a handle but no record, so Find returns null for it, and calls that accept the
// desktop must check for this id first.
constexpr std::uintptr_t kDesktopId = 1;

// A handle is the window's number cast to a pointer. It points at nothing and must only be turned
// back with ToId.
HWND ToHandle(std::uintptr_t id) { return reinterpret_cast<HWND>(id); }
std::uintptr_t ToId(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

// The live record of a window (caller holds the lock), or null.
WindowRecord* Find(HWND window)
{
    auto& s = S();
    auto it = s.windows.find(ToId(window));
    return it == s.windows.end() ? nullptr : it->second.get();
}

// Caller holds the lock. A window being destroyed is passed over, so SDL events that arrive late
// for it are dropped.
HWND FindBySdlIdLocked(std::uint32_t id)
{
    for (auto& [key, rec] : S().windows)
        if (rec->sdlId == id && !rec->destroying)
            return ToHandle(key);
    return nullptr;
}

DWORD Now()
{
    return S().videoReady ? SDL_GetTicks() : GetTickCount();
}

// Queues without checking the window, which may be null, as it is for WM_QUIT. With front set the
// message becomes the next one read, which TranslateMessage needs for its characters.
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool front = false)
{
    auto& s = S();
    MSG msg{window, message, wParam, lParam, Now(), {0, 0}};
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (front)
        s.queue.push_front(msg);
    else
        s.queue.push_back(msg);
}

// Caller holds the lock. cursorShown is kept up to date even without video, and EnsureVideo calls
// this once SDL is ready, so that a cursor hidden earlier is hidden then.
void ApplyCursor()
{
    auto& s = S();
    s.cursorShown = s.cursor != nullptr && s.showCount >= 0;
    if (s.videoReady)
        SDL_ShowCursor(s.cursorShown ? SDL_ENABLE : SDL_DISABLE);
}

void ApplyStyle(WindowRecord& rec)
{
    if (!rec.sdl)
        return;
    // WS_CAPTION is made of two bits, so the whole mask is compared: a popup with only one of them
    // still has no border. CreateWindowExA applies the same rule when it chooses its SDL flags;
    // change both together.
    const bool bordered = !((rec.style & WS_POPUP) && (rec.style & WS_CAPTION) != WS_CAPTION);
    SDL_SetWindowBordered(rec.sdl, bordered ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(rec.sdl, (rec.style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(rec.sdl, (rec.exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
}

std::string WideToUtf8(const wchar_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (; *text; ++text) {
        auto c = static_cast<std::uint32_t>(*text);
        // Each wchar_t is taken as one code point. Surrogates and values past the end of Unicode
        // cannot be written as UTF-8, so they become U+FFFD, the replacement character.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes hold 4, 6 and 6 bits. The euro sign, 0x20AC, gives 0xE0 | 0x2, 0x80 |
            // 0x02 and 0x80 | 0x2C, which is E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Code points of UTF-8 text; malformed bytes are skipped.
std::vector<std::uint32_t> Utf8ToCodePoints(const char* text)
{
    std::vector<std::uint32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        std::uint32_t c = *p;
        int extra = 0;
        if (c < 0x80) {
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            // The lead byte tells how many bytes follow, and the mask leaves only its share of the
            // code point.
            c &= 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            c &= 0x07;
            extra = 3;
        } else {
            // A continuation byte without a lead, or a byte that can start nothing, is skipped
            // alone, so the text after it is still read.
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            // p stays on the byte that broke the sequence, which is then read as a new start. The
            // terminating zero is no continuation byte either, so a sequence cut short cannot
            // carry p past the end.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
            ++p;
        }
        // The smallest code point that needs each length, indexed by the count of following bytes.
        // It refuses overlong forms: C0 AF decodes to 0x2F, which is below 0x80, and is dropped.
        static const std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (ok && c >= minimum[extra] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF))
            out.push_back(c);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Virtual-key codes

struct KeyPair {
    SDL_Scancode scancode;
    int vk;
};

// Read in both directions. Several keys share one virtual-key code, and KeysymOf takes the first
// match, so order matters: VK_RETURN must meet the main Return key before the keypad's Enter, and
// VK_CONTROL the left Ctrl before the right.
const KeyPair kKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN},     {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, VK_BACK},    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_SPACE, VK_SPACE},       {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},   {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6}, {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},   {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},       {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD}, {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},  {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL}, {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_INSERT, VK_INSERT},     {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},      {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_END, VK_END},           {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},       {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_DOWN, VK_DOWN},         {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK}, {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY}, {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},       {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0},      {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_APPLICATION, VK_APPS},  {SDL_SCANCODE_LCTRL, VK_CONTROL},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},      {SDL_SCANCODE_LALT, VK_MENU},
    {SDL_SCANCODE_LGUI, VK_LWIN},         {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT},      {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_RGUI, VK_RWIN},
};

int VirtualKeyOf(const SDL_Keysym& key)
{
    // Letters and digits follow the keyboard layout, as on Windows.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        return 'A' + (key.sym - SDLK_a);
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9)
        return '0' + (key.sym - SDLK_0);
    // Here the layout gave no plain letter or digit, so the key's position decides. On a French
    // keyboard the unshifted key right of the top-left corner types "&", yet its scancode is
    // SDL_SCANCODE_1 and it counts as '1'.
    const SDL_Scancode sc = key.scancode;
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return 'A' + (sc - SDL_SCANCODE_A);
    // SDL numbers its digit keys 1 to 9 and then 0, so 0 cannot be part of the range and has its
    // own test. The keypad is numbered the same way, and its 0 stands in kKeys.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return '1' + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0)
        return '0';
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return VK_F1 + (sc - SDL_SCANCODE_F1);
    // A separate range, because SDL's scancodes for F13 to F24 do not follow on from F12, while
    // the virtual-key codes do.
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24)
        return VK_F12 + 1 + (sc - SDL_SCANCODE_F13);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
    for (const auto& k : kKeys)
        if (k.scancode == sc)
            return k.vk;
    return 0;
}

// The SDL key that gives this virtual-key code (scancode unknown when none does).
SDL_Keysym KeysymOf(int vk)
{
    // The reverse of VirtualKeyOf, for injected keys. Codes without a branch or table entry, F13
    // and up among them, keep the unknown scancode, and InjectKey then sends the code itself
    // along.
    SDL_Keysym key{};
    key.scancode = SDL_SCANCODE_UNKNOWN;
    if (vk >= 'A' && vk <= 'Z') {
        key.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 'A'));
        key.sym = SDLK_a + (vk - 'A');
        return key;
    }
    if (vk >= '0' && vk <= '9') {
        key.scancode = vk == '0' ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (vk - '1'));
        key.sym = SDLK_0 + (vk - '0');
        return key;
    }
    if (vk >= VK_F1 && vk <= VK_F12)
        key.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (vk - VK_F1));
    else if (vk > VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        key.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + (vk - VK_NUMPAD0 - 1));
    else
        for (const auto& k : kKeys)
            if (k.vk == vk) {
                key.scancode = k.scancode;
                break;
            }
    // This macro gives a key code marked as made from a scancode, which lies outside the letter
    // and digit ranges. VirtualKeyOf therefore falls through to the scancode and finds the same
    // virtual key again.
    if (key.scancode != SDL_SCANCODE_UNKNOWN)
        key.sym = SDL_SCANCODE_TO_KEYCODE(key.scancode);
    return key;
}

// Built from the stored key states, so a caller that handles a button must store its new state
// first.
WPARAM MouseKeyFlags()
{
    auto& s = S();
    WPARAM flags = 0;
    if (s.keys[VK_LBUTTON])
        flags |= MK_LBUTTON;
    if (s.keys[VK_RBUTTON])
        flags |= MK_RBUTTON;
    if (s.keys[VK_MBUTTON])
        flags |= MK_MBUTTON;
    if (s.keys[VK_SHIFT])
        flags |= MK_SHIFT;
    if (s.keys[VK_CONTROL])
        flags |= MK_CONTROL;
    return flags;
}

// ---------------------------------------------------------------------------
// SDL events to messages

bool IsDeviceEvent(std::uint32_t type)
{
    // The events that SetRealInputEnabled(false) shuts out. Window events and SDL_QUIT are not
    // among them, so a window can still be closed or resized from outside.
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

// WindowOf lets go of the lock before it returns, so the cases that need the record look it up
// again and accept that it may be gone by then.
void TranslateWindowEvent(const SDL_WindowEvent& e, bool injected)
{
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
        // Stored before posting, so that a program asking for the client rectangle while it
        // handles WM_SIZE gets the new size.
        rec->clientWidth = e.data1;
        rec->clientHeight = e.data2;
        // A real resize has already happened to the SDL window; an injected one has not, so the
        // window is made to follow. The event this causes finds the size already recorded.
        if (injected && rec->sdl)
            SDL_SetWindowSize(rec->sdl, std::max(1, e.data1), std::max(1, e.data2));
        const bool maximized = rec->sdl && (SDL_GetWindowFlags(rec->sdl) & SDL_WINDOW_MAXIMIZED);
        // The size is packed with the width in the low 16 bits: 800 by 600 becomes 0x02580320.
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
    case SDL_WINDOWEVENT_MINIMIZED: {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        // WM_SIZE goes out with a size of 0, but the record keeps its client size, which is what
        // the restore below reports.
        if (WindowRecord* rec = Find(window); rec && !rec->minimized) {
            rec->minimized = true;
            Post(window, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        break;
    }
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        // Only the way back from minimized is told here. A window maximized from its normal state
        // gets its WM_SIZE from the size change instead.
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
        // Keys released while another window has the focus never reach us.
        for (int vk = 0; vk < 256; ++vk)
            s.keys[vk] = false;
        Post(window, WM_ACTIVATE, WA_INACTIVE, 0);
        break;
    default:
        break;
    }
}

// Updates the key state and posts one key message. rawVirtualKey counts only where SDL's key maps
// to nothing, which is how an injected key without a scancode gets through.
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
    // Must be read before keys[vk] is overwritten below: it becomes the "was already down" bit,
    // which tells a held key's repeats from its first press.
    const bool wasDown = s.keys[vk] || e.repeat;
    // The Alt key itself counts as an Alt combination, on release as well, so both its press and
    // its release are system messages.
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
    // The low bits hold a repeat count of 1; bit 29 says that Alt is held, bit 30 that the key was
    // down before and bit 31 that it is being released. The first press of Alt+X gives 0x20000001,
    // and releasing a plain key gives 0xC0000001.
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
    // Alt together with Ctrl, the way AltGr characters are often typed, stays ordinary text.
    const bool system = s.keys[VK_MENU] && !s.keys[VK_CONTROL];
    // One message for each code point, with the whole value in wParam: a character above U+FFFF is
    // not split into a surrogate pair.
    for (std::uint32_t c : Utf8ToCodePoints(e.text))
        Post(window, system ? WM_SYSCHAR : WM_CHAR, c, 1);
}

// A mouse position as Windows reports it: inside the client area. (X11 goes
// on reporting a dragging pointer outside the window; Windows does not.)
LPARAM ClientPosition(HWND window, int x, int y)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    if (WindowRecord* rec = Find(window)) {
        // A pointer dragged to x = -5 is reported as 0. The inner max keeps the upper bound from
        // falling below the lower one, which std::clamp does not allow.
        x = std::clamp(x, 0, std::max(0, rec->clientWidth));
        y = std::clamp(y, 0, std::max(0, rec->clientHeight));
    }
    // Without a record only negative values are cut off. Each coordinate gets 16 bits, where a
    // negative one would come out as a large positive one for a reader that takes them as
    // unsigned.
    return MAKELPARAM(static_cast<unsigned>(std::max(0, x)), static_cast<unsigned>(std::max(0, y)));
}

void TranslateMouse(const SDL_Event& e)
{
    auto& s = S();
    if (e.type == SDL_MOUSEMOTION) {
        HWND window = WindowOf(e.motion.windowID);
        if (!window)
            return;
        // Sent ahead of each move, so that the procedure, or DefWindowProcA with the class cursor,
        // can choose the cursor before the move is handled.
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
    // Stored before MouseKeyFlags runs: a press then carries its own button flag, and a release no
    // longer does.
    s.keys[vk] = down;
    Post(window, message, MouseKeyFlags(), ClientPosition(window, e.button.x, e.button.y));
}

// Sends one SDL event to its translator. A wrapper from PushInjected is opened first, and the
// event inside goes through this function again, marked as injected.
void Translate(const SDL_Event& e, bool injected, int rawVirtualKey)
{
    auto& s = S();
    if (e.type == s.injectEvent && s.injectEvent != 0) {
        // Takes over the Injected that PushInjected allocated, so it is freed whatever becomes of
        // the event inside.
        std::unique_ptr<Injected> inner(static_cast<Injected*>(e.user.data1));
        if (inner)
            Translate(inner->event, true, inner->rawVirtualKey);
        return;
    }
    // The inner event of a wrapper arrives with injected set and passes; only input from real
    // devices stops here.
    if (!injected && IsDeviceEvent(e.type) && !s.realInput)
        return;
    switch (e.type) {
    case SDL_QUIT: {
        // A request to end the program: every window is asked to close.
        std::vector<HWND> open;
        {
            std::lock_guard<std::recursive_mutex> guard(s.lock);
            for (auto& [id, rec] : s.windows)
                if (!rec->destroying)
                    open.push_back(ToHandle(id));
        }
        for (HWND w : open)
            Post(w, WM_CLOSE, 0, 0);
        // With no window left, nobody would answer WM_CLOSE and the message loop would go on, so
        // the quit message is posted directly.
        if (open.empty())
            PostQuitMessage(0);
        break;
    }
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(e.window, injected);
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
    default:
        break;
    }
}

// Moves every pending SDL event into the message queue (on the thread that
// started the video subsystem only, as SDL requires).
void PumpSdl()
{
    auto& s = S();
    if (!s.videoReady || std::this_thread::get_id() != s.videoThread)
        return;
    SDL_PumpEvents();
    SDL_Event events[64];
    int n;
    // Takes up to 64 events at a time until SDL has none left. Translate only posts messages and
    // runs no window procedure, so the program's code cannot re-enter this loop.
    while ((n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
        for (int i = 0; i < n; ++i)
            Translate(events[i], false, 0);
}

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    // WM_QUIT passes every filter, so a loop that reads the messages of one window or one range
    // still learns that the program ends.
    if (msg.message == WM_QUIT)
        return true;
    if (window && msg.hwnd != window)
        return false;
    // Both limits 0 means no range at all, as on Windows, and not "message 0 only".
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

void PushInjected(const SDL_Event& event, int rawVirtualKey = 0)
{
    auto& s = S();
    if (!platform::win32::EnsureVideo() || s.injectEvent == 0)
        return;
    SDL_Event wrapper{};
    wrapper.type = s.injectEvent;
    // Ownership goes with the event: Translate frees it when the event is read, FlushMessages when
    // it is thrown away.
    wrapper.user.data1 = new Injected{event, rawVirtualKey};
    // SDL returns 1 only for an event it queued. Refused or failed, the wrapper would reach
    // nobody, so its contents are freed here.
    if (SDL_PushEvent(&wrapper) != 1)
        delete static_cast<Injected*>(wrapper.user.data1);
}

// 0 for an unknown window. No window has that SDL id, so an event injected for it is dropped in
// translation.
std::uint32_t SdlIdOf(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    return rec ? rec->sdlId : 0;
}

bool DialogsDisabled()
{
    const char* value = std::getenv("VEXO_NO_DIALOGS");
    // Unset, empty and "0" leave dialogs on; any other text, "00" included, turns them off.
    return value && *value && std::string(value) != "0";
}

} // namespace

// ---------------------------------------------------------------------------
// Platform-internal

namespace platform::win32 {

// Starts SDL's video once and remembers the outcome. The thread of the first call becomes the
// video thread, so that call belongs on the thread that runs the message loop: PumpSdl does
// nothing on any other.
bool EnsureVideo()
{
    auto& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (s.videoTried)
        return s.videoReady;
    s.videoTried = true;
    // Without this SDL would add SDL_QUIT when its last window is asked to close, and Translate
    // would turn it into a second WM_CLOSE. Whether the program ends is left to the window
    // procedure.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Lets the click that brings the window to the front arrive as a button press too, instead of
    // being swallowed.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        s.videoReady = true;
    } else if (!std::getenv("SDL_VIDEODRIVER")) {
        // Reached only when SDL_VIDEODRIVER is not set: a driver that the user named is not
        // replaced by another. The error text is printed before the second attempt can overwrite
        // it.
        std::fprintf(stderr, "no display (%s): running with the offscreen video driver\n", SDL_GetError());
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        s.videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (s.videoReady) {
        s.videoThread = std::this_thread::get_id();
        s.injectEvent = SDL_RegisterEvents(1);
        // SDL answers with the largest number when it has no event types left. That is turned into
        // 0, the value the rest of the code reads as "no injection".
        if (s.injectEvent == static_cast<std::uint32_t>(-1))
            s.injectEvent = 0;
        ApplyCursor();
    }
    return s.videoReady;
}

// Null as well for a window being destroyed. The pointer stays owned by the record and is good
// only until DestroyWindow.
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

} // namespace platform::win32

// ---------------------------------------------------------------------------
// Module and classes

HMODULE GetModuleHandleA(LPCSTR name)
{
    // There is one module, the program itself, asked for with a null name; any named module is
    // reported as not loaded.
    return name ? nullptr : static_cast<HMODULE>(&g_module);
}

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc)
        return 0;
    auto& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // emplace leaves an existing entry alone, so registering a name twice fails and keeps the
    // first class. The key is a copy of the name, while the stored structure keeps the caller's
    // own pointers.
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
                     int height, HWND, HMENU, HINSTANCE, void*)
{
    // Parent, menu, instance and creation parameter are not used, and no WM_CREATE is sent. An
    // unregistered class name also gives null.
    if (!className || !platform::win32::EnsureVideo())
        return nullptr;
    auto& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    auto cls = s.classes.find(className);
    if (cls == s.classes.end())
        return nullptr;

    auto rec = std::make_unique<WindowRecord>();
    // What the window needs of its class is copied, so UnregisterClassA does not disturb windows
    // that already exist.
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

    // Created hidden whatever the style says. ShowWindow shows it at the end, so that visible and
    // the SDL window change together.
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
    if (style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION)
        flags |= SDL_WINDOW_BORDERLESS;
    if (exStyle & WS_EX_TOPMOST)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    const int w = std::max(1, width), h = std::max(1, height);
    rec->sdl = SDL_CreateWindow(rec->title.c_str(), x, y, w, h, flags);
    rec->opengl = rec->sdl != nullptr;
    // The display may offer no OpenGL. A window without it can still take messages and be the
    // owner of a message box, and WindowHasOpenGl tells the difference.
    if (!rec->sdl)
        rec->sdl = SDL_CreateWindow(rec->title.c_str(), x, y, w, h, flags & ~SDL_WINDOW_OPENGL);
    if (!rec->sdl)
        return nullptr;
    rec->sdlId = SDL_GetWindowID(rec->sdl);

    const std::uintptr_t id = s.nextId++;
    s.windows.emplace(id, std::move(rec));
    HWND window = ToHandle(id);
    // Only after the record is in the map, since ShowWindow looks the window up by its handle.
    if (style & WS_VISIBLE)
        ShowWindow(window, SW_SHOW);
    return window;
}

// Works in three steps: mark the window, send the closing messages without the lock, then take the
// record out. The record has to stay in the map through the middle step, or SendMessageA would not
// find the procedure.
BOOL DestroyWindow(HWND window)
{
    auto& s = S();
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        WindowRecord* rec = Find(window);
        // A procedure that calls DestroyWindow again while it handles WM_DESTROY gets FALSE here
        // instead of an endless recursion.
        if (!rec || rec->destroying)
            return FALSE;
        rec->destroying = true;
    }
    SendMessageA(window, WM_DESTROY, 0, 0);
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    std::unique_ptr<WindowRecord> gone;
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        // Looked up afresh, because the pointer from the first step may not be relied on after the
        // lock was let go.
        auto it = s.windows.find(ToId(window));
        if (it == s.windows.end())
            return FALSE;
        // Moved out of the map first, so the handle is already invalid when the SDL window goes,
        // and SDL is called without the lock.
        gone = std::move(it->second);
        s.windows.erase(it);
    }
    if (gone->sdl)
        SDL_DestroyWindow(gone->sdl);
    // Messages already posted to it stay queued (a posted WM_QUIT must still
    // end the loop); dispatching them does nothing.
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    if (ToId(window) == kDesktopId)
        return TRUE;
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return Find(window) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    return rec && rec->visible ? TRUE : FALSE;
}

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    if (!rec)
        return FALSE;
    rec->title = text ? text : "";
    if (rec->sdl)
        SDL_SetWindowTitle(rec->sdl, rec->title.c_str());
    return TRUE;
}

namespace {
int CopyText(const std::string& text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // One place is kept for the terminating zero, which the returned count leaves out: "Hello"
    // into a buffer of 4 gives "Hel" and 3.
    const int n = std::min<int>(static_cast<int>(text.size()), size - 1);
    std::copy(text.begin(), text.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}
} // namespace

int GetWindowTextA(HWND window, char* buffer, int size)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    if (!rec)
        return CopyText(std::string(), buffer, size);
    // What the window system holds, not only what we were told.
    return CopyText(rec->sdl ? SDL_GetWindowTitle(rec->sdl) : rec->title, buffer, size);
}

int GetClassNameA(HWND window, char* buffer, int size)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    return CopyText(rec ? rec->className : std::string(), buffer, size);
}

// Returns whether the window was visible before, not whether the call worked: FALSE is the normal
// answer for a new window.
BOOL ShowWindow(HWND window, int command)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    if (!rec || !rec->sdl)
        return FALSE;
    const BOOL wasVisible = rec->visible ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        SDL_HideWindow(rec->sdl);
        rec->visible = false;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        // minimized is left alone here. SDL's own event sets it later and posts WM_SIZE; set now,
        // it would make that event look like a repeat.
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
        // These three commands also bring a minimized or maximized window back to its normal size.
        // Commands without a case of their own, SW_SHOW among them, only show it.
        if (SDL_GetWindowFlags(rec->sdl) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
            SDL_RestoreWindow(rec->sdl);
        rec->visible = true;
        break;
    default:
        SDL_ShowWindow(rec->sdl);
        rec->visible = true;
        break;
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND window)
{
    // Nothing is painted here; the answer only says whether the window exists.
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
        // The size a test has set comes first, then the bounds of SDL's first display, and 1024 by
        // 768 when SDL has no usable answer.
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
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // Title bar and borders are not counted, so the rectangle is position plus client size: at
    // 100,50 with a client area of 800 by 600 it is 100,50 to 900,650.
    WindowRecord* rec = Find(window);
    if (!rec)
        return FALSE;
    *rect = RECT{rec->x, rec->y, rec->x + rec->clientWidth, rec->y + rec->clientHeight};
    return TRUE;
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
    *rect = RECT{0, 0, rec->clientWidth, rec->clientHeight};
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    width = std::max(0, width);
    height = std::max(0, height);
    {
        std::lock_guard<std::recursive_mutex> guard(S().lock);
        WindowRecord* rec = Find(window);
        if (!rec || !rec->sdl)
            return FALSE;
        // Recorded before SDL is told, so the size event that SDL sends back matches the record
        // and no second WM_SIZE is posted. Width and height are taken as the client size, with
        // nothing subtracted for a border.
        rec->x = x;
        rec->y = y;
        rec->clientWidth = width;
        rec->clientHeight = height;
        SDL_SetWindowPosition(rec->sdl, x, y);
        SDL_SetWindowSize(rec->sdl, std::max(1, width), std::max(1, height));
    }
    // Every placement reports the client size, changed or not.
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    return TRUE;
}

LONG GetWindowLongA(HWND window, int index)
{
    // Cuts the value to a LONG, so a pointer kept under GWLP_USERDATA has to be read with
    // GetWindowLongPtrA.
    return static_cast<LONG>(GetWindowLongPtrA(window, index));
}

LONG SetWindowLongA(HWND window, int index, LONG value)
{
    // Styles pass through DWORD because WS_POPUP is the top bit: it must widen as a plain bit, not
    // as a minus sign.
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

// Returns the former value, but also 0 for an unknown window or index, so a 0 alone does not show
// a failure.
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
        // WS_VISIBLE in the new value is ignored: only ShowWindow changes visibility, and a
        // program that writes back a style it has read does no harm.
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

// ---------------------------------------------------------------------------
// Messages

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    // Pumped before the search, so fresh SDL input lines up behind what is already queued.
    PumpSdl();
    auto& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (!Matches(*it, window, filterMin, filterMax))
            continue;
        *msg = *it;
        // Without PM_REMOVE the message stays, and the next call finds it again. Erasing ends the
        // iterator's use, which is fine only because the function returns at once.
        if (removeFlags & PM_REMOVE)
            s.queue.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax)
{
    // -1 is neither TRUE nor FALSE, so a loop that only tests for non-zero keeps running on it;
    // callers should test for a value above 0.
    if (!msg || (window && !IsWindow(window)))
        return -1;
    auto& s = S();
    // Each round pumps and searches again. SDL_WaitEventTimeout with a null event only waits: the
    // event stays in SDL's queue for the next PeekMessageA.
    for (;;) {
        if (PeekMessageA(msg, window, filterMin, filterMax, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        // Messages posted by other threads do not wake SDL, so wait in short steps.
        if (s.videoReady && std::this_thread::get_id() == s.videoThread)
            SDL_WaitEventTimeout(nullptr, 10);
        else
            Sleep(10);
    }
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    WPARAM c;
    // SDL reports typed text through SDL_TEXTINPUT, which brings no Enter, Backspace, Tab or
    // Escape. These four are made from the key message here; a character for any other key would
    // arrive twice.
    switch (msg->wParam) {
    case VK_RETURN:
        c = '\r';
        break;
    case VK_BACK:
        c = '\b';
        break;
    case VK_TAB:
        c = '\t';
        break;
    case VK_ESCAPE:
        c = 27;
        break;
    default:
        return FALSE;
    }
    // The character comes right after its key, ahead of everything else queued.
    Post(msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, c, msg->lParam & 0xFFFF, true);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    // WM_QUIT and other messages posted without a window have no procedure to go to.
    if (!msg || !msg->hwnd)
        return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null window is allowed and queues a message for the loop itself; a handle that is no
    // window is refused.
    if (window && !IsWindow(window))
        return FALSE;
    Post(window, message, wParam, lParam);
    return TRUE;
}

// Calls the procedure directly, on the calling thread, ahead of everything queued. It is copied
// under the lock and called without it, so it may create, move or destroy windows itself, and
// other threads are not held up meanwhile.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc;
    {
        std::lock_guard<std::recursive_mutex> guard(S().lock);
        WindowRecord* rec = Find(window);
        if (!rec)
            return 0;
        proc = rec->proc;
    }
    return proc(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    // Goes to the end of the queue, so messages posted earlier are still handled before an
    // unfiltered loop ends.
    Post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // Destroys the window but does not end the program: that takes a PostQuitMessage, usually
        // from the procedure's WM_DESTROY.
        DestroyWindow(window);
        return 0;
    case WM_SETCURSOR:
        // The low word says which part of the window the pointer is over; only the client area
        // gets the class cursor. A class without one leaves the current cursor as it is.
        if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT) {
            HCURSOR cursor;
            {
                std::lock_guard<std::recursive_mutex> guard(S().lock);
                WindowRecord* rec = Find(window);
                cursor = rec ? rec->classCursor : nullptr;
            }
            if (cursor) {
                SetCursor(cursor);
                return TRUE;
            }
        }
        return FALSE;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Cursor and keys

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name)
{
    // Compared as a pointer, since IDC_ARROW is a number in a pointer's clothing and not a text to
    // read. A null result for other shapes hides the cursor if it is passed to SetCursor.
    if (name == IDC_ARROW)
        return reinterpret_cast<HCURSOR>(&g_arrowCursor);
    return nullptr;
}

// Null is a valid argument and hides the cursor, whatever ShowCursor's count is.
HCURSOR SetCursor(HCURSOR cursor)
{
    auto& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    HCURSOR previous = s.cursor;
    s.cursor = cursor;
    ApplyCursor();
    return previous;
}

int ShowCursor(BOOL show)
{
    auto& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // Calls add up: from 0, two calls with FALSE give -2, and it takes two with TRUE to show the
    // cursor again.
    s.showCount += show ? 1 : -1;
    ApplyCursor();
    return s.showCount;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point || !platform::win32::EnsureVideo())
        return FALSE;
    int x = 0, y = 0;
    // Desktop coordinates, unlike the client coordinates that the mouse messages carry.
    SDL_GetGlobalMouseState(&x, &y);
    *point = POINT{x, y};
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    if (!platform::win32::EnsureVideo())
        return FALSE;
    return SDL_WarpMouseGlobal(x, y) == 0 ? TRUE : FALSE;
}

// Sets the top bit while the key is down. The states change only as SDL events are translated, so
// a loop that polls here without reading messages sees no key move.
std::int16_t GetAsyncKeyState(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey > 255)
        return 0;
    return S().keys[virtualKey] ? static_cast<std::int16_t>(0x8000) : 0;
}

std::int16_t GetKeyState(int virtualKey)
{
    // The same live state: it is not tied to the message being handled, and there is no toggle bit
    // for keys such as Caps Lock.
    return GetAsyncKeyState(virtualKey);
}

HGDIOBJ GetStockObject(int object)
{
    if (object < 0 || object >= 32)
        return nullptr;
    return &g_stockObjects[object];
}

// ---------------------------------------------------------------------------
// Message boxes

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    // Tries three ways in turn: a test's handler, an SDL box, and a line on stderr with a fixed
    // answer.
    const std::string body = text ? text : "";
    const std::string title = caption ? caption : "Error";
    platform::win32_test::MessageBoxHandler handler;
    {
        std::lock_guard<std::recursive_mutex> guard(S().lock);
        // Copied so that it runs without the lock and may call back into this layer or replace
        // itself.
        handler = S().messageBoxHandler;
    }
    if (handler)
        return handler(body, title, type);

    const UINT buttons = type & 0x0F;
    // The answer when no box can be shown or when it is closed without a button. It is the
    // declining one where there is a choice: No for Yes/No, Cancel wherever there is a Cancel.
    int fallback = IDOK;
    if (buttons == MB_YESNO)
        fallback = IDNO;
    else if (buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL)
        fallback = IDCANCEL;

    if (!DialogsDisabled()) {
        std::vector<SDL_MessageBoxButtonData> list;
        // The buttons carry the Windows ids, so SDL's answer can be returned as it is. Button sets
        // without a case here get a single OK.
        switch (buttons) {
        case MB_OKCANCEL:
            list = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
                    {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}};
            break;
        case MB_YESNO:
            list = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
                    {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"}};
            break;
        case MB_YESNOCANCEL:
            list = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
                    {0, IDNO, "No"},
                    {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}};
            break;
        default:
            list = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK,
                     "OK"}};
            break;
        }
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        if ((type & 0xF0) == MB_ICONHAND)
            flags = SDL_MESSAGEBOX_ERROR;
        else if ((type & 0xF0) == MB_ICONEXCLAMATION)
            flags = SDL_MESSAGEBOX_WARNING;
        SDL_MessageBoxData data{flags,
                                owner ? platform::win32::GetSdlWindow(owner) : nullptr,
                                title.c_str(),
                                body.c_str(),
                                static_cast<int>(list.size()),
                                list.data(),
                                nullptr};
        int pressed = -1;
        // pressed stays below 0 when the box is closed without a button. If SDL cannot show the
        // box, control falls through to stderr, so the text is not lost.
        if (SDL_ShowMessageBox(&data, &pressed) == 0)
            return pressed >= 0 ? pressed : fallback;
    }
    std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
    return fallback;
}

int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)
{
    const std::string body = WideToUtf8(text);
    // The null check belongs here: WideToUtf8 would make it an empty text, which MessageBoxA does
    // not replace with "Error".
    const std::string title = caption ? WideToUtf8(caption) : std::string("Error");
    return MessageBoxA(owner, body.c_str(), title.c_str(), type);
}

// ---------------------------------------------------------------------------
// Test hooks

namespace platform::win32_test {

void InjectMouseMove(HWND window, int x, int y)
{
    {
        std::lock_guard<std::recursive_mutex> guard(S().lock);
        if (WindowRecord* rec = Find(window)) {
            // Remembered because InjectMouseButton takes no position of its own: move first, then
            // press.
            rec->injectedMouseX = x;
            rec->injectedMouseY = y;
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
        std::lock_guard<std::recursive_mutex> guard(S().lock);
        if (WindowRecord* rec = Find(window)) {
            e.button.x = rec->injectedMouseX;
            e.button.y = rec->injectedMouseY;
        }
    }
    e.button.windowID = SdlIdOf(window);
    // Button 1 is the right one and 2 the middle one; any other number is the left.
    e.button.button = button == 1 ? SDL_BUTTON_RIGHT : button == 2 ? SDL_BUTTON_MIDDLE : SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    PushInjected(e);
}

void InjectKey(HWND window, int virtualKey, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SdlIdOf(window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym = KeysymOf(virtualKey);
    // The code travels beside the event only when SDL has no key for it, and TranslateKey then
    // falls back on it.
    PushInjected(e, e.key.keysym.scancode == SDL_SCANCODE_UNKNOWN ? virtualKey : 0);
}

void InjectText(HWND window, const std::string& utf8)
{
    // SDL carries at most 31 bytes per event: split between characters.
    std::size_t start = 0;
    while (start < utf8.size()) {
        // One byte is left for the terminating zero, which the zeroed event already holds.
        std::size_t end = std::min(utf8.size(), start + SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        // Steps back to the start of a character. With 30 letters followed by a two-byte "é", end
        // begins at 31, on its second byte, and goes back to 30: the events carry 30 and 2 bytes.
        while (end < utf8.size() && end > start && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        // Only malformed text, a long run of continuation bytes, gets here. No cut would move
        // forward, so the rest is dropped instead of looping for ever.
        if (end == start)
            break;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SdlIdOf(window);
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
void InjectResize(HWND window, int width, int height)
{
    InjectWindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, width, height);
}
void InjectFocus(HWND window, bool gained)
{
    InjectWindowEvent(window, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void InjectQuit()
{
    // Carries no window: Translate asks every open window to close, or posts the quit message when
    // there is none.
    SDL_Event e{};
    e.type = SDL_QUIT;
    PushInjected(e);
}

// Needs no lock, as the flag is atomic. It is checked when events are translated, so it also
// decides about input that SDL already holds.
void SetRealInputEnabled(bool enabled) { S().realInput = enabled; }

void SetDesktopSize(int width, int height)
{
    // Changes only what the desktop's rectangle reports, not the display. A size of 0 goes back to
    // asking SDL.
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    S().desktopWidth = width;
    S().desktopHeight = height;
}

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    // An empty handler brings back the normal message boxes.
    S().messageBoxHandler = std::move(handler);
}

bool IsCursorShown()
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    // Answers from the state kept by ApplyCursor, not from SDL, so it works without a display too.
    return S().cursorShown;
}

void FlushMessages()
{
    auto& s = S();
    // SDL's queue is emptied first, or its events would turn into messages at the next read. Away
    // from the video thread only the message queue is cleared. Key states are kept as they are.
    if (s.videoReady && std::this_thread::get_id() == s.videoThread) {
        SDL_PumpEvents();
        SDL_Event events[64];
        int n;
        // These events never reach Translate, which would have freed what the wrappers carry, so
        // it is freed here.
        while ((n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
            for (int i = 0; i < n; ++i)
                if (events[i].type == s.injectEvent && s.injectEvent != 0)
                    delete static_cast<Injected*>(events[i].user.data1);
    }
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    s.queue.clear();
}

} // namespace platform::win32_test
