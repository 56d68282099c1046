// Hint object queries: the shape forms over a level's shapes (colours,
// kinds, bubbled and frozen, names, groups and piles across colours), the
// node form, and the level's mapping of shape rectangles to the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sources/Game/Level/GameField.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Level/HintQueries.h"
#include "../Tutorials/tutorial_test_support.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/void.h"

namespace {

using namespace leveltest::files;
using tutorialtest::AttachedLevel;
using Rect = vexo::math::Rect<float>;

std::string Kind(const std::string& kind, const std::string& name, float x, float y, int colour)
{
    return Item(name, x, y,
                "<asset_name>level/items/candy/" + kind + "/" + std::to_string(colour) + "</asset_name>" +
                    Props(Prop("tag", "candy")));
}

Shape* Find(Level& level, const std::string& name)
{
    for (const auto& shape : level.GetShapes())
        if (shape->GetShapeName().GetName() == name)
            return shape.get();
    return nullptr;
}

Rect SpriteBounds(Level& level, const std::string& name)
{
    return Find(level, name)->GetSprite()->get_global_bounds();
}

std::string Obstacle(const std::string& asset, const std::string& name, float x, float y)
{
    return Item(name, x, y, "<asset_name>level/items/" + asset + "</asset_name>" + Props(Prop("tag", "stone")));
}

// a red candy, b red monster, c-d a blue pair, e a frozen blue candy, f a
// bubbled yellow one; g-j-h-i a chain of three blue candies and a red one;
// r a rock and w an indestructible block.
const std::string kShapes =
    Layer("Shapes", Kind("Normal", "a", 150, 300, 0) + Kind("Starred", "b", 400, 300, 0) +
                        Kind("Normal", "c", 200, 200, 2) + Kind("Normal", "d", 230, 200, 2) +
                        Kind("IceCubePowerup", "e", 300, 100, 2) + Kind("SoapBubblePowerup", "f", 500, 100, 1) +
                        Kind("Normal", "g", 450, 380, 2) + Kind("Normal", "j", 480, 380, 0) +
                        Kind("Normal", "h", 510, 380, 2) + Kind("Normal", "i", 540, 380, 2) +
                        Obstacle("rock/Gray/0/rock", "r", 150, 380) +
                        Obstacle("wall/Wall/0/indestructible", "w", 250, 380));

class HintQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        profile.number = 5;
        level = AttachedLevel(stage, profile, kShapes);
        Find(*level, "c")->LinkTo(*Find(*level, "d"));
        Find(*level, "g")->LinkTo(*Find(*level, "j"));
        Find(*level, "j")->LinkTo(*Find(*level, "h"));
        Find(*level, "h")->LinkTo(*Find(*level, "i"));
    }

    // A field rectangle on the display, as the level maps a hint's object:
    // its centre through the field camera, its size divided by the zoom.
    Rect OnDisplay(const Rect& r) const
    {
        const GameField& field = *level->GetField();
        const auto centre = field.FieldToScreen({r.x + r.width / 2, r.y + r.height / 2});
        const float w = r.width / field.GetZoom(), h = r.height / field.GetZoom();
        return Rect(centre.x - w / 2, centre.y - h / 2, w, h);
    }

    Rect Bounds(std::initializer_list<const char*> names)
    {
        std::vector<Shape*> shapes;
        for (const char* name : names)
            shapes.push_back(Find(*level, name));
        return BoundsOfShapes(shapes);
    }

    tutorialtest::Stage stage;
    LevelProfile profile;
    std::unique_ptr<Level> level;
};

TEST_F(HintQueries, ShapeFormsFindTheFirstMatchInListOrder)
{
    struct Row {
        const char* query;
        std::vector<const char*> expected; // empty: no match
    };
    const Row rows[] = {
        {"Any Red Character", {"a"}},
        {"Any Red Monster", {"b"}},
        {"Any Monster", {"b"}},
        {"Any Blue Character", {"c"}},
        {"Any Blue Frozen Character", {"e"}},
        {"Any Bubbled Character", {"f"}},
        {"Any Bubbled Frozen Character", {}},
        {"Any Character Named d", {"d"}},
        {"Any Character Named D", {}},
        {"Any Purple Character", {}},
        // The first blue candy whose group a tap takes (two or more of one
        // colour): its group. j is a red group of one, which no tap takes.
        {"Collectable Blue Character", {"c", "d"}},
        {"Collectable Red Character", {}},
        {"Collectable Purple Character", {}},
        {"Removable Blue Character", {"c", "d"}},
        {"Removable Red Character", {}},
        {"Removable Monster", {}},
        // An obstacle, the first or by name; it has no colour, bubble, ice
        // or group, and is no candy.
        {"Any Obstacle", {"r"}},
        {"Any Obstacle Named w", {"w"}},
        {"Any Obstacle Named a", {}},
        {"Any Red Obstacle", {}},
        {"Any Frozen Obstacle", {}},
        {"Collectable Obstacle", {}},
        {"Removable Obstacle", {}},
        {"Any Character Named r", {}},
        // A linked pile of any colours holding three blue candies.
        {"Pile With 3 Blue Character", {"g", "j", "h", "i"}},
        {"Pile With 2 Blue Monster", {"c", "d"}},
        {"Pile With 4 Blue Character", {}},
        {"Pile With Blue Character", {}},
        {"Pile With 3 Character", {}},
        {"Pile 3 Blue Character", {}},
        // Two spaces make an empty word; one word is no shape query.
        {"Any  Red Character", {}},
        {"Any", {}},
        {"Red Character", {}},
        {"any Red Character", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.query);
        Rect rect(-1, -1, -1, -1);
        const bool found = QueryShapes(level->GetShapes(), row.query, rect);
        ASSERT_EQ(found, !row.expected.empty());
        if (row.expected.size() == 1)
            EXPECT_EQ(rect, SpriteBounds(*level, row.expected[0]));
        else if (found) {
            std::vector<Shape*> shapes;
            for (const char* name : row.expected)
                shapes.push_back(Find(*level, name));
            EXPECT_EQ(rect, BoundsOfShapes(shapes));
        } else
            EXPECT_EQ(rect, Rect(-1, -1, -1, -1));
        // Asked for its parts, the query gives each matched shape's own
        // rectangle too, one a shape.
        Rect again;
        std::vector<Rect> parts;
        ASSERT_EQ(QueryShapes(level->GetShapes(), row.query, again, &parts), found);
        EXPECT_EQ(parts.size(), found ? row.expected.size() : 0u);
        for (const char* name : row.expected)
            EXPECT_NE(std::find(parts.begin(), parts.end(), SpriteBounds(*level, name)), parts.end()) << name;
    }
    EXPECT_EQ(BoundsOfShapes({}), Rect(0, 0, 0, 0));
}

// A lesson is about every object its query names, not only the first: the
// shapes of all of them (each match's group for "Collectable" and
// "Removable", each match for "Any", each obstacle, each pile), each shape
// once; the level gives them on its display, a node's name its rectangle.
TEST_F(HintQueries, EveryObjectAQueryNamesIsFoundNotOnlyTheFirst)
{
    struct Row {
        const char* query;
        std::vector<const char*> expected; // empty: no match
    };
    const Row rows[] = {
        {"Any Red Character", {"a", "b", "j"}},
        {"Any Monster", {"b"}},
        {"Any Blue Character", {"c", "d", "e", "g", "h", "i"}},
        {"Any Character Named d", {"d"}},
        {"Any Bubbled Character", {"f"}},
        // Every blue candy whose group a tap takes, with its group; g is a
        // group of one (linked to the red j), h and i a pair.
        {"Collectable Blue Character", {"c", "d", "h", "i"}},
        {"Collectable Red Character", {}},
        {"Removable Blue Character", {"c", "d", "h", "i"}},
        {"Removable Monster", {}},
        {"Any Obstacle", {"r", "w"}},
        {"Any Obstacle Named w", {"w"}},
        {"Any Red Obstacle", {}},
        // Each pile holding a blue candy: c-d, e alone, g-j-h-i.
        {"Pile With 1 Blue Character", {"c", "d", "e", "g", "j", "h", "i"}},
        {"Pile With 3 Blue Character", {"g", "j", "h", "i"}},
        {"Pile With 4 Blue Character", {}},
        {"Any Purple Character", {}},
        {"Any", {}},
        {"Red Character", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.query);
        std::vector<Rect> parts{Rect(1, 2, 3, 4)};
        ASSERT_EQ(QueryAllShapes(level->GetShapes(), row.query, parts), !row.expected.empty());
        EXPECT_EQ(parts.size(), row.expected.size());
        for (const char* name : row.expected)
            EXPECT_NE(std::find(parts.begin(), parts.end(), SpriteBounds(*level, name)), parts.end()) << name;
        // The level answers the same on its display, each shape mapped as
        // the highlight's object is.
        std::vector<Rect> shown;
        EXPECT_EQ(level->FindNamedParts(row.query, shown), !row.expected.empty());
        ASSERT_EQ(shown.size(), parts.size());
        for (std::size_t k = 0; k < parts.size(); ++k)
            EXPECT_EQ(shown[k], OnDisplay(parts[k]));
    }
    // The first match is among them: the highlight's object is one of the
    // objects the lesson names.
    Rect first;
    std::vector<Rect> firstParts, all;
    ASSERT_TRUE(QueryShapes(level->GetShapes(), "Collectable Blue Character", first, &firstParts));
    ASSERT_TRUE(QueryAllShapes(level->GetShapes(), "Collectable Blue Character", all));
    for (const Rect& part : firstParts)
        EXPECT_NE(std::find(all.begin(), all.end(), part), all.end());
    // A node's name: the node's rectangle, as the highlight finds it.
    auto* target = new vexo::lib3d::node::Void(vexo::Atom("Target"), stage.site.Layer("Default"));
    target->set_size(100, 40);
    target->Position.Set({30, 50});
    std::vector<Rect> node;
    ASSERT_TRUE(level->FindNamedParts("Target", node));
    EXPECT_EQ(node, std::vector<Rect>{Rect(30, 50, 100, 40)});
}

// A hint that asks for a tap points only at what a tap there does: aimed at
// taps, a query names a candy or monster only while a tap takes its group
// (the candy itself for "Any"); obstacles and piles answer as ever. The aim
// of a hint: taps for candies and groups, and for any hint closed by what a
// tap does on the field; a monster talked about by a hint any tap closes is
// named as it is.
TEST_F(HintQueries, AHintThatAsksForATapNamesOnlyWhatATapTakes)
{
    struct Row {
        const char* query;
        std::vector<const char*> first; // the first match, aimed at taps
        std::vector<const char*> all;   // every match, aimed at taps
    };
    const Row rows[] = {
        {"Any Blue Character", {"c"}, {"c", "d", "h", "i"}},
        {"Any Red Character", {}, {}},
        {"Any Blue Frozen Character", {}, {}},
        {"Any Bubbled Character", {}, {}},
        {"Any Monster", {}, {}},
        {"Any Character Named d", {"d"}, {"d"}},
        {"Any Character Named g", {}, {}},
        {"Collectable Blue Character", {"c", "d"}, {"c", "d", "h", "i"}},
        {"Any Obstacle", {"r"}, {"r", "w"}},
        {"Pile With 3 Blue Character", {"g", "j", "h", "i"}, {"g", "j", "h", "i"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.query);
        Rect rect;
        std::vector<Rect> parts;
        ASSERT_EQ(QueryShapes(level->GetShapes(), row.query, rect, &parts, HintAim::Taps), !row.first.empty());
        EXPECT_EQ(parts.size(), row.first.size());
        for (const char* name : row.first)
            EXPECT_NE(std::find(parts.begin(), parts.end(), SpriteBounds(*level, name)), parts.end()) << name;
        ASSERT_EQ(QueryAllShapes(level->GetShapes(), row.query, parts, HintAim::Taps), !row.all.empty());
        EXPECT_EQ(parts.size(), row.all.size());
        for (const char* name : row.all)
            EXPECT_NE(std::find(parts.begin(), parts.end(), SpriteBounds(*level, name)), parts.end()) << name;
    }
    const struct {
        const char* query;
        bool waitsForTap;
        HintAim aim;
    } aims[] = {
        {"Any Bubbled Character", false, HintAim::Taps},    {"Collectable Red Character", false, HintAim::Taps},
        {"Removable Monster", false, HintAim::Taps},        {"Any Monster", false, HintAim::Named},
        {"Any Monster", true, HintAim::Taps},               {"Any Obstacle Named r", false, HintAim::Named},
        {"Pile With 3 Blue Character", false, HintAim::Named}, {"ScoreBar", false, HintAim::Named},
    };
    for (const auto& a : aims)
        EXPECT_EQ(AimOfHint(a.query, a.waitsForTap), a.aim) << a.query << " " << a.waitsForTap;
}

// The level's lightning bombs and monsters by kind, on its display.
TEST_F(HintQueries, TheLevelGivesItsShapesOfAKind)
{
    std::vector<Rect> monsters;
    level->FindShapeParts(kShapeMonster, monsters);
    EXPECT_EQ(monsters, std::vector<Rect>{OnDisplay(SpriteBounds(*level, "b"))});
    std::vector<Rect> bombs{Rect(1, 2, 3, 4)};
    level->FindShapeParts(kShapeBomb, bombs);
    EXPECT_TRUE(bombs.empty());
    // A monster gone (collected, dead) is not among them.
    Find(*level, "b")->Kill();
    level->FindShapeParts(kShapeMonster, monsters);
    EXPECT_TRUE(monsters.empty());
}

// A monster is named as removable only once a candy of its colour is linked
// to it, when a tap on either takes it: not alone, nor linked to a candy of
// another colour. Its group is highlighted then.
TEST_F(HintQueries, ARemovableMonsterHasACandyOfItsColourLinkedToIt)
{
    Shape& monster = *Find(*level, "b");
    Rect rect(-1, -1, -1, -1);
    EXPECT_FALSE(QueryShapes(level->GetShapes(), "Removable Monster", rect));
    monster.LinkTo(*Find(*level, "c"));
    EXPECT_FALSE(QueryShapes(level->GetShapes(), "Removable Monster", rect));
    EXPECT_EQ(rect, Rect(-1, -1, -1, -1));
    monster.LinkTo(*Find(*level, "a"));
    std::vector<Rect> parts;
    ASSERT_TRUE(QueryShapes(level->GetShapes(), "Removable Red Monster", rect, &parts));
    EXPECT_EQ(rect, Bounds({"a", "b"}));
    EXPECT_EQ(parts.size(), 2u);
    // The candy taken by another tap leaves the monster alone again.
    Find(*level, "a")->Kill();
    EXPECT_FALSE(QueryShapes(level->GetShapes(), "Removable Monster", rect));
}

TEST_F(HintQueries, OtherTextsNameANodeUnderTheDisplay)
{
    auto* target = new vexo::lib3d::node::Void(vexo::Atom("Target"), stage.site.Layer("Default"));
    target->set_size(100, 40);
    target->Position.Set({30, 50});
    Rect rect;
    ASSERT_TRUE(level->FindObjectBounds("Target", rect));
    EXPECT_EQ(rect, Rect(30, 50, 100, 40));
    // A shape query without a match is looked up as a node as well.
    Rect kept(1, 2, 3, 4);
    EXPECT_FALSE(level->FindObjectBounds("Pile With Blue Character", kept));
    EXPECT_FALSE(level->FindObjectBounds("Elsewhere", kept));
    EXPECT_EQ(kept, Rect(1, 2, 3, 4));
}

TEST(HintQueriesMapping, ShapeRectanglesAreMappedThroughTheFieldCamera)
{
    tutorialtest::Stage stage;
    LevelProfile profile;
    // Field points (300, 360) and (672, 360): the fitted box is 512 wide,
    // half the 1024-pixel camera: zoom 0.5.
    auto level = AttachedLevel(stage, profile, Layer("Shapes", Candy("a", 234, 230, 0) + Candy("b", 420, 230, 2)));
    const GameField& field = *level->GetField();
    ASSERT_FLOAT_EQ(field.GetZoom(), 0.5f);
    const Rect sprite = Find(*level, "a")->GetSprite()->get_global_bounds();
    Rect rect;
    ASSERT_TRUE(level->FindObjectBounds("Any Red Character", rect));
    EXPECT_FLOAT_EQ(rect.width, sprite.width * 2);
    EXPECT_FLOAT_EQ(rect.height, sprite.height * 2);
    const auto centre = field.FieldToScreen({sprite.x + sprite.width / 2, sprite.y + sprite.height / 2});
    EXPECT_FLOAT_EQ(rect.x + rect.width / 2, centre.x);
    EXPECT_FLOAT_EQ(rect.y + rect.height / 2, centre.y);
    // Its parts are mapped the same way.
    Rect again;
    std::vector<Rect> parts;
    ASSERT_TRUE(level->FindObjectParts("Any Red Character", again, parts));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0], rect);
}

} // namespace
