#pragma once
// The night level the game benchmarks play: bench/data/night_level.xml, 82
// shapes placed by the file (the demo's level 5 as it once stood), a fixture
// of the benchmarks' own so that their figures compare across changes of the
// demo's levels. It plays under a catalogue number whose tutorial shows no
// hint (the analytics know a catalogue number; a hint would show over the
// level): the benchmarks' resources hide the hints (HideTutorialHints).
// Header only: the benchmarks link the game, the support library does not.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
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

// The catalogue numbers up to which the benchmarks' resources put a tutorial
// without hints in front of the game's own (HideTutorialHints): every level
// of the demo teaches something, and a hint would show over the level the
// benchmark plays under its number.
constexpr int kQuietTutorials = 99;

// Puts "data/tutorials/N.tutorial" without hints, for N from 1 to
// kQuietTutorials, into a memory provider's files.
inline void HideTutorialHints(std::map<std::string, std::string>& files)
{
    for (int number = 1; number <= kQuietTutorials; ++number)
        files["data/tutorials/" + std::to_string(number) + ".tutorial"] = "<Tutorial/>";
}

// Catalogue numbers of levels whose tutorial shows no hint (none, or one
// without hints), last first (the profile read, the resources there).
inline std::vector<int> NumbersWithoutTutorial()
{
    std::vector<int> numbers;
    for (int number = LevelManager::Instance().Count(); number >= 1; --number) {
        const auto tutorial =
            vexo::xml::parser::SimpleParser::Create("data/tutorials/" + std::to_string(number) + ".tutorial");
        if (!tutorial || tutorial->GetRoot().GetChildren("Hint").empty())
            numbers.push_back(number);
    }
    return numbers;
}

} // namespace bench_support
