// The framework application on a real window under Xvfb: start-up from a
// checked-in game file, the frame times each part gets, the rules of
// drawing and presenting, and the order of destruction.
#include "game/src/game_application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>

#include "flow_support.h"
#include "game/src/game_definition.h"
#include "game/src/private/xml_file.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/services/screen_switcher.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/win32/user_test_hooks.h"
#include "tests/support/render_support.h"
#include "tests/support/scene_app.h"
#include "tests/support/tree_paths.h"
#include "tests/support/wait.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/material/precache.h"

namespace {

using screen_test::Log;
using screen_test::Take;

std::string Number(const char* what, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %.9g", what, value);
    return text;
}

// Logs each update's frame time, and whether the animation manager still
// exists when it is destroyed.
class TimedBackend : public game::ScreenBackend {
public:
    explicit TimedBackend(Log* log) : m_log(log) {}
    ~TimedBackend() override
    {
        m_log->push_back(vexo::animation::AnimationManager::HasInstance() ? "deleted, animations alive"
                                                                          : "deleted, animations gone");
    }
    void Update(float dt) override { m_log->push_back(Number("screen", dt)); }
    void OnActivate() override { m_log->push_back("OnActivate"); }

private:
    Log* m_log;
};

class ProbeLoading : public game::LoadingScreenBackend {
public:
    void OnLoadingFinished() override {}
    void SetProgress(float) override {}
};

class TestGame : public game::GameApplication {
public:
    HWND Handle() { return GetWindowCreator().GetHandle(); }
    // Dispatches every waiting message of the window (as the main loop does).
    void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    // The log outlives the application: the screens go with the framework's part.
    explicit TestGame(Log& log, std::string gameFile = "probe.game")
        : vexo::resource::Manager::Creator(
              [] { return scene_app::FolderThenFiles(std::string(test_support::TestDataFolder()) + "/game/flow"); }),
          GameApplication(scene_app::Parameters("-nofullscreen", 320, 240)),
          log(log),
          m_gameFile(std::move(gameFile))
    {
        platform::win32_test::SetRealInputEnabled(false);
        platform::win32_test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDNO; });
    }

    Log& log;

    int presented = 0; // frames shown so far

protected:
    void PresentFrame(vexo::lib3d::hard::Hardware& hardware) override
    {
        ++presented;
        GameApplication::PresentFrame(hardware);
    }
    void DoInitialize(game::GameDefinition& definition) override
    {
        definition.GetBackendFactory().RegisterBackend("ProbeScreen", [this] { return new TimedBackend(&log); });
        definition.GetBackendFactory().RegisterBackend<ProbeLoading>("ProbeLoading");
        if (!game::detail::ParseFile(vexo::filesystem::String(m_gameFile), definition, "Game"))
            throw vexo::Gluck("test", "game file refused");
    }
    void UpdateSound(double dt) override
    {
        log.push_back(Number("sound", dt));
        GameApplication::UpdateSound(dt);
    }
    void UpdateMusic(float dt) override
    {
        log.push_back(Number("music", dt));
        GameApplication::UpdateMusic(dt);
    }

private:
    std::string m_gameFile;
};

TEST(GameApplication, StartsFromTheGameFileAndClampsFramesAfterTheSound)
{
    Log log;
    EXPECT_EQ(game::GameApplication::GetInstance(), nullptr);
    auto app = std::make_unique<TestGame>(log);
    EXPECT_EQ(game::GameApplication::GetInstance(), app.get()) << "the live application";
    app->Initialize();
    ASSERT_NE(app->GetRoot(), nullptr);
    EXPECT_NE(app->GetMusicPlayer(), nullptr);
    EXPECT_EQ(app->GetDefinition()->GetWindowWidth(), 640u);
    EXPECT_NE(app->GetRoot()->GetSwitcher().GetCurrentScreen(), nullptr);
    EXPECT_EQ(Take(app->log), "OnActivate"); // before the first frame

    EXPECT_TRUE(app->Update(0.5f));
    EXPECT_EQ(Take(app->log), "sound 0.5 screen 0.100000001 music 0.100000001");
    EXPECT_TRUE(app->Update(0.1f));
    EXPECT_EQ(Take(app->log), "sound 0.100000001 screen 0.100000001 music 0.100000001");
    EXPECT_TRUE(app->Update(0.25f));
    EXPECT_EQ(Take(app->log), "sound 0.25 screen 0.100000001 music 0.100000001");
    EXPECT_EQ(game::GameApplication::ClampFrameTime(0.05f), 0.05f);
    EXPECT_EQ(game::GameApplication::ClampFrameTime(0.1f), 0.1f);
    // 0.1000001 as a float is above 0.1 as a double.
    EXPECT_EQ(game::GameApplication::ClampFrameTime(0.1000001f), 0.1f);

    vexo::animation::AnimationManager::Instance();
    app.reset();
    // The screens went with the root, before the animation manager.
    EXPECT_EQ(Take(log), "deleted, animations alive");
    EXPECT_FALSE(vexo::animation::AnimationManager::HasInstance());
    EXPECT_EQ(game::GameApplication::GetInstance(), nullptr) << "none once destroyed";
}

TEST(GameApplication, DrawsAndPresentsOnlyWhatAScreenDrew)
{
    Log log;
    TestGame app(log, "cursor.game");
    app.Initialize();
    ASSERT_NE(app.get_cursor_node(), nullptr);
    // Shown and sized as the main loop does it, so that the mouse knows the client size.
    ShowWindow(app.Handle(), SW_SHOWNORMAL);
    RECT frame{};
    GetWindowRect(app.Handle(), &frame);
    MoveWindow(app.Handle(), frame.left, frame.top, 320, 240, FALSE);
    platform::win32_test::InjectMouseMove(app.Handle(), 100, 100);
    app.Pump();
    auto* hardware = dynamic_cast<vexo::lib3d::hard::directx8::Hardware*>(app.get_hardware());
    ASSERT_NE(hardware, nullptr);
    app.Update(0.1f);
    EXPECT_TRUE(app.DrawFrame());

    // Precaching pending: the screen is not drawn, the frame not presented.
    game::SetPendingPrecacheSource([] { return 1; });
    app.Update(0.1f);
    EXPECT_FALSE(app.DrawFrame());
    // The cursor was drawn over the frame all the same.
    render_support::Pixels pixels = render_support::ReadBackBuffer(*hardware);
    ASSERT_EQ(pixels.width, 320);
    EXPECT_EQ(render_support::Rgb(pixels.values[110 * 320 + 110]), 0xFF00FFu);
    game::SetPendingPrecacheSource(nullptr);

    // A frame that cannot start draws nothing and counts as done.
    platform::d3d9_test::LoseDevice(hardware->get_device(), 1);
    platform::d3d9_test::ResetDrawCallCount(hardware->get_device());
    EXPECT_TRUE(app.DrawFrame());
    EXPECT_EQ(platform::d3d9_test::GetDrawCallCount(hardware->get_device()), 0u);
}

} // namespace

namespace {

// A frame that is not presented (here: pictures still to precache, as after
// the device reset of a resized window) is followed by a wait for a message
// of up to one refresh, so that the main loop does not turn as fast as the
// processor lets it while nothing is drawn; a presented frame has no wait.
TEST(GameApplication, AFrameNotPresentedWaitsForAMessageUpToOneRefresh)
{
    Log log;
    TestGame app(log, "cursor.game");
    app.Initialize();
    ShowWindow(app.Handle(), SW_SHOWNORMAL);
    app.Pump();
    app.Update(0.1f);
    app.Render();
    EXPECT_TRUE(app.WasFramePresented());

    game::SetPendingPrecacheSource([] { return 1; });
    // Each frame that draws nothing returns when a message waits or after one
    // refresh, never before. The window's own messages (expose, focus) may
    // come at any time on a busy display and end a wait early, as they should:
    // such a frame proves nothing, so frames are drawn until ten of them found
    // no message, and each of those must have waited the whole refresh.
    constexpr int kFrames = 10;
    int waitedFrames = 0;
    EXPECT_TRUE(vexo_test::WaitFor(
        "ten frames that drew nothing with no message to end their wait", [&] { return waitedFrames >= kFrames; },
        [&] {
            platform::win32_test::FlushMessages();
            const DWORD start = GetTickCount();
            app.Update(0.1f);
            app.Render();
            const DWORD waited = GetTickCount() - start;
            EXPECT_FALSE(app.WasFramePresented());
            MSG pending;
            if (PeekMessageA(&pending, nullptr, 0, 0, PM_NOREMOVE))
                return;
            EXPECT_GE(waited, game::GameApplication::kUndrawnFrameWaitMs)
                << "a frame that drew nothing did not wait for a message";
            ++waitedFrames;
        }));
    // A message waiting ends the wait: it is still there to be handled.
    PostMessageA(app.Handle(), WM_USER, 9, 0);
    app.Render();
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, app.Handle(), WM_USER, WM_USER, PM_REMOVE));
    game::SetPendingPrecacheSource(nullptr);
}

TEST(GameApplication, PicturesLeftToPrecacheHoldTheStartScreenBack)
{
    Log log;
    TestGame app(log, "pictures.game");
    app.Initialize();
    ASSERT_TRUE(vexo::lib3d::material::has_pending_precache()); // the start screen's picture
    Take(log);
    // While its picture waits (loaded in the background), the screen is
    // not updated, and frames whose precache step met pending work are not
    // presented.
    int held = 0;
    ASSERT_TRUE(vexo_test::WaitFor(
        "the start screen's picture to precache", [] { return !vexo::lib3d::material::has_pending_precache(); },
        [&] {
            EXPECT_TRUE(app.Update(0.1f));
            EXPECT_EQ(Take(log), "sound 0.100000001 music 0.100000001");
            const bool presented = app.DrawFrame();
            if (held == 0) {
                EXPECT_FALSE(presented);
            }
            ++held;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }));
    EXPECT_GT(held, 0);
    EXPECT_TRUE(app.Update(0.1f));
    EXPECT_EQ(Take(log), "sound 0.100000001 screen 0.100000001 music 0.100000001");
    EXPECT_TRUE(app.DrawFrame());
}

} // namespace

namespace {

// Runs a step in every turn of the main loop, from the per-frame pump.
class EveryFrame : public vexo::animate::Soul {
public:
    explicit EveryFrame(std::function<void()> step) : Soul(true), m_step(std::move(step)) {}
    void update(float) override { m_step(); }

private:
    std::function<void()> m_step;
};

// A window the display stops showing (unmapped by another client, as X
// desktops do to the windows they minimise) is a minimised one: the main
// loop presents nothing and waits between its turns, so that a game left in
// the background costs next to nothing; shown again, it draws at once. The
// real main loop runs; the test acts from the per-frame pump and reads the
// presented frames and the process's processor time.
TEST(GameApplication, AWindowTheDisplayStopsShowingIsNotDrawnAndTheLoopWaitsUntilItShowsAgain)
{
    Log log;
    TestGame app(log, "cursor.game");
    app.Initialize();
    const HWND window = app.Handle();
    constexpr int kHiddenTurns = 60;
    enum Phase { Drawing, Unmapped, Hidden, Mapped, Done } phase = Drawing;
    bool noX = false;
    int turns = 0, presentedWhenHidden = 0, presentedHidden = 0, presentedWhenMapped = 0;
    std::clock_t cpuStart = 0;
    double cpuHidden = 0, wallHidden = 0;
    std::chrono::steady_clock::time_point wallStart;
    const auto deadline = std::chrono::steady_clock::now() + vexo_test::kWaitLimit;
    std::string gaveUp;
    auto finish = [&] {
        phase = Done;
        PostMessageA(window, WM_CLOSE, 0, 0);
    };
    EveryFrame script([&] {
        if (phase != Done && std::chrono::steady_clock::now() > deadline) {
            gaveUp = "gave up in phase " + std::to_string(phase);
            finish();
        }
        switch (phase) {
        case Drawing: // a frame shown first, then the window unmapped from outside
            if (app.presented == 0)
                return;
            if (!platform::win32_test::MapWindowFromOutside(window, false)) {
                noX = true;
                finish();
                return;
            }
            phase = Unmapped;
            return;
        case Unmapped: // until the program has heard of it
            if (!IsIconic(window))
                return;
            presentedWhenHidden = app.presented;
            cpuStart = std::clock();
            wallStart = std::chrono::steady_clock::now();
            turns = 0;
            phase = Hidden;
            return;
        case Hidden:
            if (++turns < kHiddenTurns)
                return;
            presentedHidden = app.presented - presentedWhenHidden;
            cpuHidden = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
            wallHidden = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            presentedWhenMapped = app.presented;
            platform::win32_test::MapWindowFromOutside(window, true);
            phase = Mapped;
            return;
        case Mapped: // drawn again once the program has heard of it
            if (!IsIconic(window) && app.presented > presentedWhenMapped)
                finish();
            return;
        case Done:
            return;
        }
    });
    app.Run();
    if (noX)
        GTEST_SKIP() << "the display is not X";
    ASSERT_EQ(gaveUp, "");
    EXPECT_EQ(presentedHidden, 0) << "frames presented into a window the display does not show";
    // Each turn of a hidden window waits for a message up to one refresh:
    // the loop keeps the processor busy only a small part of the time. (A
    // loop that draws, or turns without waiting, keeps it busy all the time.)
    EXPECT_GE(wallHidden, kHiddenTurns * game::GameApplication::kUndrawnFrameWaitMs / 1000.0 * 0.5)
        << "the loop did not wait while its window was hidden";
    EXPECT_LT(cpuHidden, wallHidden * 0.5) << "processor time " << cpuHidden << " s over " << wallHidden
                                           << " s of " << kHiddenTurns << " turns with the window hidden";
}

} // namespace

namespace {

// A still screen costs no drawing. Once two frames shown were alike, the
// main loop checks each frame against the window: while nothing changes,
// nothing is drawn or presented. A change is presented by the first frame
// after it, whether it comes from input (the mouse moves the cursor) or from
// the game itself (a node hidden); once the screen is still again, frames
// are found unchanged again. The real main loop runs; the test acts from the
// per-frame pump, which runs in each frame's update, before its drawing.
TEST(GameApplication, AStillScreenIsNotDrawnAgainAndAChangeShowsInTheNextFrame)
{
    Log log;
    TestGame app(log, "cursor.game");
    app.Initialize();
    const HWND window = app.Handle();
    auto* hardware = dynamic_cast<vexo::lib3d::hard::directx8::Hardware*>(app.get_hardware());
    ASSERT_NE(hardware, nullptr);
    vexo::lib3d::node::Node* cursor = app.get_cursor_node();
    ASSERT_NE(cursor, nullptr);
    // Still turns in a row with no news from the window system (which may
    // uncover, move, focus or unfocus the window at any time on a busy
    // display: then the frame is rightly drawn again, and the span starts
    // over).
    constexpr int kStillTurns = 30;
    int windowMessages = 0;
    app.GetWindowCreator().AddHook([&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
        ++windowMessages;
        return 0;
    });
    int messagesAtStart = 0, messagesBefore = -1;
    enum Phase { Settling, Still, Moving, MovedShown, HiddenShown, Resettling, Done } phase = Settling;
    int turns = 0, stillPresents = -1, presentedBefore = 0;
    unsigned long stillDraws = 0, lostAtStart = 0, lostBefore = 0;
    bool movedPresented = false, hiddenPresented = false;
    vexo::lib3d::node::NodeBase::Vector2 cursorBefore{};
    const auto deadline = std::chrono::steady_clock::now() + vexo_test::kWaitLimit;
    std::string gaveUp;
    auto finish = [&] {
        phase = Done;
        PostMessageA(window, WM_CLOSE, 0, 0);
    };
    auto startStill = [&] {
        phase = Still;
        turns = 0;
        presentedBefore = app.presented;
        lostAtStart = platform::win32_test::WindowContentsLostCount();
        messagesAtStart = windowMessages;
        platform::d3d9_test::ResetCounters(hardware->get_device());
    };
    EveryFrame script([&] {
        if (phase != Done && std::chrono::steady_clock::now() > deadline) {
            gaveUp = "gave up in phase " + std::to_string(phase);
            finish();
        }
        switch (phase) {
        case Settling: {
            // Until a frame was found unchanged with no news from the window
            // system since the turn before it: news that came after the
            // frame's check is answered by the next frame, which is no still
            // frame.
            const unsigned long lost = platform::win32_test::WindowContentsLostCount();
            if (app.WasFrameUnchanged() && lost == lostBefore && windowMessages == messagesBefore) {
                startStill();
                return;
            }
            lostBefore = lost;
            messagesBefore = windowMessages;
            return;
        }
        case Still:
            // News from the window system: the frame drawn after it answers
            // it (an uncovered window is drawn again), and the span waits for
            // a frame found unchanged once more. Starting the span at once
            // counted that answer as a still frame drawn again.
            if (platform::win32_test::WindowContentsLostCount() != lostAtStart || windowMessages != messagesAtStart) {
                phase = Settling;
                return;
            }
            if (++turns < kStillTurns)
                return;
            stillPresents = app.presented - presentedBefore;
            stillDraws = platform::d3d9_test::GetCounters(hardware->get_device()).backBufferDraws;
            cursorBefore = cursor->Position.Get();
            {
                // Away from where the pointer is: an earlier test of the
                // process may have left it anywhere, (200, 150) too.
                POINT at{};
                GetCursorPos(&at);
                ScreenToClient(window, &at);
                const int x = at.x == 200 && at.y == 150 ? 240 : 200;
                platform::win32_test::InjectMouseMove(window, x, 150);
            }
            phase = Moving;
            return;
        case Moving: // the cursor moved in this frame's update: this frame shows it
            if (cursor->Position.Get() == cursorBefore)
                return;
            presentedBefore = app.presented;
            phase = MovedShown;
            return;
        case MovedShown:
            movedPresented = app.WasFramePresented() && app.presented == presentedBefore + 1;
            cursor->Visibility.Set(false);
            presentedBefore = app.presented;
            phase = HiddenShown;
            return;
        case HiddenShown:
            hiddenPresented = app.WasFramePresented() && app.presented == presentedBefore + 1;
            phase = Resettling;
            return;
        case Resettling:
            if (app.WasFrameUnchanged())
                finish();
            return;
        case Done:
            return;
        }
    });
    app.Run();
    ASSERT_EQ(gaveUp, "");
    EXPECT_EQ(stillPresents, 0) << "frames presented while nothing changed";
    EXPECT_EQ(stillDraws, 0ul) << "clears and draws into the back buffer while nothing changed";
    EXPECT_TRUE(movedPresented) << "the frame after the mouse moved the cursor was not presented";
    EXPECT_TRUE(hiddenPresented) << "the frame after a node was hidden was not presented";
}

} // namespace
