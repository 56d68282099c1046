/*
 * Lets a program run an engine window unattended: input comes only from the test hooks, message
 * boxes are answered by a handler, and queued messages are dispatched on request. A FrameShot
 * saves one frame when its path is set and Presenting is then called before the frame is
 * presented. ReportFailure turns the exception being handled into one line on stderr and an exit
 * status.
 */
#include "tests/support/probe_support.h"

#include <cstdio>
#include <exception>

#include "platform/win32/user_test_hooks.h"
#include "tests/support/render_support.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/directx8/hardware.h"

namespace test_support {

void UseInjectedInputOnly(int answer)
{
    platform::win32_test::SetRealInputEnabled(false);
    platform::win32_test::SetMessageBoxHandler(
        [answer](const std::string&, const std::string&, UINT) { return answer; });
}

void ShowAtClientSize(HWND window, int width, int height)
{
    ShowWindow(window, SW_SHOWNORMAL);
    RECT frame{};
    GetWindowRect(window, &frame);
    MoveWindow(window, frame.left, frame.top, width, height, FALSE);
}

void DispatchMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void FrameShot::Presenting(vexo::lib3d::hard::Hardware& hardware)
{
    presented = true;
    if (path.empty())
        return;
    auto* d3d = dynamic_cast<vexo::lib3d::hard::directx8::Hardware*>(&hardware);
    if (!d3d || !render_support::WritePpm(render_support::ReadBackBuffer(*d3d), path))
        error = "cannot write " + path;
    // Cleared after a failed write too, so a request gets one attempt; error keeps the failure.
    path.clear();
}

int ReportFailure(const char* tool)
{
    // Rethrows the exception being handled so that it can be sorted by type; with none in flight
    // this would call std::terminate.
    try {
        throw;
    } catch (const vexo::GluckBadResource& error) {
        std::fprintf(stderr, "%s: %s (%s)\n", error.place.c_str(), error.description.c_str(),
                     error.resource.str().c_str());
    } catch (const vexo::Gluck& error) {
        std::fprintf(stderr, "%s: %s\n", error.place.c_str(), error.description.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", tool, error.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unknown error\n", tool);
    }
    return 1;
}

} // namespace test_support
