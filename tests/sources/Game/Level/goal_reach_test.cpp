// A level whose monster goal can no longer be reached ends, and its loss
// label says why (too few candies are left, not "no moves": a move may well
// be left): once a monster's colour has run out and nothing can make up for
// it, 3.5 s later, whatever the player does meanwhile; while the goal is still
// in reach (a candy of the colour left anywhere, enough monsters to make a
// group of their own, a spare monster, candies to come from the cannons),
// and before the player has played at all, the level plays on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "level_test_support.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/Shape.h"
#include "vexo/lib3d/node/plane.h"
#include "vexo/lib3d/node/text.h"

namespace {

using namespace leveltest::files;

constexpr float kGoalReachStep = 0.25f;

std::string Monster(const std::string& name, float x, float y, int colour)
{
    return Item(name, x, y,
                "<asset_name>level/items/candy/Starred/" + std::to_string(colour) + "</asset_name>" +
                    Props(Prop("tag", "monster")));
}

// A started level of those shapes (no gravity) on the stage, with that goal,
// and with a cannon that keeps `maxShapes` shapes in play (none for 0); when
// `played`, an action has finished.
std::unique_ptr<Level> GoalReachLevel(leveltest::Stage& stage, const std::string& shapes, int goal, int maxShapes,
                                      bool played = true)
{
    const std::string cannon =
        Layer("Cannons", Item("Cannon", 300, 60, Size(20, 10) + Props(Prop("weight", "1"))));
    const std::string text =
        LevelFile(Boundaries() + Layer("Shapes", shapes) + cannon,
                  Prop("gravity", "0") + Prop("starCountGoal", std::to_string(goal)) +
                      Prop("maxShapeCount", std::to_string(maxShapes)));
    std::unique_ptr<Level> level = leveltest::StartedLevel(stage, text);
    if (played)
        level->GetStatistics().FinishAction();
    return level;
}

// Plays `seconds` of frames, an action's restart of the idle timer every
// second as a player tapping away would make (the level's own groups are
// left alone); the time the level was lost at, or -1.
float GoalReachLossTime(Level& level, float seconds)
{
    float time = 0.0f;
    float sinceAction = 0.0f;
    while (time + kGoalReachStep / 2 < seconds) {
        level.Update(kGoalReachStep);
        time += kGoalReachStep;
        if (level.IsLost())
            return time;
        sinceAction += kGoalReachStep;
        if (sinceAction >= 1.0f) {
            level.IdleHandler::Reset();
            sinceAction = 0.0f;
        }
    }
    return -1.0f;
}

// File points (x, 300) at half the field's scale: 15 apart are linked
// neighbours, 100 apart are alone. Every field keeps a red pair, a move a
// tap takes, so that no field is lost for want of a move.
TEST(GoalReach, AGoalOutOfReachEndsTheLevelForThatReason)
{
    const std::string move = Candy("p", 150, 200, 0) + Candy("q", 165, 200, 0);
    struct Case {
        const char* what;
        std::string shapes;
        int goal;
        int maxShapes;
        bool lost;
        bool played = true;
    };
    const Case cases[] = {
        {"a blue monster and no blue candy", Monster("m", 150, 300, 2) + move, 1, 0, true},
        {"a blue monster and one blue candy far from it", Monster("m", 150, 300, 2) + Candy("b", 450, 300, 2) + move,
         1, 0, false},
        {"a blue monster and a blue power-up",
         Monster("m", 150, 300, 2) +
             Item("b", 450, 300, "<asset_name>level/items/candy/LightningPowerup/2</asset_name>" +
                           Props(Prop("tag", "candy"))) + move,
         1, 0, false},
        {"two blue monsters, which make a group of their own, and no blue candy",
         Monster("m", 150, 300, 2) + Monster("n", 300, 300, 2) + move, 2, 0, false},
        {"a stranded blue monster and a red one with a red candy, for a goal of one",
         Monster("m", 150, 300, 2) + Monster("r", 450, 300, 0) + move, 1, 0, false},
        {"the same for a goal of two", Monster("m", 150, 300, 2) + Monster("r", 450, 300, 0) + move, 2, 0, true},
        {"no monster, and five purple candies that can give birth to one",
         Candy("a", 300, 100, 3) + Candy("b", 350, 100, 3) + Candy("c", 400, 100, 3) + Candy("d", 450, 100, 3) +
             Candy("e", 500, 100, 3) + move,
         1, 0, false},
        {"no monster, and four purple candies",
         Candy("a", 300, 100, 3) + Candy("b", 350, 100, 3) + Candy("c", 400, 100, 3) + Candy("d", 450, 100, 3) +
             move,
         1, 0, true},
        // Candies that lie apart may still meet as the field settles: a group
        // that forms later gives birth like any other.
        {"no monster, and five purple candies apart",
         Candy("a", 300, 100, 3) + Candy("b", 400, 100, 3) + Candy("c", 500, 100, 3) + Candy("d", 300, 250, 3) +
             Candy("e", 400, 250, 3) + move,
         1, 0, false},
        {"a blue monster and no blue candy, but candies to come", Monster("m", 150, 300, 2) + move, 1, 20, false},
        {"no goal", Monster("m", 150, 300, 2) + move, 0, 0, false},
        {"a blue monster and no blue candy, before the first action", Monster("m", 150, 300, 2) + move, 1, 0, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        leveltest::Stage stage;
        auto level = GoalReachLevel(stage, c.shapes, c.goal, c.maxShapes, c.played);
        EXPECT_EQ(level->IsGoalOutOfReach(*level), c.lost);
        const float lostAt = GoalReachLossTime(*level, 10.0f);
        if (c.lost) {
            // 3.5 s after the goal went out of reach (here from the first
            // action on), the actions meanwhile notwithstanding.
            EXPECT_GT(lostAt, 3.5f);
            EXPECT_LE(lostAt, 3.5f + kGoalReachStep);
            EXPECT_EQ(level->GetLoseReason(), LossReason::GoalOutOfReach);
        } else {
            EXPECT_EQ(lostAt, -1.0f);
        }
    }
}

// The colour runs out in play: the last blue candy goes (as a tap takes it),
// and the level is lost 3.5 s later (counted from the frame that removes
// it), not before.
TEST(GoalReach, TheWaitStartsWhenTheColourRunsOut)
{
    leveltest::Stage stage;
    auto level = GoalReachLevel(stage,
                                Monster("m", 150, 300, 2) + Candy("b", 450, 300, 2) + Candy("p", 150, 200, 0) +
                                    Candy("q", 165, 200, 0),
                                1, 0);
    EXPECT_EQ(GoalReachLossTime(*level, 2.0f), -1.0f);
    Shape* blue = nullptr;
    for (const auto& shape : level->GetShapes())
        if (shape->GetShapeName() == vexo::Atom("b"))
            blue = shape.get();
    ASSERT_NE(blue, nullptr);
    blue->Kill();
    EXPECT_EQ(GoalReachLossTime(*level, 3.0f), -1.0f);
    EXPECT_FALSE(level->IsFinished());
    const float lostAt = GoalReachLossTime(*level, 2.0f);
    EXPECT_GT(lostAt, 0.0f);
    EXPECT_LE(lostAt, 0.5f + 2 * kGoalReachStep);  // 3.5 s after the frame that removed it
    EXPECT_EQ(level->GetLoseReason(), LossReason::GoalOutOfReach);
}

// The loss label a player reads names the loss's own reason: a field that
// still holds a move (the red pair) but whose goal is out of reach does not
// say "No moves left!", and where a monster's colour has run out it names
// that colour rather than "Too few candies left!" (the phrases' words:
// ContentPackage).
TEST(GoalReach, TheLossLabelSaysWhyTheLevelWasLost)
{
    const struct {
        const char* what;
        std::string shapes;
        int goal;
        LossReason reason;
        const char* textId;
    } cases[] = {
        {"a blue monster, no blue candy and a red pair",
         Monster("m", 150, 300, 2) + Candy("p", 150, 200, 0) + Candy("q", 165, 200, 0), 1, LossReason::GoalOutOfReach,
         "lose_label_no_blue"},
        {"a yellow monster, no yellow candy and a red pair",
         Monster("m", 150, 300, 1) + Candy("p", 150, 200, 0) + Candy("q", 165, 200, 0), 1, LossReason::GoalOutOfReach,
         "lose_label_no_yellow"},
        {"no monster, four purple candies and a red pair",
         Candy("a", 300, 100, 3) + Candy("b", 350, 100, 3) + Candy("c", 400, 100, 3) + Candy("d", 450, 100, 3) +
             Candy("p", 150, 200, 0) + Candy("q", 165, 200, 0),
         1, LossReason::GoalOutOfReach, "lose_label_lose_goal"},
        {"two lone candies, no goal", Candy("p", 150, 200, 0) + Candy("q", 450, 200, 1), 0, LossReason::NoMoveLeft,
         "lose_label_lose_turns"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        leveltest::Stage stage;
        auto level = GoalReachLevel(stage, c.shapes, c.goal, 0);
        auto* label =
            dynamic_cast<vexo::lib3d::node::Text*>(level->GetDisplayNode()->find_child(vexo::Atom("LoseLabel"), true));
        ASSERT_NE(label, nullptr);
        for (float time = 0.0f; !level->IsLost() && time < 10.0f; time += kGoalReachStep)
            level->Update(kGoalReachStep);
        ASSERT_TRUE(level->IsLost());
        EXPECT_EQ(level->GetLoseReason(), c.reason);
        EXPECT_EQ(label->TextId.Get(), c.textId);
        // The dark band behind the label holds its letters, however long.
        auto* band = dynamic_cast<vexo::lib3d::node::Plane*>(label->find_child(vexo::Atom("LoseBand"), true));
        ASSERT_NE(band, nullptr);
        EXPECT_GE(band->Size.Get().x, label->GetBounds().width);
    }
    // Each colour's words, on their band, fit the picture's width (1024).
    leveltest::Stage stage;
    auto level = GoalReachLevel(stage, Candy("p", 150, 200, 0), 0, 0);
    auto* label =
        dynamic_cast<vexo::lib3d::node::Text*>(level->GetDisplayNode()->find_child(vexo::Atom("LoseLabel"), true));
    ASSERT_NE(label, nullptr);
    for (const char* key :
         {"lose_label_no_red", "lose_label_no_yellow", "lose_label_no_blue", "lose_label_no_purple", "lose_label_no_orange"}) {
        label->TextId.Set(key);
        EXPECT_GT(label->GetBounds().width, 100.0f) << key;
        EXPECT_LE(label->GetBounds().width + 2 * Level::kEndBandMargin, 1024.0f) << key;
    }
}

} // namespace
