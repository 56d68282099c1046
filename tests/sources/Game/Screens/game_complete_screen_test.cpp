// The completion screen on the game's content: "AnimRoot" from the second
// update on, the way out by a tap or the back key, and its golden picture.
#include "sources/Game/Screens/GameCompleteScreen.h"

#include <gtest/gtest.h>

#include "game/src/controls/button.h"
#include "screen_stage_support.h"
#include "sources/Game/Services/HotkeyManager.h"
#include "vexo/gluck.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"

namespace {

using screentest::ScreenStage;

class GameCompleteTest : public ::testing::Test {
protected:
    void Open()
    {
        ASSERT_EQ(stage.Error(), "");
        stage.Start(screentest::TestFlow("GameComplete"));
        screen = stage.Backend<GameCompleteScreen>();
        ASSERT_NE(screen, nullptr);
    }

    ScreenStage stage;
    GameCompleteScreen* screen = nullptr;
};

TEST_F(GameCompleteTest, AnimationRootShowsAtTheSecondUpdate)
{
    Open();
    EXPECT_FALSE(stage.Find("AnimRoot")->Visibility.Get()) << "hidden in the scene";
    // The screen updates once its pictures are in; its first update, 1 ms
    // long, leaves the root hidden, the second shows it.
    ASSERT_TRUE(stage.WaitUntil([] { return !game::IsPrecachePending(); }));
    EXPECT_EQ(screen->GetTimer(), -0.001f);
    stage.Frame(0.001f);
    EXPECT_EQ(screen->GetTimer(), 0.0f);
    EXPECT_FALSE(stage.Find("AnimRoot")->Visibility.Get());
    stage.Frame(0.001f);
    EXPECT_TRUE(stage.Find("AnimRoot")->Visibility.Get());
}

TEST_F(GameCompleteTest, TapOrBackKeyLeaveByExit)
{
    Open();
    stage.Settle();
    screen->FindControl(vexo::Atom("FullscreenButton"))->clickSignal.Emit(nullptr, nullptr);
    stage.Frame(0.01f);
    EXPECT_EQ(stage.Entry(), "MainMenu");

    stage.root->GetSwitcher().Exit("GameComplete");
    stage.Frame(0.01f);
    ASSERT_EQ(stage.Entry(), "GameComplete");
    EXPECT_TRUE(HotkeyManager::Instance().EmitBack());
    stage.Frame(0.01f);
    EXPECT_EQ(stage.Entry(), "MainMenu");
}

// A scene whose animation root was renamed: the screen is refused as it
// becomes current, naming its scene file and the node (it once ended the
// game by a signal at its first update).
TEST_F(GameCompleteTest, ASceneWithoutItsAnimationRootIsRefusedNamingTheFileAndTheNode)
{
    ASSERT_EQ(stage.Error(), "");
    const vexo::filesystem::String path("data/screens/complete.scene");
    auto resource = vexo::resource::Manager::CreateResource(path);
    ASSERT_NE(resource, nullptr);
    std::string scene(static_cast<std::size_t>(resource->GetSize()), '\0');
    resource->Read(scene.data(), static_cast<std::int32_t>(scene.size()));
    const std::size_t at = scene.find("Name=\"AnimRoot\"");
    ASSERT_NE(at, std::string::npos);
    stage.Add(path.str(), scene.replace(at, 15, "Name=\"AnimRot\""));
    try {
        stage.Start(screentest::TestFlow("GameComplete"));
        stage.WaitUntil([] { return false; });
        FAIL() << "the screen was not refused";
    } catch (const vexo::GluckBadResource& error) {
        EXPECT_EQ(error.resource.str(), "data/screens/complete.scene");
        EXPECT_EQ(error.description, "data/screens/complete.scene: no node \"AnimRoot\", which GameCompleteScreen "
                                     "needs: without it the screen never shows what it holds");
    }
}

TEST_F(GameCompleteTest, GoldenPicture)
{
    Open();
    stage.Settle();
    EXPECT_EQ(render_support::CompareGolden(stage.Draw(), "../sources/screens/complete", 6), "");
}

} // namespace
