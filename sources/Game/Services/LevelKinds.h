#pragma once
// The kinds a level comes in, and the ways its play can be lost. The numbers
// are those the level files' readers and the profile store: they never
// change, or profiles written before would read differently.
#include <cstdint>
#include <optional>
#include <string_view>

// A level's environment. Each type has one word (LevelTypeName): the level
// file's "levelType" value, and the name of the type's decoration, which
// the level buttons' looks and background pictures are found by.
enum class LevelType : std::int32_t {
    Day = 0,
    Night = 1,      // no lightning grants; a lost monster loses the level
    Underwater = 2, // candies enter under the display node, slowly
    Air = 3,
};

// The words of the level types, indexed by their codes.
inline constexpr std::string_view kLevelTypeNames[] = {"Day", "Night", "Underwater", "Air"};

// The word of a level type (kLevelTypeNames); empty for a value outside the
// enumeration.
std::string_view LevelTypeName(LevelType type);
// The level type a word names, compared exactly (case-sensitive); none for
// another word. Each caller keeps its own answer for an unknown word.
std::optional<LevelType> ParseLevelType(std::string_view word);
// The level type of a stored code (the profile's and the level info's
// int32); none for a code without a word, such as the profile's -1 for "not
// read".
std::optional<LevelType> LevelTypeFromCode(std::int32_t code);

// Why Level::Lose ended the play.
enum class LossReason : int {
    None = 0,           // the play was not lost
    MonsterDied = 1,    // a monster died on a Night level
    NoMoveLeft = 2,     // the idle timer found no group to remove
    GoalOutOfReach = 3, // too few candies are left for the monsters the goal asks for
};
