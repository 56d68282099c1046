// The tables of what a level file may hold.
#include "sources/Game/Level/LevelRules.h"

#include <climits>
#include <cstdio>

#include "sources/Game/Level/LevelLoader.h"

namespace LevelRules {
namespace {

// Constant tables of Rule rows describe the values a level file may hold, and the accessors hand
// them out as spans and references without copying. Find picks a row by name, InRange tests a
// number against that row, and Allowed puts the same row into words, so a changed limit reaches
// the test and the message together. Nothing here reads a file or keeps changing state.
constexpr double kIntMin = INT_MIN;
constexpr double kIntMax = INT_MAX;
constexpr double kShapes = static_cast<double>(LevelLoader::kMaxShapes);

const char* const kLevelTypes[] = {"Day", "Night", "Underwater", "Air"};

// Fields follow Rule's order: name, kind, low, high, aboveLow, words. The zeros in a Word row are
// fillers, as InRange ignores them. With aboveLow set, starTime refuses 0 but takes 0.5 and 3600.
const Rule kLevel[] = {
    {"maxShapeCount", Kind::Integer, 0, kShapes, false, {}},
    {"linearDumping", Kind::Integer, -100, 100, false, {}},
    {"initialDropCount", Kind::Integer, 0, kShapes, false, {}},
    {"starCountGoal", Kind::Integer, 0, 100, false, {}},
    {"gravity", Kind::Integer, -100, 100, false, {}},
    {"disableLightning", Kind::Integer, kIntMin, kIntMax, false, {}},
    {"disableAchievements", Kind::Integer, kIntMin, kIntMax, false, {}},
    {"starTime", Kind::Number, 0, 3600, true, {}},
    {"starScore", Kind::Integer, 0, 10000000, false, {}},
    {"levelType", Kind::Word, 0, 0, false, kLevelTypes},
};
const Rule kShape[] = {
    {"tag", Kind::Text, 0, 0, false, {}},
};
const Rule kCannon[] = {
    {"weight", Kind::Number, 0, 1000, true, {}},
    {"destination", Kind::Text, 0, 0, false, {}},
};
const Rule kGravityPoint[] = {
    {"gravity", Kind::Number, -100, 100, false, {}},
};
const Rule kSize = {"size", Kind::Number, 0, 1e6, true, {}};
const Rule kScale = {"Scale", Kind::Number, 0, 100, true, {}};

const char* const kLayers[] = {"Boundaries", "Shapes", "Cannons", "LandDecorations", "SkyDecorations"};
const char* const kChildren[] = {"Position", "Width", "Height", "Rotation", "Scale", "asset_name", "CustomProperties"};

// Ten significant digits keep the largest limits plain: 10000000 prints in full, where the default
// six would give 1e+07.
std::string Figure(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

} // namespace

std::span<const Rule> LevelProperties() { return kLevel; }
std::span<const Rule> ShapeProperties() { return kShape; }
std::span<const Rule> CannonProperties() { return kCannon; }
std::span<const Rule> GravityPointProperties() { return kGravityPoint; }
const Rule& SizeRule() { return kSize; }
const Rule& ScaleRule() { return kScale; }
std::span<const char* const> LayerNames() { return kLayers; }
std::span<const char* const> ItemChildren() { return kChildren; }

bool Contains(std::span<const char* const> names, const std::string& name)
{
    for (const char* known : names)
        if (name == known)
            return true;
    return false;
}

// The match is exact and case-sensitive. The result points into the caller's table, so it lives as
// long as that table.
const Rule* Find(std::span<const Rule> rules, const std::string& name)
{
    for (const Rule& rule : rules)
        if (name == rule.name)
            return &rule;
    return nullptr;
}

// Text and Word rules pass whatever the number; a word has to be looked up with Contains. NaN
// fails the comparisons and is refused.
bool InRange(const Rule& rule, double value)
{
    if (rule.kind != Kind::Integer && rule.kind != Kind::Number)
        return true;
    return (rule.aboveLow ? value > rule.low : value >= rule.low) && value <= rule.high;
}

std::string Allowed(const Rule& rule)
{
    switch (rule.kind) {
    case Kind::Word:
        return "one of " + Names(rule.words);
    case Kind::Text:
        return "any text";
    case Kind::Integer:
        // The full int range marks an on/off value. Another Integer row given both limits would
        // get this wording too.
        if (rule.low == kIntMin && rule.high == kIntMax)
            return "an integer (0: off, any other: on)";
        return "an integer from " + Figure(rule.low) + " to " + Figure(rule.high);
    case Kind::Number:
        return std::string("a number ") + (rule.aboveLow ? "above " : "from ") + Figure(rule.low) +
               (rule.aboveLow ? " and at most " : " to ") + Figure(rule.high);
    }
    return {};
}

std::string Names(std::span<const Rule> rules)
{
    std::string text;
    // The separator goes in only once text holds something, so the cannon rules give "weight,
    // destination".
    for (const Rule& rule : rules)
        text += (text.empty() ? "" : ", ") + std::string(rule.name);
    return text;
}

std::string Names(std::span<const char* const> names)
{
    std::string text;
    for (const char* name : names)
        text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

} // namespace LevelRules
