// Spawning from cannons and the idle timer: the weighted choice from one
// draw, the six draws of a new candy and its flight, the cool-down, the
// underwater variant, a level without cannons, and the idle loss and wishes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "level_test_support.h"
#include "sources/Game/Hud/GUIController.h"
#include "sources/Game/Level/CannonController.h"
#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelSettings.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/logs.h"
#include "vexo/random.h"

namespace {

using namespace leveltest::files;
using leveltest::AttachToStage;
using leveltest::LoadLevel;
using leveltest::Stage;
using Rect = vexo::math::Rect<float>;
using Vector2 = vexo::math::Vector2<float>;

// Stage's design field is 960 pixels wide.
constexpr float kSpeed = 0.83f * 960.0f;

CannonDef Def(const char* name, float weight, Rect rect, Rect destination)
{
    CannonDef def;
    def.name = vexo::Atom(name);
    def.weight = weight;
    def.rect = rect;
    def.destination = destination;
    return def;
}

// A seed whose first draw is the value.
unsigned SeedGivingFirstDraw(int value)
{
    for (unsigned seed = 0;; ++seed) {
        vexo::SeedRand(seed);
        if (vexo::Rand() == value)
            return seed;
    }
}

float Fraction(int draw)
{
    return static_cast<float>(draw) / 32767.0f;
}

// A candy as a cannon makes it from six draws in a row.
struct Replayed {
    const Cannon* cannon;
    Vector2 start;
    Vector2 velocity;
    int colour;
};

Replayed ReplayCandy(const Cannon& cannon)
{
    Replayed out;
    out.cannon = &cannon;
    const float a = Fraction(vexo::Rand());
    const float b = Fraction(vexo::Rand());
    const float c = Fraction(vexo::Rand());
    const float d = Fraction(vexo::Rand());
    vexo::Rand();
    out.colour = vexo::Rand() % 4;
    const Rect& r = cannon.GetRect();
    const Rect& t = cannon.GetDestination();
    out.start = {r.x + r.width * b, r.y + r.height * a};
    const Vector2 target{t.x + t.width * d, t.y + t.height * c};
    Vector2 direction = target - out.start;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (length != 0.0f)
        direction = {direction.x / length, direction.y / length};
    out.velocity = direction * kSpeed;
    return out;
}

// A spawn: the cannon's draw, then its candy.
Replayed ReplaySpawn(const std::vector<Cannon>& cannons, float total)
{
    const float r = Fraction(vexo::Rand()) * total;
    float sum = 0.0f;
    for (const Cannon& cannon : cannons) {
        sum += cannon.GetWeight();
        if (sum >= r)
            return ReplayCandy(cannon);
    }
    ADD_FAILURE() << "no cannon chosen";
    return ReplayCandy(cannons.back());
}

float Length(const Vector2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

TEST(CannonController, ChoosesByWeightWithOneDraw)
{
    Stage stage;
    auto level = LoadLevel("");
    const Rect left{100, 600, 50, 20};
    const Rect right{700, 600, 50, 20};
    const Rect target{400, 300, 100, 50};
    std::vector<Cannon> cannons{Cannon(Def("Left", 1, left, target), level->GetWorld()),
                                Cannon(Def("Right", 3, right, target), level->GetWorld())};
    CannonController controller(cannons);
    EXPECT_FLOAT_EQ(controller.GetTotalWeight(), 4.0f);
    vexo::lib3d::node::Node* parent = stage.site.Layer("GameField");

    struct Case {
        int draw;
        const char* cannon;
    };
    // A draw of 0 takes the first cannon; 32767 the first whose running sum
    // reaches the whole total.
    for (const Case& c : {Case{0, "Left"}, Case{32767, "Right"}}) {
        SCOPED_TRACE(c.draw);
        vexo::SeedRand(SeedGivingFirstDraw(c.draw));
        auto candy = controller.Spawn(parent);
        ASSERT_NE(candy, nullptr);
        EXPECT_EQ(controller.GetLastCannon()->GetName().GetName(), c.cannon);
        EXPECT_FLOAT_EQ(controller.GetCoolDown(), 0.125f);
        EXPECT_EQ(controller.Spawn(parent), nullptr); // cooling down
        controller.Tick(0.2f);
        EXPECT_EQ(controller.GetCoolDown(), 0.0f); // never below 0
    }

    // About a quarter of the candies come from the weight-1 cannon.
    vexo::SeedRand(1);
    int fromLeft = 0;
    for (int i = 0; i < 400; ++i) {
        auto candy = controller.Spawn(parent);
        fromLeft += controller.GetLastCannon()->GetName().GetName() == "Left" ? 1 : 0;
        controller.Tick(1.0f);
    }
    EXPECT_NEAR(fromLeft, 100, 30);
}

TEST(Cannon, DrawsSixValuesAndThrowsTowardItsDestination)
{
    Stage stage;
    auto level = LoadLevel("");
    vexo::lib3d::node::Node* parent = stage.site.Layer("GameField");
    const Cannon cannon(Def("Cannon", 1, {200, 600, 80, 40}, {400, 200, 160, 60}), level->GetWorld());

    // A first draw of 32767 puts the start on the rectangle's far edge in y.
    const unsigned seed = SeedGivingFirstDraw(32767);
    vexo::SeedRand(seed);
    const Replayed expected = ReplayCandy(cannon);
    const int after = vexo::Rand();

    vexo::SeedRand(seed);
    auto candy = cannon.CreateShape(parent);
    EXPECT_EQ(vexo::Rand(), after); // exactly six draws
    ASSERT_NE(candy, nullptr);
    EXPECT_FLOAT_EQ(candy->GetPosition().y, 640.0f);
    EXPECT_FLOAT_EQ(candy->GetPosition().x, expected.start.x);
    EXPECT_NEAR(candy->GetLinearVelocity().x, expected.velocity.x, 0.01f);
    EXPECT_NEAR(candy->GetLinearVelocity().y, expected.velocity.y, 0.01f);
    EXPECT_NEAR(Length(candy->GetLinearVelocity()), kSpeed, 0.01f);
    EXPECT_EQ(candy->GetColor(), expected.colour);
    EXPECT_EQ(candy->GetType(), kShapeCandy);
    ASSERT_NE(candy->GetSprite(), nullptr);
    EXPECT_EQ(candy->GetSprite()->get_parent(), parent);

    // A destination on the start point: no direction, the candy rests.
    const Cannon still(Def("Still", 1, {300, 300, 0, 0}, {300, 300, 0, 0}), level->GetWorld());
    auto resting = still.CreateShape(parent);
    EXPECT_FLOAT_EQ(resting->GetPosition().x, 300.0f);
    EXPECT_FLOAT_EQ(resting->GetPosition().y, 300.0f);
    EXPECT_EQ(resting->GetLinearVelocity(), (Vector2{0, 0}));
}

TEST(LevelSpawning, SpendsSevenDrawsPerCandyInOrder)
{
    Stage stage;
    auto level = LoadLevel("", Prop("maxShapeCount", "5"));
    level->AddCannon(Def("A", 1, {100, 600, 60, 30}, {400, 200, 100, 100}));
    level->AddCannon(Def("B", 2, {700, 600, 60, 30}, {450, 250, 100, 100}));
    AttachToStage(stage, *level);
    const std::vector<Cannon>& cannons = level->GetCannonController()->GetCannons();

    vexo::SeedRand(4242);
    for (int frame = 0; frame < 8; ++frame)
        level->Update(0.2f);                  // longer than the cool-down: one candy a frame
    ASSERT_EQ(level->GetShapes().size(), 5u); // maxShapeCount reached
    const int next = vexo::Rand();

    vexo::SeedRand(4242);
    std::vector<const Cannon*> chosen;
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Replayed expected = ReplaySpawn(cannons, 3.0f);
        chosen.push_back(expected.cannon);
        const Shape& candy = *level->GetShapes()[i];
        EXPECT_FLOAT_EQ(candy.GetPosition().x, expected.start.x);
        EXPECT_FLOAT_EQ(candy.GetPosition().y, expected.start.y);
        EXPECT_NEAR(candy.GetLinearVelocity().x, expected.velocity.x, 0.01f);
        EXPECT_NEAR(candy.GetLinearVelocity().y, expected.velocity.y, 0.01f);
        EXPECT_EQ(candy.GetColor(), expected.colour);
    }
    EXPECT_EQ(vexo::Rand(), next);                                       // 35 draws, no more
    EXPECT_NE(std::count(chosen.begin(), chosen.end(), &cannons[0]), 5); // both cannons were used
}

TEST(LevelSpawning, WaitsOutTheCoolDownAndCountsDeadShapes)
{
    Stage stage;
    auto level = LoadLevel("", Prop("maxShapeCount", "10"));
    level->AddCannon(Def("Cannon", 1, {400, 600, 20, 20}, {400, 300, 20, 20}));
    AttachToStage(stage, *level);
    // Frames of 0.05 s: a candy in the first, then every third frame (the
    // cool-down is counted down before the spawn test).
    std::vector<std::size_t> counts;
    for (int frame = 0; frame < 7; ++frame) {
        level->Update(0.05f);
        counts.push_back(level->GetShapes().size());
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 1, 1, 2, 2, 2, 3}));
    // The spawn attempt restarts the idle timer every frame.
    EXPECT_EQ(level->GetIdleTime(), 0.05f);

    // Dead shapes not yet removed (the level has not started) still count.
    auto full = LoadLevel(Layer("Shapes", Candy("a", 200, 300) + Candy("b", 300, 300)), Prop("maxShapeCount", "2"));
    full->AddCannon(Def("Cannon", 1, {400, 600, 20, 20}, {400, 300, 20, 20}));
    AttachToStage(stage, *full);
    full->GetShapes()[0]->Kill();
    full->GetShapes()[1]->Kill();
    for (int frame = 0; frame < 5; ++frame)
        full->Update(0.2f);
    EXPECT_EQ(full->GetShapes().size(), 2u);
}

TEST(LevelSpawning, UnderwaterCandiesGoUnderTheDisplayAtAQuarterSpeed)
{
    Stage stage;
    auto level = LoadLevel("", Prop("maxShapeCount", "1") + Prop("levelType", "Underwater"));
    ASSERT_NE(dynamic_cast<UnderwaterLevel*>(level.get()), nullptr);
    level->AddCannon(Def("Cannon", 1, {400, 600, 20, 20}, {400, 100, 20, 20}));
    AttachToStage(stage, *level);
    level->Update(0.1f);
    ASSERT_EQ(level->GetShapes().size(), 1u);
    const Shape& candy = *level->GetShapes()[0];
    EXPECT_NEAR(Length(candy.GetLinearVelocity()), kSpeed * 0.25f, 0.01f);
    ASSERT_NE(candy.GetSprite(), nullptr);
    EXPECT_EQ(candy.GetSprite()->get_parent(), stage.site.Layer("Default"));
}

class Lines : public vexo::logs::Sink {
public:
    explicit Lines(std::vector<std::string>& lines) : m_lines(lines) {}
    void Write(const std::string& line) override { m_lines.push_back(line); }

private:
    std::vector<std::string>& m_lines;
};

TEST(LevelSpawning, WithoutACannonSpawnsNothingAndSaysSoOnce)
{
    Stage stage;
    vexo::logs::Creator logging;
    std::vector<std::string> lines;
    vexo::logs::InstallSink(0, std::make_unique<Lines>(lines));
    auto level = LoadLevel("", Prop("maxShapeCount", "3"));
    AttachToStage(stage, *level);
    for (int frame = 0; frame < 10; ++frame)
        level->Update(0.25f);
    EXPECT_TRUE(level->GetShapes().empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no cannon"), std::string::npos);
    EXPECT_FALSE(level->CanSpawn());
    // An attempt that cannot bring a candy leaves the idle timer alone.
    EXPECT_EQ(level->GetIdleTime(), 2.5f);
}

// Five lone candies of five colours and no cannon: whatever maxShapeCount
// asks for, nothing can come, so the idle timer loses the level once no move
// is left, 3.5 s after the attachment.
TEST(IdleTimer, LosesALevelWithoutCannonsWhateverItsShapeCount)
{
    std::string lone;
    for (int colour = 0; colour < 5; ++colour)
        lone += Candy("c" + std::to_string(colour), 120 + 80 * static_cast<float>(colour), 300, colour);
    for (const char* count : {"0", "5", "30"}) {
        Stage stage;
        auto level = LoadLevel(Layer("Shapes", lone), Prop("gravity", "0") + Prop("maxShapeCount", count));
        AttachToStage(stage, *level);
        for (int frame = 0; frame < 7; ++frame)
            level->Update(0.5f);
        EXPECT_FALSE(level->IsFinished()) << count; // 3.5 s exactly: not yet
        level->Update(0.25f);
        EXPECT_TRUE(level->IsLost()) << count;
        EXPECT_EQ(level->GetLoseReason(), LossReason::NoMoveLeft) << count;
    }
}

// An underwater level without cannons ends the same way.
TEST(IdleTimer, LosesAnUnderwaterLevelWithoutCannons)
{
    Stage stage;
    auto level = LoadLevel(Layer("Shapes", Candy("a", 200, 300, 0) + Candy("b", 400, 300, 1)),
                      Prop("gravity", "0") + Prop("maxShapeCount", "30") + Prop("levelType", "Underwater"));
    ASSERT_NE(dynamic_cast<UnderwaterLevel*>(level.get()), nullptr);
    AttachToStage(stage, *level);
    for (int frame = 0; frame < 8; ++frame)
        level->Update(0.5f);
    EXPECT_TRUE(level->IsLost());
    EXPECT_EQ(level->GetLoseReason(), LossReason::NoMoveLeft);
}

// Candies at file points (x, 300): two same-colour neighbours or lone ones.
std::string Pair(int colour)
{
    return Candy("a", 200, 300, colour) + Candy("b", 215, 300, colour);
}

TEST(IdleTimer, LosesWhenNoGroupIsLeftAfterThreeAndAHalfSeconds)
{
    Stage stage;
    auto level = LoadLevel(Layer("Shapes", Candy("a", 200, 300, 0) + Candy("b", 400, 300, 1)), Prop("gravity", "0"));
    AttachToStage(stage, *level);
    for (int frame = 0; frame < 7; ++frame)
        level->Update(0.5f);
    EXPECT_FALSE(level->IsFinished()); // 3.5 s exactly: not yet
    level->Update(0.25f);
    EXPECT_TRUE(level->IsLost());
    EXPECT_EQ(level->GetLoseReason(), LossReason::NoMoveLeft);
    EXPECT_EQ(level->GetIdleTime(), 0.0f);
}

// Two candies at file points (300, 300) and (500, 300), thrown at each other
// (or apart) with no gravity and no cannon. At the idle timeout a pair of one
// colour still sliding together is a move a moment away: the level waits
// for it, and once the two have linked a group is left and nothing is lost.
// Apart, of two colours, or too slow to meet within a second, the pair is no
// move, and the level is lost at 3.5 s as before.
TEST(IdleTimer, WaitsForAPairOfOneColourSlidingTogether)
{
    struct Case {
        const char* what;
        int secondColour;
        float meetAt; // seconds until the pair is a link length apart; < 0: apart
        bool lost;
    };
    const Case cases[] = {
        {"one colour, sliding together", 1, 4.2f, false},
        {"one colour, sliding apart", 1, -4.2f, true},
        {"two colours, sliding together", 2, 4.2f, true},
        {"one colour, too slow to meet within a second", 1, 5.5f, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Stage stage;
        auto level = LoadLevel(Layer("Shapes", Candy("a", 300, 300, 1) + Candy("b", 500, 300, test.secondColour)),
                               Prop("gravity", "0"));
        AttachToStage(stage, *level);
        level->Start();
        stage.site.Layer("Default")->get_broadcast().broadcast(vexo::Atom("OnStart"), false);
        Shape& a = *level->GetShapes()[0];
        Shape& b = *level->GetShapes()[1];
        const float gap = b.GetPosition().x - a.GetPosition().x - SizeManager::Instance().GetLinkLength();
        ASSERT_GT(gap, 100.0f);
        const float closing = gap / test.meetAt;
        a.SetLinearVelocity({closing / 2, 0.0f});
        b.SetLinearVelocity({-closing / 2, 0.0f});
        float lostAt = 0.0f;
        float time = 0.0f;
        for (int frame = 0; frame < 360 && !level->IsFinished(); ++frame) {
            level->Update(1.0f / 60.0f);
            time += 1.0f / 60.0f;
            if (level->IsLost())
                lostAt = time;
        }
        if (test.lost) {
            EXPECT_TRUE(level->IsLost());
            EXPECT_EQ(level->GetLoseReason(), LossReason::NoMoveLeft);
            EXPECT_NEAR(lostAt, 3.5f, 0.05f);
        } else {
            EXPECT_FALSE(level->IsFinished()) << "lost at " << lostAt << " s";
            EXPECT_EQ(a.GetGroupSize(), 2);
        }
    }
}

TEST(IdleTimer, WishesEveryEightSecondsWhileAGroupExists)
{
    Stage stage;
    auto level = LoadLevel(Layer("Shapes", Pair(2)), Prop("gravity", "0"));
    AttachToStage(stage, *level);
    level->Start();
    stage.site.Layer("Default")->get_broadcast().broadcast(vexo::Atom("OnStart"), false);
    std::vector<float> wishes;
    float time = 0.0f;
    for (int frame = 0; frame < 80; ++frame) {
        const int before = level->GetWishCount();
        level->Update(0.25f);
        time += 0.25f;
        if (level->GetWishCount() != before)
            wishes.push_back(time);
    }
    EXPECT_FALSE(level->IsFinished());
    EXPECT_EQ(wishes, (std::vector<float>{8.25f, 16.5f}));
    EXPECT_EQ(level->GetShapes()[0]->GetGroupSize(), 2);
}

} // namespace
