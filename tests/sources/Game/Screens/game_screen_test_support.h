#pragma once
// The game as it runs, for the tests of its game screen and windows: the
// game's application over the data package the build made, on a 1024 x 768
// window under Xvfb with only injected input, frames of 1/60 s, the random
// generator seeded with 1, the profile in a fresh user folder, and every
// exit the screens raise recorded.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/src/game_definition.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/services/screen_switcher.h"
#include "game/src/window_manager.h"
#include "game/src/windows/window_base.h"
#include "platform/win32/user.h"
#include "platform/win32/user_test_hooks.h"
#include "sources/Game/Screens/GameScreen.h"
#include "sources/Game/Services/LevelManager.h"
#include "sources/Game/Services/Profile.h"
#include "sources/Game/Screens/MenuScreen.h"
#include "sources/Game/TibboLumoApplication.h"
#include "tests/support/data_package.h"
#include "tests/support/game_app.h"
#include "tests/support/probe_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"
#include "vexo/random.h"

namespace gamescreentest {

inline std::vector<std::string>& Exits()
{
    static std::vector<std::string> exits;
    return exits;
}

inline void RecordExit(const std::string& name)
{
    Exits().push_back(name);
}

inline void SeedOnStart(const char* step)
{
    if (std::string(step) == "RandomSeeded")
        vexo::SeedRand(1);
}

// The game started on its game screen (its flow starts on the splash).
using Game = test_support::GameApp;

class Stage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_DATA_HOME", m_data.path().c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", vexo_test::ProcessRuntimeFolder().c_str(), 1);
        std::filesystem::permissions(vexo_test::ProcessRuntimeFolder(), std::filesystem::perms::owner_all);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        test_support::UseInjectedInputOnly(IDOK);
        GameScreen::ResetModuleState();
        Exits().clear();
        SetExitObserver(&RecordExit);
        TibboLumoApplication::SetStepHook(&SeedOnStart);
    }
    void TearDown() override
    {
        game.reset();
        SetExitObserver(nullptr);
        TibboLumoApplication::SetStepHook(nullptr);
        GameScreen::SetDueProviderQuery(nullptr);
        GameScreen::ResetModuleState();
        platform::win32_test::SetMessageBoxHandler(nullptr);
    }

    // Makes the game, then (level > 0) chooses that level, starts the game
    // and runs frames until the game screen has started its level.
    void Start(int level = 0, const std::function<void()>& beforeStart = nullptr)
    {
        game = std::make_unique<Game>("TibboLumo", "TibboLumo", 1024, 768, &test_support::GameResources);
        // The profile's catalogue as a fresh start has it, read through the
        // game's resources: an earlier test of the program may have given
        // the process-wide profile a catalogue of its own.
        Profile::Instance().levels = LevelManager();
        if (level > 0)
            GameScreen::currentLevel = &LevelManager::Instance().GetLevelProfile(level);
        if (beforeStart)
            beforeStart();
        ShowWindow(game->Handle(), SW_SHOWNORMAL);
        game->Initialize();
        ASSERT_TRUE(vexo_test::WaitFor("the game screen to start its level",
                                       [this] { return Screen() && Screen()->IsStarted(); }, [this] { Frames(1); }));
    }

    // Frames of 1/60 s, walked as for drawing with nothing filled or
    // presented: these tests read the screens, windows and texts, not the
    // picture, which would cost most of each frame under a software renderer.
    void Frames(int count)
    {
        for (int frame = 0; frame < count; ++frame) {
            test_support::DispatchMessages();
            game->Update(1.0f / 60.0f);
            game->WalkFrame();
        }
    }

    game::BaseScreen* BaseScreen() const
    {
        return game && game->GetRoot() ? game->GetRoot()->GetSwitcher().GetCurrentScreen() : nullptr;
    }
    GameScreen* Screen() const
    {
        game::BaseScreen* screen = BaseScreen();
        return screen ? dynamic_cast<GameScreen*>(screen->GetBackend()) : nullptr;
    }
    // The open window of that name over the current screen, or null.
    template <class T = game::windows::WindowBase>
    T* Window(const std::string& name) const
    {
        game::BaseScreen* screen = BaseScreen();
        if (!screen || !screen->GetWindowManager())
            return nullptr;
        for (const auto& window : screen->GetWindowManager()->GetOpenWindows())
            if (window->GetName().GetName() == name)
                return dynamic_cast<T*>(window.get());
        return nullptr;
    }
    // Frames until the window has appeared (its show starts once its
    // pictures are drawn); null, with the failure reported, when it does not.
    template <class T>
    T* WaitForWindow(const std::string& name)
    {
        T* shown = nullptr;
        EXPECT_TRUE(vexo_test::WaitFor(
            "the window " + name + " to appear",
            [&] {
                T* window = Window<T>(name);
                shown = window && window->HasAppeared() ? window : nullptr;
                return shown != nullptr;
            },
            [this] { Frames(1); }));
        return shown;
    }
    // Frames until the condition holds; false, with the failure reported,
    // when it does not.
    template <class Done>
    bool FramesUntil(const std::string& condition, Done done)
    {
        const ::testing::AssertionResult result = vexo_test::WaitFor(condition, done, [this] { Frames(1); });
        EXPECT_TRUE(result);
        return result;
    }

    std::unique_ptr<Game> game;

private:
    vexo_test::TempFolder m_data;
};

} // namespace gamescreentest
