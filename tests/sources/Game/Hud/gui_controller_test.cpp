// The heads-up display: the score's count-up and its digits, the pops, the
// combo and bonus labels, the win test, the flight of collected monsters,
// and the checks of its nodes when it is built.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <cstddef>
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
#include "sources/Game/Hud/TimeLabel.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/animation/curves.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/text/dictionary.h"

namespace {

using Vector2 = vexo::math::Vector2<float>;
using vexo::lib3d::node::Text;

// A display over a HUD built in code, with the HUD's controls as the site's.
struct Display {
    explicit Display(int goal = 0, const std::set<std::string>& skip = {}) : hud(skip)
    {
        settings.starCountGoal = goal;
        site.SetControls(&hud.controls);
    }
    // A display watched by `log`.
    std::unique_ptr<GUIController> Make()
    {
        auto gui = std::make_unique<GUIController>(&hud.root, settings, nullptr, &site);
        log = &leveltest::Watch(*gui);
        return gui;
    }
    // A display nobody watches, as the game's.
    std::unique_ptr<GUIController> MakeUnwatched()
    {
        return std::make_unique<GUIController>(&hud.root, settings, nullptr, &site);
    }

    leveltest::Stage stage;
    hudtest::Hud hud;
    LevelSettings settings;
    leveltest::LevelSite site{1024, 768};
    leveltest::HudLog* log = nullptr;
};

Text* Label(vexo::lib3d::node::Node& root, const char* name)
{
    return dynamic_cast<Text*>(root.find_child(vexo::Atom(name), true));
}

std::vector<Text*> Copies(vexo::lib3d::node::Node& root, const char* name)
{
    std::vector<Text*> copies;
    for (auto* child : root.get_children())
        if (child->Name.Get() == vexo::Atom(name) && child->Visibility.Get())
            copies.push_back(dynamic_cast<Text*>(child));
    return copies;
}

TEST(GUIController, WritesScoresWithThousandsSeparators)
{
    const struct {
        std::int32_t score;
        const char* text;
    } cases[] = {{0, "0"},          {7, "7"},
                 {999, "999"},      {1000, "1,000"},
                 {12345, "12,345"}, {1234567, "1,234,567"},
                 {-1000, "-1,000"}, {2147483647, "2,147,483,647"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatScore(c.score), c.text);
}

TEST(GUIController, CountsUpAndASecondScoreCountsOnFromTheShownValue)
{
    Display display;
    auto gui = display.Make();
    auto& animations = vexo::animation::AnimationManager::Instance();
    const std::int32_t first = 1000;
    gui->OnScoreChanged(&first);
    EXPECT_EQ(gui->GetDisplayedScore(), 0);
    animations.Update(0.25f);
    // sin(0.5 pi / 2) of the way, truncated.
    const auto shown = static_cast<std::int32_t>(1000 * vexo::animation::EaseOutSine(0.5f));
    EXPECT_EQ(gui->GetDisplayedScore(), shown);
    EXPECT_EQ(gui->GetScoreLabel()->get_text(), std::to_wstring(shown));
    const std::int32_t second = 2234;
    gui->OnScoreChanged(&second);
    animations.Update(0.25f);
    EXPECT_EQ(gui->GetDisplayedScore(), shown + static_cast<std::int32_t>(static_cast<float>(second - shown) *
                                                                          vexo::animation::EaseOutSine(0.5f)));
    animations.Update(0.26f);
    EXPECT_EQ(gui->GetDisplayedScore(), 2234);
    EXPECT_EQ(gui->GetScoreLabel()->get_text(), L"2,234");
    EXPECT_EQ(display.log->calls, (std::vector<std::string>{"score 1000", "score 2234"}));

    // A display that goes mid-count stops its count-up (ASan would see a
    // write to the dead display otherwise).
    const std::int32_t third = 5000;
    gui->OnScoreChanged(&third);
    animations.Update(0.1f);
    gui.reset();
    animations.Update(0.1f);
    EXPECT_EQ(animations.GetCount(), 0u);
}

// A display lives as long as its level, and a player may tap for hours: what
// it was asked to show is shown, not kept.
TEST(GUIController, KeepsNoRecordOfTheScoresItShowed)
{
    Display display;
    auto gui = display.MakeUnwatched();
    auto& animations = vexo::animation::AnimationManager::Instance();
    // Bytes the process holds from the heap (small blocks and mapped ones).
    const auto held = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    const auto score = [&](std::int32_t value) {
        gui->OnScoreChanged(&value);
        animations.Update(0.01f);
    };
    for (std::int32_t i = 0; i < 100; ++i)
        score(i);
    const std::size_t before = held();
    for (std::int32_t i = 100; i < 20100; ++i)
        score(i);
    const std::size_t after = held();
    // Twenty thousand lines of a record would hold over 600 KiB.
    EXPECT_LT(after, before + 64 * 1024) << "held " << before << " bytes, then " << after;
    animations.Update(1.0f);
    EXPECT_EQ(gui->GetScoreLabel()->get_text(), L"20,099");
}

TEST(GUIController, PopsStartAtTheirScaleDriftUpAndGrow)
{
    Display display;
    auto gui = display.Make();
    const struct {
        std::int32_t points;
        float scale;
    } cases[] = {{100, 0.9f}, {149, 0.998f}, {150, 1.075f}, {2599, 2.2995f}, {2600, 2.3f}, {10000, 2.3f}};
    for (const auto& c : cases) {
        gui->ShowScorePop({}, c.points);
        Text* pop = Copies(display.hud.root, "added_score").back();
        EXPECT_FLOAT_EQ(pop->Scale.Get().x, c.scale) << c.points;
        EXPECT_EQ(pop->get_text(), L"+" + std::to_wstring(c.points));
    }
    EXPECT_EQ(Copies(display.hud.root, "added_score").size(), std::size(cases));
    EXPECT_FALSE(Label(display.hud.root, "added_score")->Visibility.Get()); // the template stays hidden

    // The pop of 100 points drifts 20 px up for 0.8 s, then grows to 1.4.
    gui->ShowScorePop({}, 100);
    Text* pop = Copies(display.hud.root, "added_score").back();
    EXPECT_FLOAT_EQ(pop->Z.Get(), 1.0f);
    const Vector2 start = pop->Position.Get();
    vexo::animate::Soul::Creator::Update(0.8f);
    EXPECT_FLOAT_EQ(pop->Position.Get().y, start.y + 20.0f);
    EXPECT_FLOAT_EQ(pop->Scale.Get().x, 0.9f);
    vexo::animate::Soul::Creator::Update(0.2f);
    EXPECT_FLOAT_EQ(pop->Scale.Get().x, 1.4f);
    EXPECT_FLOAT_EQ(pop->Scale.Get().y, 1.4f);
}

// A pop grows with its points, but to kPopMaxGrowScale at most: the
// thousands of a combo do not make it a third of the field high.
TEST(GUIController, PopsGrowToABoundedScale)
{
    Display display;
    auto gui = display.Make();
    const struct {
        std::int32_t points;
        float grown;
    } cases[] = {{100, 1.4f}, {250, 2.0f}, {375, 2.5f}, {675, 2.5f}, {4600, 2.5f}, {100000, 2.5f}};
    for (const auto& c : cases) {
        gui->ShowScorePop({}, c.points);
        Text* pop = Copies(display.hud.root, "added_score").back();
        vexo::animate::Soul::Creator::Update(1.0f);
        EXPECT_FLOAT_EQ(pop->Scale.Get().x, c.grown) << c.points;
        EXPECT_FLOAT_EQ(pop->Scale.Get().y, c.grown) << c.points;
    }
}

TEST(GUIController, ShowsCombosAndLightningBonusesAsCopies)
{
    Display display;
    auto gui = display.Make();
    gui->ShowCombo({300, 200}, 3);
    const std::vector<Text*> combos = Copies(display.hud.root, "BonusLabel");
    ASSERT_EQ(combos.size(), 1u);
    EXPECT_EQ(combos[0]->get_text(), vexo::text::GetText("combo") + L" x3");
    EXPECT_EQ(combos[0]->get_global_position3d().x, 300.0f);
    EXPECT_EQ(combos[0]->get_global_position3d().z, 1.0f);
    gui->ShowBonusLightning({120, 80});
    int bonuses = 0;
    for (auto* child : display.hud.root.get_children())
        if (child->Name.Get() == vexo::Atom("BonusLightning") && child->Visibility.Get()) {
            ++bonuses;
            EXPECT_EQ(child->Position.Get(), (Vector2{120, 80}));
        }
    EXPECT_EQ(bonuses, 1);
}

TEST(GUIController, ChecksItsNodesWhenItIsBuilt)
{
    // Each refused naming what lacks and what the player would lose (the
    // display's scene is made in memory here: no file to name).
    const std::string which = ", which GUIController needs: without it ";
    const struct {
        const char* missing;
        const char* place;
        std::string description;
    } cases[] = {
        {"ScoreLabel", "scene_names::Verify", "the scene: no node \"ScoreLabel\" (a Text)" + which + "the score is never shown"},
        {"added_score", "scene_names::Verify",
         "the scene: no node \"added_score\" (a Text)" + which + "no points rise from a removed group"},
        {"BonusLabel", "scene_names::Verify",
         "the scene: no node \"BonusLabel\" (a Text)" + which + "combos and bonuses are never told"},
        {"BonusLightning", "scene_names::Verify",
         "the scene: no node \"BonusLightning\"" + which + "an earned lightning is never shown"},
        {"TimeLabel", "scene_names::Verify", "the scene: no node \"TimeLabel\" (a Text)" + which + "the level's time is never shown"},
        {"TargetScale", "GUIController::GUIController", "Property \"TargetScale\" of \"TimeLabel\" not found"},
        {"Pulse", "GUIController::GUIController", "Animation \"Pulse\" of \"TimeLabel\" not found"},
        {"MonsterButton", "scene_names::Verify",
         "the controls: no control \"MonsterButton\" (a Button)" + which + "the monster on the bar never answers a tap"},
        {"Monster", "scene_names::Verify", "the scene: no node \"Monster\" (a Sprite)" + which + "no monster on the bar"},
        {"MonstersLabel", "scene_names::Verify",
         "the scene: no node \"MonstersLabel\" (a Text)" + which + "the collected monsters are never counted"},
        {"RequiredMonstersLabel", "scene_names::Verify",
         "the scene: no node \"RequiredMonstersLabel\" (a Text)" + which + "the monster goal is never told"},
    };
    for (const auto& c : cases) {
        Display display(3, {c.missing});
        try {
            display.Make();
            ADD_FAILURE() << c.missing << " missing: nothing thrown";
        } catch (const vexo::Gluck& error) {
            EXPECT_EQ(error.place, c.place);
            EXPECT_EQ(error.description, c.description);
        }
    }
    // Without a goal the bar needs "MonstersBar" alone.
    {
        Display goalless(0, {"MonsterButton", "Monster", "MonstersLabel", "RequiredMonstersLabel"});
        EXPECT_NO_THROW(goalless.Make());
    }
    {
        Display barless(0, {"MonstersBar"});
        EXPECT_THROW(barless.Make(), vexo::Gluck);
    }
    // A node of the wrong kind is named too.
    Display wrong(0, {"ScoreLabel"});
    new vexo::lib3d::node::Node(vexo::Atom("ScoreLabel"), &wrong.hud.root);
    try {
        wrong.Make();
        ADD_FAILURE();
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.description, "the scene: Node \"ScoreLabel\" is no Text" + which + "the score is never shown");
    }
}

// A level with one monster and the goal given, attached to the game
// screen's scenes.
struct MonsterLevel {
    explicit MonsterLevel(int goal)
    {
        const std::string item = leveltest::Item(
            "m", 340, 230, "<asset_name>level/items/candy/Starred/1</asset_name>" + leveltest::Props(""));
        const std::string text =
            leveltest::LevelFile(leveltest::Boundaries() + leveltest::Layer("Shapes", item),
                                 goal ? leveltest::Prop("starCountGoal", std::to_string(goal)) : std::string());
        level = leveltest::PlaceLevel(text, stage.site, &stage.screen);
        monster = dynamic_cast<Monster*>(level->GetShapes().at(0).get());
    }
    leveltest::Stage stage;
    std::unique_ptr<Level> level;
    Monster* monster = nullptr;
};

TEST(GUIController, FliesMonstersUntilTheGoalIsReached)
{
    {
        MonsterLevel with(1);
        GUIController& gui = *HudOf(*with.level);
        EXPECT_TRUE(gui.IsMonstersBarEnabled());
        EXPECT_FALSE(gui.IsWon());
        vexo::lib3d::node::Node* sprite = with.monster->GetSprite();
        gui.FlyCollectedMonster(*with.monster);
        // The sprite left the field for the display, with a trail, behind the icon.
        EXPECT_EQ(sprite->get_parent(), with.stage.site.Layer("Default"));
        EXPECT_EQ(with.monster->GetSprite(), nullptr);
        EXPECT_EQ(sprite->get_link("Monster"), gui.GetMonstersBar().GetMonsterIcon());
        EXPECT_FLOAT_EQ(sprite->get_global_z(), gui.GetMonstersBar().GetMonsterIcon()->get_global_z() - 0.1f);
        EXPECT_TRUE(sprite->get_animations().get_definition(vexo::Atom("Collect")) != nullptr);
        // The flight alone sizes the sprite: the load started its pop-in on
        // the field again, and that stopped at once, whatever the order of
        // their groups.
        std::vector<std::string> playing;
        for (const vexo::Atom& name : sprite->get_animations().get_playing())
            if (sprite->get_animations().get_definition(name)->group != "")
                playing.push_back(name.GetName());
        EXPECT_EQ(playing, (std::vector<std::string>{"Collect"}));
        EXPECT_TRUE(gui.IsWon());
        gui.FlyCollectedMonster(*with.monster); // won: nothing more
        EXPECT_EQ(gui.GetMonstersBar().GetCollectedCount(), 1);
        EXPECT_EQ(leveltest::HudCalls(*with.level), (std::vector<std::string>{"fly"}));
    }
    MonsterLevel without(0);
    GUIController& goalless = *HudOf(*without.level);
    EXPECT_FALSE(goalless.IsMonstersBarEnabled());
    goalless.FlyCollectedMonster(*without.monster);
    EXPECT_FALSE(goalless.IsWon());
    EXPECT_EQ(goalless.GetMonstersBar().GetCollectedCount(), 0);
    EXPECT_NE(without.monster->GetSprite(), nullptr); // no flight
    EXPECT_FALSE(goalless.GetMonstersBar().GetMonsterIcon());
}

TEST(GUIController, EndsTheLevelWithTheBarsReaction)
{
    Display display(2);
    auto gui = display.Make();
    gui->StartTime();
    gui->UpdateTime(1.0f);
    EXPECT_FLOAT_EQ(gui->GetTime(), 1.0f);
    display.hud.events.clear();
    gui->OnLevelEnd(true);
    EXPECT_EQ(display.hud.events, (std::vector<std::string>{"Loose"}));
    EXPECT_EQ(display.hud.time->Scale.Get(), (Vector2{1, 1}));
    EXPECT_FALSE(display.hud.time->get_animations().is_playing(vexo::Atom("Pulse")));
    gui->OnLevelEnd(false);
    EXPECT_EQ(display.hud.events, (std::vector<std::string>{"Loose", "Win"}));
}

} // namespace
