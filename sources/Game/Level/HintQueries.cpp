// Hint object queries over the level's shapes (Level::FindObjectBounds in
// LevelTutorial.cpp answers them for the running level).
#include "sources/Game/Level/HintQueries.h"

#include <algorithm>
#include <unordered_set>

#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LinkRegistry.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/split.h"

namespace {

// Turns the words of a hint query into rectangles round the sprites of matching shapes. The text
// is split at spaces and read into a SingleShapeQuery or a pile's count and colour, then the
// shapes are scanned in list order. QueryShapes stops at the first match, while QueryAllShapes
// gathers every matching shape once; both use the same readers and matchers. HintQueryFault walks
// the grammar on its own to word a complaint, so a change to the grammar has to be made there and
// in the readers.
HintRect HintUnion(const HintRect& a, const HintRect& b)
{
    const float left = std::min(a.x, b.x);
    const float bottom = std::min(a.y, b.y);
    const float right = std::max(a.x + a.width, b.x + b.width);
    const float top = std::max(a.y + a.height, b.y + b.height);
    return HintRect(left, bottom, right - left, top - bottom);
}

bool IsCount(const std::string& word, int& count)
{
    // Decimal digits only, few enough to fit an int.
    if (word.empty() || word.size() > 9 ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // The checks above leave one to nine digits, at most 999999999, so stoi cannot throw. When
    // they fail, count keeps the caller's value.
    count = std::stoi(word);
    return true;
}

bool Word(const std::vector<std::string>& words, std::size_t i, const char* text)
{
    // The bounds test lets the readers probe past the last word without checking the length
    // themselves.
    return i < words.size() && words[i] == text;
}

bool ColourWord(const std::vector<std::string>& words, std::size_t i, int& colour)
{
    return i < words.size() && FindColor(words[i], colour);
}

// An obstacle: a shape without a colour that never joins a group (a stone,
// a rock, an indestructible block), by name when one is given.
bool IsObstacleNamed(Shape& shape, bool named, const std::string& name)
{
    const int type = shape.GetType();
    if (type != kShapeStone && type != kShapeRock && type != kShapeIndestructible)
        return false;
    vexo::lib3d::node::Sprite* sprite = shape.GetSprite();
    // An obstacle without a sprite has no name to compare, so it can match only a query that gives
    // none.
    return !named || (sprite && sprite->Name.Get().GetName() == name);
}

// The first obstacle in list order that the query names. Only the plain
// "Any" form names one: an obstacle has no colour, bubble, ice or group.
bool QueryObstacle(const HintShapeList& shapes, bool plain, bool named, const std::string& name, HintRect& rect,
                   std::vector<HintRect>* parts)
{
    if (!plain)
        return false;
    for (const auto& owned : shapes) {
        Shape* shape = owned.get();
        if (!IsObstacleNamed(*shape, named, name))
            continue;
        vexo::lib3d::node::Sprite* sprite = shape->GetSprite();
        // A match without a sprite still counts as found: the rectangle is zero and the parts list
        // is empty.
        rect = sprite ? sprite->get_global_bounds() : HintRect(0, 0, 0, 0);
        PartsOfShapes({shape}, parts);
        return true;
    }
    return false;
}

// The words of a single-shape query, read.
struct SingleShapeQuery {
    // Read only by the plain obstacle test; the character and monster matching does not look at
    // it.
    bool any = false;
    // "Collectable" or "Removable": a shape whose group a tap takes now (as
    // many members as the level's smallest group), the group highlighted.
    bool collectable = false;
    // The value -1 means that no colour was asked for.
    int colour = -1;
    // False means not asked for, so a query without the word still matches a bubbled shape; frozen
    // works the same way.
    bool bubbled = false;
    bool frozen = false;
    // 0 a character, 1 a monster, -1 an obstacle.
    int kind = 0;
    // Kept apart from name because the word "Named" sets it even when no name follows.
    bool named = false;
    std::string name;
};

bool ReadSingleShapeQuery(const std::vector<std::string>& words, SingleShapeQuery& query)
{
    if (words.empty())
        return false;
    query.any = words[0] == "Any";
    query.collectable = words[0] == "Collectable" || words[0] == "Removable";
    // The optional words are tried once each in a fixed order, and i moves on only past a word
    // that was taken. "Any Bubbled Frozen Character" reads whole, while "Any Frozen Bubbled
    // Character" fails, because "Bubbled" then stands where the kind must be. Words left after the
    // end are ignored here; HintQueryFault reports them.
    std::size_t i = 1;
    // The else branch sets -1 again, so the marker does not depend on what FindColor leaves after
    // a failed lookup.
    if (ColourWord(words, i, query.colour))
        ++i;
    else
        query.colour = -1;
    if (Word(words, i, "Bubbled")) {
        query.bubbled = true;
        ++i;
    }
    if (Word(words, i, "Frozen")) {
        query.frozen = true;
        ++i;
    }
    if (Word(words, i, "Character"))
        query.kind = 0;
    else if (Word(words, i, "Monster"))
        query.kind = 1;
    else if (Word(words, i, "Obstacle"))
        query.kind = -1;
    else
        return false;
    ++i;
    if (Word(words, i, "Named")) {
        query.named = true;
        if (i + 1 < words.size())
            query.name = words[i + 1];
    }
    return true;
}

// An obstacle query names obstacles only in its plain "Any" form.
bool IsPlainObstacleQuery(const SingleShapeQuery& query)
{
    // "Collectable Obstacle" or "Any Frozen Obstacle" can be read but names nothing because of
    // this test.
    return query.any && query.colour == -1 && !query.bubbled && !query.frozen;
}

// Whether the shape is one a character or monster query names: a group's
// (and, aimed at taps, any) only while a tap takes its group.
bool MatchesSingleShape(const SingleShapeQuery& query, Shape& shape, HintAim aim)
{
    if (!shape.IsType(query.kind))
        return false;
    auto* character = dynamic_cast<Character*>(&shape);
    if (!character)
        return false;
    // The group is gathered only when the query depends on a tap, and not for a dead shape. With a
    // minGroup of 3, a shape in a pair is turned down here.
    if ((query.collectable || aim == HintAim::Taps) &&
        (shape.IsDead() || static_cast<int>(shape.GetGroup().size()) < character->GetLevelSettings().minGroup))
        return false;
    if (query.colour != -1 && query.colour != character->GetColor())
        return false;
    if (query.bubbled && !character->IsBubbled())
        return false;
    if (query.frozen && !character->IsFrozen())
        return false;
    if (query.named) {
        vexo::lib3d::node::Sprite* sprite = shape.GetSprite();
        if (!sprite || sprite->Name.Get().GetName() != query.name)
            return false;
    }
    return true;
}

// The words of a pile query: its count and colour; false when it names no
// pile (without a count or a colour none can match).
bool ReadPileQuery(const std::vector<std::string>& words, int& count, int& colour)
{
    if (!Word(words, 1, "With"))
        return false;
    std::size_t i = 2;
    if (i < words.size() && IsCount(words[i], count))
        i = 3;
    else
        count = -1;
    if (ColourWord(words, i, colour))
        ++i;
    else
        colour = -1;
    // Either word is accepted and neither is handed back, so it does not narrow which shapes count
    // toward the pile.
    if (!Word(words, i, "Monster") && !Word(words, i, "Character"))
        return false;
    return count >= 0 && colour >= 0;
}

// Each pile holding `count` characters of the colour, in list order of its
// first shape, handed to `found` until it answers true.
template <typename Found>
void ForEachPile(const HintShapeList& shapes, int count, int colour, Found found)
{
    // One set of the shapes met serves the walk over the list and the walk
    // through each pile (the pile is every shape linked to it that counts
    // as a candy, whatever its colour, as Shape::CollectLinked (false)
    // gathers it; the order does not matter for the count).
    std::unordered_set<const Shape*> visited;
    visited.reserve(shapes.size() * 2);
    std::vector<Shape*> pile;
    for (const auto& owned : shapes) {
        Shape* start = owned.get();
        // A pile has to start from a Character, but a neighbour joins it by its candy type alone.
        if (visited.count(start) || !dynamic_cast<Character*>(start))
            continue;
        // The shapes of one level share their registry.
        const LinkRegistry* links = start->GetLinks();
        pile.assign(1, start);
        visited.insert(start);
        int counter = 0;
        bool matched = false;
        // Walked by index because push_back in the body can move the vector's storage and would
        // invalidate iterators.
        for (std::size_t k = 0; k < pile.size(); ++k) {
            Shape* member = pile[k];
            // Reaching the count is enough: a pile with five of the colour matches a count of 3.
            // The walk still goes on after that, so that found gets the complete pile. A count of
            // 0 matches nothing, since counter is already 1 at its first comparison.
            if (!matched && member->GetColor() == colour && dynamic_cast<Character*>(member) && ++counter == count)
                matched = true;
            if (!links)
                continue;
            // The insert both tests and marks a neighbour, so linked shapes that form a ring enter
            // the pile once.
            for (Shape* neighbour : links->GetNeighbours(member))
                if (neighbour->IsType(kShapeCandy) && visited.insert(neighbour).second)
                    pile.push_back(neighbour);
        }
        if (matched && found(pile))
            return;
    }
}

} // namespace

HintRect BoundsOfShapes(const std::vector<Shape*>& shapes)
{
    bool any = false;
    HintRect result(0, 0, 0, 0);
    for (Shape* shape : shapes) {
        vexo::lib3d::node::Sprite* sprite = shape ? shape->GetSprite() : nullptr;
        if (!sprite)
            continue;
        const HintRect bounds = sprite->get_global_bounds();
        // The first rectangle is taken as it is; a union with the zero start value would stretch
        // the result to (0, 0).
        result = any ? HintUnion(result, bounds) : bounds;
        any = true;
    }
    return result;
}

void PartsOfShapes(const std::vector<Shape*>& shapes, std::vector<HintRect>* parts)
{
    if (!parts)
        return;
    // Old contents are replaced, not added to. Null shapes and those without a sprite are passed
    // over, so an index in parts need not match the index in shapes.
    parts->clear();
    for (Shape* shape : shapes)
        if (vexo::lib3d::node::Sprite* sprite = shape ? shape->GetSprite() : nullptr)
            parts->push_back(sprite->get_global_bounds());
}

std::string HintQueryFault(const std::string& query, std::string& named)
{
    // Cleared before anything can return, so named holds text only when the query gave a name. An
    // empty return value means the query has no fault.
    named.clear();
    const std::vector<std::string> words = vexo::SplitAnyOf(query, " ", true);
    std::size_t i = 1;
    // Captures i by reference, so each message speaks of the word reached at that moment. Words
    // are counted from one for the reader: i of 2 is reported as word 3.
    const auto unknown = [&](const char* allowed) {
        if (i >= words.size())
            return std::string("it ends where ") + allowed + " must follow";
        return "word " + std::to_string(i + 1) + " \"" + words[i] + "\" is none of " + allowed;
    };
    if (words.empty())
        return "it has no words";
    int colour = -1;
    if (words[0] == "Pile") {
        if (!Word(words, i, "With"))
            return unknown("With");
        ++i;
        int count = -1;
        if (i < words.size() && IsCount(words[i], count))
            ++i;
        else
            return unknown("a count");
        if (ColourWord(words, i, colour))
            ++i;
        else
            return unknown("a colour (Red, Yellow, Blue, Purple, Orange)");
        if (!Word(words, i, "Monster") && !Word(words, i, "Character"))
            return unknown("Monster, Character");
        ++i;
    } else if (words[0] == "Collectable" || words[0] == "Removable" || words[0] == "Any") {
        if (ColourWord(words, i, colour))
            ++i;
        if (Word(words, i, "Bubbled"))
            ++i;
        if (Word(words, i, "Frozen"))
            ++i;
        if (!Word(words, i, "Character") && !Word(words, i, "Monster") && !Word(words, i, "Obstacle"))
            return unknown("a colour, Bubbled, Frozen, Character, Monster, Obstacle");
        ++i;
        if (Word(words, i, "Named")) {
            if (i + 1 >= words.size()) {
                // Steps past "Named" to the end of the words, so the message says that the query
                // ends where a name must follow instead of quoting "Named".
                ++i;
                return unknown("a name");
            }
            named = words[i + 1];
            i += 2;
        }
    } else {
        // Goes back to the first word, since that is the one to be quoted.
        i = 0;
        return unknown("Collectable, Removable, Any, Pile");
    }
    // Catches surplus words, which the readers let pass: "Any Red Character now" is reported at
    // word 4.
    if (i < words.size())
        return unknown("nothing (the query ends)");
    return {};
}

HintAim AimOfHint(const std::string& query, bool waitsForTap)
{
    // A hint that waits for a tap aims at taps whatever its query says, even for a pile or an
    // unreadable text.
    if (waitsForTap)
        return HintAim::Taps;
    const std::vector<std::string> words = vexo::SplitAnyOf(query, " ", true);
    SingleShapeQuery single;
    if (words.empty() || words[0] == "Pile" || !ReadSingleShapeQuery(words, single))
        return HintAim::Named;
    // The condition is the whole "or" expression: "Any Character" and "Collectable Monster" aim at
    // taps, "Any Monster" at what is named.
    return single.kind == 0 || single.collectable ? HintAim::Taps : HintAim::Named;
}

bool QueryShapes(const HintShapeList& shapes, const std::string& query, HintRect& rect, std::vector<HintRect>* parts,
                 HintAim aim)
{
    // When the answer is false, rect and parts keep what they held before the call, unlike in
    // QueryAllShapes, which clears its list first.
    const std::vector<std::string> words = vexo::SplitAnyOf(query, " ", true);
    if (words.size() < 2)
        return false;
    if (words[0] == "Collectable" || words[0] == "Removable" || words[0] == "Any")
        return QuerySingleShape(shapes, words, rect, parts, aim);
    if (words[0] == "Pile")
        return QueryPile(shapes, words, rect, parts);
    return false;
}

bool QuerySingleShape(const HintShapeList& shapes, const std::vector<std::string>& words, HintRect& rect,
                      std::vector<HintRect>* parts, HintAim aim)
{
    SingleShapeQuery query;
    if (!ReadSingleShapeQuery(words, query))
        return false;
    // Obstacles branch off before the loop because MatchesSingleShape accepts only a Character;
    // the aim plays no part for them.
    if (query.kind == -1)
        return QueryObstacle(shapes, IsPlainObstacleQuery(query), query.named, query.name, rect, parts);
    for (const auto& owned : shapes) {
        Shape* shape = owned.get();
        if (!MatchesSingleShape(query, *shape, aim))
            continue;
        if (query.collectable) {
            // The matching shape only leads to its group, and the one list serves both the outline
            // and the parts, so the two agree.
            const std::vector<Shape*> group = shape->GetGroup();
            rect = BoundsOfShapes(group);
            PartsOfShapes(group, parts);
        } else {
            vexo::lib3d::node::Sprite* sprite = shape->GetSprite();
            rect = sprite ? sprite->get_global_bounds() : HintRect(0, 0, 0, 0);
            PartsOfShapes({shape}, parts);
        }
        return true;
    }
    return false;
}

bool QueryPile(const HintShapeList& shapes, const std::vector<std::string>& words, HintRect& rect,
               std::vector<HintRect>* parts)
{
    int count = -1;
    int colour = -1;
    if (!ReadPileQuery(words, count, colour))
        return false;
    bool matched = false;
    ForEachPile(shapes, count, colour, [&](const std::vector<Shape*>& pile) {
        rect = BoundsOfShapes(pile);
        PartsOfShapes(pile, parts);
        // ForEachPile returns nothing, so this flag carries the result out; the true below ends
        // the search at the first pile.
        matched = true;
        return true;
    });
    return matched;
}

bool QueryAllShapes(const HintShapeList& shapes, const std::string& query, std::vector<HintRect>& parts, HintAim aim)
{
    parts.clear();
    const std::vector<std::string> words = vexo::SplitAnyOf(query, " ", true);
    if (words.size() < 2)
        return false;
    // Each member of a collectable group can match in its own right, so a group of four is offered
    // four times. The set keeps one entry per shape, and named keeps the order of first meeting.
    std::unordered_set<const Shape*> taken;
    std::vector<Shape*> named;
    auto add = [&](Shape* shape) {
        if (shape && taken.insert(shape).second)
            named.push_back(shape);
    };
    if (words[0] == "Collectable" || words[0] == "Removable" || words[0] == "Any") {
        SingleShapeQuery single;
        if (!ReadSingleShapeQuery(words, single))
            return false;
        for (const auto& owned : shapes) {
            Shape* shape = owned.get();
            if (single.kind == -1) {
                // The plain form is tested for each shape here, whereas QueryObstacle tests it
                // once before its loop; the condition is the same.
                if (IsPlainObstacleQuery(single) && IsObstacleNamed(*shape, single.named, single.name))
                    add(shape);
            } else if (MatchesSingleShape(single, *shape, aim)) {
                if (single.collectable)
                    for (Shape* member : shape->GetGroup())
                        add(member);
                else
                    add(shape);
            }
        }
    } else if (words[0] == "Pile") {
        int count = -1;
        int colour = -1;
        if (!ReadPileQuery(words, count, colour))
            return false;
        // The callback answers false, so every matching pile is visited, not just the first.
        ForEachPile(shapes, count, colour, [&](const std::vector<Shape*>& pile) {
            for (Shape* member : pile)
                add(member);
            return false;
        });
    } else {
        return false;
    }
    // Success depends on the shapes found, not on the rectangles: if none of them has a sprite,
    // the result is true with an empty list.
    if (named.empty())
        return false;
    std::vector<HintRect> rects;
    PartsOfShapes(named, &rects);
    parts = std::move(rects);
    return true;
}
