// Taps on the running level: the hit test, refused groups, removal with
// births and collected monsters, group scores, combos, the action records
// and what follows an action (lightning grants, the win, the sounds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sources/Game/Hud/TimeLabel.h"
#include "sources/Game/Level/LevelStatistics.h"
#include "sources/Game/Level/LevelTutorial.h"
#include "sources/Game/Hud/MonstersBar.h"
#include "sources/Game/Services/SizeManager.h"
#include "tap_test_support.h"

namespace {

using leveltest::Prop;
using taptest::BombAsset;
using taptest::CandyAsset;
using taptest::Field;
using taptest::FrozenAsset;
using taptest::kStoneAsset;
using taptest::MonsterAsset;
using taptest::Vector2;
using Strings = std::vector<std::string>;

// A tutorial whose lesson is being read while `reading` holds: it holds
// every tap then, as the game's tutorial does, and lets every tap play once
// it has been read.
class ReadLesson : public LevelTutorial {
public:
    void OnAction(const TutorialReport&) override {}
    void Update(float) override {}
    TutorialTap OnTap(const Point&, const Point&, const TutorialReport&) override
    {
        return reading ? TutorialTap::Held : TutorialTap::Plays;
    }
    bool IsBeingRead() const override { return reading; }
    bool HasBeenSeen() const override { return true; }
    bool IsFinished() const override { return false; }

    bool reading = true;
};

bool Has(const Strings& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(LevelTaps, GroupsScoreBySizeAndBigOnesGiveBirth)
{
    struct Case {
        int candies;
        int points;
        int born;
    };
    for (const Case& c : {Case{2, 50, 0}, Case{4, 100, 0}, Case{5, 250, 1}, Case{9, 450, 1}, Case{10, 750, 1}}) {
        SCOPED_TRACE(c.candies);
        Field field(Prop("disableLightning", "1"));
        std::vector<Shape*> row = field.Row(c.candies, 2, 100, 300);
        Shape& tapped = *row[1];
        const Vector2 at = tapped.GetPosition();
        field.Tap(tapped);
        EXPECT_EQ(field.level->GetScore(), c.points);
        ASSERT_EQ(field.Actions(), 1u);
        const ActionRecord& action = field.LastAction();
        EXPECT_EQ(action.monstersBorn, c.born);
        EXPECT_EQ(action.monstersCollected, 0);
        EXPECT_EQ(action.touchPoint, at);
        ASSERT_EQ(action.removed.size(), static_cast<std::size_t>(c.candies));
        EXPECT_EQ(action.removed[0].colour, 2);
        EXPECT_EQ(action.removed[0].type, kShapeCandy);
        for (Shape* candy : row)
            EXPECT_TRUE(candy->IsDead());
        EXPECT_TRUE(Has(field.HudCalls(), "pop " + std::to_string(c.points)));
        // A monster of the tapped candy's colour, born where it was.
        const auto& shapes = field.level->GetShapes();
        ASSERT_EQ(shapes.size(), static_cast<std::size_t>(c.candies + c.born));
        if (c.born) {
            auto* monster = dynamic_cast<Monster*>(shapes.back().get());
            ASSERT_NE(monster, nullptr);
            EXPECT_EQ(monster->GetColorIndex(), 2);
            EXPECT_EQ(monster->GetPosition(), at);
            EXPECT_EQ(monster->GetSprite()->get_parent(), field.level->GetField()->GetRoot());
            EXPECT_TRUE(Has(field.stage.services.calls, "sound MonsterEvolved"));
        }
        EXPECT_TRUE(Has(field.stage.services.calls, "sound GroupRemoved"));
        // The dead leave at the next frame.
        field.Frame(0.01f);
        EXPECT_EQ(field.level->GetShapes().size(), static_cast<std::size_t>(c.born));
    }
}

TEST(LevelTaps, AMonsterInTheGroupScoresAndIsCollected)
{
    Field field(Prop("starCountGoal", "3") + Prop("disableLightning", "1"));
    std::vector<Shape*> row = field.Row(6, 0, 100, 300);
    Shape& monster = field.Put(MonsterAsset(0), 100, 400);
    field.Link(*row[0], monster);
    field.Tap(*row[3]);
    // (7 x 50 + 200) x 1; no birth with a monster in the group.
    EXPECT_EQ(field.level->GetScore(), 550);
    const ActionRecord& action = field.LastAction();
    EXPECT_EQ(action.monstersCollected, 1);
    EXPECT_EQ(action.monstersBorn, 0);
    ASSERT_EQ(action.removed.size(), 7u);
    EXPECT_EQ(std::count_if(action.removed.begin(), action.removed.end(),
                            [](const RemovedShapeRecord& r) { return r.type == kShapeMonster; }),
              1);
    EXPECT_EQ(HudOf(*field.level)->GetMonstersBar().GetCollectedCount(), 1);
    EXPECT_EQ(field.stage.services.calls.back(), "sound GroupRemoved");
    EXPECT_TRUE(Has(field.stage.services.calls, "sound MonsterCollected"));
    EXPECT_FALSE(Has(field.HudCalls(), "combo 1"));
}

TEST(LevelTaps, CombosCountBackToTheLastActionWithoutMonsters)
{
    Field field(Prop("starCountGoal", "20") + Prop("disableLightning", "1"));
    // Each action: a red pair with monsters linked to it.
    float y = 100;
    auto action = [&](int monsters) {
        std::vector<Shape*> pair = field.Row(2, 0, 100, y);
        for (int i = 0; i < monsters; ++i)
            field.Link(*pair[1], field.Put(MonsterAsset(0), 300 + 100.0f * static_cast<float>(i), y));
        y += 100;
        const std::int32_t before = field.level->GetScore();
        field.Tap(*pair[0]);
        return field.level->GetScore() - before;
    };
    // 2 + m members: (2 + m) x 25 + 200 m (below 5 members), times the combo.
    EXPECT_EQ(action(1), 275 * 1);
    EXPECT_EQ(action(1), 275 * 2);
    EXPECT_EQ(action(2), 500 * 4);
    EXPECT_EQ(action(0), 50); // the run ends
    EXPECT_EQ(action(1), 275 * 1);
    Strings combos;
    for (const std::string& call : field.HudCalls())
        if (call.rfind("combo ", 0) == 0)
            combos.push_back(call);
    EXPECT_EQ(combos, (Strings{"combo 2", "combo 4"}));
    EXPECT_EQ(field.Actions(), 5u);
    EXPECT_EQ(field.level->GetStatistics().ComboMultiplier(), 1); // the fresh record
}

TEST(LevelTaps, BirthsAreRefusedWithAMonsterAfterTheWinAndBelowTheNightSize)
{
    {
        SCOPED_TRACE("Night: 100 candies needed");
        Field night(Prop("levelType", "Night"));
        std::vector<Shape*> row = night.Row(6, 1, 100, 300);
        night.Tap(*row[0]);
        EXPECT_EQ(night.LastAction().monstersBorn, 0);
        EXPECT_EQ(night.level->GetScore(), 300);
        EXPECT_EQ(night.level->GetShapes().size(), 6u);
    }
    {
        SCOPED_TRACE("after the win");
        Field won(Prop("starCountGoal", "1"));
        std::vector<Shape*> pair = won.Row(2, 0, 100, 100);
        won.Link(*pair[1], won.Put(MonsterAsset(0), 300, 100));
        won.Tap(*pair[0]);
        ASSERT_TRUE(won.level->IsWon());
        ASSERT_TRUE(won.level->IsFinished());
        EXPECT_EQ(won.level->GetScore(), 275);
        // The end of the level removes groups itself: no birth, and its
        // monsters score as plain members once the level is finished.
        std::vector<Shape*> group = won.Row(5, 3, 100, 300);
        Shape& monster = won.Put(MonsterAsset(3), 100, 400);
        won.Link(*group[0], monster);
        EXPECT_EQ(won.level->GroupScore(won.level->GetMonsters(monster.GetGroup())), 25);
        won.level->RemoveGroup(group[4]->GetGroup(), nullptr);
        std::vector<Shape*> more = won.Row(5, 4, 100, 500);
        won.level->RemoveGroup(more[0]->GetGroup(), nullptr);
        EXPECT_EQ(won.level->GetStatistics().GetCurrent().monstersBorn, 0);
        EXPECT_EQ(won.level->GetScore(), 275 + 6 * 50 + 5 * 50);
        EXPECT_EQ(won.level->GetShapes().size(), 3u + 6u + 5u);
        EXPECT_EQ(won.Actions(), 1u); // never closed
    }
}

TEST(LevelTaps, HitsStrictlyWithinOneAndAHalfRadiiTheEarlierOnTies)
{
    Field field;
    const float r = SizeManager::Instance().GetShapeRadius();
    std::vector<Shape*> left = field.Row(2, 0, 200, 300);
    Shape& first = field.Put(CandyAsset(1), 450, 500);
    Shape& second = field.Put(CandyAsset(1), 450, 500);
    // Exactly 1.5 radii from the first candy: nothing.
    field.TapAt({200, 300 - 1.5f * r});
    EXPECT_EQ(field.Actions(), 0u);
    EXPECT_FALSE(left[0]->IsDead());
    field.TapAt({200, 300 - 1.49f * r});
    EXPECT_TRUE(left[0]->IsDead());
    // Two candies at the same place: the earlier in the list.
    const auto& shapes = field.level->GetShapes();
    EXPECT_EQ(FindTappedShape(shapes, {460, 500}), &first);
    EXPECT_NE(FindTappedShape(shapes, {460, 500}), &second);
    // Dead shapes can still be hit.
    EXPECT_EQ(FindTappedShape(shapes, {200, 300}), left[0]);
}

TEST(LevelTaps, ASmallGroupShakesAndRecordsNothing)
{
    Field field;
    Shape& single = field.Put(CandyAsset(0), 200, 300);
    Shape& stone = field.Put(kStoneAsset, 400, 300);
    field.Run(0.5f);
    const float idle = field.level->GetIdleTime();
    ASSERT_GT(idle, 0.0f);
    field.Tap(single);
    EXPECT_NE(single.GetShake(), nullptr);
    EXPECT_EQ(field.stage.services.calls.back(), "sound RemoveFailed");
    EXPECT_EQ(field.Actions(), 0u);
    EXPECT_TRUE(field.level->GetStatistics().GetCurrent().removed.empty());
    EXPECT_EQ(field.level->GetIdleTime(), idle);
    // A stone is no hit.
    const std::size_t sounds = field.stage.services.calls.size();
    field.Tap(stone);
    EXPECT_EQ(field.stage.services.calls.size(), sounds);
    // An inactive level takes no taps.
    std::vector<Shape*> pair = field.Row(2, 1, 200, 500);
    field.level->SetActive(false);
    field.Tap(*pair[0]);
    EXPECT_FALSE(pair[0]->IsDead());
    field.level->SetActive(true);
    field.Tap(*pair[0]);
    EXPECT_TRUE(pair[0]->IsDead());
    EXPECT_EQ(field.level->GetIdleTime(), 0.0f);
    EXPECT_TRUE(Has(field.HudCalls(), "pop 50"));
}

TEST(LevelTaps, AnActionAboveTheThresholdGrantsOnePowerUpNearTheTap)
{
    Field field;
    // Two candidate pairs; the one nearer the tapped group's tapped candy
    // becomes a power-up. Frozen candies never do.
    std::vector<Shape*> far = field.Row(2, 1, 100, 600);
    std::vector<Shape*> near = field.Row(2, 3, 500, 400);
    Shape& frozen = field.Put(FrozenAsset(3), 500, 300);
    field.Link(*near[0], frozen);
    std::vector<Shape*> big = field.Row(10, 0, 0, 100);
    const Vector2 nearAt = near[0]->GetPosition();
    field.level->AddScore(1800);
    field.Tap(*big[5]); // 750: 2550 > 2500
    EXPECT_EQ(field.level->GetLightningThreshold(), 5000);
    // The frozen candy is nearer to the touch point (500, 100) but cannot
    // become one.
    EXPECT_TRUE(near[0]->IsDead());
    auto* bomb = dynamic_cast<Bomb*>(field.level->GetShapes().back().get());
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->GetPosition(), nearAt);
    EXPECT_EQ(bomb->GetColorIndex(), 3);
    EXPECT_TRUE(field.level->GetLinks().IsLinked(bomb, near[1]));
    EXPECT_TRUE(Has(field.HudCalls(), "bonus"));
    EXPECT_EQ(field.stage.services.bombHintCount, 1);
    // A hint names the bomb an action earned by its sprite.
    ASSERT_NE(bomb->GetSprite(), nullptr);
    EXPECT_EQ(bomb->GetSprite()->Name.Get(), Level::EarnedLightningName());
    EXPECT_FALSE(far[0]->IsDead());

    // The next action stays below 5000: nothing more.
    field.level->AddScore(2000);
    std::vector<Shape*> pair = field.Row(2, 4, 100, 700);
    field.Tap(*pair[0]);
    EXPECT_EQ(field.level->GetLightningThreshold(), 5000);
}

TEST(LevelTaps, TheActionThatWinsKeepsTheBombHintForTheNextBomb)
{
    // The one-time hint is for a bomb the player can use: the action that
    // earns a bomb and wins the level gives none.
    Field field(Prop("starCountGoal", "1"));
    std::vector<Shape*> pair = field.Row(2, 3, 500, 400);
    std::vector<Shape*> group = field.Row(4, 0, 100, 100);
    field.Link(*group[3], field.Put(MonsterAsset(0), 500, 100));
    field.level->AddScore(2400);
    field.Tap(*group[0]); // (5 x 50 + 200) x 1 = 450: 2850 > 2500
    EXPECT_TRUE(field.level->IsWon());
    EXPECT_EQ(field.level->GetLightningGrants(), 1);
    EXPECT_TRUE(pair[0]->IsDead() || pair[1]->IsDead());
    EXPECT_EQ(field.stage.services.bombHintCount, 0);
}

TEST(LevelTaps, NoEligibleCandyStillRaisesTheThreshold)
{
    struct Case {
        const char* name;
        std::string properties;
        int threshold;
    };
    for (const Case& c : {Case{"Day", "", 5000}, Case{"Night", Prop("levelType", "Night"), 2500},
                          Case{"disabled", Prop("disableLightning", "1"), 2500}}) {
        SCOPED_TRACE(c.name);
        Field field(c.properties);
        field.Put(CandyAsset(2), 600, 600); // a single candy: no group
        std::vector<Shape*> group = field.Row(2, 0, 100, 100);
        field.level->AddScore(2500);
        field.Tap(*group[0]);
        EXPECT_EQ(field.level->GetLightningThreshold(), c.threshold);
        EXPECT_FALSE(Has(field.HudCalls(), "bonus"));
        EXPECT_EQ(field.stage.services.bombHintCount, 0);
        EXPECT_EQ(field.level->GetShapes().size(), 3u);
    }
}

TEST(LevelTaps, ANightLevelWonByTwoMonstersAtOnceStaysWon)
{
    Field field(Prop("levelType", "Night") + Prop("starCountGoal", "2"));
    std::vector<Shape*> first = field.Row(2, 0, 100, 100);
    field.Link(*first[1], field.Put(MonsterAsset(0), 300, 100));
    field.Tap(*first[0]);
    ASSERT_EQ(HudOf(*field.level)->GetMonstersBar().GetCollectedCount(), 1);
    // One monster was missing; this group brings two.
    std::vector<Shape*> second = field.Row(2, 1, 100, 300);
    field.Link(*second[1], field.Put(MonsterAsset(1), 300, 300));
    field.Link(*second[1], field.Put(MonsterAsset(1), 300, 400));
    field.Tap(*second[0]);
    EXPECT_TRUE(field.level->IsFinished());
    EXPECT_FALSE(field.level->IsLost());
    EXPECT_TRUE(field.level->IsWon());
    EXPECT_EQ(field.LastAction().monstersCollected, 2);
    EXPECT_FALSE(Has(field.stage.services.calls, "sound MonsterDied"));
    field.Run(6.0f); // the end sequence tells the screen
    EXPECT_FALSE(field.level->IsLost());
    EXPECT_EQ(field.stage.screen.finished.size(), 1u);
    EXPECT_NE(field.stage.screen.finished[0].find(" won"), std::string::npos);
}

TEST(LevelTaps, AGroupWithAPowerUpSetsItOffInsteadOfBeingRemoved)
{
    Field field;
    std::vector<Shape*> row = field.Row(2, 0, 100, 100);
    Shape& bomb = field.Put(BombAsset(0), 300, 100);
    field.Link(*row[1], bomb);
    field.Tap(*row[0]);
    EXPECT_EQ(field.stage.services.calls.back(), "sound LightningStrike");
    EXPECT_TRUE(static_cast<Bomb&>(bomb).IsExploded());
    EXPECT_FALSE(field.level->IsRunning()); // until the lightning ends
    EXPECT_EQ(field.Actions(), 0u);
    EXPECT_FALSE(row[0]->IsDead());
    field.Run(1.0f);
    EXPECT_TRUE(field.level->IsRunning());
    ASSERT_EQ(field.Actions(), 1u);
    EXPECT_EQ(field.LastAction().strikes, 1);
    EXPECT_EQ(field.LastAction().removed.size(), 3u);
}

// While a lesson is read the field is held: every tap on it is answered at
// once (the refused tap's sound, with the bubble's nod) and dropped, never
// kept to play later; once it has been read, taps play again, and nothing
// played on its own meanwhile. The level's clock stands still while the
// lesson is read and runs once it has been read, the lesson still up.
TEST(LevelTaps, ATapWhileALessonIsReadIsAnsweredAndDropped)
{
    Field field(Prop("disableLightning", "1"));
    std::vector<Shape*> red = field.Row(3, 0, 100, 100);
    std::vector<Shape*> blue = field.Row(2, 2, 100, 400);
    Shape& bomb = field.Put(BombAsset(2), 300, 400);
    field.Link(*blue[1], bomb);
    Shape& single = field.Put(CandyAsset(4), 700, 700);
    auto lesson = std::make_unique<ReadLesson>();
    ReadLesson& read = *lesson;
    field.level->SetTutorial(std::move(lesson));
    field.Frame(0.01f);
    TimeLabel& clock = HudOf(*field.level)->GetTimeLabel();
    EXPECT_FALSE(clock.IsEnabled());
    for (Shape* tapped : {red[1], blue[0], &single}) {
        const std::size_t calls = field.stage.services.calls.size();
        field.Tap(*tapped);
        ASSERT_EQ(field.stage.services.calls.size(), calls + 1);
        EXPECT_EQ(field.stage.services.calls.back(), "sound RemoveFailed");
        EXPECT_EQ(tapped->GetShake(), nullptr);
    }
    field.Run(1.0f);
    read.reading = false;
    field.Run(2.0f);
    EXPECT_TRUE(clock.IsEnabled());
    EXPECT_EQ(field.Actions(), 0u);
    for (Shape* shape : {red[0], red[1], red[2], blue[0], blue[1], &bomb})
        EXPECT_FALSE(shape->IsDead());
    EXPECT_FALSE(static_cast<Bomb&>(bomb).IsExploded());
    // Read: a tap plays.
    field.Tap(*red[1]);
    EXPECT_EQ(field.Actions(), 1u);
    EXPECT_TRUE(red[0]->IsDead());
}

} // namespace
