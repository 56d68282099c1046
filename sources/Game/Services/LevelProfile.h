#pragma once
// One level of the catalogue with the player's progress on it: its lock, its
// result bits and the level type read from its file.
#include <cstdint>
#include <string>

struct LevelProfile {
    // Result bits of `flags`.
    enum Flag {
        FlagTimeStar = 0,
        FlagCompleted = 1,
        FlagScoreStar = 2,
        FlagPlayed = 4,
    };

    // 1 for the catalogue's first entry, then 2, 3 ... without gaps.
    std::int32_t number = 0;
    // The level file's name without folder and extension.
    std::string fileName;
    // Non-zero while the level cannot be played; kept as stored.
    std::uint8_t locked = 1;
    std::int32_t flags = 0;
    // Level type code of the level file (a LevelType's value); -1 while not
    // read.
    std::int32_t levelType = -1;

    void SetFlag(int bit) { flags |= static_cast<std::int32_t>(1u << bit); }
    bool HasFlag(int bit) const { return (static_cast<std::uint32_t>(flags) >> bit & 1u) != 0; }
    // Time star + completed + score star: 0 to 3.
    int GetStarCount() const
    {
        return int(HasFlag(FlagTimeStar)) + int(HasFlag(FlagCompleted)) + int(HasFlag(FlagScoreStar));
    }
};
