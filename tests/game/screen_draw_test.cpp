// Screens on a real window under Xvfb: a checked-in screen file drawn layer
// by layer (golden images in tests/data/game/), a modal window over it, a
// model the back end adds to "Default", and the touch road from injected
// mouse input to the controls.
#include <gtest/gtest.h>

#include "game/src/controls/control_collection.h"
#include "game/src/input/touch_dispatcher.h"
#include "game/src/layer.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/window_manager.h"
#include "screen_support.h"
#include "tests/support/render_support.h"
#include "tests/support/scene_app.h"
#include "tests/support/tree_paths.h"
#include "vexo/input/event_bus.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/node/plane.h"
#include "vexo/lib3d/node/root.h"

namespace {

using screen_test::Log;
using screen_test::RecordingBackend;
using screen_test::RecordingControl;
using screen_test::RecordingWindow;
using screen_test::Take;
using screen_test::Vec2;
namespace hooks = platform::win32_test;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Golden pictures of tests/data/game/ (the comparison reads tests/data/render/).
const char* const kLayersGolden = "../game/screen_layers";
const char* const kWindowGolden = "../game/screen_modal_window";

// Adds a white 20 x 20 square at the top left to the "Default" layer.
class PainterBackend : public RecordingBackend {
public:
    explicit PainterBackend(Log* log) : RecordingBackend(log)
    {
        m_square.Size.Set(Vec2(20.0f, 20.0f));
        m_square.Position.Set(Vec2(-150.0f, 90.0f));
        m_square.set_visibility_root(true);
    }
    void Render(vexo::lib3d::hard::Hardware& hardware, vexo::lib3d::hard::RenderList& list) override
    {
        RecordingBackend::Render(hardware, list);
        m_square.render(&hardware, list);
    }

private:
    vexo::lib3d::node::Plane m_square{vexo::Atom("Square"), nullptr};
};

class ScreenDraw : public ::testing::Test {
protected:
    ScreenDraw() : app(std::string(test_support::TestDataFolder()) + "/game/screens", "-nofullscreen", kWidth, kHeight)
    {
        hooks::FlushMessages();
        vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Clear();
        app.Initialize();
        // Shown as the main loop shows it, and sized, so that the mouse knows
        // the client size.
        ShowWindow(app.Handle(), SW_SHOWNORMAL);
        RECT frame{};
        GetWindowRect(app.Handle(), &frame);
        MoveWindow(app.Handle(), frame.left, frame.top, kWidth, kHeight, FALSE);
        app.Pump();
        hardware = dynamic_cast<vexo::lib3d::hard::directx8::Hardware*>(app.get_hardware());
        root = std::make_unique<game::Root>();
        root->GetBackendFactory().RegisterBackend("Painter", [this] { return new PainterBackend(&log); });
    }
    ~ScreenDraw() override
    {
        screen.reset();
        root.reset();
        hooks::FlushMessages();
    }

    // A frame cleared to grey by a list of its own, then the screen.
    render_support::Pixels Draw()
    {
        EXPECT_TRUE(hardware->start_frame());
        vexo::lib3d::hard::RenderList clear;
        clear.clear_color = vexo::Color(0.5f, 0.5f, 0.5f, 1.0f);
        hardware->render(clear, hardware);
        screen->Render(*hardware);
        render_support::Pixels pixels = render_support::ReadBackBuffer(*hardware);
        hardware->end_frame();
        return pixels;
    }

    // Activated and updated until input is on.
    void Start()
    {
        screen->Activate();
        for (int i = 0; i < 3; ++i) {
            app.Update(0.1f);
            screen->Update(0.1f);
        }
    }

    scene_app::SceneApp app;
    vexo::lib3d::hard::directx8::Hardware* hardware = nullptr;
    std::unique_ptr<game::Root> root;
    std::unique_ptr<game::BaseScreen> screen;
    Log log;
};

TEST_F(ScreenDraw, LayersByTheirCamerasTheBackEndsModelAndAModalWindow)
{
    ASSERT_NE(hardware, nullptr);
    screen = game::ScreenReferenceDefinition::CreateScreen(*root, "layers.screen", false);
    // Nothing before the start, not even the clearing.
    render_support::Pixels before = Draw();
    const std::uint32_t grey = render_support::Rgb(before.values[0]);
    EXPECT_NEAR(static_cast<int>(grey & 0xFF), 128, 1);
    for (std::uint32_t p : before.values)
        ASSERT_EQ(render_support::Rgb(p), grey);
    EXPECT_EQ(Take(log), "");

    Start();
    EXPECT_EQ(Take(log), "OnActivate OnStart Update Update Update");
    const render_support::Pixels layers = Draw();
    EXPECT_EQ(Take(log), "Render");
    EXPECT_EQ(render_support::CompareGolden(layers, kLayersGolden), "");
    // The zoomed camera shows the 30 x 30 target at its centre 60 pixels wide.
    EXPECT_EQ(render_support::Rgb(layers.At(160, 120)), render_support::Rgb(layers.At(160 + 28, 120 + 28)));
    EXPECT_NE(render_support::Rgb(layers.At(160, 120)), render_support::Rgb(layers.At(160 + 32, 120)));

    auto window = std::make_shared<RecordingWindow>("Popup", &log);
    screen->ShowWindow(window, true);
    // Open but not yet appeared: drawn as before.
    EXPECT_EQ(render_support::CompareGolden(Draw(), kLayersGolden), "");
    screen->Update(0.1f);
    EXPECT_EQ(Take(log), "Popup:OnOpen Render Update Popup:Update Popup:OnAppear");
    EXPECT_EQ(render_support::CompareGolden(Draw(), kWindowGolden), "");
}

TEST_F(ScreenDraw, InjectedMouseInputReachesTheControlsThroughTheLayerCamera)
{
    ASSERT_NE(hardware, nullptr);
    screen = game::ScreenReferenceDefinition::CreateScreen(*root, "layers.screen", false);
    auto* target = screen->FindNode("Front")->find_child(vexo::Atom("Target"), true);
    auto control = std::make_shared<RecordingControl>(vexo::Atom("Target"), target);
    control->SetMinSize(Vec2(0, 0));
    control->log = &log;
    screen->GetControls()->AddControl(control);
    auto press = [&](int x, int y) {
        hooks::InjectMouseMove(app.Handle(), x, y);
        hooks::InjectMouseButton(app.Handle(), 0, true);
        hooks::InjectMouseButton(app.Handle(), 0, false);
        app.Pump();
        vexo::input::Manager::Dispatch(); // the framework's delivery of the frame
    };

    // Input still off: the press is dropped, not kept.
    press(kWidth / 2, kHeight / 2);
    Start();
    app.Pump();
    vexo::input::Manager::Dispatch();
    EXPECT_EQ(Take(log), "OnActivate OnStart Update Update Update");

    // The window's centre is the zoomed camera's centre, (40, 20) in the
    // front layer; 10 pixels right are 5 world units there.
    press(kWidth / 2 + 10, kHeight / 2);
    EXPECT_EQ(Take(log), "Target:Begin Target:End");
    EXPECT_NEAR(control->last.position.x, 45.0f, 0.6f);
    EXPECT_NEAR(control->last.position.y, 20.0f, 0.6f);
    EXPECT_NEAR(control->last.localPosition.x, 5.0f, 0.6f);
    // Off the target.
    press(10, 10);
    EXPECT_EQ(Take(log), "");

    // A second finger on the touch bus is routed on its own.
    vexo::input::TouchEvent finger;
    finger.id = 1;
    finger.phase = vexo::input::TouchEvent::Began;
    vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Push(finger);
    hooks::InjectMouseMove(app.Handle(), kWidth / 2, kHeight / 2);
    hooks::InjectMouseButton(app.Handle(), 0, true);
    app.Pump();
    vexo::input::Manager::Dispatch();
    EXPECT_EQ(Take(log), "Target:Begin Target:Begin");
    EXPECT_NE(screen->GetTouchDispatcher().FindTracker(0), nullptr);
    EXPECT_NE(screen->GetTouchDispatcher().FindTracker(1), nullptr);

    // A modal window takes the touches: the target under it hears nothing new.
    hooks::InjectMouseButton(app.Handle(), 0, false);
    app.Pump();
    vexo::input::Manager::Dispatch();
    Take(log);
    screen->ShowWindow(std::make_shared<RecordingWindow>("Popup", &log), true);
    Take(log);
    press(kWidth / 2 + 10, kHeight / 2);
    EXPECT_EQ(Take(log), "");
}

} // namespace
