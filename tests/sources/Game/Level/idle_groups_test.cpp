// The idle timer's look at the groups: past 3.5 s every shape's group size
// and "Default" animation are what a walk of its group gives now, whatever
// changed in the field since the last look (a link broken or made, a shape
// killed, added or gone), and the loss and the wishes follow them; an
// unchanged field is not walked again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "level_test_support.h"
#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LinkRegistry.h"
#include "sources/Game/Level/Shape.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"

namespace {

using namespace leveltest::files;

constexpr float kIdleGroupsStep = 0.25f;

// A started level of those shapes (no gravity, no cannon) on the stage.
std::unique_ptr<Level> IdleGroupsLevel(leveltest::Stage& stage, const std::string& shapes)
{
    return leveltest::StartedLevel(stage, LevelFile(Boundaries() + Layer("Shapes", shapes), Prop("gravity", "0")));
}

// The shape of that file name.
Shape& IdleGroupsShape(Level& level, const char* name)
{
    for (const auto& shape : level.GetShapes())
        if (shape->GetShapeName() == vexo::Atom(name))
            return *shape;
    throw std::runtime_error(std::string("no shape ") + name);
}

// Every live candy's group size and "Default" animation against a walk of
// its group now; empty when all agree.
std::string IdleGroupsMismatches(Level& level)
{
    std::string out;
    for (const auto& shape : level.GetShapes()) {
        auto* candy = dynamic_cast<Character*>(shape.get());
        if (!candy || candy->IsDead() || !candy->GetSprite())
            continue;
        const int size = static_cast<int>(candy->GetGroup().size());
        const bool removable = size >= level.GetSettings().minGroup;
        const bool playing = candy->GetSprite()->get_animations().is_playing(vexo::Atom("Default"));
        if (candy->GetGroupSize() != size || playing != removable)
            out += candy->GetShapeName().GetName() + ": size " + std::to_string(candy->GetGroupSize()) + " (walk " +
                   std::to_string(size) + "), Default " + (playing ? "on" : "off") + "; ";
    }
    return out;
}

// Updates until the level's time reaches `until` seconds (or it ends).
void IdleGroupsRun(Level& level, float& time, float until)
{
    while (time + kIdleGroupsStep / 2 < until && !level.IsFinished()) {
        level.Update(kIdleGroupsStep);
        time += kIdleGroupsStep;
    }
}

// File points (x, 300) at half the field's scale: 15 apart are linked
// neighbours, 100 apart are alone.
TEST(IdleGroups, FollowEveryChangeOfTheFieldPastTheNoMoveTime)
{
    // A row of three blue candies a-b-c and a red pair p-q, all linked
    // within their colour, and a lone blue candy far off.
    const std::string field = Candy("a", 150, 300, 2) + Candy("b", 165, 300, 2) + Candy("c", 180, 300, 2) +
                              Candy("p", 150, 200, 0) + Candy("q", 165, 200, 0) + Candy("lone", 400, 300, 2);
    struct Case {
        const char* what;
        int minGroup;
        std::function<void(leveltest::Stage&, Level&)> change;
    };
    const auto addBlue = [](leveltest::Stage& stage, Level& level) {
        auto candy = std::make_unique<Character>(level.GetWorld(), 2, vexo::Atom("new"));
        candy->SetRootNode(stage.site.Layer("GameField"));
        candy->SetPosition(IdleGroupsShape(level, "lone").GetPosition() + physics::Vector2(0.0f, 300.0f));
        level.AddShape(std::move(candy));
    };
    const Case cases[] = {
        {"the registry breaks a link", 2,
         [](leveltest::Stage&, Level& level) {
             level.GetLinks().Unlink(&IdleGroupsShape(level, "a"), &IdleGroupsShape(level, "b"));
         }},
        {"the middle of the row dies", 2, [](leveltest::Stage&, Level& level) { IdleGroupsShape(level, "b").Kill(); }},
        {"the lone candy moves next to the row and links", 2,
         [](leveltest::Stage&, Level& level) {
             Shape& c = IdleGroupsShape(level, "c");
             IdleGroupsShape(level, "lone").SetPosition(c.GetPosition() + physics::Vector2(70.0f, 0.0f));
         }},
        {"the middle of the row hands its links to the lone candy and leaves", 2,
         [](leveltest::Stage&, Level& level) {
             Shape& b = IdleGroupsShape(level, "b");
             level.GetLinks().Transfer(&b, &IdleGroupsShape(level, "lone"));
             b.SetPosition(b.GetPosition() + physics::Vector2(0.0f, 300.0f));
         }},
        {"a new candy comes alone", 2, addBlue},
        {"a new candy comes alone where one candy is a group", 1, addBlue},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        leveltest::Stage stage;
        auto level = IdleGroupsLevel(stage, field);
        level->GetMutableSettings().minGroup = test.minGroup;
        float time = 0.0f;
        IdleGroupsRun(*level, time, 4.0f);
        ASSERT_EQ(level->GetGroupWalkCount(), 1);
        ASSERT_EQ(IdleGroupsShape(*level, "a").GetGroupSize(), 3);
        ASSERT_EQ(IdleGroupsMismatches(*level), "");

        test.change(stage, *level);
        // Each frame from the next one on shows what a walk gives.
        for (int frame = 0; frame < 4; ++frame) {
            level->Update(kIdleGroupsStep);
            time += kIdleGroupsStep;
            EXPECT_EQ(IdleGroupsMismatches(*level), "") << "frame " << frame;
        }
        EXPECT_FALSE(level->IsFinished());
        // The wish comes at 8 s as without the change.
        IdleGroupsRun(*level, time, 8.5f);
        EXPECT_EQ(level->GetWishCount(), 1);
        EXPECT_EQ(IdleGroupsMismatches(*level), "");
    }
}

// An unchanged field is walked once: neither the frames past 3.5 s nor the
// timer's restart at the wish walk it again, and the marks stay.
TEST(IdleGroups, WalksAnUnchangedFieldOnce)
{
    leveltest::Stage stage;
    auto level = IdleGroupsLevel(stage, Candy("a", 150, 300, 2) + Candy("b", 165, 300, 2) + Candy("c", 300, 300, 1));
    float time = 0.0f;
    IdleGroupsRun(*level, time, 3.5f);
    EXPECT_EQ(level->GetGroupWalkCount(), 0);
    IdleGroupsRun(*level, time, 20.0f);
    EXPECT_EQ(level->GetWishCount(), 2);
    EXPECT_EQ(level->GetGroupWalkCount(), 1);
    EXPECT_EQ(IdleGroupsShape(*level, "a").GetGroupSize(), 2);
    EXPECT_EQ(IdleGroupsMismatches(*level), "");
}

// The last group's candies die without links to break (a group of one
// counts when the level's minimum group is 1): the level is lost once the
// dead candy has left the list, as when the groups were walked every frame.
TEST(IdleGroups, LosesOnceTheLastRemovableCandyHasGone)
{
    leveltest::Stage stage;
    auto level = IdleGroupsLevel(stage, Candy("one", 150, 300, 2));
    level->GetMutableSettings().minGroup = 1;
    float time = 0.0f;
    IdleGroupsRun(*level, time, 4.0f);
    ASSERT_FALSE(level->IsFinished());
    ASSERT_EQ(IdleGroupsMismatches(*level), "");
    IdleGroupsShape(*level, "one").Kill();
    level->Update(kIdleGroupsStep); // the dead candy is still listed, and counts
    EXPECT_FALSE(level->IsFinished());
    level->Update(kIdleGroupsStep);
    EXPECT_TRUE(level->IsLost());
    EXPECT_EQ(level->GetLoseReason(), LossReason::NoMoveLeft);
}

} // namespace
