// The level selection over the game's own screen data: pages and fillers,
// the start page, the page dots and arrows, the zoom into a level and the
// exit "Game", the fly-in and back, locked levels and the unlock cheat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/src/controls/button.h"
#include "game/src/controls/scroll.h"
#include "menu_stage.h"
#include "sources/Game/Screens/AdditionalScrollGUI.h"
#include "sources/Game/Screens/GameScreen.h"
#include "sources/Game/Screens/LevelButton.h"
#include "sources/Game/Screens/LevelSelectScreen.h"
#include "sources/Game/Services/Analytics.h"
#include "sources/Game/Services/CheatsListener.h"
#include "sources/Game/Services/LevelManager.h"
#include "sources/Game/Services/Profile.h"
#include "sources/Game/Services/SizeManager.h"
#include "tests/support/wait.h"
#include "vexo/lib3d/node/layout/stack_panel.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/lib3d/node/void.h"
#include "vexo/random.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"

namespace {

using vexo::lib3d::node::Node;
using Vec2 = vexo::math::Vector2<float>;

class RecordingAnalytics : public AnalyticsBackend {
public:
    void SendEvent(const std::string& event, const Analytics::Parameters&) override { events.push_back(event); }
    std::vector<std::string> events;
};

// A catalogue of `count` day levels; the first `unlocked` are open.
void MakeCatalogue(int count, int unlocked = 1)
{
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back("level" + std::to_string(i));
    LevelManager levels(names);
    LevelManager& live = (Profile::Instance().levels = levels);
    for (int i = 1; i <= count; ++i) {
        LevelProfile& record = live.GetLevelProfile(i);
        record.levelType = 0;
        record.locked = i <= unlocked ? 0 : 1;
    }
}

class LevelSelect : public testing::Test {
protected:
    void SetUp() override
    {
        GameScreen::ResetModuleState();
        Profile::Instance().SetSaveOnDestroy(false);
        savedLevels.emplace(Profile::Instance().levels);
    }
    // The game's own catalogue again for the tests after these (they start
    // levels the made-up catalogues do not have).
    void TearDown() override
    {
        GameScreen::ResetModuleState();
        Profile::Instance().levels = *savedLevels;
    }
    std::optional<LevelManager> savedLevels;

    LevelSelectScreen& Open(int levels, int unlocked = 1)
    {
        MakeCatalogue(levels, unlocked);
        stage.Start(menutest::FlowStartingAt("data/screens/levelselect.screen"));
        return Started();
    }
    // Frames until the screen has had its first update (it waits while its
    // pictures are precached).
    LevelSelectScreen& Started(float dt = 1.0f / 60.0f)
    {
        LevelSelectScreen& screen = stage.Backend<LevelSelectScreen>();
        EXPECT_TRUE(vexo_test::WaitFor("the level buttons", [&screen] { return !screen.GetButtons().empty(); },
                                       [this, dt] { stage.Frame(dt); }));
        return screen;
    }
    game::controls::PageScroll& Scroll()
    {
        return dynamic_cast<game::controls::PageScroll&>(
            *stage.Screen().GetControls()->FindControl(vexo::Atom("scroll")));
    }
    // The pages under "ScrollTarget": page -> rows -> children.
    std::vector<std::vector<std::vector<Node*>>> Pages()
    {
        std::vector<std::vector<std::vector<Node*>>> pages;
        Node& stack = *stage.Get("ScrollTarget").get_children().at(0);
        for (Node* margins : stack.get_children()) {
            std::vector<std::vector<Node*>> rows;
            for (Node* row : margins->get_children().at(0)->get_children())
                rows.push_back(row->get_children());
            pages.push_back(rows);
        }
        return pages;
    }
    // The level button control of the level.
    game::controls::Control* ButtonOf(LevelSelectScreen& screen, int number)
    {
        for (const auto& [control, record] : screen.GetButtons())
            if (record->number == number)
                return const_cast<game::controls::Control*>(control);
        return nullptr;
    }
    // Runs until the buttons have flown in.
    void Settle(LevelSelectScreen& screen)
    {
        ASSERT_TRUE(vexo_test::WaitFor("the buttons to fly in", [&screen] { return !screen.IsBusy(); },
                                       [this] { stage.Frame(0.05f); }));
    }

    menutest::MenuStage stage;
};

TEST(LevelSelectPages, CountsAndStartPages)
{
    EXPECT_EQ(LevelSelectScreen::CountPages(13, 2, 3), 3);
    EXPECT_EQ(LevelSelectScreen::CountPages(12, 2, 3), 2);
    EXPECT_EQ(LevelSelectScreen::CountPages(6, 2, 3), 1);
    EXPECT_EQ(LevelSelectScreen::StartPage(7, 2, 3), 1);
    EXPECT_EQ(LevelSelectScreen::StartPage(6, 2, 3), 0);
    EXPECT_EQ(LevelSelectScreen::StartPage(0, 2, 3), 0); // toward zero, not -1
}

TEST(LevelSelectZoom, ButtonFillsTheCameraWidthAndIsCentred)
{
    const LevelSelectScreen::Zoom zoom = LevelSelectScreen::ComputeZoom(1024, 768, 128, Vec2(300, 200));
    EXPECT_FLOAT_EQ(zoom.zoom, 8.0f);
    EXPECT_FLOAT_EQ(zoom.position.x, -1888.0f);
    EXPECT_FLOAT_EQ(zoom.position.y, -1216.0f);
}

TEST_F(LevelSelect, ThirteenLevelsEndWithAFillerOfWeightTwo)
{
    LevelSelectScreen& screen = Open(13);
    EXPECT_EQ(screen.GetPageCount(), 3);
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].size(), 2u);
    EXPECT_EQ(pages[1].size(), 2u);
    ASSERT_EQ(pages[2].size(), 1u); // no further row on the last page
    ASSERT_EQ(pages[2][0].size(), 2u);
    EXPECT_NE(dynamic_cast<LevelButton*>(pages[2][0][0]), nullptr);
    auto* filler = dynamic_cast<vexo::lib3d::node::Void*>(pages[2][0][1]);
    ASSERT_NE(filler, nullptr);
    auto* weight = dynamic_cast<vexo::lib3d::node::layout::StackProperties*>(filler->get_layout_properties());
    ASSERT_NE(weight, nullptr);
    EXPECT_FLOAT_EQ(weight->Weight, 2.0f);
    EXPECT_EQ(screen.GetButtons().size(), 13u);
    // Every button is a level button (copies of the first one).
    for (const auto& [control, record] : screen.GetButtons())
        EXPECT_NE(dynamic_cast<LevelButton*>(control->GetNode()), nullptr) << record->number;
}

TEST_F(LevelSelect, TwelveLevelsFillTwoPagesWithoutFiller)
{
    LevelSelectScreen& screen = Open(12);
    EXPECT_EQ(screen.GetPageCount(), 2);
    for (const auto& page : Pages()) {
        ASSERT_EQ(page.size(), 2u);
        for (const auto& row : page) {
            ASSERT_EQ(row.size(), 3u);
            for (Node* node : row)
                EXPECT_NE(dynamic_cast<LevelButton*>(node), nullptr);
        }
    }
    // Two dots: "Dot" and one copy, each with its button "dot".
    ASSERT_EQ(screen.GetScrollGui()->GetDots().size(), 2u);
    EXPECT_EQ(screen.GetScrollGui()->GetDots()[0]->Name.Get(), vexo::Atom("Dot"));
}

TEST_F(LevelSelect, OnePageHidesTheDotsAndArrowsDoNothing)
{
    LevelSelectScreen& screen = Open(5);
    EXPECT_EQ(screen.GetPageCount(), 1);
    EXPECT_TRUE(screen.GetScrollGui()->GetDots().empty());
    EXPECT_FALSE(stage.Get("Dot").Visibility.Get());
    EXPECT_FALSE(stage.Get("DotActive").Visibility.Get());
    // Arrows that lead nowhere do not show.
    EXPECT_FALSE(stage.Get("ButtonLeft").Visibility.Get());
    EXPECT_FALSE(stage.Get("ButtonRight").Visibility.Get());
    stage.Click("ButtonRight");
    stage.Click("ButtonLeft");
    EXPECT_EQ(Scroll().GetCurrentPage(), 0);
}

TEST_F(LevelSelect, TheLastPlayedLevelsPageComesFirst)
{
    GameScreen::lastPlayedLevel = 7;
    LevelSelectScreen& screen = Open(13);
    EXPECT_EQ(Scroll().GetCurrentPage(), 1);
    EXPECT_EQ(screen.GetCurrentPage(), 1);
    EXPECT_EQ(stage.Get("DotActive").get_link("Place"), screen.GetScrollGui()->GetDots()[1]);
    // A page between others: both arrows lead somewhere.
    ASSERT_GT(screen.GetPageCount(), 2);
    EXPECT_TRUE(stage.Get("ButtonLeft").Visibility.Get());
    EXPECT_TRUE(stage.Get("ButtonRight").Visibility.Get());
}

TEST_F(LevelSelect, DotsAndArrowsMoveBetweenPages)
{
    LevelSelectScreen& screen = Open(12);
    AdditionalScrollGUI& dots = *screen.GetScrollGui();
    Node& active = stage.Get("DotActive");
    // Placed on the first dot, under "DotPlaces", just in front of it.
    EXPECT_EQ(active.get_parent(), &stage.Get("DotPlaces"));
    EXPECT_EQ(active.get_parent()->get_children().back(), &active);
    EXPECT_FLOAT_EQ(active.Z.Get(), dots.GetDots()[0]->Z.Get() - 0.1f);

    // The first page: the left arrow does nothing, and does not show.
    EXPECT_FALSE(stage.Get("ButtonLeft").Visibility.Get());
    EXPECT_TRUE(stage.Get("ButtonRight").Visibility.Get());
    stage.Click("ButtonLeft");
    EXPECT_EQ(Scroll().GetCurrentPage(), 0);

    // A click on the second dot scrolls there with animation and moves the
    // active dot's link.
    std::vector<std::shared_ptr<game::controls::Button>> dotButtons;
    stage.Screen().GetControls()->ForEach([&](const std::shared_ptr<game::controls::Control>& control) {
        if (control->GetName() == vexo::Atom("dot"))
            dotButtons.push_back(std::dynamic_pointer_cast<game::controls::Button>(control));
    });
    ASSERT_EQ(dotButtons.size(), 2u);
    dotButtons[1]->clickSignal(dotButtons[1].get(), nullptr);
    EXPECT_TRUE(Scroll().IsAnimating());
    EXPECT_EQ(active.get_link("Place"), dots.GetDots()[1]);
    stage.Run(1.0f);
    EXPECT_EQ(Scroll().GetCurrentPage(), 1);

    // The last page: the right arrow does nothing, and does not show.
    EXPECT_TRUE(stage.Get("ButtonLeft").Visibility.Get());
    EXPECT_FALSE(stage.Get("ButtonRight").Visibility.Get());
    stage.Click("ButtonRight");
    EXPECT_FALSE(Scroll().IsAnimating());
    EXPECT_EQ(Scroll().GetCurrentPage(), 1);
    stage.Click("ButtonLeft");
    EXPECT_EQ(active.get_link("Place"), dots.GetDots()[0]);
    EXPECT_FALSE(stage.Get("ButtonLeft").Visibility.Get());
    EXPECT_TRUE(stage.Get("ButtonRight").Visibility.Get());

    // A page index without a dot leaves the active dot alone.
    dots.SetActivePage(5);
    dots.SetActivePage(-1);
    EXPECT_EQ(active.get_link("Place"), dots.GetDots()[0]);
}

TEST_F(LevelSelect, ButtonsFlyInFromOffScreenWithSeededPausesAndDirections)
{
    MakeCatalogue(4);
    stage.Start(menutest::FlowStartingAt("data/screens/levelselect.screen"));
    // What the screen draws per button, in level order: a direction, then a
    // pause.
    vexo::SeedRand(1234);
    LevelSelectScreen& screen = Started(0.0f);
    ASSERT_TRUE(screen.IsBusy());

    std::vector<Vec2> start;
    for (int n = 1; n <= 4; ++n)
        start.push_back(ButtonOf(screen, n)->GetNode()->Position.Get());
    Settle(screen);
    std::vector<Vec2> place;
    for (int n = 1; n <= 4; ++n)
        place.push_back(ButtonOf(screen, n)->GetNode()->Position.Get());

    vexo::SeedRand(1234);
    float longest = 0.0f;
    for (int n = 0; n < 4; ++n) {
        const int k = vexo::Rand() % 4;
        const Vec2 offsets[] = {{-1024, 0}, {1024, 0}, {0, -768}, {0, 768}};
        const float pause = static_cast<float>(vexo::Rand()) / 32767.0f * 0.3f;
        longest = std::max(longest, pause);
        EXPECT_FLOAT_EQ(start[n].x, place[n].x + offsets[k].x) << n;
        EXPECT_FLOAT_EQ(start[n].y, place[n].y + offsets[k].y) << n;
    }
    EXPECT_LE(longest, 0.3f);
}

TEST_F(LevelSelect, BackIsIgnoredWhileBusyOrStartingThenFliesOutToTheMenu)
{
    LevelSelectScreen& screen = Open(8, 3);
    ASSERT_TRUE(screen.IsBusy());
    screen.OnBack();
    stage.Run(1.5f);
    EXPECT_EQ(stage.Entry(), "Here");

    ASSERT_FALSE(screen.IsBusy());
    screen.OnBack();
    EXPECT_TRUE(screen.IsBusy());
    stage.Run(2.0f, 1.0f / 60.0f, true);
    EXPECT_EQ(stage.Entry(), "Exit:Menu");
}

TEST_F(LevelSelect, ALockedLevelDoesNothingAnUnlockedOneZoomsAndStartsTheGame)
{
    RecordingAnalytics* analytics = new RecordingAnalytics;
    Analytics::Instance().AddBackend(std::unique_ptr<AnalyticsBackend>(analytics));
    LevelSelectScreen& screen = Open(8, 2);
    Settle(screen);

    screen.OnLevelButton(ButtonOf(screen, 3)); // locked
    EXPECT_TRUE(analytics->events.empty());
    EXPECT_FALSE(screen.IsStarting());

    Node* button = ButtonOf(screen, 2)->GetNode();
    const Vec2 at = button->get_global_position();
    screen.OnLevelButton(ButtonOf(screen, 2));
    ASSERT_FALSE(analytics->events.empty());
    EXPECT_EQ(analytics->events.front(), "Level_Start");
    EXPECT_TRUE(screen.IsStarting());

    Node& world = stage.Get("World");
    const auto* zoom = world.FindPropertyAs<Vec2>(vexo::Atom("Zoom"));
    ASSERT_NE(zoom, nullptr);
    const float z = 1024.0f / button->GetBounds().width;
    EXPECT_FLOAT_EQ(zoom->Get().x, z);
    Node& background = stage.Get("LevelBackground");
    EXPECT_EQ(background.get_parent(), &world);
    EXPECT_FLOAT_EQ(background.Scale.Get().x, 1.0f / z);
    EXPECT_NEAR(background.get_global_position().x, at.x, 1e-3);
    EXPECT_NEAR(background.get_global_position().y, at.y, 1e-3);

    // Back after the click does nothing; the zoom ends in the game.
    screen.OnBack();
    stage.Run(3.0f, 1.0f / 60.0f, true);
    EXPECT_EQ(stage.Entry(), "Exit:Game");
    ASSERT_NE(GameScreen::currentLevel, nullptr);
    EXPECT_EQ(GameScreen::currentLevel->number, 2);
    std::unique_ptr<AnalyticsBackend> removed = Analytics::Instance().RemoveBackend(analytics);
}

// The zoom runs over the level's own background: the picture grows with the
// world and, when the zoom has ended, stands at its own size over the whole
// design window, fully shown.
// A click on a locked level is answered where the player looks: its button
// takes the touch (it is enabled: the touch dispatcher passes disabled
// controls by), shakes and swells its padlock, and comes to rest as it was;
// nothing starts.
TEST_F(LevelSelect, AClickOnALockedLevelShakesItsButton)
{
    LevelSelectScreen& screen = Open(8, 2);
    Settle(screen);
    game::controls::Control* locked = ButtonOf(screen, 3);
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->IsEnabled()) << "a locked level's button takes touches";
    Node* button = locked->GetNode();
    Node* padlock = button->find_child(vexo::Atom("Lock"), true);
    ASSERT_NE(padlock, nullptr);
    ASSERT_TRUE(padlock->Visibility.Get());
    const float lockScale = padlock->Scale.Get().x;
    auto* control = dynamic_cast<game::controls::Button*>(locked);
    ASSERT_NE(control, nullptr);
    control->clickSignal.Emit(control, nullptr);
    float turned = 0.0f, swelled = 0.0f;
    ASSERT_TRUE(vexo_test::WaitFor(
        "the locked button to shake and come to rest",
        [&] {
            return turned > 0.05f && std::fabs(button->Rotation.Get()) < 1e-4f &&
                   std::fabs(padlock->Scale.Get().x - lockScale) < 1e-4f;
        },
        [&] {
            stage.Frame(1.0f / 60.0f);
            turned = std::max(turned, std::fabs(button->Rotation.Get()));
            swelled = std::max(swelled, padlock->Scale.Get().x);
        }));
    EXPECT_GT(swelled, lockScale * 1.2f) << "the padlock swells";
    EXPECT_FALSE(screen.IsStarting());
    EXPECT_EQ(stage.Entry(), "Here");
}

// The click on a locked level also says, in words, what opens it: the win
// of the open level whose first win opens it (a level's first win opens the
// next locked one after it, the tutorial's last three more), or else the
// first win on the way there.
TEST_F(LevelSelect, AClickOnALockedLevelSaysWhichWinOpensIt)
{
    LevelSelectScreen& screen = Open(8, 2);
    Settle(screen);
    auto* notice = dynamic_cast<vexo::lib3d::node::Text*>(&stage.Get("LockedNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->Visibility.Get());
    auto* control = dynamic_cast<game::controls::Button*>(ButtonOf(screen, 3));
    ASSERT_NE(control, nullptr);
    control->clickSignal.Emit(control, nullptr);
    ASSERT_TRUE(vexo_test::WaitFor("the notice to show",
                                   [&] { return notice->Visibility.Get() && notice->Opacity.Get() > 0.9f; },
                                   [this] { stage.Frame(1.0f / 60.0f); }));
    EXPECT_EQ(notice->get_text(), L"Win level 2 to open this one");

    // Over a catalogue of seven: the bits of the open levels and of the won
    // ones (bit n-1 for level n), the locked level clicked, its opener (0:
    // none) and the words.
    const struct {
        int open, won, locked, opener;
        const wchar_t* words;
    } cases[] = {
        {0b0000001, 0b0000000, 2, 1, L"Win level 1 to open this one"},
        {0b0000001, 0b0000000, 3, 0, L"Win level 1 first"},
        {0b0000011, 0b0000001, 5, 0, L"Win level 2 first"},
        {0b0000111, 0b0000011, 6, 3, L"Win level 3 to open this one"}, // level 3's win opens 4 to 6
        {0b0111111, 0b0000111, 7, 6, L"Win level 6 to open this one"},
        {0b0000011, 0b0000011, 3, 0, L"Win more levels to open this one"},
    };
    std::vector<std::string> names;
    for (int n = 1; n <= 7; ++n)
        names.push_back("level" + std::to_string(n));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locked);
        LevelManager levels(names);
        for (int n = 1; n <= 7; ++n) {
            LevelProfile& record = levels.GetLevelProfile(n);
            record.locked = (c.open >> (n - 1) & 1) ? 0 : 1;
            record.flags = (c.won >> (n - 1) & 1) ? 1 << LevelProfile::FlagCompleted : 0;
        }
        EXPECT_EQ(LevelSelectScreen::OpenerOf(levels, c.locked), c.opener);
        EXPECT_EQ(LevelSelectScreen::LockedNotice(levels, c.locked), c.words);
    }
}

TEST_F(LevelSelect, TheZoomEndsWithTheLevelsBackgroundOverTheWholeWindow)
{
    LevelSelectScreen& screen = Open(8, 3);
    Settle(screen);
    screen.OnLevelButton(ButtonOf(screen, 2));
    // The zoom lasts 0.8 s; the game is entered at 0.9 s.
    stage.Run(0.85f);
    ASSERT_EQ(stage.Entry(), "Here");
    auto& background = dynamic_cast<vexo::lib3d::node::Sprite&>(stage.Get("LevelBackground"));
    EXPECT_FLOAT_EQ(background.get_global_opacity(), 1.0f);
    // Where the picture stands once it has loaded.
    background.load_resources();
    const vexo::math::Rect<float> shown = background.get_global_bounds();
    const SizeManager& sizes = SizeManager::Instance();
    EXPECT_LE(shown.x, 0.5f);
    EXPECT_LE(shown.y, 0.5f);
    EXPECT_GE(shown.x + shown.width, sizes.cameraWidth - 0.5f);
    EXPECT_GE(shown.y + shown.height, sizes.cameraHeight - 0.5f);
}

TEST_F(LevelSelect, TheSecondCheatWordUnlocksEveryButton)
{
    LevelSelectScreen& screen = Open(7, 1);
    CheatsListener::Instance().GetSecondCheatSignal()();
    for (const auto& [control, record] : screen.GetButtons()) {
        EXPECT_TRUE(control->IsEnabled()) << record->number;
        EXPECT_EQ(record->locked, 0) << record->number;
        auto* sprite = dynamic_cast<vexo::lib3d::node::Sprite*>(control->GetNode());
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->Frame.GetElement(0), vexo::Atom("day_button")) << record->number;
    }
}

// The page scroll's Target misspelt: the screen is refused as its controls
// load, at the line that names it (the scroll once took its own area for the
// pages, and a drag on it ended the game by a signal).
TEST_F(LevelSelect, AScrollTargetTheScenesLackIsRefusedAtItsLine)
{
    MakeCatalogue(12);
    const vexo::filesystem::String path("data/levelselect/levelselect.controls");
    auto resource = vexo::resource::Manager::CreateResource(path);
    ASSERT_NE(resource, nullptr);
    std::string controls(static_cast<std::size_t>(resource->GetSize()), '\0');
    resource->Read(controls.data(), static_cast<std::int32_t>(controls.size()));
    const std::string target = "<Target Value=\"ScrollTarget\"/>";
    const std::size_t at = controls.find(target);
    ASSERT_NE(at, std::string::npos);
    const int line = 1 + static_cast<int>(std::count(controls.begin(), controls.begin() + at, '\n'));
    stage.Add(path.str(), controls.replace(at, target.size(), "<Target Value=\"ScrollTarge\"/>"));
    try {
        stage.Start(menutest::FlowStartingAt("data/screens/levelselect.screen"));
        stage.Frame();
        FAIL() << "the screen was not refused";
    } catch (const vexo::GluckBadResource& error) {
        EXPECT_EQ(error.description, "data/levelselect/levelselect.controls:" + std::to_string(line) +
                                         ": <Target> of the control \"scroll\": \"ScrollTarge\" is no node of the "
                                         "scenes the controls are over");
    }
}

TEST_F(LevelSelect, AGridWithoutButtonsIsABadResource)
{
    MakeCatalogue(5);
    // Every name the screen needs is there but the grid's.
    stage.Add("bad.scene", R"(<Scene><Node Name="World"><Void Name="ScrollArea"><UserProperties>)"
                           R"(<Int Name="Rows" Value="0"/><Int Name="Columns" Value="3"/></UserProperties>)"
                           R"(<Void Name="ScrollTarget"/></Void></Node><Node Name="DotPlaces"><Node Name="Dot"/>)"
                           R"(</Node><Sprite Name="DotActive"/></Scene>)");
    stage.Add("bad.screen", R"(<Screen BackendClass="LevelSelectScreen"><Scene><Cameras>)"
                            R"(<Resource Path="data/screens/menu.camera"/></Cameras><Resource Path="bad.scene"/>)"
                            R"(</Scene><Controls><PageScroll Name="scroll" Node="ScrollArea">)"
                            R"(<Target Value="ScrollTarget"/></PageScroll></Controls></Screen>)");
    try {
        stage.Start(menutest::FlowStartingAt("bad.screen"));
        stage.Frame();
        FAIL() << "no error";
    } catch (const vexo::GluckBadResource& error) {
        EXPECT_EQ(error.resource.str(), LevelSelectScreen::kScene);
        // The node's file and line, and what it has of the two.
        EXPECT_EQ(error.description, "ScrollArea needs Rows and Columns of at least 1 (bad.scene:1: <Void> "
                                     "\"ScrollArea\": Rows 0, Columns 3)");
    }
}

} // namespace
