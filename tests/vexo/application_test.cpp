// The windowed application, its main window and the main loop, driven by
// injected input under a real (virtual) display.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/display.h"
#include "platform/win32/kernel_test_hooks.h"
#include "platform/win32/process_start.h"
#include "platform/win32/user_test_hooks.h"
#include "tests/support/test_app.h"
#include "tests/support/wait.h"
#include "vexo/environment.h"
#include "vexo/frame_pacer.h"
#include "vexo/gluck.h"
#include "vexo/input/event_bus.h"
#include "vexo/time.h"
#include "vexo/win32/dialog.h"
#include "vexo/window.h"

namespace {

using vexo_test::TestApplication;
namespace hooks = platform::win32_test;

std::string Title(HWND window)
{
    char text[128];
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

RECT WindowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

TEST(MainLoop, MessagesFirstThenUpdateAndRenderAndAFalseUpdateClosesAfterOneMoreRender)
{
    TestApplication app;
    HWND window = app.Handle();
    app.GetWindowCreator().AddHook([&app](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_USER + 1 || message == WM_USER + 2)
            app.log.push_back("M" + std::to_string(message - WM_USER));
        if (message == WM_CLOSE)
            app.log.push_back("close");
        return 0;
    });
    app.onUpdate = [&](int frame) {
        if (frame == 1) {
            PostMessageA(window, WM_USER + 1, 0, 0);
            PostMessageA(window, WM_USER + 2, 0, 0);
        }
        return frame < 2;
    };
    app.Run();
    EXPECT_EQ(app.log, (std::vector<std::string>{"U", "R", "M1", "M2", "U", "close", "R"}));
    EXPECT_FALSE(IsWindow(window)); // the default procedure destroyed it
    EXPECT_TRUE(vexo::PerformanceMetrics::Exists());
}

TEST(MainLoop, WindowShowsTheCaptionStaysResponsiveAndClosesOnACloseRequest)
{
    TestApplication app(vexo_test::TestParameters("TibboLumo"));
    HWND window = app.Handle();
    vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Clear();
    char className[64];
    GetClassNameA(window, className, sizeof(className));
    EXPECT_STREQ(className, "vexo::WindowCreator.Win32");
    bool visible = false;
    std::string title;
    int touchesSeenAtFrame = 0;
    app.onUpdate = [&](int frame) {
        if (frame == 2) {
            visible = IsWindowVisible(window);
            title = Title(window);
            hooks::InjectMouseMove(window, 10, 10);
        }
        if (frame == 3 && vexo::input::EventBus<vexo::input::TouchEvent>::Instance().GetQueuedCount() == 1)
            touchesSeenAtFrame = 3; // the move was handled between two frames
        if (frame == 5)
            hooks::InjectClose(window);
        return true;
    };
    app.Run();
    EXPECT_TRUE(visible);
    EXPECT_EQ(title, "TibboLumo");
    EXPECT_EQ(touchesSeenAtFrame, 3);
    EXPECT_EQ(app.frames, 5);
    EXPECT_EQ(app.renders, 5);
    EXPECT_FALSE(IsWindow(window));
}

TEST(MainLoop, FramesComeNoFasterThanTheDisplayRefreshesAndAMessageBetweenThemIsTakenAtOnce)
{
    TestApplication app;
    HWND window = app.Handle();
    const int rate = platform::win32::DisplayRefreshRate(window);
    const vexo::FramePacer pacer(1.0 / vexo::GetSecondsPerTick(), rate);
    // Each frame starts no sooner than an interval, less the pace's
    // tolerance, after the one before, however fast the frames are drawn.
    const double shortest = (static_cast<double>(pacer.GetInterval()) * vexo::GetSecondsPerTick()) -
                            static_cast<double>(vexo::FramePacer::kToleranceMicroseconds) / 1e6;
    std::vector<std::uint64_t> starts;
    std::uint64_t posted = 0;
    std::uint64_t taken = 0;
    app.GetWindowCreator().AddHook([&taken](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_USER + 7)
            taken = vexo::GetTicks();
        return 0;
    });
    std::thread poster;
    app.onUpdate = [&](int frame) {
        starts.push_back(vexo::GetTicks());
        if (frame == 5) {
            // From another thread while the loop waits for the next frame.
            poster = std::thread([&posted, window] {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                posted = vexo::GetTicks();
                PostMessageA(window, WM_USER + 7, 0, 0);
            });
        }
        return frame < 20;
    };
    app.Run();
    poster.join();
    ASSERT_EQ(starts.size(), 20u);
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_GE(static_cast<double>(starts[i] - starts[i - 1]) * vexo::GetSecondsPerTick(), shortest - 1e-4) << i;
    // Taken at the latest in the turn before the frame after the one that
    // came first once it was posted, not held for frames.
    ASSERT_NE(taken, 0u);
    EXPECT_GE(taken, posted);
    std::size_t next = 0;
    while (next < starts.size() && starts[next] <= posted)
        ++next;
    ASSERT_LT(next + 1, starts.size());
    EXPECT_LT(taken, starts[next + 1]);
}

// The process stopped (SIGSTOP) and continued during a frame: that frame
// counts as long as the one before it, where a frame as long that no stop
// made counts in full. The long frames are an update that sleeps; the
// continue is sent to the loop's own thread (its other threads in a test
// program were made before the watch, and would drop a continue sent to
// the whole process).
TEST(MainLoop, AFrameOverWhichTheProcessWasStoppedCountsAsTheOneBeforeIt)
{
    platform::win32::WatchProcessStops();
    TestApplication app;
    app.onUpdate = [](int frame) {
        if (frame == 3 || frame == 6)
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (frame == 3)
            pthread_kill(pthread_self(), SIGCONT);
        return frame < 8;
    };
    app.Run();
    platform::win32_test::ForgetProcessStops();
    ASSERT_EQ(app.dts.size(), 8u);
    EXPECT_LE(app.dts[3], app.dts[2]) << "the frame over the stop";
    EXPECT_LT(app.dts[3], 0.2f) << "the frame over the stop";
    EXPECT_GE(app.dts[6], 0.4f) << "a long frame without a stop";
}

// The clock goes back a day between two frames (set back by hand or by a
// time service): the frames go on at their pace, and the frame over the
// jump counts as long as the one before it, neither a day nor a wrapped
// difference. The counter is a virtual one that moves 50 ms a frame.
TEST(MainLoop, AClockThatGoesBackADayNeitherStopsTheFramesNorCountsItsJump)
{
    namespace kernel = platform::kernel_test;
    kernel::SetVirtualCounter(true, 2 * 86400LL * 1000000000LL);
    TestApplication app;
    HWND window = app.Handle();
    std::atomic<int> frames{0};
    app.onUpdate = [&](int frame) {
        frames = frame;
        kernel::AdvanceVirtualCounter(frame == 4 ? -86400.0 : 0.05);
        return frame < 8;
    };
    // A loop that stops for good is closed, so that the test ends and says so.
    std::thread watch([&] {
        if (!vexo_test::WaitFor(
                "eight frames", [&] { return frames >= 8; },
                [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }))
            PostMessageA(window, WM_CLOSE, 0, 0);
    });
    app.Run();
    watch.join();
    kernel::SetVirtualCounter(false);
    ASSERT_EQ(app.dts.size(), 8u) << "the frames stopped when the clock went back";
    for (std::size_t i = 1; i < app.dts.size(); ++i)
        EXPECT_NEAR(app.dts[i], 0.05f, 1e-4f) << i;
}

// A fullscreen start shows the window before the loop; a player who hides
// or minimises it then (another client unmaps it, as a desktop does) does
// not get it back when the loop starts.
TEST(MainLoop, AWindowHiddenAfterItShowedStaysHiddenWhenTheLoopStarts)
{
    TestApplication app;
    HWND window = app.Handle();
    ShowWindow(window, SW_SHOW);
    if (!hooks::MapWindowFromOutside(window, false))
        GTEST_SKIP() << "the display is not X";
    // The program has heard of it (its queue read, as any code may read it
    // before the loop starts).
    MSG msg;
    ASSERT_TRUE(vexo_test::WaitFor(
        "the window to be minimised", [&] { return IsIconic(window) != FALSE; },
        [&] { PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); }));
    bool iconicInTheLoop = false;
    app.onUpdate = [&](int frame) {
        iconicInTheLoop = IsIconic(window) != FALSE;
        return frame < 2;
    };
    app.Run();
    EXPECT_TRUE(iconicInTheLoop);
}

// Listens to both buses from an empty start, and stops listening when it goes.
struct InputLog {
    InputLog()
    {
        vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Clear();
        vexo::input::EventBus<vexo::input::GenericEvent>::Instance().Clear();
        vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Connect(this, &InputLog::OnTouch);
        vexo::input::EventBus<vexo::input::GenericEvent>::Instance().Connect(this, &InputLog::OnKey);
    }
    ~InputLog()
    {
        vexo::input::EventBus<vexo::input::TouchEvent>::Instance().DisconnectObject(this);
        vexo::input::EventBus<vexo::input::GenericEvent>::Instance().DisconnectObject(this);
    }
    std::vector<vexo::input::TouchEvent> touches;
    std::vector<vexo::input::GenericEvent> keys;
    void OnTouch(vexo::input::TouchEvent& e) { touches.push_back(e); }
    void OnKey(vexo::input::GenericEvent& e) { keys.push_back(e); }
};

TEST(MainLoop, InjectedMouseAndKeysArriveAsTouchAndGenericEvents)
{
    TestApplication app;
    HWND window = app.Handle();
    // The entry point sizes the window once the application exists: the mouse learns the client size.
    app.GetWindowCreator().GetWindow().SetClientSize(512, 384);
    InputLog input;
    bool cursorShown = true;
    app.onUpdate = [&](int frame) {
        if (frame == 1) {
            hooks::InjectMouseMove(window, 256, 192);
            hooks::InjectMouseButton(window, 0, true);
            hooks::InjectMouseMove(window, 512, 384);
            hooks::InjectMouseButton(window, 0, false);
            hooks::InjectMouseButton(window, 1, true);
            hooks::InjectKey(window, VK_MENU, true);
            hooks::InjectKey(window, VK_RETURN, true);
            hooks::InjectKey(window, VK_RETURN, false);
            hooks::InjectKey(window, VK_MENU, false);
            hooks::InjectKey(window, 'A', true);
            hooks::InjectText(window, "a");
            hooks::InjectKey(window, 'A', false);
        }
        if (frame == 2) {
            cursorShown = hooks::IsCursorShown();
            vexo::input::Manager::Dispatch();
        }
        return frame < 2;
    };
    app.Run();
    EXPECT_FALSE(cursorShown); // hidden over the client area: the game draws its own

    using vexo::input::TouchEvent;
    ASSERT_EQ(input.touches.size(), 5u);
    const int phases[] = {TouchEvent::Moved, TouchEvent::Began, TouchEvent::Moved, TouchEvent::Ended,
                          TouchEvent::Began};
    const float xs[] = {0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(input.touches[i].phase, phases[i]) << i;
        EXPECT_FLOAT_EQ(input.touches[i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(input.touches[i].y, xs[i]) << i;
    }

    using vexo::input::GenericEvent;
    std::vector<std::string> keys;
    for (const auto& k : input.keys)
        keys.push_back(std::to_string(k.kind) + ":" + k.key + (k.text.empty() ? "" : std::string(1, static_cast<char>(k.text[0]))));
    EXPECT_EQ(keys, (std::vector<std::string>{"1:Alt", "1:Enter", "0:Enter", "0:Alt", "1:A", "2:a", "0:A"}));
}

// A window of another shape than its picture (a 4:3 picture fullscreen on a
// 16:9 or a 5:4 screen) shows the picture between bars: positions count
// across the picture as it is drawn, so that a tap lands where the picture
// shows; a position in a bar lies beyond the picture's edge (-1 .. 1).
TEST(MainLoop, MousePositionsCountAcrossThePictureBetweenItsBars)
{
    struct Move {
        int x, y;
        float nx, ny;
    };
    struct Case {
        int width, height;       // the client area
        std::vector<Move> moves; // its picture: 4:3, as large as fits, centred
    };
    const Case cases[] = {
        {640,
         360,
         {{80, 0, -1.0f, -1.0f}, {320, 180, 0.0f, 0.0f}, {560, 360, 1.0f, 1.0f}, {40, 90, -7.0f / 6.0f, -0.5f}}},
        {500,
         400,
         {{0, 12, -1.0f, -1.0f},
          {250, 200, 0.0f, 188.0f / 375.0f * 2.0f - 1.0f},
          {500, 387, 1.0f, 1.0f},
          {125, 0, -0.5f, -1.0f - 24.0f / 375.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        TestApplication app;
        HWND window = app.Handle();
        app.GetWindowCreator().GetWindow().SetPictureShape(4, 3);
        app.GetWindowCreator().GetWindow().SetClientSize(c.width, c.height);
        InputLog input;
        app.onUpdate = [&](int frame) {
            if (frame == 1)
                for (const Move& m : c.moves)
                    hooks::InjectMouseMove(window, m.x, m.y);
            if (frame == 2)
                vexo::input::Manager::Dispatch();
            return frame < 2;
        };
        app.Run();
        ASSERT_EQ(input.touches.size(), c.moves.size());
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            EXPECT_NEAR(input.touches[i].x, c.moves[i].nx, 1e-5f) << i;
            EXPECT_NEAR(input.touches[i].y, c.moves[i].ny, 1e-5f) << i;
        }
    }
}

TEST(MainLoop, SecondApplicationIsRefusedByTheFirstRefusingService)
{
    TestApplication first;
    try {
        TestApplication second;
        FAIL() << "no throw";
    } catch (const vexo::Gluck& gluck) {
        // The background loader is the first service of the chain that refuses.
        EXPECT_EQ(gluck.place, "vexo::resource::ActiveMultithreaded::Creator::Creator");
        EXPECT_EQ(gluck.description, "ActiveMultithreadedLoader::loader already exist");
    }
    EXPECT_TRUE(IsWindow(first.Handle()));
}

TEST(WindowCreator, HooksRunInOrderAndTheFirstNonZeroAnswerWins)
{
    vexo::WindowCreator creator(320, 200, true, nullptr);
    HWND window = creator.GetHandle();
    EXPECT_EQ(Title(window), "Loading...");
    std::vector<std::string> called;
    auto hook = [&](std::string name, LRESULT answer) {
        return [&called, name, answer](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
            if (m != WM_USER && m != WM_CLOSE)
                return 0;
            called.push_back(name);
            return m == WM_USER ? answer : 0;
        };
    };
    creator.AddHook(hook("a", 0));
    creator.AddHook(hook("b", 5));
    creator.AddHook(hook("c", 0));
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 5);
    EXPECT_EQ(called, (std::vector<std::string>{"a", "b"}));
    called.clear();
    // Nobody handles it: the default procedure answers (and closes the window).
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(called, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(IsWindow(window));
    try {
        creator.AddHook(vexo::WindowHook());
        ADD_FAILURE() << "no assertion";
    } catch (const vexo::Gluck& g) {
        // An engine assertion names its source file from the repository root.
        EXPECT_EQ(g.place, "vexo/window.cpp");
        EXPECT_EQ(g.description, "hook");
    }
}

TEST(WindowCreator, ClientSizeFitsTheDesktopAndFullscreenTogglesBack)
{
    hooks::SetDesktopSize(1280, 1024);
    {
        vexo::WindowCreator big(1920, 1200, true, nullptr);
        RECT client{};
        GetClientRect(big.GetHandle(), &client);
        EXPECT_EQ(client.right, 1180); // width first, aspect kept; the height then fits
        EXPECT_EQ(client.bottom, 737);
        EXPECT_EQ(big.GetWindow().clientWidth, 1920);
        EXPECT_EQ(big.GetWindow().outerWidth, 1180);

        vexo::WindowCreator tall(800, 2000, true, nullptr);
        GetClientRect(tall.GetHandle(), &client);
        EXPECT_EQ(client.right, 369); // (1024 - 100) * 0.4
        EXPECT_EQ(client.bottom, 924);
    }

    vexo::WindowCreator creator(512, 384, true, nullptr);
    vexo::Window& window = creator.GetWindow();
    HWND handle = creator.GetHandle();
    RECT client{};
    GetClientRect(handle, &client);
    EXPECT_EQ(client.right, 512);
    EXPECT_EQ(client.bottom, 384);
    window.Center();
    RECT rect = WindowRect(handle);
    EXPECT_EQ(rect.left, 384);
    EXPECT_EQ(rect.top, 320);

    window.GoFullscreen();
    EXPECT_TRUE(window.IsFullscreen());
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(handle, GWL_STYLE)) & ~WS_VISIBLE, WS_POPUP);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(handle, GWL_EXSTYLE)), WS_EX_TOPMOST);
    rect = WindowRect(handle);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 1280);
    EXPECT_EQ(rect.bottom, 1024);
    window.Center(); // nothing in fullscreen
    window.GoFullscreen();
    EXPECT_EQ(WindowRect(handle).right, 1280);

    window.ToggleFullscreen();
    EXPECT_FALSE(window.IsFullscreen());
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(handle, GWL_STYLE)) & ~WS_VISIBLE, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(GetWindowLongA(handle, GWL_EXSTYLE), 0);
    rect = WindowRect(handle);
    EXPECT_EQ(rect.left, 384);
    EXPECT_EQ(rect.top, 320);
    EXPECT_EQ(rect.right - rect.left, 512);
    EXPECT_EQ(rect.bottom - rect.top, 384);
    hooks::SetDesktopSize(0, 0);
}

class German : public EnvironmentImpl {
public:
    explicit German(int* deleted) : m_deleted(deleted) {}
    ~German() override { ++*m_deleted; }
    std::string GetLanguage() override { return "de"; }

private:
    int* m_deleted;
};

TEST(Environment, DefaultAnswersNothingAndAnInstalledOneReplacesIt)
{
    EXPECT_EQ(EnvironmentImpl::Instance().GetLanguage(), "");
    int deleted = 0;
    auto* german = new German(&deleted);
    EnvironmentImpl::SetInstance(german);
    EXPECT_EQ(EnvironmentImpl::Instance().GetLanguage(), "de");
    EnvironmentImpl::SetInstance(german); // the same one: kept
    EXPECT_EQ(deleted, 0);
    EnvironmentImpl::SetInstance(new EnvironmentImpl);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(EnvironmentImpl::Instance().GetLanguage(), "");
}

TEST(Win32Helpers, ErrorBoxAndDialogTemplateWords)
{
    std::string text, caption;
    UINT type = 0;
    hooks::SetMessageBoxHandler([&](const std::string& t, const std::string& c, UINT k) {
        text = t;
        caption = c;
        type = k;
        return IDOK;
    });
    vexo::win32::ShowError("Could not create main window");
    EXPECT_EQ(text, "Could not create main window");
    EXPECT_EQ(caption, "ERROR");
    EXPECT_EQ(type, 48u);
    hooks::SetMessageBoxHandler(nullptr);

    vexo::win32::DialogTemplate::Words words = {7};
    vexo::win32::DialogTemplate::WriteItem(words, 0x00010002, 0x200, 0x50810080, 10, 20, 100, -14, 0x12345, L"EDIT",
                                           L"\U0001F36C");
    const vexo::win32::DialogTemplate::Words expected = {
        7,      0,                                     // padding to a 4-byte boundary
        0x0002, 0x0001, 0x0200, 0x0000, 0x0080, 0x5081, // help id, extended style, style
        10,     20,     100,    0xFFF2,                // x, y, cx, cy
        0x2345, 0x0001,                                // id
        'E',    'D',    'I',    'T',    0,             // class
        0xD83C, 0xDF6C, 0,                             // title in UTF-16
        0};                                            // no creation data
    EXPECT_EQ(words, expected);
}

} // namespace
