// The cursor, the key state and stock objects.
#include "platform/win32/private/user_state.h"

#include "platform/win32/private/user_sdl.h"

using namespace platform::win32::detail;

namespace {

// Only the addresses of these slots matter: each one serves as a distinct non-null handle, and the
// ints are not read here.
int g_stockObjects[32];

} // namespace

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name)
{
    // IDC_ARROW is the number 32512 cast to a pointer, so this compares pointer values and never
    // reads name as text.
    if (name == IDC_ARROW)
        return ArrowCursor();
    return nullptr;
}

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
    // The count is not clamped, so calls nest: after two hides it takes two shows to get back to
    // the earlier count.
    s.showCount += show ? 1 : -1;
    ApplyCursor();
    return s.showCount;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point || !platform::win32::EnsureVideo())
        return FALSE;
    {
        auto& s = S();
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        if (!s.realInput && s.injectedCursor) { // tests see the pointer they moved
            *point = s.injectedCursorAt;
            return TRUE;
        }
    }
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    *point = POINT{x, y};
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    if (!platform::win32::EnsureVideo())
        return FALSE;
    // SDL answers 0 for success and a negative value on failure, hence the inversion.
    return SDL_WarpMouseGlobal(x, y) == 0 ? TRUE : FALSE;
}

std::int16_t GetAsyncKeyState(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey > 255)
        return 0;
    // As a signed 16-bit value 0x8000 is -32768, so callers may test either the high bit or a
    // negative result.
    return S().keys[virtualKey] ? static_cast<std::int16_t>(0x8000) : 0;
}

std::int16_t GetKeyState(int virtualKey)
{
    return GetAsyncKeyState(virtualKey);
}

HGDIOBJ GetStockObject(int object)
{
    if (object < 0 || object >= 32)
        return nullptr;
    return &g_stockObjects[object];
}
