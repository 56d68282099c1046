// The player profile's two costs a player can notice.
//
// BM_FirstStart: a first start (no profile file) over a catalogue of 100
// levels: the level list is parsed and every level file is opened for its
// level type. Counter "x_reference" against parsing the list and the same
// 100 files with the document reader alone, in the same run (goal: <= 1.2).
//
// BM_Save: one save of a profile of 100 levels (written to a temporary
// file, flushed to disk, renamed over the old one). Counters "ms_per_save"
// (goal: under 16, one frame) and "x_reference" against writing the same
// bytes with one plain fopen/fwrite/fclose. Both are timed by the wall
// clock: the flush waits for the disk, not for the processor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sources/Game/Services/Profile.h"
#include "tests/support/profile_support.h"
#include "tests/support/temp_folder.h"
#include "vexo/filesystem/binary_stream.h"
#include "vexo/xml/parser/simple_parser.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLevels = 100;
const char* const kTypes[] = {"Day", "Night", "Underwater", "Air"};

// A level file of the size the game's levels have: boundaries, 40 shapes,
// 4 cannons and the level properties, levelType last.
std::string LevelText(int k)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Level>\n  <Layers>\n"
                       "    <Layer Name=\"Boundaries\"><Items><Item Name=\"BoundariesRectangle\"><Position><X>0</X>"
                       "<Y>0</Y></Position><Width>768</Width><Height>1024</Height></Item></Items></Layer>\n"
                       "    <Layer Name=\"Shapes\"><Items>\n";
    for (int i = 0; i < 40; ++i)
        text += "      <Item Name=\"Shape" + std::to_string(i) + "\"><Position><X>" + std::to_string(i * 17 % 700) +
                "</X><Y>" + std::to_string(i * 29 % 900) +
                "</Y></Position><asset_name>candy_red</asset_name><CustomProperties><Property Name=\"tag\">"
                "<string>a</string></Property></CustomProperties></Item>\n";
    text += "    </Items></Layer>\n    <Layer Name=\"Cannons\"><Items>\n";
    for (int i = 0; i < 4; ++i)
        text += "      <Item Name=\"Cannon" + std::to_string(i) + "\"><Position><X>" + std::to_string(i * 150) +
                "</X><Y>0</Y></Position><Width>60</Width><Height>60</Height><CustomProperties><Property "
                "Name=\"weight\"><string>1</string></Property></CustomProperties></Item>\n";
    text += "    </Items></Layer>\n  </Layers>\n  <CustomProperties>\n"
            "    <Property Name=\"starTime\"><string>30</string></Property>\n"
            "    <Property Name=\"starScore\"><string>2000</string></Property>\n"
            "    <Property Name=\"levelType\"><string>" +
            std::string(kTypes[k % 4]) + "</string></Property>\n  </CustomProperties>\n</Level>\n";
    return text;
}

struct Catalogue {
    Catalogue()
    {
        std::string list = "<?xml version=\"1.0\"?>\n<Levels>\n";
        for (int k = 1; k <= kLevels; ++k) {
            list += "  <Level FileName=\"level" + std::to_string(k) + "\" />\n";
            dir.Write("data/levels/level" + std::to_string(k) + ".xml", LevelText(k));
        }
        dir.Write("data/levels/levels.list", list + "</Levels>\n");
    }

    vexo_test::TempFolder dir;
    vexo_test::FolderResources resources{dir.path().string()};
};

// The reference: the list and the level files parsed, nothing looked up.
void ParseAlone()
{
    auto list = vexo::xml::parser::SimpleParser::Create("data/levels/levels.list");
    benchmark::DoNotOptimize(list->GetRoot());
    for (int k = 1; k <= kLevels; ++k) {
        auto level = vexo::xml::parser::SimpleParser::Create("data/levels/level" + std::to_string(k) + ".xml");
        benchmark::DoNotOptimize(level->GetRoot());
    }
}

template <class F>
double SecondsPerRun(F&& run)
{
    run();
    long long runs = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        run();
        ++runs;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.3);
    return elapsed.count() / static_cast<double>(runs);
}

void BM_FirstStart(benchmark::State& state)
{
    Catalogue catalogue;
    const std::string missing = catalogue.dir / "none/profile.dat";
    const double reference = SecondsPerRun(ParseAlone);
    for (auto _ : state) {
        Profile profile(missing, LevelManager());
        profile.SetSaveOnDestroy(false);
        if (profile.levels.GetLevelProfile(kLevels).levelType != kLevels % 4)
            state.SkipWithError("level types not read");
        benchmark::DoNotOptimize(profile.levels.GetLevels().data());
    }
    state.counters["ms_per_start"] =
        benchmark::Counter(1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["reference_ms"] = reference * 1e3;
    state.counters["x_reference"] =
        benchmark::Counter(reference, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Save(benchmark::State& state)
{
    vexo_test::TempFolder dir;
    std::vector<std::string> names;
    for (int k = 1; k <= kLevels; ++k)
        names.push_back("level" + std::to_string(k));
    vexo_test::FolderResources resources(dir.path().string());
    Profile profile(dir / "profile/profile.dat", LevelManager(names));
    profile.SetSaveOnDestroy(false);
    vexo::serialization::MemoryBinaryStream bytes;
    profile.Write(bytes);
    const std::string plain = dir / "plain.dat";
    const double reference = SecondsPerRun([&] {
        std::FILE* file = std::fopen(plain.c_str(), "wb");
        std::fwrite(bytes.GetBytes().data(), 1, bytes.GetBytes().size(), file);
        std::fclose(file);
    });
    for (auto _ : state) {
        ++profile.bombHintCount;
        if (!profile.Save())
            state.SkipWithError("save failed");
    }
    state.counters["ms_per_save"] =
        benchmark::Counter(1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["reference_ms"] = reference * 1e3;
    state.counters["x_reference"] =
        benchmark::Counter(reference, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
