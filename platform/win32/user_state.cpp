// The user layer's state: the window records, the message queue and the
// cursor, shared by the layer's sources under one lock.
#include "platform/win32/private/user_state.h"

#include "platform/win32/private/user_sdl.h"

namespace platform::win32::detail {

namespace {

int g_arrowCursor;

DWORD Now()
{
    return S().videoReady ? SDL_GetTicks() : GetTickCount();
}

} // namespace

HCURSOR ArrowCursor()
{
    return reinterpret_cast<HCURSOR>(&g_arrowCursor);
}

State& S()
{
    static State* state = new State;
    return *state;
}

WindowRecord* Find(HWND window)
{
    auto& s = S();
    auto it = s.windows.find(ToId(window));
    return it == s.windows.end() ? nullptr : it->second.get();
}

HWND FindBySdlIdLocked(std::uint32_t id)
{
    for (auto& [key, rec] : S().windows)
        if (rec->sdlId == id && !rec->destroying)
            return ToHandle(key);
    return nullptr;
}

HWND AddWindowLocked(std::unique_ptr<WindowRecord> record)
{
    auto& s = S();
    const std::uintptr_t id = s.nextId++;
    s.windows.emplace(id, std::move(record));
    return ToHandle(id);
}

std::vector<HWND> ChildrenOf(HWND window)
{
    std::vector<HWND> children;
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    for (auto& [id, rec] : S().windows) // ids grow, so this is creation order
        if (rec->parent == window && window)
            children.push_back(ToHandle(id));
    return children;
}

POINT ClientOriginLocked(const WindowRecord& record)
{
    POINT at{record.x, record.y};
    if (const WindowRecord* parent = record.parent ? Find(record.parent) : nullptr) {
        const POINT origin = ClientOriginLocked(*parent);
        at.x += origin.x;
        at.y += origin.y;
    }
    return at;
}

void WaitForMessages(int milliseconds)
{
    auto& s = S();
    // Messages posted by other threads do not wake SDL, so callers wait in short steps.
    if (s.videoReady && std::this_thread::get_id() == s.videoThread)
        SDL_WaitEventTimeout(nullptr, milliseconds);
    else
        Sleep(static_cast<DWORD>(milliseconds));
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool front)
{
    auto& s = S();
    MSG msg{window, message, wParam, lParam, Now(), {0, 0}};
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (front)
        s.queue.push_front(msg);
    else
        s.queue.push_back(msg);
}

void ApplyCursor()
{
    auto& s = S();
    s.cursorShown = s.cursor != nullptr && s.showCount >= 0;
    if (s.videoReady)
        SDL_ShowCursor(s.cursorShown ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace platform::win32::detail
