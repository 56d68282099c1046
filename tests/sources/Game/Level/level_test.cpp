// The running level: the controller registry, the field camera's fit at
// attach, the frame loop's order (nothing moves before "OnStart", dead
// shapes leave only while started, the link pass), spawning and the idle
// timer, and the win and loss triggers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "level_test_support.h"
#include "sources/Game/Level/Character.h"
#include "sources/Game/Hud/GUIController.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/Level/LinkRegistry.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/physics/world.h"

namespace {

using namespace leveltest::files;
using leveltest::LoadLevel;
using leveltest::Stage;
using Rect = vexo::math::Rect<float>;
using Vector2 = vexo::math::Vector2<float>;

// A level attached to the stage's site and screen, as the game screen does.
void Attach(Stage& stage, Level& level, LevelProfile* profile = nullptr)
{
    level.SetLevelProfile(profile);
    leveltest::AttachToStage(stage, level);
}

// The free-running animations (the end sequences) for the seconds given.
void RunAnimations(float seconds)
{
    for (float t = 0.0f; t < seconds; t += 0.05f)
        vexo::animation::AnimationManager::Instance().Update(0.05f);
}

// Start, then the scene's "OnStart".
void StartAlive(Stage& stage, Level& level)
{
    leveltest::StartLevel(level, stage.site);
}

TEST(Level, RegistersAsTheLiveControllerWhileItLives)
{
    Stage stage;
    auto first = LoadLevel("");
    EXPECT_EQ(ControllerBase<Level>::Get(), first.get());
    EXPECT_EQ(LevelContext::Get(), first.get());
    auto second = LoadLevel("");
    EXPECT_EQ(ControllerBase<Level>::Get(), second.get());
    first.reset(); // no longer the entry: the entry stays
    EXPECT_EQ(ControllerBase<Level>::Get(), second.get());
    Attach(stage, *second);
    EXPECT_EQ(ControllerBase<GUIController>::Get(), second->GetHud());
    EXPECT_NE(ControllerBase<GUIController>::TypeId(), ControllerBase<Level>::TypeId());
    second.reset();
    EXPECT_EQ(ControllerBase<Level>::Get(), nullptr);
    EXPECT_EQ(ControllerBase<GUIController>::Get(), nullptr);
    EXPECT_EQ(LevelContext::Get(), nullptr);
}

TEST(Level, FitsTheFieldCameraAroundTheShapesAtAttach)
{
    Stage stage;
    // Field points (300, 100) and (700, 300) (file: x / 2 + 84, 410 - y / 2).
    auto level = LoadLevel(Layer("Shapes", Candy("a", 234, 360) + Candy("b", 434, 260)));
    auto* camera = stage.site.Camera("GameFieldCamera");
    Attach(stage, *level);
    // Box (230, 30, 540, 340): the shapes grown by twice the radius (35).
    EXPECT_EQ(level->GetField()->GetBounds(), (Rect{230, 30, 540, 340}));
    const float zoom = 540.0f / 1024.0f; // wider than high: 340 / 720 < 540 / 1024
    EXPECT_FLOAT_EQ(level->GetFieldZoom(), zoom);
    EXPECT_EQ(camera->Position.Get(), (Vector2{500, 24 + 30 + 170}));
    EXPECT_EQ(camera->Scale.Get(), (Vector2{zoom, zoom}));
    EXPECT_EQ(level->GetField()->GetOrigin(), (Vector2{512, 384}));
    // The field maps screen points through the camera's move and zoom.
    const Vector2 field = level->GetField()->ScreenToField({612, 484});
    EXPECT_FLOAT_EQ(field.x, 500 + zoom * 100);
    const Vector2 back = level->GetField()->FieldToScreen(field);
    EXPECT_FLOAT_EQ(back.x, 612);
    EXPECT_FLOAT_EQ(back.y, 484);
    // The visible rectangle is the camera's view: zoom x the design camera.
    const Rect visible = level->GetVisibleRect();
    EXPECT_FLOAT_EQ(visible.width, 1024 * zoom);
    EXPECT_FLOAT_EQ(visible.x, 500 - 512 * zoom);
    // The shapes' sprites are under the field root.
    EXPECT_EQ(level->GetShapes()[0]->GetSprite()->get_parent(), stage.site.Layer("GameField"));
}

TEST(Level, WithoutShapesKeepsTheCameraWhereTheSceneHasIt)
{
    Stage stage;
    auto level = LoadLevel("");
    Attach(stage, *level);
    EXPECT_EQ(level->GetFieldZoom(), 1.0f);
    EXPECT_EQ(stage.site.Camera("GameFieldCamera")->Position.Get(), (Vector2{512, 384}));
    EXPECT_EQ(stage.site.Camera("GameFieldCamera")->Scale.Get(), (Vector2{1, 1}));
    EXPECT_EQ(stage.services.calls, (std::vector<std::string>{"ads", "start 0"}));
    EXPECT_TRUE(level->IsRunning());
    EXPECT_FALSE(level->IsStarted());
}

TEST(Level, MovesNothingBeforeTheSceneSaysOnStart)
{
    Stage stage;
    auto level = LoadLevel(Layer("Shapes", Candy("a", 340, 130)));
    Attach(stage, *level);
    Shape& candy = *level->GetShapes()[0];
    const Vector2 start = candy.GetPosition();
    level->Start();
    EXPECT_TRUE(stage.site.Layer("Default")->get_broadcast().has_handlers(vexo::Atom("OnStart")));
    level->Update(0.1f);
    EXPECT_EQ(candy.GetPosition(), start);
    candy.Kill();
    level->Update(0.1f);
    EXPECT_EQ(level->GetShapes().size(), 1u); // the dead stay until started

    stage.site.Layer("Default")->get_broadcast().broadcast(vexo::Atom("OnStart"), false);
    EXPECT_TRUE(level->IsStarted());
    level->Update(0.1f);
    EXPECT_TRUE(level->GetShapes().empty());
}

TEST(Level, StepsPhysicsAndLinksNeighboursOnceStarted)
{
    Stage stage;
    const float link = SizeManager::Instance().GetLinkLength();
    // Three candies on a row: a-b exactly the link length apart, b-c just
    // beyond it (file units are half pixels).
    auto level = LoadLevel(Layer("Shapes", Candy("a", 200, 300, 0) + Candy("b", 200 + link / 2, 300, 1) +
                                               Candy("c", 200 + link + 0.5f, 300, 0)));
    Attach(stage, *level);
    StartAlive(stage, *level);
    const auto& shapes = level->GetShapes();
    Shape* a = shapes[0].get();
    Shape* b = shapes[1].get();
    Shape* c = shapes[2].get();
    level->Update(0.0f);
    EXPECT_TRUE(level->GetLinks().IsLinked(a, b)); // any colours link
    EXPECT_FALSE(level->GetLinks().IsLinked(b, c));
    EXPECT_FALSE(level->GetLinks().IsLinked(a, c));
    EXPECT_EQ(level->GetLinks().GetNeighbours(a), (LinkRegistry::ShapeList{b}));

    b->Kill();
    level->Update(0.0f);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].get(), a); // the others keep their order
    EXPECT_EQ(shapes[1].get(), c);
    EXPECT_FALSE(level->GetLinks().IsLinked(a, b));

    // Physics steps: a candy in the air falls.
    auto falling = LoadLevel(Layer("Shapes", Candy("f", 340, 130)));
    Attach(stage, *falling);
    StartAlive(stage, *falling);
    const float y = falling->GetShapes()[0]->GetPosition().y;
    for (int i = 0; i < 10; ++i)
        falling->Update(1.0f / 60);
    EXPECT_LT(falling->GetShapes()[0]->GetPosition().y, y);
}

// Frames of no time move nothing: the link pass finds the same pairs, and
// a pair whose link broke (or a pair a shape that comes makes) links again
// although nothing moved.
TEST(Level, AFieldStandingStillLinksAgainWhatBreaksOrComes)
{
    Stage stage;
    auto level = LoadLevel(Layer("Shapes", Candy("a", 200, 300, 0) + Candy("b", 215, 300, 1)));
    Attach(stage, *level);
    StartAlive(stage, *level);
    const auto& shapes = level->GetShapes();
    Shape* a = shapes[0].get();
    Shape* b = shapes[1].get();
    for (int frame = 0; frame < 3; ++frame) {
        level->Update(0.0f);
        ASSERT_TRUE(level->GetLinks().IsLinked(a, b)) << "frame " << frame;
    }
    level->GetLinks().Unlink(a, b);
    level->Update(0.0f);
    EXPECT_TRUE(level->GetLinks().IsLinked(a, b));

    auto candy = std::make_unique<Character>(level->GetWorld(), 2, vexo::Atom("c"));
    candy->SetRootNode(stage.site.Layer("GameField"));
    candy->SetPosition(b->GetPosition() + physics::Vector2(40.0f, 0.0f));
    Shape* c = candy.get();
    level->AddShape(std::move(candy));
    level->Update(0.0f);
    EXPECT_TRUE(level->GetLinks().IsLinked(b, c));
}

TEST(Level, LinksPairsInListOrderWhateverTheirPlaces)
{
    Stage stage;
    // Listed right to left, all within the link length of each other.
    auto level = LoadLevel(Layer("Shapes", Candy("r", 240, 300) + Candy("m", 225, 300, 1) + Candy("l", 210, 300, 2)));
    Attach(stage, *level);
    StartAlive(stage, *level);
    level->Update(0.0f);
    const auto& shapes = level->GetShapes();
    Shape* r = shapes[0].get();
    Shape* m = shapes[1].get();
    Shape* l = shapes[2].get();
    // Pairs (r, m), (r, l), (m, l) in that order.
    EXPECT_EQ(level->GetLinks().GetNeighbours(r), (LinkRegistry::ShapeList{m, l}));
    EXPECT_EQ(level->GetLinks().GetNeighbours(m), (LinkRegistry::ShapeList{r, l}));
    EXPECT_EQ(level->GetLinks().GetNeighbours(l), (LinkRegistry::ShapeList{r, m}));
}

TEST(Level, AFileFullOfCandiesOnOneSpotStepsAtTheCostOfAFieldThatTheyCouldFill)
{
    Stage stage;
    // As many candies as a level file may place, all on one spot. Every pair
    // lies within the link length: linking them all would make 79,800 links
    // (each a sprite and a joint) and walk a group per link.
    constexpr int kCandies = static_cast<int>(LevelLoader::kMaxShapes);
    std::string candies;
    for (int i = 0; i < kCandies; ++i)
        candies += Candy("c" + std::to_string(i), 300, 200, i % 5);
    auto level = LoadLevel(Layer("Shapes", candies));
    Attach(stage, *level);
    StartAlive(stage, *level);
    const auto start = std::chrono::steady_clock::now();
    const auto& shapes = level->GetShapes();
    std::size_t links = 0;
    for (int frame = 0; frame < 30; ++frame) {
        level->Update(1.0f / 60);
        // No shape takes more links than a field without overlaps could
        // give it (seven), with a margin; a linked candy's group size is
        // its group's.
        links = 0;
        for (const auto& shape : shapes) {
            const std::size_t neighbours = level->GetLinks().GetNeighbours(shape.get()).size();
            ASSERT_LE(neighbours, 12u) << "frame " << frame;
            links += neighbours;
            if (neighbours > 0) {
                ASSERT_EQ(shape->GetGroupSize(), static_cast<int>(shape->GetGroup().size())) << "frame " << frame;
            }
        }
    }
    EXPECT_GE(links / 2, static_cast<std::size_t>(kCandies)); // they did link
    // Thirty frames of a field of 400 candies with a few thousand links take
    // well under a second; the bound leaves a busy machine a wide margin.
    // Linking every pair took minutes and gigabytes for the first frame.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 60.0);
}

TEST(Level, SpawnsWhileShortOfShapesAndCountsIdleTime)
{
    Stage stage;
    auto none = LoadLevel("");
    Attach(stage, *none);
    none->Update(0.25f);
    none->Update(0.25f);
    EXPECT_FLOAT_EQ(none->GetIdleTime(), 0.5f); // maxShapeCount 0: no spawn

    auto spawning = LoadLevel(Layer("Cannons", Item("Cannon", 100, 50, Size(20, 10) + Props(Prop("weight", "1")))),
                              Prop("maxShapeCount", "3"));
    Attach(stage, *spawning);
    spawning->Update(0.25f);
    spawning->Update(0.25f);
    EXPECT_FLOAT_EQ(spawning->GetIdleTime(), 0.25f); // each spawn attempt restarts the timer, then it counts
    spawning->SetActive(false);
    spawning->Update(0.25f);
    EXPECT_FLOAT_EQ(spawning->GetIdleTime(), 0.25f);
}

TEST(Level, LosesOnceWithTheReasonsLabelAndSound)
{
    Stage stage;
    LevelProfile profile;
    profile.number = 12;
    auto level = LoadLevel("");
    Attach(stage, *level, &profile);
    level->AddScore(120);
    level->Lose(LossReason::NoMoveLeft);
    EXPECT_TRUE(level->IsFinished());
    EXPECT_TRUE(level->IsLost());
    EXPECT_FALSE(level->IsRunning());
    level->Lose(LossReason::MonsterDied);
    level->Win();
    level->SetActive(true);
    EXPECT_FALSE(level->IsRunning());
    EXPECT_EQ(stage.services.calls, (std::vector<std::string>{"ads", "start 12", "failed 12", "sound LevelLost"}));
    // The screen hears of it when the game-over sequence ends.
    EXPECT_TRUE(stage.screen.finished.empty());
    RunAnimations(2.5f);
    EXPECT_EQ(stage.screen.finished, (std::vector<std::string>{"120 0.000000 lost"}));
    EXPECT_EQ(leveltest::HudCalls(*level), (std::vector<std::string>{"score 120", "end lost"}));
    // Finished: the display's time no longer counts.
    level->GetHud()->StartTime();
    level->Update(1.0f);
    EXPECT_EQ(level->GetElapsedTime(), 0.0f);
}

TEST(Level, WinsWhenTheMonsterGoalIsReached)
{
    Stage stage;
    const std::string monster = Item("m", 340, 230, "<asset_name>level/items/candy/Starred/1</asset_name>" + Props(""));
    auto level = LoadLevel(Layer("Shapes", monster), Prop("starCountGoal", "1"));
    Attach(stage, *level);
    EXPECT_TRUE(level->IsMonstersBarEnabled());
    EXPECT_FALSE(level->IsWon());
    level->GetHud()->StartTime();
    level->Update(0.5f);
    EXPECT_FLOAT_EQ(level->GetElapsedTime(), 0.5f);
    // A collected monster flies into the bar; the goal of one is reached.
    auto* collected = dynamic_cast<Monster*>(level->GetShapes().at(0).get());
    ASSERT_NE(collected, nullptr);
    level->FlyCollectedMonster(*collected);
    EXPECT_TRUE(level->IsWon());
    level->Win();
    level->Lose(LossReason::NoMoveLeft);
    EXPECT_TRUE(level->IsFinished());
    EXPECT_FALSE(level->IsLost());
    RunAnimations(6.0f);
    // The monster still on the field paid its bonus, then was cleared.
    EXPECT_EQ(stage.screen.finished, (std::vector<std::string>{"225 0.500000 won"}));
    EXPECT_NE(std::find(stage.services.calls.begin(), stage.services.calls.end(), "sound LevelComplete"),
              stage.services.calls.end());

    auto goalless = LoadLevel("");
    Attach(stage, *goalless);
    EXPECT_FALSE(goalless->IsMonstersBarEnabled());
    EXPECT_FALSE(goalless->IsWon());
}

TEST(Level, StopHaltsTheLoopAndUnlinks)
{
    Stage stage;
    auto level = LoadLevel(Layer("Shapes", Candy("a", 200, 400) + Candy("b", 220, 400)));
    Attach(stage, *level);
    StartAlive(stage, *level);
    level->Update(0.0f);
    Shape* a = level->GetShapes()[0].get();
    ASSERT_EQ(level->GetLinks().GetNeighbours(a).size(), 1u);
    level->Stop();
    EXPECT_FALSE(level->IsStarted());
    EXPECT_TRUE(level->GetLinks().GetNeighbours(a).empty());
    a->Kill();
    level->Update(0.1f);
    EXPECT_EQ(level->GetShapes().size(), 2u); // dead shapes stay after a stop
}

TEST(Level, TablesLookWordsUpExactly)
{
    int colour = 7;
    EXPECT_TRUE(FindColor("None", colour));
    EXPECT_EQ(colour, -1);
    EXPECT_TRUE(FindColor("Orange", colour));
    EXPECT_EQ(colour, 4);
    EXPECT_FALSE(FindColor("red", colour));
}

} // namespace
