// The monsters bar: the disabled bar of a goalless level, the icon's
// reactions, the counter's change by label copies and the press connection
// that ends with the bar.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hud_test_support.h"
#include "../Level/level_test_support.h"
#include "sources/Game/Level/Character.h"
#include "sources/Game/Hud/GUIController.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Level/LevelSettings.h"
#include "sources/Game/Hud/MonstersBar.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/random.h"

namespace {

using Vector2 = vexo::math::Vector2<float>;

// Sets just the goal and leaves the other settings at their defaults. The tests keep the result in
// a local declared before the bar, so it outlives the bar even if the bar holds on to it.
LevelSettings Goal(int goal)
{
    LevelSettings settings;
    settings.starCountGoal = goal;
    return settings;
}

// Emits the button's own signal with the button as sender, so no touch input or layout is needed.
// The Hud must have been built without skipping "MonsterButton", or hud.button is null here.
void Press(hudtest::Hud& hud)
{
    hud.button->pressSignal.Emit(hud.button.get(), nullptr);
}

TEST(MonstersBar, WithoutAGoalHidesItselfAndDoesNothing)
{
    leveltest::Stage stage;
    hudtest::Hud hud;
    const LevelSettings settings = Goal(0);
    // The bar is declared last and so is destroyed first, while the nodes, settings and controls
    // it was given still exist.
    MonstersBar bar(&hud.root, settings, &hud.controls);
    EXPECT_FALSE(bar.IsEnabled());
    EXPECT_FALSE(hud.bar->Visibility.Get());
    EXPECT_EQ(bar.GetMonsterIcon(), nullptr); // no icon for the result windows
    bar.PlayWish();
    bar.PlayWin();
    bar.PlayLoose();
    Press(hud);
    // The recorder has listened to the icon since the Hud was built, so one empty list covers the
    // constructor's greeting, the three Play calls and the press together.
    EXPECT_TRUE(hud.events.empty());
    EXPECT_EQ(bar.GetCollectedCount(), 0);
}

TEST(MonstersBar, GreetsShowsTheGoalAndReacts)
{
    leveltest::Stage stage;
    hudtest::Hud hud;
    const LevelSettings settings = Goal(12);
    MonstersBar bar(&hud.root, settings, &hud.controls);
    EXPECT_TRUE(hud.bar->Visibility.Get());
    EXPECT_EQ(bar.GetRequiredLabel()->get_text(), L"12");
    // Nothing but the constructor has run since the recorder subscribed, so this "Hey" is the
    // greeting it broadcasts.
    EXPECT_EQ(hud.events, (std::vector<std::string>{"Hey"}));
    // Broadcast by hand in place of a finished icon animation. "FinishAnimation" is not among the
    // recorded names, so it shows in the list below only through the "Idle" that answers it.
    hud.icon->get_broadcast().broadcast(vexo::Atom("FinishAnimation"), false);
    bar.PlayWish();
    bar.PlayWin();
    bar.PlayLoose();
    EXPECT_EQ(hud.events, (std::vector<std::string>{"Hey", "Idle", "Wish", "Win", "Loose"}));

    // Each press draws its own reaction: Rand() % 3 of TouchWish, TouchHey,
    // TouchWin.
    const char* const reactions[] = {"TouchWish", "TouchHey", "TouchWin"};
    // The same seed is set twice: the first run draws the expected reactions here, the second lets
    // the bar draw them. The lists match only if each press takes exactly one Rand() and nothing
    // else draws in between.
    vexo::SeedRand(7);
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i)
        expected.push_back(reactions[vexo::Rand() % 3]);
    vexo::SeedRand(7);
    hud.events.clear();
    for (int i = 0; i < 12; ++i)
        Press(hud);
    EXPECT_EQ(hud.events, expected);
}

TEST(MonstersBar, APressAfterTheBarIsGoneCallsNothing)
{
    leveltest::Stage stage;
    hudtest::Hud hud;
    const LevelSettings settings = Goal(3);
    {
        // The inner scope ends the bar while the button, the icon and the recorder live on. A goal
        // above zero matters, because a disabled bar would stay silent anyway.
        MonstersBar bar(&hud.root, settings, &hud.controls);
    }
    // Drops the "Hey" that the constructor broadcast.
    hud.events.clear();
    Press(hud);
    // The icon's own subscription has to end with the bar as well, or "Idle" would be recorded
    // here.
    hud.icon->get_broadcast().broadcast(vexo::Atom("FinishAnimation"), false);
    EXPECT_TRUE(hud.events.empty());
}

// A level with monsters and a goal on the game screen's scenes.
struct BarStage {
    // Places the monsters in a row 60 apart: three of them stand at x 200, 260 and 320. The goal
    // of 5 stays above the three that the counting test collects.
    explicit BarStage(int monsters)
    {
        std::string items;
        for (int i = 0; i < monsters; ++i)
            items += leveltest::Item("m" + std::to_string(i), 200.0f + 60.0f * static_cast<float>(i), 230,
                                     "<asset_name>level/items/candy/Starred/1</asset_name>" + leveltest::Props(""));
        const std::string text = leveltest::LevelFile(leveltest::Boundaries() + leveltest::Layer("Shapes", items),
                                                      leveltest::Prop("starCountGoal", "5"));
        level = leveltest::PlaceLevel(text, stage.site, &stage.screen);
    }
    // The index must name a monster: at() throws past the end of the list, and the cast result is
    // dereferenced unchecked.
    Monster& At(int i) { return *dynamic_cast<Monster*>(level->GetShapes().at(i).get()); }

    leveltest::Stage stage;
    std::unique_ptr<Level> level;
};

TEST(MonstersBar, CountsByARaisedCopyAndRewritesItDuringAChange)
{
    BarStage s(3);
    MonstersBar& bar = HudOf(*s.level)->GetMonstersBar();
    vexo::lib3d::node::Text* first = bar.GetCounterLabel();
    // Taken by value before the first count, so later moves of the label cannot change the
    // reference point.
    const Vector2 start = first->Position.Get();
    bar.CollectMonster(s.At(0));
    vexo::lib3d::node::Text* copy = bar.GetCounterLabel();
    ASSERT_NE(copy, first);
    EXPECT_EQ(copy->get_parent(), first->get_parent());
    EXPECT_EQ(copy->get_link("OldText"), first);
    EXPECT_EQ(copy->get_text(), L"1");
    // A twelfth of the 960-pixel field above the old label.
    EXPECT_FLOAT_EQ(copy->Position.Get().y, start.y + 80.0f);
    // The rise is also stored on the copy as a vector, here (0, 80), the same distance as between
    // the two labels.
    const auto* offset = copy->FindPropertyAs<Vector2>(vexo::Atom("Offset"));
    ASSERT_NE(offset, nullptr);
    EXPECT_FLOAT_EQ(offset->Get().y, 80.0f);
    EXPECT_EQ(offset->Get().x, 0.0f);
    EXPECT_TRUE(bar.IsChanging());

    // A second count during the change rewrites the copy only.
    bar.CollectMonster(s.At(1));
    EXPECT_EQ(bar.GetCounterLabel(), copy);
    EXPECT_EQ(copy->get_text(), L"2");
    EXPECT_EQ(bar.GetCollectedCount(), 2);

    // The copy's animation signals "Finish": the next count copies again.
    copy->get_broadcast().broadcast(vexo::Atom("Finish"), false);
    EXPECT_FALSE(bar.IsChanging());
    bar.CollectMonster(s.At(2));
    EXPECT_NE(bar.GetCounterLabel(), copy);
    EXPECT_EQ(bar.GetCounterLabel()->get_text(), L"3");
}

TEST(MonstersBar, ThePressConnectionEndsWithTheLevel)
{
    BarStage s(0);
    auto& button = *s.stage.site.monsterButton;
    std::vector<std::string> events;
    vexo::lib3d::node::Node* icon = HudOf(*s.level)->GetMonstersBar().GetMonsterIcon();
    // Each handler keeps its own copy of the name pointer, which stays valid after the loop
    // because it points to a string literal.
    for (const char* name : {"TouchWish", "TouchHey", "TouchWin"})
        icon->get_broadcast().subscribe(vexo::Atom(name), [&events, name] { events.push_back(name); });
    button.pressSignal.Emit(&button, nullptr);
    // Which of the three reactions comes is random, so the test counts events and does not compare
    // names.
    EXPECT_EQ(events.size(), 1u);
    s.level.reset();
    // The button belongs to the site, which outlives the level, so it can still be pressed. The
    // icon pointer is not used from here on.
    button.pressSignal.Emit(&button, nullptr);
    EXPECT_EQ(events.size(), 1u);
}

} // namespace
