#pragma once
// Platform-internal: what the sources of the user layer share (its state,
// the message queue, virtual-key codes and injected input). Not for code
// outside platform/win32/.
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/user.h"
#include "platform/win32/user_test_hooks.h"

namespace platform::win32::detail {

// The arrow cursor's handle (the one cursor the layer knows).
HCURSOR ArrowCursor();

// A window: a top-level window backed by an SDL window, or a dialog's control
// (parent set, no SDL window of its own, placed in the parent's client area).
struct WindowRecord {
    SDL_Window* sdl = nullptr;
    std::uint32_t sdlId = 0;
    WNDPROC proc = nullptr;
    std::string className;
    HCURSOR classCursor = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR userData = 0;
    std::string title;
    int x = 0, y = 0;
    int clientWidth = 0, clientHeight = 0;
    bool visible = false;
    bool minimized = false;
    bool opengl = false;
    bool destroying = false;
    // A request to end the program (SDL's quit) came while the window was
    // disabled (the owner of a modal dialog): it is asked to close once it
    // is enabled again.
    bool closePending = false;
    int injectedMouseX = 0, injectedMouseY = 0; // where injected buttons happen
    HWND parent = nullptr;                      // a control's dialog
    HWND owner = nullptr;                       // a dialog's owner
    int controlId = 0;
    // The frame a window manager draws around the window while it has a
    // caption (left, top, right, bottom), once known; GetWindowRect and
    // MoveWindow take the window with its frame, as on Windows.
    bool frameKnown = false;
    int frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
    // Shown over the whole display through the window manager's fullscreen
    // state (a popup window placed over the display where a manager runs).
    bool managedFullscreen = false;
};

// What an injected-input SDL event carries: the device event itself, and a
// virtual-key code for keys that have no SDL scancode.
struct Injected {
    SDL_Event event;
    int rawVirtualKey = 0;
};

struct State {
    std::recursive_mutex lock; // guards everything below; never held while a window procedure runs
    std::deque<MSG> queue;
    std::map<std::string, WNDCLASSA> classes;
    std::map<std::uintptr_t, std::unique_ptr<WindowRecord>> windows;
    std::uintptr_t nextId = 0x100;
    // SDL windows held for OpenGL contexts (HoldSdlWindow): how many holds,
    // and whether their window was destroyed meanwhile (then the last
    // release destroys the SDL window).
    struct SdlHold {
        int count = 0;
        bool orphaned = false;
    };
    std::map<SDL_Window*, SdlHold> sdlHolds;

    bool videoTried = false;
    bool videoReady = false;
    std::thread::id videoThread;
    std::uint32_t injectEvent = 0;

    std::atomic<bool> keys[256] = {};
    HCURSOR cursor = ArrowCursor();
    int showCount = 0;
    bool cursorShown = true;

    std::atomic<bool> realInput{true};
    bool injectedCursor = false; // GetCursorPos answers the injected pointer while real input is off
    POINT injectedCursorAt{0, 0};
    int desktopWidth = 0, desktopHeight = 0;
    platform::win32_test::MessageBoxHandler messageBoxHandler;
};

// The layer's state, kept for the whole run: windows and messages may be used
// from static destructors.
State& S();

// The desktop window's handle.
constexpr std::uintptr_t kDesktopId = 1;

inline HWND ToHandle(std::uintptr_t id) { return reinterpret_cast<HWND>(id); }
inline std::uintptr_t ToId(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

// The live record of a window (caller holds the lock), or null.
WindowRecord* Find(HWND window);
// The live window of an SDL window id (caller holds the lock), or null.
HWND FindBySdlIdLocked(std::uint32_t id);

// Adds a window record (caller holds the lock) and answers its handle.
HWND AddWindowLocked(std::unique_ptr<WindowRecord> record);
// The live controls of a window, in creation order.
std::vector<HWND> ChildrenOf(HWND window);
// The desktop position of a window's client origin (caller holds the lock).
POINT ClientOriginLocked(const WindowRecord& record);
// Waits up to the time for an event or a posted message.
void WaitForMessages(int milliseconds);

// Queues a message (at the front when asked), stamped with the current time.
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool front = false);
// Shows or hides the cursor as the cursor handle and the show count say.
void ApplyCursor();

// Virtual-key codes (user_keys.cpp).
int VirtualKeyOf(const SDL_Keysym& key);
// The SDL key that gives this virtual-key code (scancode unknown when none does).
SDL_Keysym KeysymOf(int vk);
// The MK_ flags of the buttons and keys held down.
WPARAM MouseKeyFlags();

// SDL events (user_events.cpp).
// Moves every pending SDL event into the message queue (on the thread that
// started the video subsystem only, as SDL requires).
void PumpSdl();
// A request to end the program from outside (SIGTERM, SIGINT, SIGHUP: see
// termination.h, also one that came before the video subsystem started) is
// SDL's quit event from the next PumpSdl on; so is a processor-time limit
// reached (SIGXCPU, see process_start.h).
// Raises the windows other processes asked to raise (user_foreground.cpp).
void ServeRaiseRequests();
// Pushes an injected device event into SDL's queue, wrapped so that it passes
// even while real input is dropped.
void PushInjected(const SDL_Event& event, int rawVirtualKey = 0);
// The SDL window id of a window, or 0.
std::uint32_t SdlIdOf(HWND window);

} // namespace platform::win32::detail
