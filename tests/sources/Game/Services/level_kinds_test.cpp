// The level types' words: each type and its word turn into each other, and
// a word or code outside the table names no type.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "sources/Game/Services/LevelKinds.h"

namespace {

struct Kind {
    std::string_view word;
    LevelType type;
};

constexpr Kind kKinds[] = {
    {"Day", LevelType::Day},
    {"Night", LevelType::Night},
    {"Underwater", LevelType::Underwater},
    {"Air", LevelType::Air},
};

TEST(LevelKinds, EachTypeAndItsWordTurnIntoEachOther)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.word);
        EXPECT_EQ(LevelTypeName(kind.type), kind.word);
        EXPECT_EQ(ParseLevelType(kind.word), kind.type);
        EXPECT_EQ(LevelTypeFromCode(static_cast<std::int32_t>(kind.type)), kind.type);
    }
}

TEST(LevelKinds, WordsAndCodesOutsideTheTableNameNoType)
{
    // Exact comparison: no case folding, no trimming, no prefixes.
    for (std::string_view word : {"", "NIGHT", "night", " Night", "Night ", "Ai", "Airs", "Dusk"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(ParseLevelType(word), std::nullopt);
    }
    // -1 is the profile's "not read yet".
    for (std::int32_t code : {-1, 4, 1000}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(LevelTypeFromCode(code), std::nullopt);
        EXPECT_EQ(LevelTypeName(static_cast<LevelType>(code)), "");
    }
}

} // namespace
