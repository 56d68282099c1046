// Shapes on the game's real content: the factory, each class's sprites and
// body, same-colour groups, the out-of-field timer, killing and collecting,
// linking rules and the lightning conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shape_test_support.h"
#include "sources/Game/Level/CreateShape.h"
#include "sources/Game/Level/GroupRefresh.h"
#include "sources/Game/Level/ShakeAnimation.h"
#include "vexo/animate/soul.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/wow_ptr.h"

namespace {

using Sprite = vexo::lib3d::node::Sprite;

const vexo::Atom kDefault("Default");

bool PlaysDefault(const Shape& shape)
{
    const Sprite* sprite = shape.GetSprite();
    return sprite && sprite->has_animations() && const_cast<Sprite*>(sprite)->get_animations().is_playing(kDefault);
}

// ---- Factory ----

struct FactoryCase {
    const char* asset;
    const char* kind; // "" for no shape
    int number;       // colour, or a stone's frame index
};

std::string KindOf(const Shape& shape)
{
    // Bubbled candies also tell how many bubbles they carry.
    if (const auto* bubbled = dynamic_cast<const BubbledCharacter*>(&shape))
        return bubbled->GetBubbleCount() == 2.0f ? "BubbledCharacter2" : "BubbledCharacter1";
    return GetShapeClassName(shape);
}

TEST(CreateShape, TurnsAssetNamesIntoShapes)
{
    shapetest::Stage stage;
    const FactoryCase cases[] = {
        {"level/items/candy/Normal/3", "Character", 3},
        {"level-items-candy-Starred-1", "Monster", 1},
        {"level\\items\\candy\\IceCubePowerup\\2", "FreezeCharacter", 2},
        {"a/b-c\\SoapBubblePowerup/0", "BubbledCharacter1", 0},
        {"a/b/c/DoubleSoapBubblePowerup/4", "BubbledCharacter2", 4},
        {"a/b/c/LightningPowerup/4", "Bomb", 4},
        {"a/b/c/Whatever/7/land", "Stone", 7},
        {"a/b/c/Normal/1/indestructible", "IndestructibleShape", -1},
        {"a/b/c/Normal/1/rock", "RockShape", -1},
        {"//c/Normal/2", "Character", 2},          // empty fields count
        {"a/b/c/Normal/3/", "Character", 3},       // no empty last field
        {"a/b/c/Normal/3//", "Character", 3},      // an empty sixth field is no word
        {"a/b/c/Normal/3/land/x", "Character", 3}, // a sixth field only with exactly six
        {"a/b/c/Normal/+3", "Character", 3},
        {"a/b/c/Normal/7", "Character", 7}, // made, but without a picture
        {"a/b/c/Normal/-1", "", 0},         // "-" separates: an empty fifth field
        {"a/b/c/Normal/3/Normal", "", 0},   // unknown special word
        {"a/b/c/normal/3", "", 0},          // kinds are case-sensitive
        {"a/b/c/Candy/3", "", 0},
        {"b/c/Normal/3", "", 0}, // four fields
        {"a/b/c/Normal/", "", 0},
        {"a/b/c/Normal/3x", "", 0}, // not an integer
        {"a/b/c/Normal/ 3", "", 0},
        {"a/b/c/Normal/2147483648", "", 0}, // not an int32
        {"a/b/c/Normal/+-3", "", 0},
        {"", "", 0},
    };
    for (const FactoryCase& c : cases) {
        SCOPED_TRACE(c.asset);
        const ShapeRecord record{c.asset, vexo::Atom("item"), {100.0f, 200.0f}};
        std::unique_ptr<Shape> shape = CreateShape(record, stage.world);
        if (!*c.kind) {
            EXPECT_EQ(shape, nullptr);
            continue;
        }
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(KindOf(*shape), c.kind);
        EXPECT_EQ(shape->GetShapeName(), vexo::Atom("item"));
        EXPECT_FLOAT_EQ(shape->GetPosition().x, 100.0f);
        EXPECT_FLOAT_EQ(shape->GetPosition().y, 200.0f);
        if (const auto* stone = dynamic_cast<const Stone*>(shape.get()))
            EXPECT_EQ(stone->GetFrameIndex(), c.number);
        else
            EXPECT_EQ(shape->GetColor(), c.number);
    }
}

// ---- Sprites and bodies ----

TEST(ShapeSprites, FollowTheTableOfClasses)
{
    shapetest::Stage stage;
    const float radius = stage.Radius();
    EXPECT_FLOAT_EQ(radius, 35.0f);

    Character& candy = stage.Add<Character>(100.5f, 200.5f, 2, vexo::Atom("c"));
    Sprite* sprite = candy.GetSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->get_parent(), &stage.root);
    EXPECT_EQ(sprite->Name.Get(), vexo::Atom("c"));
    EXPECT_EQ(sprite->get_atlas().str(), "data/monsters/normal.atlas");
    EXPECT_EQ(sprite->get_frame(), vexo::Atom("_normal_blue_000"));
    EXPECT_EQ(sprite->Z.Get(), 10.0f);
    EXPECT_TRUE(sprite->get_filter_texture());
    EXPECT_EQ(sprite->Position.Get().x, 100.5f);
    EXPECT_EQ(candy.GetSceneNode(), sprite);
    EXPECT_FALSE(candy.IsStatic());
    EXPECT_NEAR(candy.GetMass(), 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(candy.GetRadius(), radius);
    EXPECT_EQ(sprite->get_width(), 70); // frames at body size
    EXPECT_FALSE(PlaysDefault(candy));  // SetRemovable (false) last

    Monster& monster = stage.Add<Monster>(300, 200, 0, vexo::Atom("m"));
    EXPECT_EQ(monster.GetSprite()->get_atlas().str(), "data/monsters/monster_red.atlas");
    EXPECT_EQ(monster.GetSprite()->get_frame_index(), 0);
    EXPECT_EQ(monster.GetSprite()->Z.Get(), 9.5f);
    EXPECT_FALSE(monster.IsStatic());

    FreezeCharacter& frozen = stage.Add<FreezeCharacter>(400, 200, 1, vexo::Atom("f"));
    auto* ice = dynamic_cast<Sprite*>(frozen.GetIceSprite());
    ASSERT_NE(ice, nullptr);
    EXPECT_EQ(ice->get_parent(), &stage.root);
    EXPECT_EQ(ice->Name.Get(), vexo::Atom("f"));
    EXPECT_EQ(ice->get_frame(), vexo::Atom("ice_cube"));
    EXPECT_FLOAT_EQ(ice->Z.Get(), 9.8f);
    EXPECT_EQ(ice->Position.Get().x, 400.0f);
    EXPECT_TRUE(frozen.IsStatic());

    BubbledCharacter& bubbled = stage.Add<BubbledCharacter>(500, 200, 3, vexo::Atom("b"), 2.0f);
    auto* bubble = dynamic_cast<Sprite*>(bubbled.GetBubbleSprite());
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->get_frame(), vexo::Atom("double_bubble"));
    EXPECT_EQ(bubble->Z.Get(), 9.5f);
    EXPECT_EQ(bubbled.GetSprite()->Z.Get(), 10.0f);

    Bomb& bomb = stage.Add<Bomb>(600, 200, 4, vexo::Atom("p"));
    ASSERT_EQ(bomb.GetSprite()->get_children().size(), 1u);
    auto* icon = dynamic_cast<Sprite*>(bomb.GetSprite()->get_children()[0]);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Name.Get(), vexo::Atom("Bomb"));
    EXPECT_EQ(icon->get_atlas().str(), "data/shapes/shapes.atlas");
    EXPECT_EQ(icon->get_frame_index(), 0);
    EXPECT_EQ(icon->Z.Get(), -0.5f);
    ASSERT_NE(bomb.GetShake(), nullptr);
    EXPECT_TRUE(bomb.GetShake()->IsEndless());
    EXPECT_EQ(bomb.GetShake()->GetAmplitude(), 5.0f);

    Stone& stone = stage.Add<Stone>(700.75f, -20.5f, 12, vexo::Atom("s"));
    EXPECT_EQ(stone.GetSprite()->get_frame(), vexo::Atom("stone12"));
    EXPECT_FALSE(stone.GetSprite()->get_filter_texture());
    EXPECT_EQ(stone.GetSprite()->Position.Get().x, 700.0f); // truncated toward zero
    EXPECT_EQ(stone.GetSprite()->Position.Get().y, -20.0f);
    EXPECT_TRUE(stone.IsStatic());

    IndestructibleShape& steel = stage.Add<IndestructibleShape>(800, 200, vexo::Atom("i"));
    EXPECT_EQ(steel.GetSprite()->get_frame(), vexo::Atom("indestructible"));
    EXPECT_FALSE(steel.IsStatic());
    RockShape& rock = stage.Add<RockShape>(900, 200, vexo::Atom("r"));
    EXPECT_EQ(rock.GetSprite()->get_frame(), vexo::Atom("gray"));

    // A colour without a name: an empty sprite, not bound, body still static.
    Character& nameless = stage.Add<Character>(50, 50, 7, vexo::Atom("n"));
    ASSERT_NE(nameless.GetSprite(), nullptr);
    EXPECT_EQ(nameless.GetSceneNode(), nullptr);
    EXPECT_TRUE(nameless.IsStatic());

    // A stone stays on whole pixels after the world steps.
    stage.world.Update(1 / 60.0);
    EXPECT_EQ(stone.GetSprite()->Position.Get().x, 700.0f);
}

TEST(ShapeSprites, BubblesLiftTheirCandyAndFollowIt)
{
    shapetest::Stage stage;
    stage.world.SetGravity(10.0f);
    BubbledCharacter& one = stage.Add<BubbledCharacter>(200, 300, 0, vexo::Atom("a"), 1.0f);
    BubbledCharacter& two = stage.Add<BubbledCharacter>(600, 300, 0, vexo::Atom("b"), 2.0f);
    for (int i = 0; i < 30; ++i)
        stage.world.Update(1 / 60.0);
    EXPECT_GT(one.GetPosition().y, 300.0f);
    EXPECT_GT(two.GetPosition().y - 300.0f, 1.5f * (one.GetPosition().y - 300.0f));
    // The bubble takes the candy sprite's place at the next step.
    stage.world.Update(1 / 60.0);
    const float y = one.GetSprite()->Position.Get().y;
    stage.world.Update(1 / 60.0);
    EXPECT_EQ(one.GetBubbleSprite()->Position.Get().y, y);
}

// ---- Groups ----

TEST(ShapeGroups, SpreadDepthFirstWithinOneColour)
{
    shapetest::Stage stage;
    stage.level.settings.minGroup = 3;
    // red - blue - red: two groups of one.
    Character& r1 = stage.Add<Character>(0, 0, 0, vexo::Atom());
    Character& b = stage.Add<Character>(0, 0, 2, vexo::Atom());
    Character& r2 = stage.Add<Character>(0, 0, 0, vexo::Atom());
    r1.LinkTo(b);
    b.LinkTo(r2);
    EXPECT_EQ(r1.GetGroup(), std::vector<Shape*>({&r1}));
    EXPECT_EQ(b.GetGroup(), std::vector<Shape*>({&b}));
    // Without the colour test the walk crosses colours.
    EXPECT_EQ(r1.CollectLinked(false), std::vector<Shape*>({&r1, &b, &r2}));

    // A red monster and a red power-up join red candies; a rock does not.
    Monster& m = stage.Add<Monster>(0, 0, 0, vexo::Atom());
    Bomb& p = stage.Add<Bomb>(0, 0, 0, vexo::Atom());
    RockShape& rock = stage.Add<RockShape>(0, 0, vexo::Atom());
    Character& r3 = stage.Add<Character>(0, 0, 0, vexo::Atom());
    r1.LinkTo(m);
    m.LinkTo(p);
    r1.LinkTo(rock);
    rock.LinkTo(r3);
    // Depth first in link order: r1's neighbours are b, m, rock; m leads to p.
    EXPECT_EQ(r1.GetGroup(), std::vector<Shape*>({&r1, &m, &p}));
    EXPECT_EQ(r3.GetGroup(), std::vector<Shape*>({&r3}));
    // The start shape is taken whatever its type.
    EXPECT_EQ(rock.GetGroup(), std::vector<Shape*>({&rock}));
    EXPECT_EQ(rock.CollectLinked(false), std::vector<Shape*>({&rock, &r1, &b, &r2, &m, &p, &r3}));
}

TEST(ShapeGroups, RefreshUpdatesEveryMember)
{
    shapetest::Stage stage;
    stage.level.settings.minGroup = 3;
    Character& a = stage.Add<Character>(0, 0, 1, vexo::Atom());
    Character& b = stage.Add<Character>(0, 0, 1, vexo::Atom());
    Character& c = stage.Add<Character>(0, 0, 1, vexo::Atom());
    a.LinkTo(b);
    EXPECT_EQ(a.GetGroupSize(), 2);
    EXPECT_EQ(b.GetGroupSize(), 2);
    EXPECT_FALSE(PlaysDefault(a));
    b.LinkTo(c);
    for (Character* s : {&a, &b, &c}) {
        EXPECT_EQ(s->GetGroupSize(), 3);
        EXPECT_TRUE(PlaysDefault(*s));
    }
    // The group shrinks: the next refresh stops the animation.
    stage.links.Unlink(&b, &c);
    a.RefreshGroup();
    EXPECT_EQ(b.GetGroupSize(), 2);
    EXPECT_FALSE(PlaysDefault(a));
    EXPECT_FALSE(PlaysDefault(b));
    EXPECT_EQ(c.GetGroupSize(), 3); // not in a's group any more, so not refreshed
}

TEST(ShapeGroups, RefreshingManyAtOnceLeavesWhatRefreshingEachInTurnWould)
{
    // One field, refreshed shape by shape or at once: each shape's group
    // size and whether it plays "Default".
    const auto refreshed = [](int minGroup, bool atOnce) {
        shapetest::Stage stage;
        stage.level.settings.minGroup = minGroup;
        // Red a - b - c, blue d - e, red f linked only to blue d, a rock
        // linked to a and to red g, and red h in none of the groups listed,
        // with a size of old (never refreshed).
        std::vector<Shape*> shapes;
        for (int colour : {0, 0, 0, 2, 2, 0})
            shapes.push_back(&stage.Add<Character>(0, 0, colour, vexo::Atom()));
        shapes.push_back(&stage.Add<RockShape>(0, 0, vexo::Atom()));
        shapes.push_back(&stage.Add<Character>(0, 0, 0, vexo::Atom()));
        shapes.push_back(&stage.Add<Character>(0, 0, 0, vexo::Atom()));
        static_cast<Character*>(shapes[8])->SetGroupSize(7);
        for (auto [x, y] : {std::pair{0, 1}, {1, 2}, {3, 4}, {5, 3}, {6, 0}, {6, 7}})
            stage.links.Link(shapes[x], shapes[y]);
        // Listed with repeats, the rock, and a group's members in any order.
        std::vector<Shape*> listed;
        for (int k : {1, 6, 3, 0, 5, 1, 2, 7})
            listed.push_back(shapes[k]);
        if (atOnce) {
            RefreshGroups(listed);
        } else {
            for (Shape* shape : listed)
                shape->RefreshGroup();
        }
        std::vector<std::pair<int, bool>> result;
        for (Shape* shape : shapes)
            result.emplace_back(shape->GetGroupSize(), PlaysDefault(*shape));
        return result;
    };
    for (int minGroup : {2, 3}) {
        SCOPED_TRACE(minGroup);
        const auto atOnce = refreshed(minGroup, true);
        EXPECT_EQ(atOnce, refreshed(minGroup, false));
        const int sizes[] = {3, 3, 3, 2, 2, 1, 0, 1, 7};
        for (std::size_t k = 0; k < atOnce.size(); ++k) {
            EXPECT_EQ(atOnce[k].first, sizes[k]) << k;
            EXPECT_EQ(atOnce[k].second, k < 3 || (k < 5 && minGroup == 2)) << k;
        }
    }
}

TEST(ShapeLinks, FrozenCandiesAndStonesNeverLinkEachOther)
{
    shapetest::Stage stage;
    FreezeCharacter& f1 = stage.Add<FreezeCharacter>(0, 0, 0, vexo::Atom());
    FreezeCharacter& f2 = stage.Add<FreezeCharacter>(0, 0, 0, vexo::Atom());
    Character& plain = stage.Add<Character>(0, 0, 3, vexo::Atom());
    BubbledCharacter& bubbled = stage.Add<BubbledCharacter>(0, 0, 1, vexo::Atom(), 1.0f);
    Stone& s1 = stage.Add<Stone>(0, 0, 1, vexo::Atom());
    Stone& s2 = stage.Add<Stone>(0, 0, 2, vexo::Atom());
    EXPECT_FALSE(f1.CanLink(f2));
    EXPECT_TRUE(f1.CanLink(plain));
    EXPECT_TRUE(f1.CanLink(bubbled));
    EXPECT_TRUE(plain.CanLink(f1));
    EXPECT_FALSE(s1.CanLink(s2));
    EXPECT_TRUE(s1.CanLink(plain));
    EXPECT_TRUE(plain.CanLink(s1));
    plain.LinkTo(s1);
    EXPECT_FALSE(plain.CanLink(s1));
    EXPECT_FALSE(s1.CanLink(plain));
}

TEST(ShapeColours, NamesAndLinkColours)
{
    const char* names[] = {"red", "yellow", "blue", "purple", "orange"};
    for (int i = 0; i < 5; ++i) {
        std::string name;
        EXPECT_TRUE(GetColorName(i, name));
        EXPECT_EQ(name, names[i]);
    }
    std::string untouched = "x";
    EXPECT_FALSE(GetColorName(5, untouched));
    EXPECT_FALSE(GetColorName(-1, untouched));
    EXPECT_EQ(untouched, "x");
    const vexo::Color red = GetCandyLinkColor(0); // drawn green
    EXPECT_FLOAT_EQ(red.r, 29 / 255.0f);
    EXPECT_FLOAT_EQ(red.g, 1.0f);
    EXPECT_FLOAT_EQ(GetCandyLinkColor(3).b, 137 / 255.0f);
    EXPECT_EQ(GetCandyLinkColor(9).r, 1.0f);

    shapetest::Stage stage;
    EXPECT_EQ(stage.Add<Stone>(0, 0, 10, vexo::Atom()).GetLinkColor().r, 0.99609375f);
    EXPECT_EQ(stage.Add<Stone>(0, 0, 11, vexo::Atom()).GetLinkColor().r, 0.23046875f);
    EXPECT_EQ(stage.Add<RockShape>(0, 0, vexo::Atom()).GetLinkColor().g, 0.44921875f);
    EXPECT_EQ(stage.Add<IndestructibleShape>(0, 0, vexo::Atom()).GetLinkColor().b, 0.41796875f);
}

// ---- Danger ----

// A candy past its youth, inside the field, with the timer at rest.
Character& Grown(shapetest::Stage& stage, float x, float y)
{
    Character& candy = stage.Add<Character>(480, 320, 0, vexo::Atom());
    candy.PreStep(3.0f);
    EXPECT_FALSE(candy.IsYoung());
    candy.SetPosition({x, y});
    return candy;
}

TEST(ShapeDanger, CentreOnOrOutsideTheVisibleRectangle)
{
    shapetest::Stage stage; // visible: 0, 0, 960 x 640
    struct Case {
        float x, y;
        bool danger;
    } cases[] = {
        {480, 320, false}, {0.01f, 320, false}, {959.99f, 639.99f, false}, {0, 320, true},
        {960, 320, true},  {480, 640, true},    {480, -1, true},           {-500, 900, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(Grown(stage, c.x, c.y).IsInDanger(), c.danger);
    }
    // The rectangle of a field camera: centred on its position, zoom x the
    // design camera size.
    const vexo::math::Rect<float> rect = VisibleFieldRect({512, 384}, 2.0f, {1024, 768});
    EXPECT_EQ(rect, vexo::math::Rect<float>(-512, -384, 2048, 1536));
}

TEST(ShapeDanger, YoungShapesNeverDieOutside)
{
    shapetest::Stage stage;
    Character& candy = stage.Add<Character>(-100, -100, 0, vexo::Atom());
    candy.PreStep(2.9f);
    EXPECT_FALSE(candy.IsInDanger());
    EXPECT_EQ(candy.GetShake(), nullptr);
    candy.PreStep(0.2f); // 3.1 s old: the timer starts at the next step
    EXPECT_EQ(candy.GetDangerTime(), 0.0f);
    candy.PreStep(1.0f);
    EXPECT_EQ(candy.GetDangerTime(), 1.0f);
    ASSERT_NE(candy.GetShake(), nullptr); // shaking while in danger
    EXPECT_TRUE(candy.GetShake()->IsEndless());
    EXPECT_EQ(candy.GetShake()->GetAmplitude(), 3.0f);
    EXPECT_FALSE(candy.IsDead());
}

TEST(ShapeDanger, DiesOnlyStrictlyAfterTheLethalTime)
{
    shapetest::Stage stage;
    Character& candy = Grown(stage, 2000, 320);
    candy.PreStep(1.2f);
    EXPECT_EQ(candy.GetDangerTime(), 1.2f);
    EXPECT_FALSE(candy.IsDead());
    candy.PreStep(0.001f);
    EXPECT_TRUE(candy.IsDead());
    EXPECT_EQ(candy.GetSprite(), nullptr); // released to its dying animation
    EXPECT_EQ(candy.GetSceneNode(), nullptr);
    EXPECT_EQ(candy.GetShake(), nullptr);
}

TEST(ShapeDanger, ComingBackRestartsTheCount)
{
    shapetest::Stage stage;
    Character& candy = Grown(stage, 2000, 320);
    candy.PreStep(1.0f);
    candy.SetPosition({480, 320});
    candy.PreStep(0.1f);
    EXPECT_EQ(candy.GetDangerTime(), 0.0f);
    EXPECT_FALSE(candy.IsMarkedInDanger());
    EXPECT_EQ(candy.GetShake(), nullptr);
    candy.SetPosition({2000, 320});
    candy.PreStep(1.0f);
    candy.PreStep(0.1f);
    EXPECT_FALSE(candy.IsDead());
    candy.PreStep(0.2f);
    EXPECT_TRUE(candy.IsDead());
}

TEST(ShapeDanger, FrozenCandiesStonesAndObstaclesNeverDieOutside)
{
    shapetest::Stage stage;
    FreezeCharacter& frozen = stage.Add<FreezeCharacter>(-500, -500, 0, vexo::Atom());
    Stone& stone = stage.Add<Stone>(-500, -500, 0, vexo::Atom());
    IndestructibleShape& steel = stage.Add<IndestructibleShape>(-500, -500, vexo::Atom());
    RockShape& rock = stage.Add<RockShape>(-500, -500, vexo::Atom());
    for (int i = 0; i < 6; ++i)
        for (Shape* s : std::vector<Shape*>{&frozen, &stone, &steel, &rock})
            s->PreStep(1.0f);
    EXPECT_FALSE(frozen.IsDead());
    EXPECT_FALSE(stone.IsDead());
    EXPECT_FALSE(steel.IsDead());
    EXPECT_TRUE(rock.IsDead());
}

// ---- Killing and collecting ----

TEST(ShapeKill, TwiceIsOnce)
{
    shapetest::Stage stage;
    stage.level.settings.levelType = LevelType::Night;
    Monster& monster = stage.Add<Monster>(100, 100, 0, vexo::Atom());
    Character& candy = stage.Add<Character>(100, 100, 0, vexo::Atom());
    candy.LinkTo(monster);
    Sprite* sprite = monster.GetSprite();
    monster.Kill();
    monster.Kill();
    EXPECT_TRUE(monster.IsDead());
    EXPECT_EQ(stage.level.sounds, std::vector<std::string>({"MonsterDied"}));
    EXPECT_EQ(stage.level.losses, std::vector<LossReason>({LossReason::MonsterDied}));
    EXPECT_TRUE(stage.links.GetNeighbours(&candy).empty());
    EXPECT_EQ(monster.GetSprite(), nullptr);
    // The released sprite stays under the root, playing its dying animation.
    EXPECT_EQ(sprite->get_parent(), &stage.root);
    EXPECT_TRUE(sprite->get_animations().is_playing(vexo::Atom("Dying")));

    // A day level loses nothing.
    stage.level.settings.levelType = LevelType::Day;
    Monster& day = stage.Add<Monster>(100, 100, 0, vexo::Atom());
    day.Kill();
    EXPECT_EQ(stage.level.losses.size(), 1u);
    EXPECT_EQ(stage.level.sounds.size(), 2u);
}

TEST(ShapeKill, RebirthFliesIntoTheTarget)
{
    shapetest::Stage stage;
    Monster& born = stage.Add<Monster>(300, 100, 1, vexo::Atom());
    Character& candy = stage.Add<Character>(100, 100, 1, vexo::Atom());
    candy.SetRebirthTarget(born.GetSprite());
    Sprite* sprite = candy.GetSprite();
    candy.Kill();
    EXPECT_EQ(sprite->get_link("Target"), born.GetSprite());
    EXPECT_TRUE(sprite->get_animations().is_playing(vexo::Atom("Reborn")));
}

TEST(ShapeKill, OverlaysBurstAndMelt)
{
    shapetest::Stage stage;
    BubbledCharacter& bubbled = stage.Add<BubbledCharacter>(100, 100, 1, vexo::Atom(), 1.0f);
    vexo::lib3d::node::Node* bubble = bubbled.GetBubbleSprite();
    bubbled.Kill();
    EXPECT_EQ(bubbled.GetBubbleSprite(), nullptr); // left to its burst
    EXPECT_TRUE(bubble->get_animations().is_playing(vexo::Atom("Burst")));

    FreezeCharacter& frozen = stage.Add<FreezeCharacter>(200, 100, 1, vexo::Atom());
    const std::size_t before = stage.root.get_children().size();
    frozen.Kill();
    EXPECT_EQ(frozen.GetIceSprite(), nullptr); // deleted
    // The ice went and the cut's emitter came, at the ice's place and just in
    // front of it.
    ASSERT_EQ(stage.root.get_children().size(), before);
    const vexo::lib3d::node::Node* cut = stage.root.get_children().back();
    EXPECT_EQ(cut->Position.Get().x, 200.0f);
    EXPECT_FLOAT_EQ(cut->Z.Get(), 9.7f);
    EXPECT_FLOAT_EQ(cut->Scale.Get().x, 0.5f); // 768-pixel camera, zoom 1
}

// The animation files of a shape's life put every stage in the group
// "life", where a later stage ends the earlier one. Loading a file restarts
// every start-on-load animation of the sprite, and within a group the name
// the process met last would be left playing: the earlier stage plays here
// under a name met only now, after the later stage's, as "Start" is in a
// process that met "Dying" first. The later stage plays all the same, and a
// released sprite or bubble goes when its animation ends.
TEST(ShapeLife, ALaterStageEndsTheEarlierWhicheverNameTheProcessMetFirst)
{
    using vexo::lib3d::node::Node;
    struct Case {
        const char* what;
        const char* later;                                           // the later stage's animation
        bool goes;                                                   // its end deletes the node
        std::function<Node*(shapetest::Stage&)> start;               // plays "Start" on a node, returned
        std::function<void(shapetest::Stage&, Shape&)> next;         // brings the later stage
    };
    const auto candy = [](shapetest::Stage& stage) -> Node* {
        Character& c = stage.Add<Character>(100, 100, 1, vexo::Atom());
        c.PlayStart();
        return c.GetSprite();
    };
    const Case cases[] = {
        {"a candy killed", "Dying", true, candy, [](shapetest::Stage&, Shape& s) { s.Kill(); }},
        {"a candy reborn as a monster", "Reborn", true, candy,
         [](shapetest::Stage& stage, Shape& s) {
             s.SetRebirthTarget(stage.Add<Monster>(300, 100, 1, vexo::Atom()).GetSprite());
             s.Kill();
         }},
        {"a candy at the level's end", "Finish", false, candy, [](shapetest::Stage&, Shape& s) { s.PlayFinish(); }},
        {"a bubble burst", "Burst", true,
         [](shapetest::Stage& stage) -> Node* {
             BubbledCharacter& b = stage.Add<BubbledCharacter>(100, 100, 1, vexo::Atom(), 1.0f);
             b.PlayStart();
             return b.GetBubbleSprite();
         },
         [](shapetest::Stage&, Shape& s) { s.Kill(); }},
    };
    int renamed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shapetest::Stage stage;
        const vexo::Atom later(c.later);
        Node* node = c.start(stage);
        ASSERT_NE(node, nullptr);
        Shape& shape = *stage.shapes.back();
        vexo::lib3d::node::NodeAnimations& animations = node->get_animations();
        const vexo::lib3d::node::AnimationDefinition* start = animations.get_definition(vexo::Atom("Start"));
        ASSERT_NE(start, nullptr);
        const vexo::Atom earlier("Start, met after " + std::string(c.later) + " " + std::to_string(++renamed));
        animations.add(earlier, std::make_unique<vexo::lib3d::node::AnimationDefinition>(*start));
        animations.start(earlier, true);
        ASSERT_LT(later, earlier);

        const vexo::WowPtr<Node> watched(node);
        c.next(stage, shape);
        EXPECT_TRUE(animations.is_playing(later));
        EXPECT_FALSE(animations.is_playing(earlier));
        for (int i = 0; i < 60 && watched.get(); ++i)
            vexo::animate::Soul::Creator::Update(1.0f / 60);
        if (c.goes) {
            EXPECT_EQ(watched.get(), nullptr) << "the node is still there a second later";
        } else {
            ASSERT_NE(watched.get(), nullptr);
            EXPECT_FLOAT_EQ(node->Scale.Get().x, 0.0f); // shrunk away
        }
    }
}

struct CollectCase {
    const char* what;
    bool won, barEnabled;
    bool flown;
};

TEST(ShapeCollect, MonstersFlyOnlyWhileTheGoalIsOpen)
{
    const CollectCase cases[] = {
        {"goal open", false, true, true},
        {"goal reached", true, true, false},
        {"no monster goal", false, false, false},
    };
    for (const CollectCase& c : cases) {
        SCOPED_TRACE(c.what);
        shapetest::Stage stage;
        stage.level.settings.levelType = LevelType::Night; // a lost monster would lose the level
        stage.level.won = c.won;
        stage.level.barEnabled = c.barEnabled;
        shapetest::FakeStatistics statistics;
        Monster& monster = stage.Add<Monster>(100, 100, 2, vexo::Atom());
        monster.Collect(statistics);
        monster.Collect(statistics);
        EXPECT_EQ(statistics.monsters, std::vector<Monster*>({&monster}));
        EXPECT_TRUE(statistics.removed.empty());
        EXPECT_EQ(stage.level.flown.size(), c.flown ? 1u : 0u);
        EXPECT_TRUE(monster.IsCollected());
        EXPECT_TRUE(monster.IsDead());
        EXPECT_TRUE(stage.level.sounds.empty());
        EXPECT_TRUE(stage.level.losses.empty());
    }
}

TEST(ShapeCollect, CandiesAreRecordedAndKilled)
{
    shapetest::Stage stage;
    shapetest::FakeStatistics statistics;
    Character& candy = stage.Add<Character>(100, 100, 2, vexo::Atom());
    candy.Collect(statistics);
    EXPECT_EQ(statistics.removed, std::vector<Shape*>({&candy}));
    EXPECT_TRUE(candy.IsDead());
}

// ---- Lightning conversion ----

TEST(ShapeBomb, TakesOverTheCandysPlaceAndLinks)
{
    shapetest::Stage stage;
    Character& candy = stage.Add<Character>(150, 250, 3, vexo::Atom("c"));
    Character& a = stage.Add<Character>(0, 0, 3, vexo::Atom());
    Character& b = stage.Add<Character>(0, 0, 1, vexo::Atom());
    candy.LinkTo(a);
    candy.LinkTo(b);
    auto bomb = std::make_unique<Bomb>(candy);
    EXPECT_TRUE(candy.IsDead());
    EXPECT_EQ(bomb->GetColorIndex(), 3);
    EXPECT_EQ(bomb->GetShapeName(), vexo::Atom());
    EXPECT_FLOAT_EQ(bomb->GetPosition().x, 150.0f);
    EXPECT_FLOAT_EQ(bomb->GetPosition().y, 250.0f);
    EXPECT_EQ(stage.links.GetNeighbours(bomb.get()), std::vector<Shape*>({&a, &b}));
    EXPECT_TRUE(stage.links.GetNeighbours(&candy).empty());
    EXPECT_EQ(bomb->GetGroupSize(), 2);
    EXPECT_TRUE(bomb->IsType(0));
    EXPECT_FALSE(bomb->CanBecomeBomb());
    stage.shapes.push_back(std::move(bomb));
}

// ---- Each shape links in the registry it was handed ----

TEST(ShapeLinks, GoToTheRegistryTheShapeWasHanded)
{
    LinkRegistry other; // an older registry: the stage's is the newest
    shapetest::Stage stage;
    Character& a = stage.Add<Character>(0, 0, 1, vexo::Atom());
    Character& b = stage.Add<Character>(0, 0, 1, vexo::Atom());
    Character& c = stage.Add<Character>(0, 0, 1, vexo::Atom());
    Character& d = stage.Add<Character>(0, 0, 1, vexo::Atom());
    c.SetLinks(&other);
    d.SetLinks(&other);
    a.LinkTo(b);
    c.LinkTo(d);
    EXPECT_TRUE(stage.links.IsLinked(&a, &b));
    EXPECT_FALSE(stage.links.IsLinked(&c, &d));
    EXPECT_TRUE(other.IsLinked(&c, &d));
    EXPECT_FALSE(other.IsLinked(&a, &b));
    EXPECT_EQ(a.GetGroup(), std::vector<Shape*>({&a, &b}));
    EXPECT_EQ(d.GetGroup(), std::vector<Shape*>({&d, &c}));
    // A power-up made of a candy keeps the candy's registry.
    auto bomb = std::make_unique<Bomb>(c);
    EXPECT_EQ(bomb->GetLinks(), &other);
    EXPECT_EQ(other.GetNeighbours(bomb.get()), std::vector<Shape*>({&d}));
    stage.shapes.push_back(std::move(bomb));
    // Without a registry a shape links nothing and stands alone.
    auto lone = std::make_unique<Character>(stage.world, 1, vexo::Atom());
    lone->LinkTo(a);
    EXPECT_FALSE(stage.links.IsLinked(lone.get(), &a));
    EXPECT_EQ(lone->GetGroup(), std::vector<Shape*>({lone.get()}));
    stage.shapes.push_back(std::move(lone));
    // The dead leave their own registry.
    d.Kill();
    EXPECT_TRUE(other.GetNeighbours(&d).empty());
    EXPECT_EQ(stage.links.GetNeighbours(&a), std::vector<Shape*>({&b}));
}

// ---- Sprites are held weakly ----

TEST(ShapeSprites, NeverDeletedTwice)
{
    shapetest::Stage stage;
    auto candy = std::make_unique<Character>(stage.world, 0, vexo::Atom());
    candy->SetRootNode(&stage.root);
    auto frozen = std::make_unique<FreezeCharacter>(stage.world, 1, vexo::Atom());
    frozen->SetRootNode(&stage.root);
    // The scene deletes the sprites first (a screen going away).
    stage.root.clear_children();
    EXPECT_EQ(candy->GetSprite(), nullptr);
    EXPECT_EQ(frozen->GetIceSprite(), nullptr);
    candy.reset();
    frozen.reset();

    // A detached sprite belongs to the caller.
    Character& other = stage.Add<Character>(0, 0, 2, vexo::Atom());
    std::unique_ptr<Sprite> taken(other.DetachSprite());
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(other.GetSprite(), nullptr);
    EXPECT_EQ(other.GetSceneNode(), nullptr);
}

TEST(ShapeSignals, DestroyedClearsWeakHolders)
{
    shapetest::Stage stage;
    auto candy = std::make_unique<Character>(stage.world, 0, vexo::Atom());
    Shape* held = candy.get();
    candy->destroyed.Connect([&held] { held = nullptr; });
    candy.reset();
    EXPECT_EQ(held, nullptr);
}

} // namespace

namespace {

// ---- The field's world ----

TEST(FieldWorld, FloorAndWallsHoldTheShapes)
{
    shapetest::Stage stage;
    std::unique_ptr<physics::World> world =
        physics::World::CreateFromResource(vexo::filesystem::String("data/main.world"));
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetPixelsInMeter(), 30.0f);
    world->SetGravity(10.0f);
    // Candies dropped against each wall come to rest on the floor, touching
    // the wall.
    auto left = std::make_unique<Character>(*world, 0, vexo::Atom());
    auto right = std::make_unique<Character>(*world, 1, vexo::Atom());
    left->SetPosition({90.0f, 300.0f});
    right->SetPosition({930.0f, 200.0f});
    left->SetDynamic();
    right->SetDynamic();
    left->SetLinearVelocity({-200.0f, 0.0f});
    right->SetLinearVelocity({200.0f, 0.0f});
    for (int i = 0; i < 600; ++i)
        world->Update(1 / 60.0);
    const float r = stage.Radius();
    EXPECT_NEAR(left->GetPosition().y, r, 1.0f);
    EXPECT_NEAR(right->GetPosition().y, r, 1.0f);
    EXPECT_NEAR(left->GetPosition().x, 32.0f + r, 1.0f);
    EXPECT_NEAR(right->GetPosition().x, 992.0f - r, 1.0f);
}

} // namespace
