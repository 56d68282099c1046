#include "vexo/application.h"

#include <algorithm>
#include <atomic>

#include "vexo/crashdump.h"
#include "platform/win32/display.h"
#include "platform/win32/process_start.h"
#include "platform/win32/termination.h"
#include "vexo/filesystem/string.h"
#include "vexo/frame_pacer.h"
#include "vexo/time.h"

namespace vexo {

namespace {
std::atomic<bool> g_performanceMetrics{false};

// How long the loop sleeps at a time once updates stopped, when no message
// wakes it first (the quit message is one).
constexpr DWORD kStoppedWaitMilliseconds = 100;
} // namespace

PerformanceMetrics::PerformanceMetrics()
{
    g_performanceMetrics = true;
}

PerformanceMetrics::~PerformanceMetrics() = default;

bool PerformanceMetrics::Exists()
{
    return g_performanceMetrics;
}

ApplicationWindowed::ApplicationWindowed(Parameters parameters) : m_parameters(std::move(parameters))
{
    m_windowCreator = std::make_unique<WindowCreator>(m_parameters.width, m_parameters.height,
                                                      m_parameters.windowed, m_parameters.icon);
    crashdump::Install(m_parameters.caption);
    HWND window = m_windowCreator->GetHandle();
    SetWindowTextA(window, m_parameters.caption.c_str());
    POINT cursor;
    if (GetCursorPos(&cursor))
        SetCursorPos(cursor.x, cursor.y);
    m_windowCreator->AddHook(
        [this](HWND w, UINT message, WPARAM wParam, LPARAM lParam) { return WindowProc(w, message, wParam, lParam); });
    filesystem::SetLocalAppData(m_parameters.applicationName);
}

ApplicationWindowed::~ApplicationWindowed()
{
    m_closing = true;
    crashdump::Release();
    m_windowCreator.reset();
    // The base's signal goes last, with the base.
}

void ApplicationWindowed::Initialize() {}

bool ApplicationWindowed::Update(float dt)
{
    animate::Soul::Creator::Update(dt);
    return true;
}

void ApplicationWindowed::Render() {}

void ApplicationWindowed::Run()
{
    // From here a request to end the program is answered by this loop.
    platform::win32::MainLoopStarted();
    HWND window = m_windowCreator->GetHandle();
    // A window shown before the loop (a fullscreen start shows it as it goes
    // fullscreen) is left as it is now: hidden or minimised since by the
    // player or the desktop, it stays so until they show it again.
    if (!IsWindowVisible(window))
        ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    std::uint64_t previous = GetTicks();
    float lastDt = 0.0f;
    bool updatesStopped = false;
    unsigned long displayChanges = platform::win32::DisplayChangeCount();
    FramePacer pacer(1.0 / GetSecondsPerTick(), platform::win32::DisplayRefreshRate(window));
    while (!m_closing) {
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!GetMessageA(&msg, nullptr, 0, 0))
                break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        if (updatesStopped) {
            // Waiting for the quit message, asleep until a message comes.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, kStoppedWaitMilliseconds, QS_ALLINPUT);
            continue;
        }
        // Not before the next frame is due: until then the loop sleeps, and
        // a message that comes meanwhile wakes it and is taken at once.
        if (const std::uint32_t wait = pacer.MillisecondsUntilDue(GetTicks()); wait != 0) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
            continue;
        }
        const std::uint64_t now = GetTicks();
        // A clock that went back gives no time since the last frame: that
        // frame counts as long as the one before it.
        float dt =
            now >= previous ? static_cast<float>(GetSecondsPerTick() * static_cast<double>(now - previous)) : lastDt;
        previous = now;
        pacer.FrameStarted(now);
        // The process was stopped during this frame (SIGSTOP, a debugger)
        // and has been continued: the time it stood still is no time of the
        // application's (no play, no fade); the frame counts as long as the
        // one before it.
        if (platform::win32::TakeProcessContinued())
            dt = std::min(dt, lastDt);
        lastDt = dt;
        if (!Update(dt)) {
            SendMessageA(window, WM_CLOSE, 0, 0);
            updatesStopped = true;
        }
        Render();
        if (!PerformanceMetrics::Exists())
            PerformanceMetrics::Instance();
        // The window may have moved to a screen of another rate.
        if (const unsigned long changes = platform::win32::DisplayChangeCount(); changes != displayChanges) {
            displayChanges = changes;
            pacer.SetRefreshRate(platform::win32::DisplayRefreshRate(window));
        }
    }
}

LRESULT ApplicationWindowed::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    namespace devices = input::hard::windows;
    switch (message) {
    case WM_SIZE: {
        // Positions count across the picture's part of the client area.
        RECT client{};
        GetClientRect(window, &client);
        const Window& main = m_windowCreator->GetWindow();
        const RECT picture = FitPicture(client.right - client.left, client.bottom - client.top,
                                        main.GetPictureShapeWidth(), main.GetPictureShapeHeight());
        devices::Mouse::SetPictureRect(picture.left, picture.top, picture.right - picture.left,
                                       picture.bottom - picture.top);
        return 0;
    }
    case WM_CLOSE:
        PostMessageA(window, WM_QUIT, 0, 0);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT && !m_systemCursor) {
            SetCursor(nullptr);
            return 1;
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        devices::OnKeyDown(static_cast<unsigned>(wParam));
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        devices::OnKeyUp(static_cast<unsigned>(wParam));
        return 0;
    case WM_CHAR:
        devices::OnChar(static_cast<unsigned>(wParam));
        return 0;
    case WM_MOUSEMOVE:
        devices::OnMouseMove(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
        return 0;
    case WM_LBUTTONDOWN:
        devices::OnButtonDown(0);
        return 0;
    case WM_RBUTTONDOWN:
        devices::OnButtonDown(1);
        return 0;
    case WM_LBUTTONUP:
        devices::OnButtonUp(0);
        return 0;
    case WM_RBUTTONUP:
        devices::OnButtonUp(1);
        return 0;
    default:
        return 0;
    }
}

} // namespace vexo
