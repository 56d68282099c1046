// The game screen on the game's own content: pausing by the back key and
// Escape, a pause asked for while restarting, the restart after the heads-up
// display's hide, the background copy of Leave, BindButton's error, the
// advertisement branch, a first start without a chosen level and the touch
// area that costs no draw.
#include "sources/Game/Screens/GameScreen.h"

#include <cmath>
#include <functional>
#include <vector>

#include "game_screen_test_support.h"
#include "sources/Game/Services/AppProfile.h"
#include "sources/Game/Services/HotkeyManager.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDecorations.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/Windows/PauseWindow.h"
#include "sources/Game/Services/SoundManager.h"
#include "platform/d3d9/test_hooks.h"
#include "tests/support/level_site.h"
#include "vexo/gluck.h"
#include "vexo/input/event_bus.h"
#include "vexo/input/event_bus.h"
#include "vexo/lib3d/hard/directx8/creator.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/mp/node/emitter.h"

namespace {

using gamescreentest::Exits;
using GameScreenTest = gamescreentest::Stage;

TEST_F(GameScreenTest, WithoutAChosenLevelTheFirstOnePlays)
{
    Start();
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(GameScreen::lastPlayedLevel, 1);
    ASSERT_NE(Screen()->GetLevel(), nullptr);
    EXPECT_EQ(Screen()->GetLevel()->GetNumber(), 1);
}

TEST_F(GameScreenTest, TheBackKeyPausesAtTheNextPumpAndASecondOneResumes)
{
    Start(2);
    GameScreen& screen = *Screen();
    SoundManager& sound = SoundManager::Instance();
    const int suspended = sound.GetSuspendCount();

    EXPECT_TRUE(HotkeyManager::Instance().EmitBack()); // handled
    EXPECT_FALSE(screen.IsPaused());                   // posted
    Frames(1);
    EXPECT_TRUE(screen.IsPaused());
    ASSERT_NE(screen.GetPauseWindow(), nullptr);
    EXPECT_NE(Window("PauseWindow"), nullptr);
    EXPECT_EQ(sound.GetSuspendCount(), suspended + 1);
    EXPECT_TRUE(BaseScreen()->FindNode("Default")->get_animations().is_paused());
    // Pausing again changes nothing: one suspension per real change.
    screen.SetPaused(true);
    EXPECT_EQ(sound.GetSuspendCount(), suspended + 1);

    EXPECT_TRUE(HotkeyManager::Instance().EmitBack());
    EXPECT_EQ(screen.GetPauseWindow(), nullptr); // forgotten at once
    Frames(1);
    // The level runs again while the window still hides.
    EXPECT_FALSE(screen.IsPaused());
    EXPECT_NE(Window("PauseWindow"), nullptr);
    EXPECT_EQ(sound.GetSuspendCount(), suspended);
    // The hide ends once its pictures are drawn (a loaded machine may take
    // longer than its second).
    FramesUntil("the pause window's hide to end", [this] { return Window("PauseWindow") == nullptr; });
    screen.SetPaused(false);
    EXPECT_EQ(sound.GetSuspendCount(), suspended);
    EXPECT_TRUE(Exits().empty());
}

TEST_F(GameScreenTest, EscapeIsTheBackKeyOnTheDesktop)
{
    Start(2);
    vexo::input::GenericEvent event;
    event.device = "Keyboard";
    event.kind = vexo::input::GenericEvent::Pressed;
    event.key = "Esc";
    vexo::input::EventBus<vexo::input::GenericEvent>::Instance().Push(event);
    vexo::input::Manager::Dispatch();
    Frames(1);
    EXPECT_TRUE(Screen()->IsPaused());
    EXPECT_NE(Window("PauseWindow"), nullptr);
}

TEST_F(GameScreenTest, APausedLevelGetsNoFrameTime)
{
    Start(1);
    GameScreen& screen = *Screen();
    Level& level = *screen.GetLevel();
    screen.SetPaused(true);
    const bool started = level.IsStarted();
    const float idle = level.GetIdleTime();
    screen.Update(100.0f);
    EXPECT_EQ(level.IsStarted(), started);
    EXPECT_EQ(level.GetIdleTime(), idle);
    EXPECT_FALSE(level.IsFinished());
}

// A paused level stands still behind its window: besides the heads-up
// display's, the field's and the background's animations (the candies'
// glints) pause, and every particle emitter of the screen (the background's
// own, which advance by themselves) is held; resumed, they all go on.
TEST_F(GameScreenTest, APausedLevelStandsStillAndGoesOnOnceResumed)
{
    Start(1);
    GameScreen& screen = *Screen();
    std::vector<mp::node::Emitter*> emitters;
    const std::function<void(vexo::lib3d::node::Node&)> collect = [&](vexo::lib3d::node::Node& node) {
        if (auto* emitter = dynamic_cast<mp::node::Emitter*>(&node))
            emitters.push_back(emitter);
        for (vexo::lib3d::node::Node* child : node.get_children())
            collect(*child);
    };
    for (const char* layer : {"GameField", "Background", "Default"})
        if (vexo::lib3d::node::Node* root = BaseScreen()->FindNode(layer))
            collect(*root);
    ASSERT_FALSE(emitters.empty()) << "the level's background particles";
    for (mp::node::Emitter* emitter : emitters)
        EXPECT_TRUE(emitter->IsRegistered());

    screen.SetPaused(true);
    for (const char* layer : {"GameField", "Background", "Default"}) {
        SCOPED_TRACE(layer);
        ASSERT_NE(BaseScreen()->FindNode(layer), nullptr);
        EXPECT_TRUE(BaseScreen()->FindNode(layer)->get_animations().is_paused());
    }
    for (mp::node::Emitter* emitter : emitters)
        EXPECT_FALSE(emitter->IsRegistered()) << "an emitter went on while the level was paused";

    screen.SetPaused(false);
    for (const char* layer : {"GameField", "Background", "Default"})
        EXPECT_FALSE(BaseScreen()->FindNode(layer)->get_animations().is_paused()) << layer;
    for (mp::node::Emitter* emitter : emitters)
        EXPECT_TRUE(emitter->IsRegistered()) << "an emitter stayed held once the level was resumed";
}

TEST_F(GameScreenTest, RestartWaitsForTheHeadsUpDisplaysHide)
{
    Start(2);
    GameScreen* screen = Screen();
    screen->OnRestartButton();
    EXPECT_TRUE(screen->IsLeaving());
    Frames(3);
    EXPECT_TRUE(Exits().empty()); // the display still hides
    FramesUntil("an exit after the display's hide", [] { return !Exits().empty(); });
    EXPECT_EQ(Exits(), std::vector<std::string>{"Restart"});
    // The same level plays again on a new game screen.
    ASSERT_TRUE(FramesUntil("a new game screen to start",
                            [&] { return Screen() && Screen() != screen && Screen()->IsStarted(); }));
    EXPECT_EQ(Screen()->GetLevel()->GetNumber(), 2);
    EXPECT_FALSE(Screen()->IsPaused());
}

TEST_F(GameScreenTest, APauseAskedForWhileRestartingOpensOnTheNextGameScreen)
{
    Start(2);
    GameScreen* screen = Screen();
    screen->OnRestartButton();
    HotkeyManager::Instance().EmitBack();
    Frames(1);
    EXPECT_FALSE(screen->IsPaused());
    EXPECT_EQ(Window("PauseWindow"), nullptr);
    EXPECT_TRUE(GameScreen::pendingPause);
    ASSERT_TRUE(FramesUntil("a new game screen to start",
                            [&] { return Screen() && Screen() != screen && Screen()->IsStarted(); }));
    EXPECT_TRUE(Screen()->IsPaused());
    EXPECT_NE(Screen()->GetPauseWindow(), nullptr);
    EXPECT_FALSE(GameScreen::pendingPause);
}

TEST_F(GameScreenTest, LeavingWithAPictureFadesACopyOfTheBackgroundIn)
{
    Start(2);
    GameScreen& screen = *Screen();
    vexo::lib3d::node::Sprite* background = screen.GetLevel()->GetDecorations().GetPicture();
    ASSERT_NE(background, nullptr);
    vexo::lib3d::node::Node* parent = background->get_parent();
    const std::size_t children = parent->get_children().size();

    screen.Leave(std::string());
    EXPECT_EQ(parent->get_children().size(), children);

    screen.Leave("data/menu/back");
    ASSERT_EQ(parent->get_children().size(), children + 1);
    vexo::lib3d::node::Node* copy = parent->get_children().back();
    EXPECT_NE(copy, background);
    EXPECT_FLOAT_EQ(copy->Z.Get(), background->Z.Get() - 0.1f);
    EXPECT_FLOAT_EQ(copy->Opacity.Get(), 0.0f);
    Frames(15); // a quarter second
    EXPECT_GT(copy->Opacity.Get(), 0.2f);
    EXPECT_LT(copy->Opacity.Get(), 0.8f);
    Frames(25);
    EXPECT_FLOAT_EQ(copy->Opacity.Get(), 1.0f);
}

// The touch area is a plane over the whole screen at opacity 0: it takes
// taps and shows nothing, so drawing it would cost a full-window pass for no
// pixel. One frame drawn with it and one without it make the same draws.
TEST_F(GameScreenTest, TheInvisibleTouchAreaCostsNoDraw)
{
    Start(2);
    vexo::lib3d::node::Node* area = BaseScreen()->FindNode("Default")->find_child(vexo::Atom("TouchArea"), true);
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->Visibility.Get());
    ASSERT_FLOAT_EQ(area->get_global_opacity(), 0.0f);
    const auto& hardwares = vexo::lib3d::hard::directx8::Creator::get_hardwares();
    ASSERT_FALSE(hardwares.empty());
    IDirect3DDevice9* device = hardwares.front()->get_device();
    const auto drawsOfOneFrame = [&] {
        platform::d3d9_test::ResetCounters(device);
        game->DrawFrame();
        return platform::d3d9_test::GetCounters(device).draws;
    };
    const unsigned long with = drawsOfOneFrame();
    area->Visibility.Set(false);
    const unsigned long without = drawsOfOneFrame();
    area->Visibility.Set(true);
    EXPECT_GT(with, 0u);
    EXPECT_EQ(with, without);
}

TEST_F(GameScreenTest, AnExitWithoutTheHideAnimationIsRaisedAtOnce)
{
    Start(2);
    bool hidden = false;
    BaseScreen()->FindNode("Default")->get_broadcast().subscribe(vexo::Atom("Hide"), [&hidden] { hidden = true; });
    Screen()->HideAndExit("Menu", false);
    EXPECT_EQ(Exits(), std::vector<std::string>{"Menu"});
    EXPECT_FALSE(hidden);
}

TEST_F(GameScreenTest, BindingAMissingButtonFailsWithItsName)
{
    Start(2);
    GameScreen other;
    leveltest::LevelSite site(1024, 768);
    other.SetSite(&site);
    try {
        other.BindButton(vexo::Atom("PauseButton"), &GameScreen::OnPauseButton);
        FAIL() << "no error";
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.place, "GameScreen::BindButton");
        EXPECT_EQ(error.description, "Unable to find key PauseButton");
    }
}

} // namespace
