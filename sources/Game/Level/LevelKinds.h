#pragma once
// The kinds a level comes in, and the ways its play can be lost. The numbers
// are those the level files' readers and the profile store: they never
// change, or profiles written before would read differently.
#include <cstdint>

// A level's environment, named in the level file by the "levelType" word
// ("Day", "Night", "Underwater", "Air", in this order; FindLevelType).
enum class LevelType : std::int32_t {
    Day = 0,
    Night = 1,      // no lightning grants; a lost monster loses the level
    Underwater = 2, // candies enter under the display node, slowly
    Air = 3,
};

// Why Level::Lose ended the play.
enum class LossReason : int {
    None = 0,        // the play was not lost
    MonsterDied = 1, // a monster died on a Night level
    NoMoveLeft = 2,  // the idle timer found no group to remove
};
