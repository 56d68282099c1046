// What a tap costs on a full field, against one frame of that field: a
// field without gravity of 400 linked candies, ten columns between the walls
// and forty rows up, in columns of same-colour groups of ten (every candy 75
// pixels from its row and column neighbours, so each links to up to four of
// them, and no group touches another of its colour).
//
// BM_TapGroupOfTen: Level::OnTouch on a candy of a group not removed yet:
// the hit test over the 400 shapes, the group walk, the birth of a monster,
// the collection, the score, the finished action and what follows it. The
// field grants no lightning (a granted power-up would turn a later tap into
// a strike). After the 39 groups beside the power-up's the field is made
// again, outside the timing.
// BM_LightningHits: a lightning power-up inside one group collects its hit
// set (its group and the groups linked to it) and builds the strikes along
// the links (the strike sequence made and dropped, never played).
//
// Counters: "us_per_tap" / "us_per_hit_set", "reference_us_per_frame" (one
// Level::Update of a fresh field) and "x_frame" (goal: at most 0.25). Taps
// and reference frames are both timed as the thread's processor time, in
// turns in one run: before each fresh field is tapped, another fresh field
// runs frames (so a change of the machine's load falls on both); the
// iteration time is the manual time of the tap alone.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>

#include "bench/support/level_text.h"
#include "game/src/input/touch_event.h"
#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Level/Lightning.h"
#include "sources/Game/Level/LinkRegistry.h"
#include "sources/Game/Services/SizeManager.h"
#include "tests/support/data_package.h"
#include "tests/support/level_site.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

namespace {

constexpr float kStep = 1.0f / 60;
constexpr int kColumns = 10;
constexpr int kRows = 40;
constexpr int kGroup = 10;
constexpr float kSpacing = 75.0f; // within the link length (85), beyond a diameter (70)

// The field point of a candy; the field maps the file one to one (boundaries
// of the field's size at the origin: file (x, y) is field (32 + x, 720 - y)).
// The walls stand at x 32 and 992, the floor at y 0.
float FieldX(int column)
{
    return 32.0f + 50.0f + static_cast<float>(column) * kSpacing;
}
float FieldY(int row)
{
    return 40.0f + static_cast<float>(row) * kSpacing;
}

// Columns of groups of ten; a column's colours differ from the columns
// beside it, and a group's from the group above it. The power-up sits in
// group 15 (column 5, rows 10 to 19).
std::string LevelText()
{
    std::string items;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const int colour = (column + 2 * (row / kGroup)) % 5;
            const bool bomb = row == kGroup + kGroup / 2 && column == kColumns / 2;
            items += bench_support::CandyItem(row * kColumns + column, FieldX(column) - 32.0f, 720.0f - FieldY(row),
                                              colour, bomb ? "LightningPowerup" : "Normal");
        }
    return bench_support::FieldLevelText(items, bench_support::LevelProperty("gravity", "0") +
                                                    bench_support::LevelProperty("disableLightning", "1"));
}

struct Stage {
    Stage()
        : resources([] {
              return test_support::DataPackage();
          })
    {
        LevelServices::Install(&quiet);
        Make();
    }
    ~Stage()
    {
        level.reset();
        vexo::animation::AnimationManager::Instance().Clear();
        LevelServices::Install(nullptr);
    }

    // A fresh field, started and linked.
    void Make()
    {
        level.reset();
        vexo::animation::AnimationManager::Instance().Clear();
        site = std::make_unique<leveltest::LevelSite>(SizeManager::Instance().cameraWidth,
                                                      SizeManager::Instance().cameraHeight);
        site->LoadGameScreen();
        level = leveltest::PlaceLevel(LevelText(), *site);
        leveltest::StartLevel(*level, *site);
        level->Update(kStep);
        taps = 0;
    }

    void TapAt(int column, int row)
    {
        game::input::TouchEvent touch;
        touch.position = level->GetField()->FieldToScreen({FieldX(column), FieldY(row)});
        level->OnTouch(touch);
    }

    vexo::lib3d::Creator scene;
    vexo::resource::Manager::Creator resources;
    leveltest::QuietServices quiet;
    std::unique_ptr<leveltest::LevelSite> site;
    std::unique_ptr<Level> level;
    int taps = 0;
};

constexpr int kFramesPerTurn = 20;

// Seconds of processor time the calling thread has used.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Reference frames of fresh fields and the timed work, both in thread
// processor seconds.
struct Times {
    double frames = 0.0;
    long long frameCount = 0;
    double work = 0.0;
    long long workCount = 0;

    // A turn of reference frames: the stage made fresh, kFramesPerTurn
    // updates timed one by one, then the stage made fresh again.
    void FrameTurn(Stage& stage)
    {
        stage.Make();
        for (int i = 0; i < kFramesPerTurn; ++i) {
            const double start = ThreadSeconds();
            stage.level->Update(kStep);
            frames += ThreadSeconds() - start;
            ++frameCount;
        }
        stage.Make();
    }
};

void Report(benchmark::State& state, const char* name, const Times& times)
{
    const double frame = times.frameCount > 0 ? times.frames / static_cast<double>(times.frameCount) : 0.0;
    const double work = times.workCount > 0 ? times.work / static_cast<double>(times.workCount) : 0.0;
    state.counters[name] = work * 1e6;
    state.counters["reference_us_per_frame"] = frame * 1e6;
    state.counters["x_frame"] = frame > 0.0 ? work / frame : 0.0;
}

void BM_TapGroupOfTen(benchmark::State& state)
{
    Stage stage;
    Times times;
    times.FrameTurn(stage);
    std::size_t removed = 0;
    for (auto _ : state) {
        if (stage.taps == kRows * kColumns / kGroup - 1)
            times.FrameTurn(stage);
        // Groups in order, passing the power-up's (it would strike instead).
        int group = stage.taps++;
        if (group >= kColumns + kColumns / 2)
            ++group;
        const double start = ThreadSeconds();
        stage.TapAt(group % kColumns, group / kColumns * kGroup + 7);
        const double spent = ThreadSeconds() - start;
        state.SetIterationTime(spent);
        times.work += spent;
        ++times.workCount;
        const ActionRecord& last = stage.level->GetStatistics().GetHistory().front();
        removed = last.removed.size();
    }
    if (removed != kGroup)
        state.SkipWithError("a tap did not remove a group of ten");
    Report(state, "us_per_tap", times);
}
BENCHMARK(BM_TapGroupOfTen)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The field's lightning power-up, if any.
Bomb* FindBomb(Stage& stage)
{
    Bomb* bomb = nullptr;
    for (const auto& shape : stage.level->GetShapes())
        if (auto* found = dynamic_cast<Bomb*>(shape.get()))
            bomb = found;
    return bomb;
}

void BM_LightningHits(benchmark::State& state)
{
    Stage stage;
    Times times;
    times.FrameTurn(stage);
    Bomb* bomb = FindBomb(stage);
    if (!bomb) {
        state.SkipWithError("no power-up");
        return;
    }
    vexo::lib3d::node::Node* root = stage.level->GetField()->GetRoot();
    std::size_t struck = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        bomb->SetExploded(false);
        HitSet hits;
        bomb->CollectHits(stage.level->GetStatistics(), hits);
        struck = hits.size();
        {
            LightningAnimation strikes(root, stage.level->GetStatistics(), *bomb, hits);
            benchmark::DoNotOptimize(strikes.GetPending());
        }
        const double spent = ThreadSeconds() - start;
        state.SetIterationTime(spent);
        times.work += spent;
        ++times.workCount;
        // Reference frames in turns, every 64 hit sets, then a fresh field:
        // a field without gravity still drifts over thousands of frames
        // until its links break and the power-up stands alone.
        if (times.workCount % 64 == 0) {
            times.FrameTurn(stage);
            bomb = FindBomb(stage);
            if (!bomb) {
                state.SkipWithError("no power-up");
                return;
            }
        }
    }
    // Its group, the groups beside it and the one above or below.
    if (struck < 3 * kGroup)
        state.SkipWithError(("the hit set is too small: " + std::to_string(struck)).c_str());
    state.counters["hit_set"] = static_cast<double>(struck);
    Report(state, "us_per_hit_set", times);
}
BENCHMARK(BM_LightningHits)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
