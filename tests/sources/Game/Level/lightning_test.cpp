// The lightning power-up: the hit set, the strikes along the links, the
// bolts' timeline and geometry, and the action it finishes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sources/Game/Level/LevelStatistics.h"
#include "sources/Game/Level/Lightning.h"
#include "sources/Game/Services/SizeManager.h"
#include "tap_test_support.h"
#include "vexo/lib3d/node/sprite.h"

namespace {

using taptest::BombAsset;
using taptest::CandyAsset;
using taptest::Field;
using taptest::kIndestructibleAsset;
using taptest::kRockAsset;
using taptest::kStoneAsset;
using taptest::Vector2;
using Shapes = std::vector<Shape*>;

// Frames of 0.01 s.
void Frames(Field& field, int count)
{
    for (int i = 0; i < count; ++i)
        field.Frame(0.01f);
}

// The bolt sprites now under the field root.
std::vector<vexo::lib3d::node::Sprite*> Bolts(Field& field)
{
    std::vector<vexo::lib3d::node::Sprite*> bolts;
    for (vexo::lib3d::node::Node* child : field.level->GetField()->GetRoot()->get_children())
        if (auto* sprite = dynamic_cast<vexo::lib3d::node::Sprite*>(child))
            if (sprite->Name.Get() == vexo::Atom() && sprite->Z.Get() == 9.0f)
                bolts.push_back(sprite);
    return bolts;
}

// A red group of r1, the power-up P and r2, P linked to a blue pair
// b1-b2 and r1 to a rock.
struct RedBlueRock {
    explicit RedBlueRock(Field& field)
        : r1(field.Put(CandyAsset(0), 100, 100)),
          p(static_cast<Bomb&>(field.Put(BombAsset(0), 200, 100))),
          r2(field.Put(CandyAsset(0), 300, 100)),
          b1(field.Put(CandyAsset(2), 200, 200)),
          b2(field.Put(CandyAsset(2), 300, 200)),
          rock(field.Put(kRockAsset, 100, 200))
    {
        field.Link(r1, p);
        field.Link(p, r2);
        field.Link(p, b1);
        field.Link(b1, b2);
        field.Link(r1, rock);
    }
    Shape& r1;
    Bomb& p;
    Shape& r2;
    Shape& b1;
    Shape& b2;
    Shape& rock;
};

TEST(Lightning, HitsTheGroupTheLinkedGroupsAndRocksAndStrikesDepthFirst)
{
    Field field;
    RedBlueRock f(field);
    HitSet hits;
    f.p.CollectHits(field.level->GetStatistics(), hits);
    EXPECT_TRUE(f.p.IsExploded());
    EXPECT_EQ(field.level->GetStatistics().GetCurrent().strikes, 1);
    EXPECT_EQ(hits, (HitSet{&f.r1, &f.p, &f.r2, &f.b1, &f.b2, &f.rock}));

    LightningAnimation lightning(field.level->GetField()->GetRoot(), field.level->GetStatistics(), f.p, hits);
    EXPECT_FALSE(field.level->IsRunning());
    // From P to its neighbours in link order, then onward from each: every
    // shape the links reach is struck once (P itself from r1).
    const auto& strikes = lightning.GetStrikes();
    ASSERT_EQ(strikes.size(), 3u);
    EXPECT_EQ(strikes[0].source, &f.p);
    EXPECT_EQ(strikes[0].targets, (Shapes{&f.r1, &f.r2, &f.b1}));
    EXPECT_EQ(strikes[1].source, &f.r1);
    EXPECT_EQ(strikes[1].targets, (Shapes{&f.p, &f.rock}));
    EXPECT_EQ(strikes[2].source, &f.b1);
    EXPECT_EQ(strikes[2].targets, (Shapes{&f.b2}));
    EXPECT_EQ(lightning.GetPending(), 6);
    EXPECT_TRUE(hits.empty());
}

TEST(Lightning, BoltsLandOnTimeAndTheActionEndsOnce)
{
    Field field;
    RedBlueRock f(field);
    field.Tap(f.r2);
    EXPECT_EQ(field.stage.services.calls.back(), "sound LightningStrike");
    EXPECT_FALSE(field.level->IsRunning());
    Frames(field, 1);
    EXPECT_EQ(Bolts(field).size(), 3u); // the first step: P to r1, r2 and b1
    Frames(field, 24);                  // 0.24 s after they appeared: nothing landed
    EXPECT_FALSE(f.r1.IsDead());
    EXPECT_FALSE(f.b1.IsDead());
    EXPECT_EQ(field.level->GetScore(), 0);
    Frames(field, 6);
    // The first step's bolts have landed: both groups are gone; the second
    // step's (0.04 s later) on the rock has not.
    EXPECT_EQ(field.level->GetScore(), 75 + 50);
    EXPECT_EQ(field.level->GetStatistics().GetCurrent().removed.size(), 5u);
    ASSERT_EQ(field.level->GetShapes().size(), 1u);
    EXPECT_EQ(field.level->GetShapes()[0].get(), &f.rock);
    EXPECT_FALSE(field.level->IsRunning());
    EXPECT_EQ(field.Actions(), 0u);
    Frames(field, 20);
    EXPECT_TRUE(field.level->GetShapes().empty()); // the rock was killed
    EXPECT_TRUE(field.level->IsRunning());
    ASSERT_EQ(field.Actions(), 1u);
    const ActionRecord& action = field.LastAction();
    EXPECT_EQ(action.strikes, 1);
    EXPECT_EQ(action.removed.size(), 5u); // the rock is killed, not collected
    EXPECT_EQ(action.touchPoint, (Vector2{300, 100}));
    EXPECT_EQ(field.level->GetScore(), 125);
    const auto& calls = field.stage.services.calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "sound GroupRemoved"), 3); // two bolts, the action
    Frames(field, 50); // the display's 0.5 s score count-up ends too
    EXPECT_EQ(vexo::animation::AnimationManager::Instance().GetCount(), 0u);
    EXPECT_EQ(Bolts(field).size(), 0u);
    EXPECT_EQ(field.Actions(), 1u);
}

TEST(Lightning, AChainedPowerUpAddsItsNeighboursGroups)
{
    Field field;
    Shape& r1 = field.Put(CandyAsset(0), 100, 100);
    Shape& p1 = field.Put(BombAsset(0), 200, 100);
    Shape& b1 = field.Put(CandyAsset(2), 300, 100);
    Shape& p2 = field.Put(BombAsset(2), 400, 100);
    Shape& y1 = field.Put(CandyAsset(1), 500, 100);
    Shape& y2 = field.Put(CandyAsset(1), 600, 100);
    Shape& far = field.Put(CandyAsset(4), 700, 100); // linked to the yellow pair only
    field.Link(r1, p1);
    field.Link(p1, b1);
    field.Link(b1, p2);
    field.Link(p2, y1);
    field.Link(y1, y2);
    field.Link(y2, far);
    field.Tap(r1);
    Frames(field, 80);
    for (Shape* gone : {&r1, &p1, &b1, &p2, &y1, &y2})
        EXPECT_TRUE(std::none_of(field.level->GetShapes().begin(), field.level->GetShapes().end(),
                                 [gone](const auto& s) { return s.get() == gone; }));
    ASSERT_EQ(field.level->GetShapes().size(), 1u);
    EXPECT_EQ(field.level->GetShapes()[0].get(), &far);
    ASSERT_EQ(field.Actions(), 1u);
    EXPECT_EQ(field.LastAction().strikes, 2);
    EXPECT_EQ(field.LastAction().removed.size(), 6u);
    EXPECT_TRUE(field.level->IsRunning());
}

TEST(Lightning, StonesIndestructiblesAndDeadRocksAreNeverStruck)
{
    {
        Field field;
        Shape& r1 = field.Put(CandyAsset(3), 100, 100);
        auto& p = static_cast<Bomb&>(field.Put(BombAsset(3), 200, 100));
        Shape& stone = field.Put(kStoneAsset, 300, 100);
        Shape& box = field.Put(kIndestructibleAsset, 100, 200);
        Shape& deadRock = field.Put(kRockAsset, 200, 200);
        Shape& rock = field.Put(kRockAsset, 300, 200);
        field.Link(r1, p);
        field.Link(p, stone);
        field.Link(r1, box);
        field.Link(p, rock);
        deadRock.Kill(); // its links break with it: linked again, dead
        field.Link(p, deadRock);
        HitSet hits;
        p.CollectHits(field.level->GetStatistics(), hits);
        EXPECT_EQ(hits, (HitSet{&r1, &p, &rock}));
    }
    Field played;
    Shape& c = played.Put(CandyAsset(3), 100, 100);
    Shape& q = played.Put(BombAsset(3), 200, 100);
    Shape& s = played.Put(kStoneAsset, 300, 100);
    Shape& k = played.Put(kRockAsset, 200, 200);
    played.Link(c, q);
    played.Link(q, s);
    played.Link(q, k);
    played.Tap(c);
    Frames(played, 80);
    EXPECT_FALSE(s.IsDead());
    ASSERT_EQ(played.level->GetShapes().size(), 1u); // the stone alone
    EXPECT_EQ(played.level->GetShapes()[0].get(), &s);
    EXPECT_EQ(played.level->GetScore(), 50);
}

TEST(Lightning, TwoBoltsOnOneGroupScoreItOnce)
{
    Field field;
    Shape& r1 = field.Put(CandyAsset(0), 100, 100);
    Shape& p = field.Put(BombAsset(0), 200, 100);
    Shape& b1 = field.Put(CandyAsset(2), 200, 200);
    Shape& b2 = field.Put(CandyAsset(2), 300, 200);
    field.Link(r1, p);
    field.Link(b1, b2);
    field.Link(p, b1);
    field.Link(p, b2);
    field.Tap(r1);
    Frames(field, 80);
    // The red pair and the blue pair, 50 points each; the second bolt on
    // the blue pair finds its target removed and only counts as landed.
    EXPECT_EQ(field.level->GetScore(), 100);
    ASSERT_EQ(field.Actions(), 1u);
    EXPECT_EQ(field.LastAction().removed.size(), 4u);
    EXPECT_TRUE(field.level->IsRunning());
}

TEST(Lightning, ABoltWhoseSpriteFinishesEarlyLandsThen)
{
    Field field;
    Shape& r1 = field.Put(CandyAsset(0), 100, 100);
    Shape& p = field.Put(BombAsset(0), 200, 100);
    field.Link(r1, p);
    field.Tap(r1);
    Frames(field, 10);
    std::vector<vexo::lib3d::node::Sprite*> bolts = Bolts(field);
    ASSERT_EQ(bolts.size(), 2u); // P to r1, and r1 back to P
    EXPECT_FALSE(r1.IsDead());
    for (vexo::lib3d::node::Sprite* bolt : bolts)
        bolt->get_broadcast().broadcast(vexo::Atom("Finish"), false);
    EXPECT_TRUE(r1.IsDead());
    EXPECT_EQ(field.level->GetScore(), 50);
    Frames(field, 2);
    // Every bolt has landed: the action is finished, the level runs, and
    // the animations leave the level's set.
    EXPECT_TRUE(field.level->IsRunning());
    EXPECT_EQ(field.Actions(), 1u);
    Frames(field, 50); // the display's 0.5 s score count-up ends too
    EXPECT_EQ(vexo::animation::AnimationManager::Instance().GetCount(), 0u);
}

TEST(Lightning, WithoutBoltsTheActionEndsAtOnce)
{
    Field field;
    Shape& r1 = field.Put(CandyAsset(0), 100, 100);
    auto& p = static_cast<Bomb&>(field.Put(BombAsset(0), 200, 100));
    field.Link(r1, p);
    // Nothing left to strike: the hit set holds nothing the links reach.
    HitSet none;
    field.level->Play(std::make_unique<LightningAnimation>(field.level->GetField()->GetRoot(),
                                                           field.level->GetStatistics(), p, none));
    EXPECT_FALSE(field.level->IsRunning());
    Frames(field, 1);
    EXPECT_TRUE(field.level->IsRunning());
    EXPECT_EQ(field.Actions(), 1u);
    Frames(field, 50); // the display's 0.5 s score count-up ends too
    EXPECT_EQ(vexo::animation::AnimationManager::Instance().GetCount(), 0u);
}

TEST(Lightning, ABoltGrowsFromItsSourceTowardItsTarget)
{
    Field field;
    Shape& p = field.Put(BombAsset(0), 200, 100);
    Shape& right = field.Put(CandyAsset(0), 100, 100);
    Shape& above = field.Put(CandyAsset(0), 200, 200);
    HitSet none;
    LightningAnimation owner(field.level->GetField()->GetRoot(), field.level->GetStatistics(), static_cast<Bomb&>(p),
                             none);
    const float unit = SizeManager::Instance().fieldWidth * 0.12f;
    EXPECT_FLOAT_EQ(LightningElement::GetUnitLength(), unit);
    struct Case {
        Shape* target;
        float rotation;
    };
    // d = source - target: (100, 0) turns by -acos(1) + 3.1415; (0, -100)
    // by -acos(0) + 3.1415.
    for (const Case& c : {Case{&right, 3.1415f}, Case{&above, 3.1415f - std::acos(0.0f)}}) {
        LightningElement bolt(field.level->GetField()->GetRoot(), owner, ShapeRef(&p), ShapeRef(c.target));
        vexo::lib3d::node::Sprite* sprite = bolt.GetSprite();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->Anchor.Get(), (Vector2{0.0f, 0.5f}));
        EXPECT_EQ(sprite->Position.Get(), (Vector2{200, 100}));
        EXPECT_EQ(sprite->Z.Get(), 9.0f);
        EXPECT_FLOAT_EQ(sprite->Rotation.Get(), c.rotation);
        EXPECT_EQ(sprite->Scale.Get(), (Vector2{0.0f, 0.7f}));
        EXPECT_EQ(bolt.Update(0.02f), 0.0f);
        EXPECT_FLOAT_EQ(sprite->Scale.Get().x, 100 / unit * 0.5f);
        EXPECT_EQ(bolt.Update(0.03f), 0.0f);
        EXPECT_FLOAT_EQ(sprite->Scale.Get().x, 100 / unit);
        EXPECT_EQ(bolt.Update(0.22f), 0.0f); // 0.27 s
        EXPECT_FALSE(bolt.IsLanded());
        EXPECT_EQ(bolt.Update(0.02f), 0.0f); // 0.29 s
        EXPECT_TRUE(bolt.IsLanded());
        EXPECT_NEAR(bolt.Update(0.12f), 0.01f, 1e-5f); // ended 0.01 s into the step
    }
    field.level->SetActive(true);
}

TEST(Lightning, AShapeReferenceForgetsAGoneShapeButKeepsItsPlace)
{
    Field field;
    Shape& candy = field.Put(CandyAsset(1), 150, 250);
    const Vector2 first = candy.GetPosition();
    ShapeRef ref(&candy);
    ShapeRef copy(ref);
    ShapeRef assigned;
    assigned = copy;
    candy.SetPosition({160, 260});
    const Vector2 moved = candy.GetPosition();
    EXPECT_EQ(ref.GetPosition(), moved);
    candy.Kill();
    field.Frame(0.01f); // the level deletes the dead
    for (ShapeRef* r : {&ref, &copy, &assigned})
        EXPECT_EQ(r->Get(), nullptr);
    EXPECT_EQ(ref.GetPosition(), moved);
    EXPECT_EQ(copy.GetPosition(), first); // never read since it moved
}

} // namespace
