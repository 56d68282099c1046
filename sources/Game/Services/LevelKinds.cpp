/*
 * Converts level types between enumeration value, stored code and file word, using a word's index
 * in kLevelTypeNames as its code.
 */
#include "sources/Game/Services/LevelKinds.h"

#include <iterator>

static_assert(std::size(kLevelTypeNames) == static_cast<std::size_t>(LevelType::Air) + 1,
              "one word for each level type");

std::string_view LevelTypeName(LevelType type)
{
    // The range check comes before indexing, because a cast can give the enumeration a value such
    // as 7, which has no word.
    const std::optional<LevelType> known = LevelTypeFromCode(static_cast<std::int32_t>(type));
    return known ? kLevelTypeNames[static_cast<std::size_t>(*known)] : std::string_view();
}

std::optional<LevelType> ParseLevelType(std::string_view word)
{
    for (std::size_t code = 0; code < std::size(kLevelTypeNames); ++code)
        if (word == kLevelTypeNames[code])
            return static_cast<LevelType>(code);
    return std::nullopt;
}

std::optional<LevelType> LevelTypeFromCode(std::int32_t code)
{
    if (code < 0 || code >= static_cast<std::int32_t>(std::size(kLevelTypeNames)))
        return std::nullopt;
    return static_cast<LevelType>(code);
}
