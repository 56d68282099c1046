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
    count = std::stoi(word);
    return true;
}

bool Word(const std::vector<std::string>& words, std::size_t i, const char* text)
{
    return i < words.size() && words[i] == text;
}

bool ColourWord(const std::vector<std::string>& words, std::size_t i, int& colour)
{
    return i < words.size() && FindColor(words[i], colour);
}

// An obstacle: a shape without a colour that never joins a group (a stone,
// a rock, an indestructible block), the first in list order, by name when
// one is given. Only the plain "Any" form names one: an obstacle has no
// colour, bubble, ice or group.
bool QueryObstacle(const HintShapeList& shapes, bool plain, bool named, const std::string& name, HintRect& rect,
                   std::vector<HintRect>* parts)
{
    if (!plain)
        return false;
    for (const auto& owned : shapes) {
        Shape* shape = owned.get();
        const int type = shape->GetType();
        if (type != kShapeStone && type != kShapeRock && type != kShapeIndestructible)
            continue;
        vexo::lib3d::node::Sprite* sprite = shape->GetSprite();
        if (named && (!sprite || sprite->Name.Get().GetName() != name))
            continue;
        rect = sprite ? sprite->get_global_bounds() : HintRect(0, 0, 0, 0);
        PartsOfShapes({shape}, parts);
        return true;
    }
    return false;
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
        result = any ? HintUnion(result, bounds) : bounds;
        any = true;
    }
    return result;
}

void PartsOfShapes(const std::vector<Shape*>& shapes, std::vector<HintRect>* parts)
{
    if (!parts)
        return;
    parts->clear();
    for (Shape* shape : shapes)
        if (vexo::lib3d::node::Sprite* sprite = shape ? shape->GetSprite() : nullptr)
            parts->push_back(sprite->get_global_bounds());
}

std::string HintQueryFault(const std::string& query, std::string& named)
{
    named.clear();
    const std::vector<std::string> words = vexo::SplitAnyOf(query, " ", true);
    std::size_t i = 1;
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
                ++i;
                return unknown("a name");
            }
            named = words[i + 1];
            i += 2;
        }
    } else {
        i = 0;
        return unknown("Collectable, Removable, Any, Pile");
    }
    if (i < words.size())
        return unknown("nothing (the query ends)");
    return {};
}

bool QueryShapes(const HintShapeList& shapes, const std::string& query, HintRect& rect, std::vector<HintRect>* parts)
{
    const std::vector<std::string> words = vexo::SplitAnyOf(query, " ", true);
    if (words.size() < 2)
        return false;
    if (words[0] == "Collectable" || words[0] == "Removable" || words[0] == "Any")
        return QuerySingleShape(shapes, words, rect, parts);
    if (words[0] == "Pile")
        return QueryPile(shapes, words, rect, parts);
    return false;
}

bool QuerySingleShape(const HintShapeList& shapes, const std::vector<std::string>& words, HintRect& rect,
                      std::vector<HintRect>* parts)
{
    if (words.empty())
        return false;
    // "Removable": a shape whose group a tap takes now (as many members as
    // the level's smallest group), the group highlighted as "Collectable"'s.
    const bool removable = words[0] == "Removable";
    const bool collectable = words[0] == "Collectable" || removable;
    std::size_t i = 1;
    int colour = -1;
    if (ColourWord(words, i, colour))
        ++i;
    else
        colour = -1;
    bool bubbled = false;
    bool frozen = false;
    if (Word(words, i, "Bubbled")) {
        bubbled = true;
        ++i;
    }
    if (Word(words, i, "Frozen")) {
        frozen = true;
        ++i;
    }
    int kind = 0;
    if (Word(words, i, "Character"))
        kind = 0;
    else if (Word(words, i, "Monster"))
        kind = 1;
    else if (Word(words, i, "Obstacle"))
        kind = -1;
    else
        return false;
    ++i;
    bool named = false;
    std::string name;
    if (Word(words, i, "Named")) {
        named = true;
        if (i + 1 < words.size())
            name = words[i + 1];
    }
    if (kind == -1)
        return QueryObstacle(shapes, words[0] == "Any" && colour == -1 && !bubbled && !frozen, named, name, rect,
                             parts);
    for (const auto& owned : shapes) {
        Shape* shape = owned.get();
        if (!shape->IsType(kind))
            continue;
        if (collectable && shape->GetGroupSize() == 0)
            continue;
        auto* character = dynamic_cast<Character*>(shape);
        if (!character)
            continue;
        if (removable && (shape->IsDead() || static_cast<int>(shape->GetGroup().size()) <
                                                 character->GetLevelSettings().minGroup))
            continue;
        if (colour != -1 && colour != character->GetColor())
            continue;
        if (bubbled && !character->IsBubbled())
            continue;
        if (frozen && !character->IsFrozen())
            continue;
        if (named) {
            vexo::lib3d::node::Sprite* sprite = shape->GetSprite();
            if (!sprite || sprite->Name.Get().GetName() != name)
                continue;
        }
        if (collectable) {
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
    if (!Word(words, 1, "With"))
        return false;
    int count = -1;
    std::size_t i = 2;
    if (i < words.size() && IsCount(words[i], count))
        i = 3;
    else
        count = -1;
    int colour = -1;
    if (ColourWord(words, i, colour))
        ++i;
    else
        colour = -1;
    if (!Word(words, i, "Monster") && !Word(words, i, "Character"))
        return false;
    // Without a count or a colour no pile can match.
    if (count < 0 || colour < 0)
        return false;
    // One set of the shapes met serves the walk over the list and the walk
    // through each pile (the pile is every shape linked to it that counts
    // as a candy, whatever its colour, as Shape::CollectLinked (false)
    // gathers it; the order does not matter for the count).
    std::unordered_set<const Shape*> visited;
    visited.reserve(shapes.size() * 2);
    std::vector<Shape*> pile;
    for (const auto& owned : shapes) {
        Shape* start = owned.get();
        if (visited.count(start) || !dynamic_cast<Character*>(start))
            continue;
        // The shapes of one level share their registry.
        const LinkRegistry* links = start->GetLinks();
        pile.assign(1, start);
        visited.insert(start);
        int counter = 0;
        bool matched = false;
        for (std::size_t k = 0; k < pile.size(); ++k) {
            Shape* member = pile[k];
            if (!matched && member->GetColor() == colour && dynamic_cast<Character*>(member) && ++counter == count)
                matched = true;
            if (!links)
                continue;
            for (Shape* neighbour : links->GetNeighbours(member))
                if (neighbour->IsType(kShapeCandy) && visited.insert(neighbour).second)
                    pile.push_back(neighbour);
        }
        if (matched) {
            rect = BoundsOfShapes(pile);
            PartsOfShapes(pile, parts);
            return true;
        }
    }
    return false;
}
