// The program's demo application on the real data package: its first
// frames with the pointer at a known place (a golden picture, with the
// SubScene, the title and the frame counter checked by pixel), and a click
// that plays its sound and throws sparks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/magic/mp.h"
#include "platform/win32/user.h"
#include "platform/win32/user_test_hooks.h"
#include "sources/Game/demo/demo_application.h"
#include "tests/support/render_support.h"
#include "tests/support/temp_folder.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/mp/node/emitter.h"
#include "vexo/mp/particle_system.h"
#include "vexo/noise/hard/directx8/creator.h"
#include "vexo/noise/music_player.h"
#include "vexo/noise/sounds.h"
#include "vexo/resource/provider_zip.h"

namespace {

namespace hooks = platform::win32_test;

// The package the build made, read as the program reads it.
std::unique_ptr<vexo::resource::ResourceProvider> Package()
{
    return vexo::resource::StrictPrefixAdapter::Create(
        vexo::filesystem::String("common/"),
        vexo::resource::ProviderZip::Create(vexo::filesystem::String(VEXO_DATA_PACKAGE)));
}

// Whether a read-back pixel is within 6 of an 0xRRGGBB colour in each channel.
bool NearColour(std::uint32_t pixel, std::uint32_t colour)
{
    for (int shift : {16, 8, 0}) {
        const int got = static_cast<int>((pixel >> shift) & 0xFF);
        const int want = static_cast<int>((colour >> shift) & 0xFF);
        if (std::abs(got - want) > 6)
            return false;
    }
    return true;
}

// The pixels of the rectangle [x0, x1) x [y0, y1) (top row first) whose
// red, green and blue pass the test.
template <typename Test>
int CountPixels(const render_support::Pixels& pixels, int x0, int y0, int x1, int y1, Test test)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t v = pixels.At(x, y);
            count +=
                test(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF))
                    ? 1
                    : 0;
        }
    return count;
}

class Demo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_DATA_HOME", (home / "").c_str(), 1);
        // Sound plays on SDL's silent driver wherever the tests run.
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        hooks::SetRealInputEnabled(false);
        hooks::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDNO; });
        hooks::FlushMessages();
    }
    void TearDown() override
    {
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("SDL_AUDIODRIVER");
        hooks::FlushMessages();
    }

    static vexo::ApplicationWindowed::Parameters Parameters()
    {
        vexo::ApplicationWindowed::Parameters parameters;
        parameters.caption = "TibboLumo Test";
        parameters.commandLine = "-nofullscreen";
        parameters.applicationName = "tests";
        parameters.width = 800;
        parameters.height = 600;
        return parameters;
    }

    static void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    vexo_test::TempFolder home;
};

TEST_F(Demo, FirstFramesShowTheSceneWithTheCursorAtThePointer)
{
    tibbolumo::DemoApplication app(Parameters(), &Package);
    HWND window = app.GetWindowCreator().GetHandle();
    ShowWindow(window, SW_SHOWNORMAL);
    app.Initialize();
    auto* hardware = dynamic_cast<vexo::lib3d::hard::directx8::Hardware*>(app.get_hardware());
    ASSERT_NE(hardware, nullptr);
    hooks::InjectMouseMove(window, 560, 200);
    Pump();
    // A second of frames at a steady 30 a second, so that what moves has
    // moved the same way every time.
    constexpr float kStep = 1.0f / 30.0f;
    for (int frame = 0; frame < 30; ++frame) {
        app.Update(kStep);
        app.Render();
    }
    ASSERT_FALSE(app.is_precaching());
    // The motes behind everything are on their way.
    auto* motes = dynamic_cast<mp::node::Emitter*>(app.get_scene()->find_child(vexo::Atom("Motes"), true));
    ASSERT_NE(motes, nullptr);
    ASSERT_NE(motes->get_emitter(), nullptr);
    EXPECT_GT(motes->get_emitter()->GetParticleCount(), 0);
    app.Update(kStep);
    mp::ParticleSystem::instance()->update_atlases();
    ASSERT_TRUE(hardware->start_frame());
    vexo::lib3d::hard::RenderList list;
    list.clear_color = vexo::Color(0.12f, 0.10f, 0.22f, 1.0f);
    app.get_scene()->find_camera(vexo::Atom("Camera"))->render(hardware, list, nullptr);
    hardware->render(list, hardware);
    app.render_cursor(hardware);
    const render_support::Pixels pixels = render_support::ReadBackBuffer(*hardware);
    hardware->end_frame();
    EXPECT_EQ(render_support::CompareGolden(pixels, "demo_first_frames", 6), "");
    // The arrow's light body just right of and below the pointer's place.
    const std::uint32_t arrow = pixels.At(563, 210);
    EXPECT_GT(arrow & 0xFF, 0xC0u);
    EXPECT_GT((arrow >> 16) & 0xFF, 0xC0u);
    // The SubScene's texture (window pixels 500..740 x 230..410) shows its
    // own scene: the meadow and the sun; the plane under it shows through
    // where that scene draws nothing.
    EXPECT_TRUE(NearColour(pixels.At(560, 380), 0x4CB259)) << std::hex << pixels.At(560, 380); // meadow
    EXPECT_TRUE(NearColour(pixels.At(690, 280), 0xFFCC40)) << std::hex << pixels.At(690, 280); // sun
    EXPECT_TRUE(NearColour(pixels.At(600, 260), 0x598CD9)) << std::hex << pixels.At(600, 260); // plane
    EXPECT_TRUE(NearColour(pixels.At(490, 220), 0x598CD9)) << std::hex << pixels.At(490, 220); // its frame
    // The title's white glyphs at the top centre, and the counter's yellow
    // digits ("31": frames updated) at the top right.
    const auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    const auto yellow = [](int r, int g, int b) { return r > 200 && g > 200 && b < 100; };
    EXPECT_GT(CountPixels(pixels, 300, 5, 500, 55, white), 500);
    EXPECT_GT(CountPixels(pixels, 740, 0, 800, 40, yellow), 40);
    auto* counter = dynamic_cast<vexo::lib3d::node::Text*>(app.get_scene()->find_child(vexo::Atom("frames"), true));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->get_text(), L"31");
}

TEST_F(Demo, AClickPlaysItsSoundAndThrowsSparks)
{
    tibbolumo::DemoApplication app(Parameters(), &Package);
    HWND window = app.GetWindowCreator().GetHandle();
    app.Initialize();
    ASSERT_NE(app.get_music(), nullptr);
    ASSERT_NE(vexo::noise::hard::directx8::Creator::get_hardware(), nullptr); // DirectSound on the main window
    hooks::InjectMouseMove(window, 100, 100);
    app.Update(0.02f);
    hooks::InjectMouseButton(window, 0, true);
    hooks::InjectMouseButton(window, 0, false);
    Pump();
    EXPECT_EQ(app.get_clicks(), 1);
    ASSERT_NE(app.get_sounds(), nullptr);
    EXPECT_EQ(app.get_sounds()->playing_count(vexo::Atom("BubblePop")), 1u);
    vexo::lib3d::node::Node* sparks = app.get_scene()->find_child(vexo::Atom("click"), false);
    ASSERT_NE(sparks, nullptr);
    // The cursor's point in the scene: (100, 600 - 100).
    EXPECT_FLOAT_EQ(sparks->Position.Get().x, 100.0f);
    EXPECT_FLOAT_EQ(sparks->Position.Get().y, 500.0f);
    EXPECT_EQ(app.get_music()->requested_track().str(), "data/music/main_theme");
}

} // namespace
