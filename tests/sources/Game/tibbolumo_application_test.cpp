// The game's application on a real window under Xvfb, over the data package
// the build made: the order of start-up and shutdown, the frame, the
// keyboard's fullscreen toggle, the exit request frame by frame, the game
// screen the flow starts on, in fullscreen (a golden picture) and the centred window after
// Alt+Enter, and a game file that does not read.
#include "sources/Game/TibboLumoApplication.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "game/src/game_definition.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/services/screen_switcher.h"
#include "game/src/controls/check_button.h"
#include "game/src/controls/control_collection.h"
#include "platform/dsound/test_hooks.h"
#include "platform/win32/dialog_resources.h"
#include "platform/win32/dialog_test_hooks.h"
#include "platform/win32/user.h"
#include "platform/win32/user_test_hooks.h"
#include "sources/Game/Services/Balance.h"
#include "sources/Game/Services/LevelManager.h"
#include "sources/Game/GameEntry.h"
#include "sources/Game/ResourceLayout.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDisplay.h"
#include "sources/Game/Level/LinksRenderer.h"
#include "sources/Game/Screens/GameScreen.h"
#include "sources/Game/Screens/MainMenuScreen.h"
#include "sources/Game/Services/Profile.h"
#include "sources/Game/Services/SoundManager.h"
#include "tests/support/data_package.h"
#include "tests/support/render_support.h"
#include "tests/support/scene_app.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"
#include "vexo/animate/soul.h"
#include "vexo/gluck.h"
#include "vexo/input/event_bus.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/video_settings.h"
#include "vexo/mp/particle_system.h"
#include "vexo/random.h"
#include "vexo/resource/provider.h"
#include "vexo/window.h"

namespace {

namespace hooks = platform::win32_test;

// The user's data folder of every test in this process (the profile is one
// per process): a temporary one, or TIBBOLUMO_TEST_DATA_HOME when a process
// check hands its own over.
const std::string& DataHome()
{
    static vexo_test::TempFolder folder;
    static const std::string home = [] {
        const char* given = std::getenv("TIBBOLUMO_TEST_DATA_HOME");
        return given && *given ? std::string(given) : folder.path().string();
    }();
    return home;
}

std::string ProfilePath()
{
    return DataHome() + "/TibboLumo/tibbolumo/profile.dat";
}

std::unique_ptr<vexo::resource::ResourceProvider> GamePackage()
{
    return test_support::GameResources();
}

TibboLumoApplication::Parameters GameParameters(const std::string& commandLine = "")
{
    TibboLumoApplication::Parameters parameters;
    parameters.caption = "TibboLumo";
    parameters.applicationName = "TibboLumo";
    parameters.commandLine = commandLine;
    return parameters;
}

std::vector<std::string>& Steps()
{
    static std::vector<std::string> steps;
    return steps;
}

void RecordStep(const char* step)
{
    Steps().push_back(step);
}

std::string Join(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : " ") + part;
    return text;
}

// The application as the program makes it, with a log of its frames. As
// the most derived class it chooses the services' arguments itself.
class Game : public TibboLumoApplication {
public:
    explicit Game(vexo::resource::Manager::Factory resources = &GamePackage, const std::string& commandLine = "")
        : vexo::logs::Creator("TibboLumo"),
          vexo::resource::Manager::Creator(std::move(resources)),
          TibboLumoApplication(GameParameters(commandLine))
    {}

    bool Update(float dt) override
    {
        if (m_updates + 1 == throwAtUpdate)
            throw std::runtime_error("vector::_M_range_check: __n (which is 7) >= this->size() (which is 7)");
        const bool result = TibboLumoApplication::Update(dt);
        log.push_back("U" + std::to_string(++m_updates) + (result ? ":go" : ":stop"));
        return result;
    }
    void Render() override
    {
        TibboLumoApplication::Render();
        log.push_back("R");
    }

    // Frames shown in the window so far.
    int presented = 0;
    // The update (counted from 1) that throws a std::runtime_error; 0: none.
    int throwAtUpdate = 0;

    HWND Handle() { return GetWindowCreator().GetHandle(); }
    vexo::Window& Window() { return GetWindowCreator().GetWindow(); }
    void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    std::vector<std::string> log;

protected:
    void PresentFrame(vexo::lib3d::hard::Hardware& hardware) override
    {
        ++presented;
        TibboLumoApplication::PresentFrame(hardware);
    }

private:
    int m_updates = 0;
};

// Calls a function at the pump of a given frame.
class AtFrame : public vexo::animate::Soul {
public:
    AtFrame(int frame, std::function<void()> action) : Soul(true), m_left(frame), m_action(std::move(action)) {}
    void update(float) override
    {
        if (--m_left == 0)
            m_action();
    }

private:
    int m_left;
    std::function<void()> m_action;
};

class Application : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", vexo_test::ProcessRuntimeFolder().c_str(), 1);
        std::filesystem::permissions(vexo_test::ProcessRuntimeFolder(), std::filesystem::perms::owner_all);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        hooks::SetRealInputEnabled(false);
        hooks::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
        hooks::SetDesktopSize(1280, 1024);
        hooks::FlushMessages();
        TibboLumoApplication::SetAltDown(false);
        // A failed run's report names what was wrong with the last package
        // the game opened (its fault, its damaged files): each test starts
        // with this game's package opened as the game opens it, whole, not
        // with a package an earlier test left broken.
        ResourceLayout::CreateRootProvider(vexo::filesystem::String(test_support::DataPackagePath()));
    }
    void TearDown() override
    {
        TibboLumoApplication::SetStepHook(nullptr);
        hooks::SetDesktopSize(0, 0);
        hooks::SetMessageBoxHandler(nullptr);
    }
};

void PushKey(const char* device, int kind, const char* key)
{
    vexo::input::GenericEvent event;
    event.device = device;
    event.kind = kind;
    event.key = key;
    vexo::input::EventBus<vexo::input::GenericEvent>::Instance().Push(event);
}

TEST_F(Application, StartsAndStopsInItsOrder)
{
    TibboLumoApplication::SetStepHook(&RecordStep);
    Steps().clear();
    auto game = std::make_unique<Game>();
    EXPECT_TRUE(Steps().empty());
    Profile::Instance().gameCompleted = 1; // (the profile reads through the game's resources)
    game->Initialize();
    EXPECT_EQ(Join(Steps()),
              "TutorialNodeTypes MainMenuFirstShow LinksRenderer SoundSwitchesAndMainTheme RandomSeeded "
              "GameFileOpened ScreenBackends ParticleSystem GameFileParsed Balance Volumes RemoteSettingsRequested "
              "GameStartAfterVictory GameFileReleased");
    // Render lists own a links renderer; the creator makes one.
    EXPECT_NE(vexo::lib3d::hard::RenderList().get_renderer<LinksRenderer>(), nullptr);
    const std::unique_ptr<vexo::lib3d::hard::RendererBase> links(TibboLumoApplication::CreateLinksRenderer());
    EXPECT_NE(dynamic_cast<LinksRenderer*>(links.get()), nullptr);
    EXPECT_NE(mp::ParticleSystem::instance(), nullptr);
    EXPECT_EQ(mp::ParticleSystem::instance()->get_base_folder(), "data/game/");
    EXPECT_EQ(game->GetDefinition()->GetWindowWidth(), 1024u);
    EXPECT_EQ(game->GetDefinition()->GetWindowHeight(), 768u);
    ASSERT_NE(game->GetRoot(), nullptr);
    EXPECT_NE(game->GetRoot()->GetSwitcher().GetCurrentScreen(), nullptr); // the game screen

    // The frame: play time follows the frame time as the framework limits
    // it, also over a clock set a day forward.
    for (const auto& [measured, played] : {std::pair{0.05f, 0.05f}, std::pair{0.5f, 0.1f}, std::pair{86400.0f, 0.1f}}) {
        const auto before = Profile::Instance().pendingPlayTime;
        EXPECT_TRUE(game->Update(measured));
        EXPECT_NEAR(std::chrono::duration<double>(Profile::Instance().pendingPlayTime - before).count(), played, 1e-6)
            << measured;
    }

    Steps().clear();
    std::filesystem::remove(ProfilePath());
    game.reset();
    EXPECT_EQ(Join(Steps()), "KeyboardDisconnected ProfileSaved PreloaderDeleted FullscreenSignalEmptied");
    EXPECT_TRUE(std::filesystem::exists(ProfilePath()));
    // The keyboard handler is gone with the application.
    PushKey("Keyboard", vexo::input::GenericEvent::Pressed, "Alt");
    vexo::input::Manager::Dispatch();
    EXPECT_FALSE(TibboLumoApplication::IsAltDown());
    Profile::Instance().gameCompleted = 0;
}

TEST_F(Application, AGameStartWithoutAWonGameSendsNoVictoryEvent)
{
    TibboLumoApplication::SetStepHook(&RecordStep);
    Steps().clear();
    Game game;
    Profile::Instance().gameCompleted = 0;
    game.Initialize();
    ASSERT_FALSE(Steps().empty());
    EXPECT_EQ(Steps().back(), "GameFileReleased");
    for (const std::string& step : Steps())
        EXPECT_NE(step, "GameStartAfterVictory");
}

TEST_F(Application, AltAndEnterOfTheKeyboardToggleFullscreen)
{
    using E = vexo::input::GenericEvent;
    const int down = E::Pressed;
    const int up = E::Released;
    struct Key {
        const char* device;
        int kind;
        const char* key;
    };
    const struct {
        const char* name;
        std::vector<Key> keys;
        int toggles;
    } cases[] = {
        {"Alt then Enter", {{"Keyboard", down, "Alt"}, {"Keyboard", down, "Enter"}}, 1},
        {"every Enter under Alt",
         {{"Keyboard", down, "Alt"},
          {"Keyboard", down, "Enter"},
          {"Keyboard", up, "Enter"},
          {"Keyboard", down, "Enter"},
          {"Keyboard", down, "Enter"}},
         3},
        {"Enter before Alt", {{"Keyboard", down, "Enter"}, {"Keyboard", down, "Alt"}}, 0},
        {"Enter after Alt's release",
         {{"Keyboard", down, "Alt"}, {"Keyboard", up, "Alt"}, {"Keyboard", down, "Enter"}},
         0},
        {"releasing Enter", {{"Keyboard", down, "Alt"}, {"Keyboard", up, "Enter"}}, 0},
        {"another device's Alt", {{"Mouse", down, "Alt"}, {"Keyboard", down, "Enter"}}, 0},
        {"another device's release",
         {{"Keyboard", down, "Alt"}, {"Gamepad", up, "Alt"}, {"Keyboard", down, "Enter"}},
         1},
        {"another device's Enter", {{"Keyboard", down, "Alt"}, {"Mouse", down, "Enter"}}, 0},
        {"whole names only",
         {{"Keyboard", down, "alt"},
          {"Keyboard", down, "Enter"},
          {"Keyboard", down, "Alt "},
          {"Keyboard", down, "Enter"},
          {"Keyboard ", down, "Alt"},
          {"Keyboard", down, "Enter"},
          {"Keyboard", down, "AltGr"},
          {"Keyboard", down, "Enter"}},
         0},
        {"a character is no key", {{"Keyboard", E::Character, "Alt"}, {"Keyboard", down, "Enter"}}, 0},
        {"a key named by its character", {{"Keyboard", down, "Alt"}, {"Keyboard", down, "enter"}}, 0},
    };
    Game game;
    int toggles = 0;
    bool lastState = false;
    game.GetFullscreenChangedSignal().Connect([&](bool state) {
        ++toggles;
        lastState = state;
    });
    for (const auto& c : cases) {
        TibboLumoApplication::SetAltDown(false);
        toggles = 0;
        for (const Key& key : c.keys)
            PushKey(key.device, key.kind, key.key);
        vexo::input::Manager::Dispatch();
        EXPECT_EQ(toggles, c.toggles) << c.name;
        EXPECT_EQ(game.Window().IsFullscreen(), lastState) << c.name;
        EXPECT_EQ(Profile::Instance().fullscreen, game.Window().IsFullscreen() ? 1 : 0) << c.name;
    }
}

TEST_F(Application, AnExitRequestEndsTheLoopAfterTheNextUpdate)
{
    Game game;
    game.Initialize();
    game.log.clear();
    std::chrono::nanoseconds playTime{0};
    AtFrame request(3, [&] {
        game.RequestExit();
        EXPECT_FALSE(game.IsRunning());
        playTime = Profile::Instance().pendingPlayTime;
    });
    game.Run();
    // The third frame is finished and rendered; the fourth update stops the
    // loop, that frame is rendered, then the window closes.
    EXPECT_EQ(Join(game.log), "U1:go R U2:go R U3:go R U4:stop R");
    EXPECT_EQ(Profile::Instance().pendingPlayTime, playTime); // nothing more was played
    EXPECT_FALSE(game.Update(0.1f));
}

// Every fourth pixel of every fourth row: enough to see the screen's layout
// and text, small enough to keep as a golden picture.
render_support::Pixels Sample(const render_support::Pixels& pixels)
{
    render_support::Pixels sample;
    sample.width = pixels.width / 4;
    sample.height = pixels.height / 4;
    for (int y = 0; y < sample.height; ++y)
        for (int x = 0; x < sample.width; ++x)
            sample.values.push_back(pixels.At(x * 4, y * 4));
    return sample;
}

void SeedOne(const char* step)
{
    // The game seeds its generator from the clock; the golden needs one seed.
    if (std::string(step) == "RandomSeeded")
        vexo::SeedRand(1);
}

// The game in a window whose client is the game file's 1024 x 768, centred
// on the 1280 x 1024 desktop, the window mode kept by the profile.
void ExpectCentredWindow(Game& game)
{
    EXPECT_FALSE(game.Window().IsFullscreen());
    EXPECT_EQ(Profile::Instance().fullscreen, 0);
    RECT client{};
    GetClientRect(game.Handle(), &client);
    EXPECT_EQ(client.right - client.left, 1024);
    EXPECT_EQ(client.bottom - client.top, 768);
    RECT frame{};
    GetWindowRect(game.Handle(), &frame);
    EXPECT_NEAR(frame.left, (1280 - (frame.right - frame.left)) / 2, 1);
    EXPECT_NEAR(frame.top, (1024 - (frame.bottom - frame.top)) / 2, 1);
}

TEST_F(Application, AFreshProfileStartsFullscreenOnTheSplashScreenAndAltEnterGivesACentredWindow)
{
    TibboLumoApplication::SetStepHook(&SeedOne);
    Game game;
    // A new profile's choice (other tests of this process may have toggled it;
    // a profile handed over by a process check is taken as it is).
    if (!std::getenv("TIBBOLUMO_TEST_DATA_HOME"))
        Profile::Instance().fullscreen = 1;
    ASSERT_EQ(Profile::Instance().fullscreen, 1);
    game.Initialize();
    game_entry::PrepareWindow(game);
    ShowWindow(game.Handle(), SW_SHOWNORMAL);
    game.Pump();
    EXPECT_TRUE(game.Window().IsFullscreen());
    RECT client{};
    GetClientRect(game.Handle(), &client);
    EXPECT_EQ(client.right - client.left, 1280);
    EXPECT_EQ(client.bottom - client.top, 1024);

    auto* hardware = dynamic_cast<vexo::lib3d::hard::directx8::Hardware*>(game.get_hardware());
    ASSERT_NE(hardware, nullptr);
    // The splash screen fades in over a second once its pictures have
    // loaded (the game shows nothing while they load, and the splash waits
    // with it); then its first logo stands for four seconds. The golden is
    // the first frame shown with the fade-in done.
    vexo::lib3d::node::Node& scene = *game.GetRoot()->GetSwitcher().GetCurrentScreen()->FindNode("Default");
    bool shown = false;
    ASSERT_TRUE(vexo_test::WaitFor("a frame shown with the splash screen faded in", [&] { return shown; }, [&] {
        game.Pump();
        game.Update(1.0f / 60.0f);
        const int before = game.presented;
        game.DrawFrame();
        shown = game.presented > before && scene.Opacity.Get() >= 1.0f;
    }));
    const render_support::Pixels pixels = render_support::ReadBackBuffer(*hardware);
    ASSERT_EQ(pixels.width, 1280);
    EXPECT_EQ(render_support::CompareGolden(Sample(pixels), "../sources/splash_screen", 8), "");

    bool signalled = true;
    game.GetFullscreenChangedSignal().Connect([&](bool state) { signalled = state; });
    hooks::InjectKey(game.Handle(), VK_MENU, true);
    hooks::InjectKey(game.Handle(), VK_RETURN, true);
    hooks::InjectKey(game.Handle(), VK_RETURN, false);
    hooks::InjectKey(game.Handle(), VK_MENU, false);
    game.Pump();
    game.Update(1.0f / 60.0f);
    game.Pump();
    EXPECT_FALSE(signalled);
    ExpectCentredWindow(game);
}

// "settings": the dialog opens on the mode the profile keeps; there
// "No (Window mode)" shows the window's size (the game file's 1024 x 768,
// which fits the desktop), and OK gives a centred window, which the profile
// keeps from then on.
TEST_F(Application, TheSettingsDialogsWindowModeGivesAWindowThatTheProfileKeeps)
{
    platform::win32::RegisterDialogResource(vexo::lib3d::kVideoSettingsDialogId, vexo::lib3d::VideoSettingsDialog());
    bool ran = false;
    hooks::SetDialogScript([&](HWND dialog) {
        ran = true;
        EXPECT_EQ(hooks::DescribeItem(dialog, 1002).text, "Yes");
        SetFocus(GetDlgItem(dialog, 1002));
        hooks::PressKey(dialog, VK_UP);
        EXPECT_EQ(hooks::DescribeItem(dialog, 1002).text, "No (Window mode)");
        EXPECT_EQ(hooks::DescribeItem(dialog, 1003).text, "1024");
        EXPECT_EQ(hooks::DescribeItem(dialog, 1004).text, "768");
        hooks::PressKey(dialog, VK_RETURN);
    });
    Game game(&GamePackage, "settings");
    Profile::Instance().fullscreen = 1;
    game.Initialize();
    hooks::SetDialogScript(nullptr);
    platform::win32::UnregisterDialogResource(vexo::lib3d::kVideoSettingsDialogId);
    EXPECT_TRUE(ran);
    game_entry::PrepareWindow(game);
    ShowWindow(game.Handle(), SW_SHOWNORMAL);
    game.Pump();
    ExpectCentredWindow(game);
}

// A window that the desktop minimises (X desktops unmap it) silences the
// music, and shown again the music plays on; a level that runs meanwhile is
// paused: its clock stands while the window is away, and the pause window is
// there when the player comes back. What the sound back end mixed is read
// on its virtual clock.
TEST_F(Application, AMinimisedWindowSilencesTheMusicAndPausesTheRunningLevel)
{
    platform::dsound_test::SetVirtualClock(true);
    struct VirtualClockOff {
        ~VirtualClockOff() { platform::dsound_test::SetVirtualClock(false); }
    } clockOff;
    Game game;
    Profile::Instance().fullscreen = 0;
    Profile::Instance().musicOn = 1;
    Profile::Instance().SetMusicVolume(1.0f);
    game.Initialize();
    game_entry::PrepareWindow(game);
    ShowWindow(game.Handle(), SW_SHOWNORMAL);
    game::services::ScreenSwitcher& switcher = *game.GetRoot()->GetService<game::services::ScreenSwitcher>();
    // The largest sample of the frame's mix.
    int loudest = 0;
    const auto frames = [&](int count) {
        for (int frame = 0; frame < count; ++frame) {
            game.Pump();
            game.Update(1.0f / 60.0f);
            game.DrawFrame();
            loudest = 0;
            for (std::int16_t sample : platform::dsound_test::Advance(368))
                loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
        }
    };
    // Whether a frame of the next `count` sounds (running no further than
    // that frame).
    const auto soundsWithin = [&](int count) {
        for (int frame = 0; frame < count; ++frame) {
            frames(1);
            if (loudest > 0)
                return true;
        }
        return false;
    };
    // Heard in a tenth of a second, and silent for a whole half second.
    const auto heard = [&] { return soundsWithin(6); };
    const auto silent = [&] { return !soundsWithin(30); };
    const auto minimise = [&](bool away) {
        ASSERT_TRUE(hooks::MapWindowFromOutside(game.Handle(), !away));
        ASSERT_TRUE(vexo_test::WaitFor(away ? "the window minimised" : "the window back",
                                       [&] { return (IsIconic(game.Handle()) != 0) == away; }, [&] { frames(1); }));
    };
    frames(2);
    switcher.GetCurrentScreen()->FindNode("Default")->get_broadcast().broadcast(vexo::Atom("NextScreen"), false);
    ASSERT_TRUE(vexo_test::WaitFor("the main menu's music", heard, [] {}));

    // On the main menu: silent while away, heard again once back.
    minimise(true);
    EXPECT_TRUE(vexo_test::WaitFor("the music to go quiet", silent, [] {}));
    EXPECT_TRUE(silent()) << "the music sounded again while the window was away";
    minimise(false);
    EXPECT_TRUE(vexo_test::WaitFor("the music back", heard, [] {}));

    // In a level whose clock no hint stops.
    GameScreen::currentLevel = &LevelManager::Instance().GetLevelProfile(6);
    struct LevelReset {
        ~LevelReset() { GameScreen::ResetModuleState(); }
    } levelReset;
    switcher.Exit("Game");
    ASSERT_TRUE(vexo_test::WaitFor("the level selection", [&] { return switcher.GetCurrentEntry()->GetName() == "LevelSelect"; },
                                   [&] { frames(1); }));
    switcher.Exit("Game");
    GameScreen* level = nullptr;
    ASSERT_TRUE(vexo_test::WaitFor(
        "a level that runs", [&] {
            auto* screen = dynamic_cast<game::Screen*>(switcher.GetCurrentScreen());
            level = screen ? dynamic_cast<GameScreen*>(screen->GetBackend()) : nullptr;
            if (!level || !level->IsStarted() || level->IsPaused())
                return false;
            // The clock runs as after the player's first move.
            level->GetLevel()->GetHud()->StartTime();
            return level->GetLevel()->GetElapsedTime() > 0.5f;
        },
        [&] { frames(1); }))
        << "on " << switcher.GetCurrentEntry()->GetName() << (level ? " (a level" : " (no level")
        << (level && level->IsStarted() ? ", started" : "") << (level && level->IsPaused() ? ", paused" : "")
        << (level && level->GetLevel() ? ", clock " + std::to_string(level->GetLevel()->GetElapsedTime()) : "")
        << ")";
    minimise(true);
    const float clock = level->GetLevel()->GetElapsedTime();
    EXPECT_TRUE(silent());
    frames(120);
    EXPECT_EQ(level->GetLevel()->GetElapsedTime(), clock) << "the level's clock ran while the window was away";
    EXPECT_TRUE(silent());
    minimise(false);
    frames(60);
    EXPECT_TRUE(level->IsPaused());
    EXPECT_NE(level->GetPauseWindow(), nullptr) << "no pause window when the player came back";
    EXPECT_EQ(level->GetLevel()->GetElapsedTime(), clock);
}

TEST_F(Application, AltEnterOnTheMainMenuFlipsTheFullscreenButtonsLook)
{
    Game game;
    game.Initialize();
    game_entry::PrepareWindow(game);
    ShowWindow(game.Handle(), SW_SHOWNORMAL);
    game.Pump();
    game::services::ScreenSwitcher& switcher = *game.GetRoot()->GetService<game::services::ScreenSwitcher>();
    const auto frames = [&game](int count) {
        for (int frame = 0; frame < count; ++frame) {
            game.Pump();
            game.Update(1.0f / 60.0f);
            game.DrawFrame();
        }
    };
    ASSERT_EQ(switcher.GetCurrentEntry()->GetName(), "Splash");
    frames(2);
    switcher.GetCurrentScreen()->FindNode("Default")->get_broadcast().broadcast(vexo::Atom("NextScreen"), false);
    ASSERT_TRUE(vexo_test::WaitFor(
        "the switch to the main menu", [&] { return switcher.GetCurrentEntry()->GetName() == "MainMenu"; },
        [&] { frames(1); }));
    // The switch itself happens at a later frame, once the splash has hidden.
    ASSERT_TRUE(vexo_test::WaitFor(
        "the main menu's screen", [&] {
            auto* screen = dynamic_cast<game::Screen*>(switcher.GetCurrentScreen());
            return screen && dynamic_cast<MainMenuScreen*>(screen->GetBackend());
        },
        [&] { frames(1); }));
    auto& menu = dynamic_cast<game::Screen&>(*switcher.GetCurrentScreen());
    vexo::lib3d::node::Node* on = menu.FindNode("Default")->find_child(vexo::Atom("FullscreenOn"), true);
    ASSERT_NE(on, nullptr);
    // The menu starts once its pictures are loaded; then the look follows
    // the window mode.
    const bool before = game.Window().IsFullscreen();
    ASSERT_TRUE(vexo_test::WaitFor(
        "the main menu to start with the window mode's look", [&] {
            return menu.IsStarted() && !game::IsPrecachePending() && on->Visibility.Get() == before;
        },
        [&] { frames(1); }));

    hooks::InjectKey(game.Handle(), VK_MENU, true);
    hooks::InjectKey(game.Handle(), VK_RETURN, true);
    hooks::InjectKey(game.Handle(), VK_RETURN, false);
    hooks::InjectKey(game.Handle(), VK_MENU, false);
    // The keys reach the application at the next frame's pump and update.
    frames(1);
    EXPECT_NE(game.Window().IsFullscreen(), before);
    // The look changes by the button's own actions, played by the menu's
    // updates (which wait while pictures the menu asked for still load).
    EXPECT_TRUE(vexo_test::WaitFor("the fullscreen button's look to follow the window mode",
                                   [&] { return on->Visibility.Get() == !before; }, [&] { frames(1); }));
}

// The main menu's sound slider, played with the mouse: the knob at full
// volume answers a grab on its half that overhangs the slider's end, a click
// at the left end mutes wherever the knob still covers that end, a quick
// drag past an end reaches that end, and a click elsewhere on the menu
// closes the open panel.
TEST_F(Application, TheVolumeKnobAnswersAllOverItsLeftEndMutesAndAClickElsewhereClosesThePanel)
{
    Game game;
    Profile::Instance().fullscreen = 0;
    game.Initialize();
    game_entry::PrepareWindow(game);
    ShowWindow(game.Handle(), SW_SHOWNORMAL);
    game.Pump();
    Profile::Instance().soundVolume = 255;
    game::services::ScreenSwitcher& switcher = *game.GetRoot()->GetService<game::services::ScreenSwitcher>();
    const auto frames = [&game](int count) {
        for (int frame = 0; frame < count; ++frame) {
            game.Pump();
            game.Update(1.0f / 60.0f);
            game.DrawFrame();
        }
    };
    frames(2);
    switcher.GetCurrentScreen()->FindNode("Default")->get_broadcast().broadcast(vexo::Atom("NextScreen"), false);
    ASSERT_TRUE(vexo_test::WaitFor(
        "the main menu's screen", [&] {
            auto* screen = dynamic_cast<game::Screen*>(switcher.GetCurrentScreen());
            return screen && dynamic_cast<MainMenuScreen*>(screen->GetBackend());
        },
        [&] { frames(1); }));
    auto& menu = dynamic_cast<game::Screen&>(*switcher.GetCurrentScreen());
    ASSERT_TRUE(vexo_test::WaitFor("the main menu to start with its pictures",
                                   [&] { return menu.IsStarted() && !game::IsPrecachePending(); },
                                   [&] { frames(1); }));
    vexo::lib3d::node::Node& root = *menu.FindNode("Default");
    const auto node = [&root](const char* name) {
        vexo::lib3d::node::Node* found = root.find_child(vexo::Atom(name), true);
        if (!found)
            throw vexo::Gluck("test", std::string("no node ") + name);
        return found;
    };
    vexo::lib3d::node::Node* knob = node("SoundSliderHead");
    vexo::lib3d::node::Node* slider = node("SoundSlider");
    vexo::lib3d::node::Node* panel = node("SoundVolume");
    vexo::lib3d::node::Node* muted = node("SoundMuted");
    auto button = menu.GetControls()->FindCheckButton(vexo::Atom("SoundButton"));
    ASSERT_TRUE(button);
    // A point of the menu (x right, y up) in the window's client area.
    const auto client = [&](float x, float y) {
        RECT area{};
        GetClientRect(game.Handle(), &area);
        const vexo::math::Rect<float> design = root.GetBounds();
        return POINT{static_cast<LONG>(std::lround(x * static_cast<float>(area.right) / design.width)),
                     static_cast<LONG>(std::lround((design.height - y) * static_cast<float>(area.bottom) / design.height))};
    };
    const auto move = [&](POINT at) {
        hooks::InjectMouseMove(game.Handle(), at.x, at.y);
        frames(1);
    };
    const auto button0 = [&](bool down) {
        hooks::InjectMouseButton(game.Handle(), 0, down);
        frames(1);
    };
    const auto click = [&](POINT at) {
        move(at);
        button0(true);
        button0(false);
    };
    const auto centre = [](vexo::lib3d::node::Node* of) {
        const vexo::math::Rect<float> g = of->get_global_bounds();
        return vexo::math::Vector2<float>(g.x + g.width * 0.5f, g.y + g.height * 0.5f);
    };

    // The buttons rise into their places first.
    const auto* place = button->GetNode()->FindPropertyAs<vexo::math::Vector2<float>>(vexo::Atom("LayoutedPos"));
    ASSERT_NE(place, nullptr);
    ASSERT_TRUE(vexo_test::WaitFor("the sound button to rise into its place",
                                   [&] { return button->GetNode()->Position.Get() == place->Get(); },
                                   [&] { frames(1); }));
    const vexo::math::Vector2<float> soundButton = centre(button->GetNode());
    click(client(soundButton.x, soundButton.y));
    ASSERT_TRUE(vexo_test::WaitFor("the sound panel to open", [&] { return panel->is_visible(); },
                                   [&] { frames(1); }));
    const vexo::math::Rect<float> groove = slider->get_global_bounds();
    const vexo::math::Rect<float> head = knob->get_global_bounds();
    ASSERT_NEAR(centre(knob).x, groove.x + groove.width, 1.0f) << "full volume: the knob at the right end";

    // Grabbed on its half beyond the slider's end, the knob keeps the volume
    // and follows the drag.
    move(client(centre(knob).x + head.width * 0.25f, centre(knob).y));
    button0(true);
    EXPECT_FLOAT_EQ(SoundManager::Instance().GetSoundVolume(), 1.0f) << "a grab alone changes nothing";
    move(client(groove.x + groove.width * 0.5f, centre(knob).y));
    button0(false);
    EXPECT_NEAR(SoundManager::Instance().GetSoundVolume(), 0.5f, 0.02f);
    EXPECT_NEAR(centre(knob).x, groove.x + groove.width * 0.5f, 2.0f);
    EXPECT_FALSE(muted->is_visible());

    // A click at the left end mutes wherever the knob at that end would
    // still cover the click; the knob goes to the end.
    for (const float along : {3.0f, head.width * 0.5f - 3.0f}) {
        click(client(groove.x + groove.width * 0.5f, centre(knob).y));
        ASSERT_GT(SoundManager::Instance().GetSoundVolume(), 0.0f);
        click(client(groove.x + along, centre(knob).y));
        EXPECT_EQ(SoundManager::Instance().GetSoundVolume(), 0.0f) << along << " px from the left end";
        EXPECT_NEAR(centre(knob).x, groove.x, 1.0f) << along;
        EXPECT_TRUE(muted->is_visible()) << along;
        EXPECT_EQ(Profile::Instance().soundVolume, 0) << along;
    }

    // A quick drag, the pointer's one move from the middle to far past an
    // end: along the track that end (mute or full); far above the track, past
    // an end, the volume stays where the grab left it.
    const float along = groove.y + groove.height * 0.5f;
    const struct {
        float x, y, volume;
        const char* what;
    } drags[] = {
        {groove.x * 0.5f, along, 0.0f, "far past the left end"},
        {(groove.x + groove.width + root.GetBounds().width) * 0.5f, along, 1.0f, "far past the right end"},
        {groove.x * 0.5f, along + groove.height * 3.0f, 0.5f, "past the left end, far above the track"},
    };
    for (const auto& drag : drags) {
        move(client(groove.x + groove.width * 0.5f, along));
        button0(true);
        move(client(drag.x, drag.y));
        button0(false);
        EXPECT_NEAR(SoundManager::Instance().GetSoundVolume(), drag.volume, 0.02f) << drag.what;
    }

    // A click on the menu away from the panel closes it, as its button does.
    ASSERT_TRUE(button->IsChecked());
    click(client(root.GetBounds().width * 0.78f, root.GetBounds().height * 0.65f));
    EXPECT_FALSE(button->IsChecked());
    EXPECT_TRUE(vexo_test::WaitFor("the sound panel to close", [&] { return !panel->is_visible(); },
                                   [&] { frames(1); }));
    EXPECT_EQ(switcher.GetCurrentEntry()->GetName(), "MainMenu") << "the click started nothing";
    Profile::Instance().SetSoundVolume(1.0f);
}

TEST_F(Application, AGameFileThatDoesNotReadStopsTheStartWithABadResource)
{
    vexo_test::TempFolder folder;
    std::filesystem::create_directories(folder.path() / "data");
    const std::string overlay = folder.path().string();
    // Another root element, and a malformed document; a value the game file
    // gives that its attribute does not take is named with its line.
    for (const char* text : {"<Flow Start=\"Title\"/>", "<Game><Window", "<Game\n  FontScaling=\"1,0\"/>"}) {
        std::ofstream(folder.path() / "data/tibbolumo.game", std::ios::trunc) << text;
        Game game([overlay] {
            return vexo::resource::PriorityProvider::Create(scene_app::FolderThenFiles(overlay), GamePackage());
        });
        try {
            game.Initialize();
            ADD_FAILURE() << "no error for " << text;
        } catch (const vexo::GluckBadResource& error) {
            // What the reader refused, at its line, where it said.
            const std::string said(text);
            const std::string refused =
                said.find("FontScaling") != std::string::npos
                    ? ": data/tibbolumo.game:2: <Game>: attribute FontScaling=\"1,0\" is not taken (no such "
                      "attribute, or a value of another kind)"
                : said.find("Flow") != std::string::npos ? ": data/tibbolumo.game:1: element <Flow> is not taken here"
                                                         : std::string();
            EXPECT_EQ(game_entry::FailureText(error), "In: TibboLumoApplication::DoInitialize\n"
                                                      "Description: Failed to load root game resource" +
                                                          refused +
                                                          "\n"
                                                          "Resource: data/tibbolumo.game\n")
                << text;
        }
    }
}

// A std::exception that escapes a frame (a library's, the standard
// library's) ends the run: the application unwound and its profile saved,
// the instance lock let go, one line on stderr, a box that names no
// resource and status 2.
TEST_F(Application, AStdExceptionThrownInAFrameEndsWithOneLineTheProfileSavedAndStatusTwo)
{
    struct Box {
        std::string text, caption;
    };
    std::vector<Box> boxes;
    hooks::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, UINT) {
        boxes.push_back({text, caption});
        return IDOK;
    });
    TibboLumoApplication::SetStepHook(&RecordStep);
    std::filesystem::remove(ProfilePath());
    const std::string line =
        "Description: vector::_M_range_check: __n (which is 7) >= this->size() (which is 7)\n";
    for (const char* commandLine : {"", "Starter"}) {
        SCOPED_TRACE(std::string("command line \"") + commandLine + "\"");
        boxes.clear();
        Steps().clear();
        std::vector<std::string> order;
        testing::internal::CaptureStderr();
        const int status = game_entry::RunReported(
            [&] {
                Game game;
                game.Initialize();
                game.throwAtUpdate = 3;
                game.Run();
                return 0;
            },
            [&] { order.push_back(Join(Steps())); }, commandLine);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 2);
        EXPECT_EQ(log, line);
        // Unwound before the lock is let go: the profile is saved then.
        ASSERT_EQ(order.size(), 1u);
        EXPECT_NE(order[0].find("ProfileSaved"), std::string::npos) << order[0];
        EXPECT_TRUE(std::filesystem::exists(ProfilePath()));
        if (std::string(commandLine) == "Starter") {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, line);
            EXPECT_EQ(boxes[0].caption, "catch(const std::exception &error)");
        }
        std::filesystem::remove(ProfilePath());
    }
}

} // namespace
