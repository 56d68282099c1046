// The achievements screen on the game's content with records injected (the
// game itself never fills the table): pages of two columns of four cells,
// the "_off" pictures, page dots, an empty table and the back action; and
// its golden picture.
#include "sources/Game/Screens/AchievementsScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/src/controls/button.h"
#include "screen_stage_support.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/void.h"
#include "sources/Game/Services/Achievements.h"
#include "sources/Game/Services/HotkeyManager.h"
#include "sources/Game/Screens/AdditionalScrollGUI.h"
#include "vexo/lib3d/node/layout/margins.h"
#include "vexo/lib3d/node/layout/stack_panel.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/text.h"

namespace {

using screentest::ScreenStage;
using vexo::lib3d::node::Node;

// Records "a0" .. : every third one not achieved; pictures alternate
// between the trophy and the star.
std::unique_ptr<Achievements> Table(int count)
{
    auto table = std::make_unique<Achievements>();
    for (int i = 0; i < count; ++i) {
        auto record = std::make_unique<Achievement>();
        // Indices 2, 5, 8 and so on are the ones not achieved, so nine records give six achieved
        // and three not.
        record->achieved = i % 3 == 2 ? 0 : 1;
        // Titles count from one while keys count from zero: record "a4" is titled "Feat 5" and its
        // description says 50 candies.
        record->title = L"Feat " + std::to_wstring(i + 1);
        record->description = L"Pop " + std::to_wstring((i + 1) * 10) + L" candies in one level";
        record->picture = i % 2 == 0 ? "trophy" : "star";
        table->Add("a" + std::to_string(i), std::move(record));
    }
    return table;
}

// Counts the node itself as well as its whole subtree, depth first. The node is dereferenced at
// once, so it must not be null.
int CountNamed(Node* node, const std::string& name)
{
    int count = node->Name.Get().GetName() == name ? 1 : 0;
    for (Node* child : node->get_children())
        count += CountNamed(child, name);
    return count;
}

// Runs the screen on a table the fixture owns. A test calls Open first, since screen and pages are
// null until then.
class AchievementsTest : public ::testing::Test {
protected:
    void Open(int records)
    {
        ASSERT_EQ(stage.Error(), "");
        table = Table(records);
        // The screen class gets a plain pointer, set before the flow starts so that the screen
        // finds the injected records when it is built.
        AchievementsScreen::SetTable(table.get());
        stage.Start(screentest::TestFlow("Achievements"));
        screen = stage.Backend<AchievementsScreen>();
        ASSERT_NE(screen, nullptr);
        // The scroll target is filled some frames after the start. Its first child, the container
        // of the columns, appears even for an empty table, so this wait also ends with no records.
        ASSERT_TRUE(stage.WaitUntil([&] { return !stage.Find("ScrollTarget")->get_children().empty(); }));
        pages = stage.Find("ScrollTarget")->get_children().front();
    }
    // This body runs before the members are destroyed, so the class lets go of the table before it
    // is freed. The table goes before the stage, being declared after it.
    ~AchievementsTest() override { AchievementsScreen::SetTable(nullptr); }

    // The cells of column c of page p (empty when it has no stack).
    std::vector<Node*> Column(int page, int c) const
    {
        // Columns lie flat in one list, two to a page: page 1, column 0 is child 2. An index past
        // the end throws.
        Node* margins = pages->get_children().at(static_cast<std::size_t>(page * 2 + c));
        if (margins->get_children().empty())
            return {};
        // Two levels are unwrapped here: the margins hold one stack, and the stack holds the
        // cells.
        return margins->get_children().front()->get_children();
    }

    ScreenStage stage;
    std::unique_ptr<Achievements> table;
    // Borrowed from the running stage, as is pages: both must be fetched again once the screen has
    // been left and entered anew.
    AchievementsScreen* screen = nullptr;
    Node* pages = nullptr;
};

TEST_F(AchievementsTest, NineRecordsMakeTwoPagesOfTwoColumns)
{
    Open(9);
    // A page takes eight cells, so the ninth record opens a second page.
    EXPECT_EQ(screen->GetPageCount(), 2);
    EXPECT_EQ(screen->GetPageDots()->GetDots().size(), 2u);
    // Both pages have their two margins nodes, even where a column has no cells.
    ASSERT_EQ(pages->get_children().size(), 4u);
    EXPECT_EQ(Column(0, 0).size(), 4u);
    EXPECT_EQ(Column(0, 1).size(), 4u);
    EXPECT_EQ(Column(1, 0).size(), 1u);
    EXPECT_TRUE(Column(1, 1).empty()) << "an empty second column";
    for (Node* margins : pages->get_children()) {
        auto* m = static_cast<vexo::lib3d::node::layout::Margins*>(margins);
        EXPECT_FLOAT_EQ(m->left, 0.05f);
        EXPECT_FLOAT_EQ(m->top, 0.05f);
    }
    // Only the nine copies are left: the loaded cell scene is gone.
    EXPECT_EQ(CountNamed(stage.Screen()->FindNode("Default"), "Achievement"), 9);

    // Page 0 column 1 holds records 4 .. 7; record 5 (index) is not achieved.
    const std::vector<Node*> column = Column(0, 1);
    for (std::size_t k = 0; k < column.size(); ++k) {
        const int index = 4 + static_cast<int>(k);
        auto* picture = static_cast<vexo::lib3d::node::Sprite*>(column[k]->find_child(vexo::Atom("Picture"), true));
        // Record 5 is odd and 5 % 3 is 2, so it expects "data/achievements/screen/star_off";
        // record 4 expects plain "trophy".
        std::string expected = std::string("data/achievements/screen/") + (index % 2 == 0 ? "trophy" : "star");
        if (index % 3 == 2)
            expected += "_off";
        EXPECT_EQ(picture->get_image().str(), expected) << "record " << index;
        auto* title = static_cast<vexo::lib3d::node::Text*>(column[k]->find_child(vexo::Atom("Title"), true));
        EXPECT_EQ(title->get_text(), L"Feat " + std::to_wstring(index + 1));
        auto* text = static_cast<vexo::lib3d::node::Text*>(column[k]->find_child(vexo::Atom("Description"), true));
        EXPECT_EQ(text->get_text(), L"Pop " + std::to_wstring((index + 1) * 10) + L" candies in one level");
    }
    // The scroll target is two camera widths wide and the area's height.
    auto* area = static_cast<vexo::lib3d::node::Void*>(stage.Find("ScrollArea"));
    auto* target = static_cast<vexo::lib3d::node::Void*>(stage.Find("ScrollTarget"));
    EXPECT_FLOAT_EQ(area->get_global_position().x, 0.0f);
    EXPECT_FLOAT_EQ(target->get_width(), 2 * 1024.0f);
    EXPECT_FLOAT_EQ(target->get_height(), area->get_height());
}

TEST_F(AchievementsTest, EmptyTableGivesNoPageAndNoCell)
{
    Open(0);
    EXPECT_EQ(screen->GetPageCount(), 0);
    EXPECT_TRUE(screen->GetPageDots()->GetDots().empty());
    EXPECT_TRUE(pages->get_children().empty());
    EXPECT_EQ(CountNamed(stage.Screen()->FindNode("Default"), "Achievement"), 0);
    // The scene's own "Dot" node still exists without pages, but it must be hidden.
    EXPECT_FALSE(stage.Find("Dot")->Visibility.Get());
}

TEST_F(AchievementsTest, BackLeavesForTheMenuAtOnce)
{
    Open(3);
    stage.Settle();
    EXPECT_TRUE(HotkeyManager::Instance().EmitBack());
    // The switch shows in the entry after a frame has run, hence one frame after each request to
    // leave.
    stage.Frame(0.01f);
    EXPECT_EQ(stage.Entry(), "MainMenu");

    // The back button does the same.
    stage.root->GetSwitcher().Exit("Achievements");
    stage.Frame(0.01f);
    ASSERT_EQ(stage.Entry(), "Achievements");
    screen = stage.Backend<AchievementsScreen>();
    // Emitting the signal directly tests the button's handler without depending on its position or
    // on touch input.
    screen->FindControl(vexo::Atom("ButtonBack"))->clickSignal.Emit(nullptr, nullptr);
    stage.Frame(0.01f);
    EXPECT_EQ(stage.Entry(), "MainMenu");
}

TEST_F(AchievementsTest, GoldenPicture)
{
    Open(9);
    stage.Settle();
    // An empty result means a match; otherwise the returned text appears in the test's failure
    // message.
    EXPECT_EQ(render_support::CompareGolden(stage.Draw(), "../sources/screens/achievements", 6), "");
}

} // namespace
