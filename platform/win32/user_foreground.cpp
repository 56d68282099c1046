// Finding top-level windows by class and title, in this process and in the
// user's other processes, and bringing one to the front.
#include "platform/win32/private/user_state.h"
#include "platform/win32/private/window_registry.h"

using namespace platform::win32::detail;
namespace registry = platform::win32::registry;

namespace {

// Finds a top-level window in this process's own table first and asks the registry only when none
// matches. A handle at or above kRemoteBase belongs to the registry, so raising it goes through
// RaiseRemote; a lower one is looked up in the table and raised through SDL. PumpSdl calls
// ServeRaiseRequests, which raises this process's windows whose ids the registry has collected.
bool Matches(LPCSTR wanted, const std::string& value)
{
    return !wanted || value == wanted;
}

void Raise(SDL_Window* window)
{
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(window);
    SDL_RaiseWindow(window);
}

} // namespace

HWND FindWindowA(LPCSTR className, LPCSTR windowName)
{
    {
        auto& s = S();
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        // A null class or title matches any window, so with both null the first live top-level
        // window in table order is returned.
        for (const auto& [id, rec] : s.windows)
            if (rec->sdl && !rec->parent && !rec->destroying && Matches(className, rec->className) &&
                Matches(windowName, rec->title))
                return ToHandle(id);
    }
    // The block above has ended, so the registry is searched without holding the window lock.
    return ToHandle(registry::FindRemote(className, windowName));
}

BOOL SetForegroundWindow(HWND window)
{
    if (ToId(window) >= registry::kRemoteBase)
        return registry::RaiseRemote(ToId(window)) ? TRUE : FALSE;
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    if (!rec || !rec->sdl)
        return FALSE;
    Raise(rec->sdl);
    return TRUE;
}

namespace platform::win32::detail {

void ServeRaiseRequests()
{
    for (std::uintptr_t id : registry::TakeRaiseRequests()) {
        std::lock_guard<std::recursive_mutex> guard(S().lock);
        // The window may have gone since it was asked for, so a stale id is passed over.
        if (WindowRecord* rec = Find(ToHandle(id)); rec && rec->sdl && !rec->parent)
            Raise(rec->sdl);
    }
}

} // namespace platform::win32::detail

namespace platform::win32_test {

int RaiseRequestsReceived()
{
    return registry::RaiseRequestCount();
}

} // namespace platform::win32_test
