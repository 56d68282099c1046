// Links in a running level without gravity: the joint's rest length and how
// the spring holds a pair, the link length as the reach of the link pass,
// links across colours that make no group, the sprite's colours and
// placing, the hand-over of links to a lightning power-up, breaking (the
// sprite left to its death animation) and the level freeing its links.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "level_test_support.h"
#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/Link.h"
#include "sources/Game/Level/LinkNode.h"
#include "sources/Game/Level/LinkRegistry.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/physics/joint.h"
#include "vexo/physics/world.h"

namespace {

using namespace leveltest::files;
using leveltest::Stage;
using Vector2 = vexo::math::Vector2<float>;

// A started level without gravity over the stage's site (file units are
// half pixels: see Boundaries).
std::unique_ptr<Level> RunLevel(Stage& stage, const std::string& items)
{
    std::unique_ptr<Level> level = leveltest::LoadLevel(Layer("Shapes", items));
    level->GetWorld().SetGravity(0.0f);
    leveltest::AttachToStage(stage, *level);
    leveltest::StartLevel(*level, stage.site);
    return level;
}

float Distance(const Shape& a, const Shape& b)
{
    const Vector2 d = a.GetPosition() - b.GetPosition();
    return std::sqrt(d.x * d.x + d.y * d.y);
}

float RestLength(Level& level, const Link& link)
{
    return link.GetJoint()->GetDef().length * level.GetWorld().GetPixelsInMeter();
}

int CountLinkSprites(vexo::lib3d::node::Node& root)
{
    int count = 0;
    for (const auto* child : root.get_children())
        count += child->Name.Get() == vexo::Atom("Link");
    return count;
}

TEST(Link, RestLengthIsTheDistanceClampedAndTheSpringHoldsIt)
{
    // Distances in link lengths L (85 on the 960-pixel field) plus pixels.
    struct Case {
        const char* what;
        float apartL, apartPixels;
        bool links;
        float restL;
    };
    const Case cases[] = {
        {"0.9 L stays", 0.9f, 0, true, 0.9f},
        {"touching (two radii, 70) is pushed to 0.85 L", 0, 70, true, 0.85f},
        {"exactly L links", 1, 0, true, 1},
        {"one pixel beyond never links", 1, 1, false, 0},
    };
    for (const Case& c : cases) {
        Stage stage;
        const float L = SizeManager::Instance().GetLinkLength();
        ASSERT_EQ(SizeManager::Instance().GetShapeRadius(), 35.0f);
        const float apart = c.apartL * L + c.apartPixels;
        const float rest = c.restL * L;
        auto level = RunLevel(stage, Candy("a", 200, 300, 0) + Candy("b", 200 + apart / 2, 300, 0));
        Shape& a = *level->GetShapes()[0];
        Shape& b = *level->GetShapes()[1];
        for (int frame = 0; frame < 180; ++frame)
            level->Update(1.0f / 60);
        EXPECT_EQ(level->GetLinks().IsLinked(&a, &b), c.links) << c.what;
        if (!c.links) {
            EXPECT_TRUE(level->GetLinks().GetLinks().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(level->GetLinks().GetLinks().size(), 1u) << c.what;
        const Link& link = *level->GetLinks().GetLinks()[0];
        EXPECT_EQ(link.GetFirst(), &a);
        EXPECT_EQ(link.GetSecond(), &b);
        ASSERT_NE(link.GetJoint(), nullptr);
        EXPECT_NEAR(RestLength(*level, link), rest, 0.01f) << c.what;
        EXPECT_EQ(link.GetJoint()->GetDef().frequencyHz, 7.5f);
        EXPECT_EQ(link.GetJoint()->GetDef().dampingRatio, 0.5f);
        EXPECT_TRUE(link.GetJoint()->GetCollideConnected());
        EXPECT_NEAR(Distance(a, b), rest, 1.0f) << c.what << " after three seconds";
    }
}

TEST(Link, DraggedApartTheSpringPullsBack)
{
    Stage stage;
    const float L = SizeManager::Instance().GetLinkLength();
    auto level = RunLevel(stage, Candy("a", 200, 300) + Candy("b", 200 + 0.9f * L / 2, 300));
    level->Update(1.0f / 60);
    Shape& a = *level->GetShapes()[0];
    Shape& b = *level->GetShapes()[1];
    ASSERT_TRUE(level->GetLinks().IsLinked(&a, &b));
    b.SetPosition(b.GetPosition() + Vector2(3 * L, 0));
    for (int frame = 0; frame < 240; ++frame)
        level->Update(1.0f / 60);
    EXPECT_TRUE(level->GetLinks().IsLinked(&a, &b)); // never broken by distance
    EXPECT_NEAR(Distance(a, b), 0.9f * L, 2.0f);
}

TEST(Link, AcrossColoursLinksButMakesNoGroupAndRunsFromTheSecondColour)
{
    Stage stage;
    const float L = SizeManager::Instance().GetLinkLength();
    // Red (colour 0) first, blue (2) second, red on the left.
    auto level = RunLevel(stage, Candy("red", 200, 300, 0) + Candy("blue", 200 + 0.9f * L / 2, 300, 2));
    level->Update(0.0f);
    Shape& red = *level->GetShapes()[0];
    Shape& blue = *level->GetShapes()[1];
    ASSERT_TRUE(level->GetLinks().IsLinked(&red, &blue));
    EXPECT_EQ(red.GetGroup().size(), 1u);
    EXPECT_EQ(blue.GetGroup().size(), 1u);
    LinkNode* node = level->GetLinks().GetLinks()[0]->GetNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetColor(0), PackLinkColor(GetCandyLinkColor(2))); // the second shape's
    EXPECT_EQ(node->GetColor(1), PackLinkColor(GetCandyLinkColor(0)));
    EXPECT_EQ(node->get_parent(), stage.site.Layer("GameField"));
    EXPECT_EQ(node->Z.Get(), 11.0f);
    EXPECT_EQ(node->get_frame(), vexo::Atom("link"));
    EXPECT_FALSE(node->get_auto_filtration());
    EXPECT_TRUE(node->get_filter_texture());
    EXPECT_NE(node->get_animations().find(vexo::Atom("Link")), nullptr);
}

TEST(Link, PlacesItsSpriteBetweenTheTwoSprites)
{
    Stage stage;
    const float R = SizeManager::Instance().GetLinkReach();
    // A candy left of a monster (sprite Z 10 and 9.5), then a candy above another.
    auto level =
        RunLevel(stage, Candy("a", 200, 300, 1) +
                            Item("m", 230, 300, "<asset_name>level/items/candy/Starred/1</asset_name>" + Props("")) +
                            Candy("top", 400, 280, 1) + Candy("bottom", 400, 300, 1));
    level->Update(0.0f);
    const auto& shapes = level->GetShapes();
    Link* flat = level->GetLinks().FindLink(shapes[0].get(), shapes[1].get());
    Link* upright = level->GetLinks().FindLink(shapes[2].get(), shapes[3].get());
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(upright, nullptr);
    ASSERT_EQ(flat->GetFirst(), shapes[0].get());
    ASSERT_EQ(upright->GetFirst(), shapes[2].get());

    float ax, ay, az, bx, by, bz;
    shapes[0]->GetSpritePosition(ax, ay, az);
    shapes[1]->GetSpritePosition(bx, by, bz);
    ASSERT_EQ(az - bz, 0.5f);
    LinkNode& node = *flat->GetNode();
    EXPECT_EQ(node.Position.Get(), Vector2((ax + bx) / 2, (ay + by) / 2));
    EXPECT_FLOAT_EQ(node.Rotation.Get(), static_cast<float>(-M_PI)); // A left of B
    EXPECT_NEAR(node.Scale.Get().x, std::sqrt((bx - ax) * (bx - ax) + 0.25f) / R, 1e-5);
    EXPECT_EQ(node.Scale.Get().y, 1.3f);
    // The upper candy (file y 280 is higher up) asked: pointing up from B to A.
    EXPECT_FLOAT_EQ(upright->GetNode()->Rotation.Get(), static_cast<float>(M_PI / 2));

    // The sprite follows the shapes each frame.
    shapes[1]->SetPosition(shapes[1]->GetPosition() + Vector2(0, 20));
    level->Update(0.0f);
    shapes[1]->GetSpritePosition(bx, by, bz);
    EXPECT_EQ(node.Position.Get(), Vector2((ax + bx) / 2, (ay + by) / 2));
    EXPECT_LT(node.Rotation.Get(), 0.0f); // A now below B
}

// While the shapes stay, the sprite keeps its placing; whatever else moves,
// turns or stretches it is undone at the next update, and a shape's sprite
// moving on its own (a shake) moves the link along.
TEST(Link, ASpriteMovedByAnythingElseIsPlacedAgainWhileItsShapesStay)
{
    struct Case {
        const char* what;
        std::function<void(LinkNode&, Shape&)> change;
    };
    const Case cases[] = {
        {"nothing", [](LinkNode&, Shape&) {}},
        {"the link moved", [](LinkNode& node, Shape&) { node.Position = Vector2(3, 4); }},
        {"the link turned", [](LinkNode& node, Shape&) { node.Rotation = 2.0f; }},
        {"the link stretched", [](LinkNode& node, Shape&) { node.Scale = Vector2(5, 5); }},
        {"a shape's sprite moved", [](LinkNode&, Shape& shape) {
             shape.GetSprite()->Position = shape.GetSprite()->Position.Get() + Vector2(0, 9);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Stage stage;
        auto level = RunLevel(stage, Candy("a", 200, 300, 1) + Candy("b", 230, 300, 2));
        level->Update(0.0f);
        const auto& shapes = level->GetShapes();
        Link* link = level->GetLinks().FindLink(shapes[0].get(), shapes[1].get());
        ASSERT_NE(link, nullptr);
        LinkNode& node = *link->GetNode();
        level->Update(0.0f);
        test.change(node, *shapes[1]);
        level->Update(0.0f);
        float ax, ay, az, bx, by, bz;
        shapes[0]->GetSpritePosition(ax, ay, az);
        shapes[1]->GetSpritePosition(bx, by, bz);
        EXPECT_EQ(node.Position.Get(), Vector2((ax + bx) / 2, (ay + by) / 2));
        EXPECT_NEAR(node.Rotation.Get(), (ay > by ? 1.0f : -1.0f) * std::acos((ax - bx) / std::hypot(ax - bx, ay - by)),
                    1e-5);
        EXPECT_NEAR(node.Scale.Get().x, std::hypot(ax - bx, ay - by) / SizeManager::Instance().GetLinkReach(), 1e-5);
        EXPECT_EQ(node.Scale.Get().y, 1.3f);
    }
}

TEST(Link, APowerUpTakesOverThreeLinksWithNewJointsAndTheSameSprites)
{
    Stage stage;
    // A yellow candy with red, blue and yellow neighbours around it.
    auto level = RunLevel(stage, Candy("c", 200, 300, 1) + Candy("n1", 230, 300, 0) + Candy("n2", 170, 300, 2) +
                                     Candy("n3", 200, 260, 1));
    level->Update(0.0f);
    auto* candy = static_cast<Character*>(level->GetShapes()[0].get());
    LinkRegistry& links = level->GetLinks();
    const LinkRegistry::ShapeList neighbours = links.GetNeighbours(candy);
    ASSERT_EQ(neighbours.size(), 3u);
    std::vector<const LinkNode*> sprites;
    std::vector<std::uint32_t> colours;
    for (Shape* n : neighbours) {
        sprites.push_back(links.FindLink(candy, n)->GetNode());
        colours.push_back(sprites.back()->GetColor(0));
    }
    candy->SetPosition(candy->GetPosition() + Vector2(4, 0));

    auto owned = std::make_unique<Bomb>(*candy);
    Bomb* bomb = owned.get();
    level->AddShape(std::move(owned));
    EXPECT_TRUE(candy->IsDead());
    EXPECT_TRUE(links.GetNeighbours(candy).empty());
    EXPECT_EQ(links.GetNeighbours(bomb), neighbours);
    ASSERT_EQ(links.GetLinks().size(), 3u);
    for (std::size_t i = 0; i < neighbours.size(); ++i) {
        Link* link = links.FindLink(bomb, neighbours[i]);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->GetFirst(), bomb); // the candy's place
        EXPECT_EQ(link->GetNode(), sprites[i]);
        EXPECT_EQ(link->GetNode()->GetColor(0), colours[i]);
        ASSERT_NE(link->GetJoint(), nullptr);
        EXPECT_EQ(link->GetJoint()->GetNodeA(), bomb);
        EXPECT_EQ(link->GetJoint()->GetNodeB(), neighbours[i]);
        EXPECT_NEAR(RestLength(*level, *link),
                    std::clamp(Distance(*bomb, *neighbours[i]), 0.85f * SizeManager::Instance().GetLinkLength(),
                               SizeManager::Instance().GetLinkLength()),
                    0.01f);
        EXPECT_EQ(links.GetNeighbours(neighbours[i]), LinkRegistry::ShapeList{bomb});
    }
}

TEST(Link, UnlinkAllBreaksEveryLinkAndLeavesTheSpritesToTheirDeath)
{
    Stage stage;
    auto level = RunLevel(stage, Candy("c", 200, 300, 1) + Candy("n1", 230, 300, 0) + Candy("n2", 170, 300, 2) +
                                     Candy("far", 400, 300, 2));
    level->Update(0.0f);
    Shape* centre = level->GetShapes()[0].get();
    LinkRegistry& links = level->GetLinks();
    ASSERT_EQ(links.GetNeighbours(centre).size(), 2u);
    auto& field = *stage.site.Layer("GameField");
    ASSERT_EQ(CountLinkSprites(field), 2);
    LinkNode* sprite = links.GetLinks()[0]->GetNode();

    links.UnlinkAll(centre);
    EXPECT_TRUE(links.GetLinks().empty());
    EXPECT_TRUE(links.GetNeighbours(centre).empty());
    for (const auto& shape : level->GetShapes())
        EXPECT_TRUE(links.GetNeighbours(shape.get()).empty());
    // The sprites stay in the scene, playing their death.
    EXPECT_EQ(CountLinkSprites(field), 2);
    EXPECT_NE(sprite->get_animations().find(vexo::Atom("LinkDeath")), nullptr);
    // The death animation ends by deleting the sprite (at the main-thread
    // pump after it).
    for (int frame = 0; frame < 30; ++frame) {
        vexo::animation::AnimationManager::Instance().Update(1.0f / 60);
        vexo::animate::Soul::Creator::Update(1.0f / 60);
    }
    EXPECT_EQ(CountLinkSprites(field), 0);

    // A pair without a link object still has its lists cleaned.
    Shape* n1 = level->GetShapes()[1].get();
    links.Link(centre, n1);
    links.Clear();
    links.Unlink(n1, centre);
    EXPECT_FALSE(links.IsLinked(centre, n1));
}

TEST(Link, TheLevelFreesItsLinksAndASpriteDeletedByItsParentIsNotDeletedAgain)
{
    Stage stage;
    auto& field = *stage.site.Layer("GameField");
    {
        auto level = RunLevel(stage, Candy("a", 200, 300) + Candy("b", 230, 300) + Candy("c", 260, 300));
        level->Update(0.0f);
        ASSERT_EQ(level->GetLinks().GetLinks().size(), 2u);
        // The scene deletes one sprite first: the link lets go of it.
        Link& first = *level->GetLinks().GetLinks()[0];
        delete first.GetNode();
        EXPECT_EQ(first.GetNode(), nullptr);
        level->Update(0.0f); // placing a link without a sprite does nothing
        EXPECT_EQ(CountLinkSprites(field), 1);
    }
    // The level went with its links (joints before the world) and their sprites.
    EXPECT_EQ(CountLinkSprites(field), 0);
}

} // namespace
