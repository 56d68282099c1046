#pragma once
// What a level file may hold: its layers, the child elements of an item,
// the level's properties and each item's properties, with every value's
// kind and the range the game can play. The level file reader reads and
// refuses by these tables, and the content check names what they refuse in
// the reader's own words, so that a file the check passes is one the game
// plays and one it refuses is refused before any player meets it.
//
// The ranges are what play stays sound within: a gravity beyond 100 throws
// the candies through one another, a point gravity beyond it pulls them out
// of the world, a star time beyond an hour no longer fits the pause
// window's figure, a score beyond ten million the display's.
#include <span>
#include <string>

namespace LevelRules {

enum class Kind {
    Integer, // decimal digits with an optional sign
    Number,  // a finite decimal number
    Word,    // one of the rule's words
    Text,    // any text
};

// One value: its name, its kind and, for numbers, its range (low and high
// inclusive, unless aboveLow: then the value must lie above low).
struct Rule {
    const char* name;
    Kind kind;
    double low;
    double high;
    bool aboveLow;
    std::span<const char* const> words; // Kind::Word
};

// The level's own properties (Property elements of the root's
// CustomProperties), in the order the reader reads them.
std::span<const Rule> LevelProperties();
// The properties an item of each role may have.
std::span<const Rule> ShapeProperties();        // every item of a Shapes layer
std::span<const Rule> CannonProperties();       // a Cannons item whose Name holds "Cannon"
std::span<const Rule> GravityPointProperties(); // the Boundaries layer's "GravityPoint"
// The width and height of a rectangle (the boundaries, a cannon, a
// destination), and a decoration's scale.
const Rule& SizeRule();
const Rule& ScaleRule();

// The layer names the reader knows, and the child elements an item may have.
std::span<const char* const> LayerNames();
std::span<const char* const> ItemChildren();

// Whether the names hold that one.
bool Contains(std::span<const char* const> names, const std::string& name);
// The rule of that name, or null.
const Rule* Find(std::span<const Rule> rules, const std::string& name);
// Whether a number lies in the rule's range.
bool InRange(const Rule& rule, double value);
// What the rule allows, as the reader's errors say it: "an integer from 0 to
// 400", "a number above 0 and at most 3600", "one of Day, Night, Underwater,
// Air".
std::string Allowed(const Rule& rule);
// The names, comma-separated.
std::string Names(std::span<const Rule> rules);
std::string Names(std::span<const char* const> names);

} // namespace LevelRules
