// The loading screen on the game's content: the bar empty when shown, full
// when nothing was queued, the share of the loaded pictures otherwise, on
// the way from the level selection to a level; and its golden picture at
// half way.
#include "sources/Game/Screens/LoadingScreen.h"

#include <gtest/gtest.h>

#include "screen_stage_support.h"
#include "vexo/lib3d/node/fragment_sprite.h"
#include "vexo/lib3d/node/root.h"

namespace {

using screentest::ScreenStage;

class LoadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(stage.Error(), "");
        stage.Start(screentest::TestFlow("LevelSelect"));
        loading = stage.root->GetFlow()->GetLoadingScreen("Loading")->GetKept().get();
        ASSERT_NE(loading, nullptr);
        fill = static_cast<vexo::lib3d::node::FragmentSprite*>(
            loading->FindNode("Default")->find_child(vexo::Atom("LoadingFill"), true));
        ASSERT_NE(fill, nullptr);
    }
    ~LoadingTest() override { game::SetPendingPrecacheSource(nullptr); }

    float Shown() const { return fill->Fragment.Get().width; }

    ScreenStage stage;
    game::LoadingScreen* loading = nullptr;
    vexo::lib3d::node::FragmentSprite* fill = nullptr;
};

TEST_F(LoadingTest, BarFillsWithTheShareOfLoadedPictures)
{
    EXPECT_EQ(fill->Fragment.Get(), (vexo::math::Rect<float>(0, 0, 0, 1))) << "empty when shown";
    // Nothing queued: full at the first update.
    int pending = 0;
    game::SetPendingPrecacheSource([&] { return pending; });
    loading->StartLoading();
    loading->Update(0.01f);
    EXPECT_FLOAT_EQ(Shown(), 1.0f);
    loading->FinishLoading();
    EXPECT_FLOAT_EQ(Shown(), 0.0f) << "empty again for the next time";

    // Two of eight pictures still wait: three quarters.
    pending = 8;
    loading->StartLoading();
    pending = 2;
    loading->Update(0.01f);
    EXPECT_FLOAT_EQ(Shown(), 0.75f);
    EXPECT_EQ(fill->Fragment.Get().height, 1.0f);
    pending = 0;
    loading->Update(0.01f);
    EXPECT_FLOAT_EQ(Shown(), 1.0f);
}

TEST_F(LoadingTest, ShownBetweenLevelSelectionAndGame)
{
    stage.Settle();
    ASSERT_EQ(stage.Entry(), "LevelSelect");
    int pending = 4;
    game::SetPendingPrecacheSource([&] { return pending; });
    stage.root->GetSwitcher().Exit("Game");
    ASSERT_TRUE(stage.WaitUntil([&] { return loading->IsLoading(); }));
    EXPECT_EQ(stage.root->GetSwitcher().GetLoadingScreen(), loading);
    EXPECT_EQ(stage.Entry(), "Game");
    pending = 1;
    stage.Frame(0.01f);
    EXPECT_FLOAT_EQ(Shown(), 0.75f);
    pending = 0;
    stage.Frame(0.01f);
    EXPECT_EQ(stage.root->GetSwitcher().GetLoadingScreen(), nullptr) << "done once nothing waits";
    EXPECT_FLOAT_EQ(Shown(), 0.0f);
}

TEST_F(LoadingTest, GoldenPictureAtHalfWay)
{
    loading->GetBackend()->OnActivate();
    static_cast<LoadingScreen*>(loading->GetBackend())->SetProgress(50.0f);
    EXPECT_FLOAT_EQ(Shown(), 0.5f);
    EXPECT_EQ(render_support::CompareGolden(stage.Draw(loading), "../sources/screens/loading", 6), "");
}

} // namespace
