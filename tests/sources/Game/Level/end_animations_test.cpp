// The end of a level's play: the win and game-over sequences' timelines,
// the monster bonus and its label, the win label, the input switched off
// for the sequence, and a sequence held while the screen is paused.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "level_test_support.h"
#include "sources/Game/Hud/GUIController.h"
#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/EndAnimations.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Level/Level.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/random.h"

namespace {

using namespace leveltest::files;
using leveltest::Stage;
using Text = vexo::lib3d::node::Text;

std::string MonsterElement(const std::string& name, float x, float y, int colour)
{
    return Item(name, x, y,
                "<asset_name>level/items/candy/Starred/" + std::to_string(colour) + "</asset_name>" + Props(""));
}

// The game screen's own layers, with the labels of the end of play: the
// bonus label's template reads "+".
struct EndStage : Stage {
    EndStage() : labels(Bonus().get_parent()) { count = labels->get_children().size(); }

    Text& Label(const char* name)
    {
        return *dynamic_cast<Text*>(site.Layer("Default")->find_child(vexo::Atom(name), true));
    }
    Text& Bonus() { return Label("BonusLabel"); }

    std::unique_ptr<Level> Make(const std::string& shapes)
    {
        const std::string text = LevelFile(Boundaries() + Layer("Shapes", shapes), Prop("gravity", "0"));
        std::unique_ptr<Level> level = leveltest::PlaceLevel(text, site, &screen);
        return level;
    }

    // Steps the animations by 0.01 s until the screen hears of the end (at
    // most the given seconds); answers the time taken.
    float RunToFinish(float limit)
    {
        float time = 0.0f;
        while (screen.finished.empty() && time < limit) {
            vexo::animation::AnimationManager::Instance().Update(0.01f);
            time += 0.01f;
        }
        return time;
    }

    // The bonus label's parent, where its copies go, and its child count.
    vexo::lib3d::node::Node* labels;
    std::size_t count = 0;
};

TEST(EndAnimation, PaysMonstersThenClearsAndFinishesAfterAboutFourPointEightFourSeconds)
{
    EndStage stage;
    std::string shapes = MonsterElement("m1", 150, 250, 0) + MonsterElement("m2", 450, 250, 2);
    for (int i = 0; i < 10; ++i)
        shapes += Candy("c" + std::to_string(i), 130 + 40 * i, 150, i % 4);
    auto level = stage.Make(shapes);
    ASSERT_EQ(level->GetShapes().size(), 12u);
    level->GetHud()->StartTime();
    level->Update(1.5f);

    level->Win();
    EXPECT_FALSE(level->IsRunning());
    EXPECT_EQ(stage.services.calls.back(), "sound LevelComplete");
    level->Win(); // once
    level->Lose(LossReason::NoMoveLeft);
    EXPECT_FALSE(level->IsLost());

    const float time = stage.RunToFinish(10.0f);
    // 1.0 + 2 x 0.5 + 1.0 + 12 x 0.07 + 1.0
    EXPECT_NEAR(time, 4.84f, 0.02f);
    // Two bonuses, then twelve lone shapes cleared at 25 points each
    // (monsters score nothing as monsters once the level is won).
    EXPECT_EQ(level->GetScore(), 400 + 12 * 25);
    EXPECT_EQ(stage.screen.finished, (std::vector<std::string>{"700 1.500000 won"}));
    EXPECT_EQ(leveltest::HudCalls(*level).back(), "end won");
    EXPECT_EQ(stage.site.inputSwitches, (std::vector<bool>{false, true}));
    int bonuses = 0;
    for (vexo::lib3d::node::Node* child : stage.labels->get_children())
        if (auto* text = dynamic_cast<Text*>(child); text && text->get_text() == L"+200")
            ++bonuses;
    EXPECT_EQ(bonuses, 2);
}

TEST(EndAnimation, OnAnEmptyFieldTakesThreeSeconds)
{
    EndStage stage;
    auto level = stage.Make("");
    level->Win();
    EXPECT_NEAR(stage.RunToFinish(10.0f), 3.0f, 0.02f);
    EXPECT_EQ(stage.screen.finished, (std::vector<std::string>{"0 0.000000 won"}));
}

TEST(EndAnimation, BonusLabelShowsTheTemplatePlusTwoHundredOverTheMonster)
{
    EndStage stage;
    auto level = stage.Make(MonsterElement("m", 300, 250, 1));
    const vexo::math::Vector2<float> at = level->GetField()->FieldToScreen(level->GetShapes()[0]->GetPosition());
    level->Win();
    stage.RunToFinish(1.05f); // past the opening pause and the bonus
    EXPECT_EQ(level->GetScore(), 200);
    ASSERT_EQ(stage.labels->get_children().size(), stage.count + 1);
    auto* copy = dynamic_cast<Text*>(stage.labels->get_children().back());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_text(), L"+200");
    EXPECT_TRUE(copy->Visibility.Get());
    const auto position = copy->get_global_position3d();
    EXPECT_FLOAT_EQ(position.x, at.x);
    EXPECT_FLOAT_EQ(position.y, at.y);
    EXPECT_FLOAT_EQ(position.z, 1.0f);
    EXPECT_EQ(stage.Bonus().get_text(), L"+"); // the template stays
    EXPECT_FALSE(stage.Bonus().Visibility.Get());
}

TEST(EndAnimation, AMonsterGoneBeforeItsBonusPaysNothing)
{
    EndStage stage;
    auto level = stage.Make(MonsterElement("m", 300, 250, 1));
    leveltest::StartLevel(*level, stage.site);
    level->Win();
    level->GetShapes()[0]->Kill();
    level->Update(0.0f); // the dead monster leaves the list and is deleted
    ASSERT_TRUE(level->GetShapes().empty());
    // The steps were fixed at the win: 1.0 + 0.5 + 1.0 + 0.07 + 1.0.
    EXPECT_NEAR(stage.RunToFinish(10.0f), 3.57f, 0.02f);
    EXPECT_EQ(level->GetScore(), 0);
    EXPECT_EQ(stage.labels->get_children().size(), stage.count);
}

TEST(EndAnimation, ClearsTheFieldFromTheTopWhateverTheGroupSizes)
{
    EndStage stage;
    // Two lone candies on the top row (the earlier goes first), a linked
    // pair below them and a stone, which no clearing step takes.
    auto level = stage.Make(
        Candy("left", 150, 100, 0) + Candy("right", 450, 100, 1) + Candy("a", 300, 250, 2) + Candy("b", 315, 250, 2) +
        Item("stone", 300, 350, "<asset_name>level/items/candy/Normal/0/land</asset_name>" + Props("")));
    leveltest::StartLevel(*level, stage.site);
    level->Update(0.0f);
    const auto& shapes = level->GetShapes();
    ASSERT_EQ(shapes.size(), 5u);
    Shape* left = shapes[0].get();
    Shape* right = shapes[1].get();
    ASSERT_EQ(shapes[2]->GetGroup().size(), 2u);
    level->Win();
    stage.services.calls.clear();
    // Without the level's frames dead shapes stay in the list: a cleared
    // shape is never taken again.
    stage.RunToFinish(2.03f); // the openings and the first clearing step
    EXPECT_TRUE(left->IsDead());
    EXPECT_FALSE(right->IsDead());
    EXPECT_EQ(level->GetScore(), 25);
    const float rest = stage.RunToFinish(10.0f);
    EXPECT_NEAR(2.03f + rest, 3.35f, 0.02f); // five clearing steps
    EXPECT_TRUE(right->IsDead());
    EXPECT_TRUE(shapes[2]->IsDead());
    EXPECT_TRUE(shapes[3]->IsDead());
    EXPECT_FALSE(shapes[4]->IsDead());
    EXPECT_EQ(level->GetScore(), 25 + 25 + 50);
    EXPECT_EQ(std::count(stage.services.calls.begin(), stage.services.calls.end(), "sound GroupRemoved"), 3);
    EXPECT_EQ(stage.screen.finished, (std::vector<std::string>{"100 0.000000 won"}));
}

TEST(EndAnimation, ShowsARandomWinLabel)
{
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        EndStage stage;
        auto level = stage.Make("");
        vexo::SeedRand(seed);
        const int variant = vexo::Rand() % 4 + 1;
        vexo::SeedRand(seed);
        level->Win();
        stage.RunToFinish(2.5f); // the label shows after the two opening pauses
        EXPECT_EQ(stage.Label("WinLabel").TextId.Get(), "win_label" + std::to_string(variant));
        EXPECT_TRUE(stage.Label("WinLabel").Visibility.Get());
        EXPECT_TRUE(stage.screen.finished.empty());
    }
}

TEST(GameOverAnimation, ShowsTheLossLabelAndFinishesAfterTwoSeconds)
{
    EndStage stage;
    auto level = stage.Make(Candy("a", 200, 200));
    level->AddScore(75);
    level->Lose(LossReason::MonsterDied);
    EXPECT_EQ(stage.Label("LoseLabel").TextId.Get(), "lose_label_lose_candy");
    EXPECT_EQ(stage.services.calls.back(), "sound LevelLost");
    level->Lose(LossReason::NoMoveLeft); // once
    level->Win();
    stage.RunToFinish(1.05f);
    EXPECT_TRUE(stage.Label("LoseLabel").Visibility.Get());
    EXPECT_EQ(stage.Label("LoseLabel").TextId.Get(), "lose_label_lose_candy");
    EXPECT_NEAR(1.05f + stage.RunToFinish(10.0f), 2.0f, 0.02f);
    EXPECT_EQ(stage.screen.finished, (std::vector<std::string>{"75 0.000000 lost"}));
    EXPECT_EQ(leveltest::HudCalls(*level).back(), "end lost");
    EXPECT_EQ(stage.site.inputSwitches, (std::vector<bool>{false, true}));
    EXPECT_FALSE(stage.Label("WinLabel").Visibility.Get());
}

TEST(EndAnimation, WaitsWhileTheScreenIsPausedUntilTheLevelIsActiveAgain)
{
    EndStage stage;
    auto level = stage.Make("");
    stage.screen.paused = true;
    level->Win();
    EXPECT_GE(stage.RunToFinish(10.0f), 9.99f); // ran out of time
    EXPECT_TRUE(stage.screen.finished.empty());
    EXPECT_EQ(stage.site.inputSwitches, (std::vector<bool>{false})); // no taps meanwhile
    level->SetActive(false);                                         // stays held
    EXPECT_GE(stage.RunToFinish(1.0f), 0.99f);
    EXPECT_TRUE(stage.screen.finished.empty());
    stage.screen.paused = false;
    level->SetActive(true);
    EXPECT_FALSE(level->IsRunning()); // a finished level never runs again
    EXPECT_NEAR(stage.RunToFinish(10.0f), 3.0f, 0.02f);
    EXPECT_EQ(stage.site.inputSwitches, (std::vector<bool>{false, true}));
    level->SetActive(true); // the sequence is gone: nothing to release
}

TEST(EndAnimation, TheGameScreensBonusLabelRisesAndGoes)
{
    EndStage stage;
    Text& win = stage.Label("WinLabel");
    EXPECT_FALSE(stage.Bonus().Visibility.Get());
    EXPECT_FALSE(win.Visibility.Get());
    vexo::lib3d::node::Node* labels = stage.labels;
    const std::size_t count = stage.count;
    auto level = stage.Make(MonsterElement("m", 300, 250, 1));
    level->Win();
    // The frame's order: the animations, then the node animations.
    auto step = [](int frames) {
        for (int i = 0; i < frames; ++i) {
            vexo::animation::AnimationManager::Instance().Update(0.02f);
            vexo::animate::Soul::Creator::Update(0.02f);
        }
    };
    step(53); // past the opening pause and the bonus
    ASSERT_EQ(labels->get_children().size(), count + 1);
    auto* copy = dynamic_cast<Text*>(labels->get_children().back());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_text(), L"+200");
    const float y = copy->Position.Get().y;
    step(10);
    EXPECT_GT(copy->Position.Get().y, y); // rising
    step(60);
    EXPECT_EQ(labels->get_children().size(), count); // gone
    step(100);
    EXPECT_TRUE(win.Visibility.Get());
    EXPECT_FLOAT_EQ(win.Scale.Get().x, 1.0f);
    EXPECT_EQ(stage.screen.finished.size(), 1u);
}

TEST(EndAnimation, StopsWithItsLevel)
{
    EndStage stage;
    auto level = stage.Make(MonsterElement("m", 300, 250, 1));
    level->Win();
    level.reset();
    stage.RunToFinish(6.0f);
    EXPECT_TRUE(stage.screen.finished.empty());
    EXPECT_EQ(vexo::animation::AnimationManager::Instance().GetCount(), 0u);
}

} // namespace
