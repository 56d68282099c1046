// The QR-code window over the level selection: it opens from
// "ButtonQRCode", its platform buttons only report, and back closes it once
// after its hide animation, leaving the level selection as it was; the back
// key (Escape) closes it as its back button does, and only then leaves the
// level selection.
#include <gtest/gtest.h>

#include "game/src/controls/scroll.h"
#include "game/src/window_manager.h"
#include "../Screens/menu_stage.h"
#include "sources/Game/Screens/GameScreen.h"
#include "sources/Game/Services/HotkeyManager.h"
#include "sources/Game/Services/LevelManager.h"
#include "sources/Game/Services/Profile.h"
#include "sources/Game/Windows/QRCodeWindow.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/text.h"

namespace {

class QRCode : public testing::Test {
protected:
    void SetUp() override
    {
        GameScreen::ResetModuleState();
        GameScreen::lastPlayedLevel = 7;
        Profile::Instance().SetSaveOnDestroy(false);
        std::vector<std::string> names;
        for (int i = 1; i <= 12; ++i)
            names.push_back("level" + std::to_string(i));
        LevelManager& levels = (Profile::Instance().levels = LevelManager(names));
        for (int i = 1; i <= 12; ++i)
            levels.GetLevelProfile(i).levelType = 0;
        stage.Start(menutest::FlowStartingAt("data/screens/levelselect.screen"));
        stage.Run(1.5f);
    }
    void TearDown() override { GameScreen::ResetModuleState(); }

    const std::vector<std::shared_ptr<game::windows::WindowBase>>& Open()
    {
        return stage.Screen().GetWindowManager()->GetOpenWindows();
    }
    QRCodeWindow& Window() { return dynamic_cast<QRCodeWindow&>(*Open().at(0)); }
    void Press(const char* name)
    {
        auto button = Window().GetControlCollection()->FindButton(vexo::Atom(name));
        ASSERT_TRUE(button) << name;
        button->clickSignal(button.get(), nullptr);
    }
    int Page()
    {
        return dynamic_cast<game::controls::PageScroll&>(
                   *stage.Screen().GetControls()->FindControl(vexo::Atom("scroll")))
            .GetCurrentPage();
    }

    menutest::MenuStage stage;
};

TEST_F(QRCode, OpensShowsAndItsPlatformButtonsOnlyReport)
{
    ASSERT_TRUE(Open().empty());
    stage.Click("ButtonQRCode");
    ASSERT_EQ(Open().size(), 1u);
    ASSERT_TRUE(stage.WaitForPictures());
    stage.Run(0.5f);
    EXPECT_TRUE(Window().HasAppeared());
    // The layouted nodes carry their place.
    EXPECT_NE(Window().GetNode("QRCodePanel").FindProperty(vexo::Atom("LayoutedPos")), nullptr);
    for (const auto& [button, platform] : {std::pair{"AndroidButton", "Android"}, std::pair{"iOSButton", "iOS"},
                                           std::pair{"Win8Button", "Win8"}, std::pair{"WP8Button", "WP8"}}) {
        Press(button);
        EXPECT_EQ(Window().GetLastPlatform(), platform);
    }
    EXPECT_EQ(Open().size(), 1u);
}

// No store opens from this computer: a platform button says where it opens
// (the player would otherwise see the button darken and nothing more), for
// a moment.
TEST_F(QRCode, APlatformButtonTellsThatTheStoreOpensOnThePhone)
{
    stage.Click("ButtonQRCode");
    ASSERT_TRUE(stage.WaitForPictures());
    stage.Run(0.5f);
    auto& notice = dynamic_cast<vexo::lib3d::node::Text&>(Window().GetNode("StoreNotice"));
    EXPECT_FALSE(notice.Visibility.Get());
    for (const char* button : {"AndroidButton", "iOSButton", "Win8Button", "WP8Button"}) {
        Press(button);
        stage.Run(0.5f);
        EXPECT_TRUE(notice.Visibility.Get()) << button;
        EXPECT_EQ(notice.get_text(), L"Scan the code with your phone: its store opens there") << button;
        stage.Run(4.0f);
        EXPECT_FALSE(notice.Visibility.Get()) << button << ": the notice fades away by itself";
    }
}

TEST_F(QRCode, TwoBackPressesDuringTheHideCloseTheWindowOnce)
{
    const int page = Page();
    ASSERT_EQ(page, 1);
    stage.Click("ButtonQRCode");
    ASSERT_TRUE(stage.WaitForPictures());
    stage.Run(0.5f);
    int hides = 0;
    Window().GetDefaultRoot()->get_broadcast().subscribe(vexo::Atom("Hide"), [&hides] { ++hides; });
    Press("BackButton");
    stage.Frame();
    Press("BackButton");
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(Open().size(), 1u);
    stage.Run(1.0f);
    EXPECT_TRUE(Open().empty());
    EXPECT_EQ(Page(), page);
    EXPECT_EQ(stage.Entry(), "Here");
}

TEST_F(QRCode, TheBackKeyClosesTheWindowAndOnlyThenLeavesTheLevelSelection)
{
    const int page = Page();
    stage.Click("ButtonQRCode");
    ASSERT_TRUE(stage.WaitForPictures());
    int hides = 0;
    Window().GetDefaultRoot()->get_broadcast().subscribe(vexo::Atom("Hide"), [&hides] { ++hides; });
    EXPECT_TRUE(HotkeyManager::Instance().EmitBack()) << "the open window takes the key";
    stage.Frame();
    EXPECT_TRUE(HotkeyManager::Instance().EmitBack()) << "a key during the hide is taken and ignored";
    EXPECT_EQ(hides, 1);
    for (int frame = 0; frame < 600 && !Open().empty(); ++frame)
        stage.Frame();
    EXPECT_TRUE(Open().empty()) << "the window closed after its hide";
    EXPECT_EQ(stage.Entry(), "Here") << "still on the level selection";
    EXPECT_EQ(Page(), page);
    // With no window open the key is the screen's own back again.
    EXPECT_TRUE(HotkeyManager::Instance().EmitBack());
    stage.Run(5.0f, 1.0f / 60.0f, true);
    EXPECT_EQ(stage.Entry(), "Exit:Menu");
}

} // namespace
