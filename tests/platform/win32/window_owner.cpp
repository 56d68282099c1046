// window_owner CLASS TITLE [LOCK FOLDER]: a process that owns one top-level
// window, for the tests of finding and raising windows across processes.
// Prints "desktop W H" (the desktop size, asked before any window exists);
// with LOCK and FOLDER, takes that instance lock in that folder and prints
// "locked" (or "not locked" and ends); then "ready" once the window exists,
// then "raised" for every raise request another process sent; ends after
// 60 seconds or when killed.
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/win32/process_start.h"
#include "platform/win32/user.h"
#include "platform/win32/user_test_hooks.h"

namespace {

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: window_owner CLASS TITLE [LOCK FOLDER]\n");
        return 2;
    }
    RECT desktop{0, 0, 0, 0};
    GetWindowRect(GetDesktopWindow(), &desktop);
    std::printf("desktop %d %d\n", static_cast<int>(desktop.right), static_cast<int>(desktop.bottom));
    std::unique_ptr<platform::win32::InstanceLock> lock;
    if (argc == 5) {
        lock = std::make_unique<platform::win32::InstanceLock>(argv[3], argv[4]);
        const bool held = lock->GetState() == platform::win32::InstanceLock::State::Held;
        std::printf("%s\n", held ? "locked" : "not locked");
        std::fflush(stdout);
        if (!held)
            return 1;
    }
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.lpszClassName = argv[1];
    if (!RegisterClassA(&windowClass))
        return 1;
    HWND window = CreateWindowExA(0, argv[1], "Loading...", WS_OVERLAPPEDWINDOW, 0, 0, 64, 48, nullptr, nullptr,
                                  nullptr, nullptr);
    if (!window || !SetWindowTextA(window, argv[2]))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    int raised = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        for (; raised < platform::win32_test::RaiseRequestsReceived(); ++raised) {
            std::printf("raised\n");
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    DestroyWindow(window);
    return 0;
}
