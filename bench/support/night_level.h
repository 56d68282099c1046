#pragma once
// The night level the game benchmarks play: bench/data/night_level.xml, 82
// shapes placed by the file (the demo's level 5 as it once stood), a fixture
// of the benchmarks' own so that their figures compare across changes of the
// demo's levels. It plays under a catalogue number without a tutorial (the
// analytics know a catalogue number; a tutorial would show over the level).
// Header only: the benchmarks link the game, the support library does not.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sources/Game/Services/LevelManager.h"
#include "tests/support/tree_paths.h"
#include "vexo/xml/parser/simple_parser.h"

namespace bench_support {

// The shapes bench/data/night_level.xml places.
constexpr std::size_t kNightShapes = 82;
// Where the benchmarks' resources put it.
constexpr const char* kNightLevelFile = "data/levels/bench_night.xml";
constexpr const char* kNightLevelName = "bench_night";

// The night level's file (empty when it cannot be read).
inline std::string NightLevelText()
{
    std::ifstream file(std::filesystem::path(test_support::BenchDataFolder()) / "night_level.xml", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Catalogue numbers of levels without a tutorial, last first (the profile
// read, the resources there).
inline std::vector<int> NumbersWithoutTutorial()
{
    std::vector<int> numbers;
    for (int number = LevelManager::Instance().Count(); number >= 1; --number)
        if (!vexo::xml::parser::SimpleParser::Create("data/tutorials/" + std::to_string(number) + ".tutorial"))
            numbers.push_back(number);
    return numbers;
}

} // namespace bench_support
