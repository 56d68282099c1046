// The message queue: reading, translating, dispatching, posting and sending
// messages, and the default window procedure.
#include "platform/win32/private/user_state.h"

#include <algorithm>

using namespace platform::win32::detail;

namespace {

// WM_QUIT passes every filter, so a loop reading for one window or one range still learns of the
// end. Bounds of 0 and 0 mean no range check; bounds of 5 and 0 let nothing but WM_QUIT through.
bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (msg.message == WM_QUIT)
        return true;
    if (window && msg.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

} // namespace

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    PumpSdl();
    auto& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // The oldest match wins, and messages passed over keep their place for a later call with other
    // filters.
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (!Matches(*it, window, filterMin, filterMax))
            continue;
        *msg = *it;
        // The message is copied out before this, and the return right after keeps the erased
        // iterator from being used again.
        if (removeFlags & PM_REMOVE)
            s.queue.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax)
{
    // The -1 is kept apart from the FALSE that stands for WM_QUIT, so a caller can tell a bad
    // argument from the end of the loop.
    if (!msg || (window && !IsWindow(window)))
        return -1;
    for (;;) {
        if (PeekMessageA(msg, window, filterMin, filterMax, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        WaitForMessages(10);
    }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD milliseconds, DWORD)
{
    // No handle is ever waited on: only the form with none is served, and there a queued message
    // of whatever kind ends the wait.
    if (count != 0)
        return WAIT_FAILED;
    const DWORD start = GetTickCount();
    MSG msg;
    for (;;) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            return WAIT_OBJECT_0;
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms.
        const DWORD waited = GetTickCount() - start;
        // Checked after the peek, so a timeout of 0 still looks at the queue once. It also keeps
        // the remainder below from going under zero: 25 ms is waited as at most 10, 10 and 5.
        if (waited >= milliseconds)
            return WAIT_TIMEOUT;
        // Short steps: messages posted by other threads do not wake SDL.
        WaitForMessages(static_cast<int>(std::min<DWORD>(milliseconds - waited, 10)));
    }
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    WPARAM c;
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
    if (!msg || !msg->hwnd)
        return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null window is accepted: such a message is seen by whoever reads the queue, but
    // DispatchMessageA drops it.
    if (window && !IsWindow(window))
        return FALSE;
    Post(window, message, wParam, lParam);
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc;
    {
        // Only the procedure's address is taken under the lock. The call comes after it is
        // released, so a long-running procedure does not block other threads, and the record,
        // which the procedure may destroy, is not touched again.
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
    // Queued at the back, so messages posted earlier are still read first by an unfiltered loop.
    Post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SETCURSOR:
        // The low word of lParam is the hit-test code: the class cursor is set over the client
        // area only, and FALSE tells the caller that nothing was set.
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
