// One frame of a running level with 120 settled candies (the world's step,
// the removal of dead shapes and the link pass over every pair), against
// the world's own step of the same bodies, measured in the same run.
//
// Counters: "us_per_frame", "reference_us_per_frame" (World::Update alone,
// before the run), "reference_after_us" (the same after it, to show the
// bodies did not change their cost meanwhile) and "x_reference" (goal: at
// most 1.3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/support/level_text.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Services/SizeManager.h"
#include "tests/support/level_stage.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/physics/world.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 1.0f / 60;

// A started level, settled.
struct Stage : leveltest::PackageStage {
    Stage()
    {
        // 120 candies in ten rows of twelve on the floor of a field mapped
        // one to one.
        Load(bench_support::FieldLevelText(bench_support::FloorRows(120)));
        // Five seconds: the candies settle and grow out of their youth.
        for (int frame = 0; frame < 300; ++frame) {
            vexo::animation::AnimationManager::Instance().Update(kStep);
            level->Update(kStep);
        }
    }
};

double ReferenceSecondsPerFrame(Level& level)
{
    long long frames = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        level.GetWorld().Update(kStep);
        ++frames;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.5);
    return elapsed.count() / static_cast<double>(frames);
}

void BM_LevelUpdate(benchmark::State& state)
{
    Stage stage;
    Level& level = *stage.level;
    const double reference = ReferenceSecondsPerFrame(level);
    for (auto _ : state)
        level.Update(kStep);
    state.counters["reference_after_us"] = ReferenceSecondsPerFrame(level) * 1e6;
    if (level.GetShapes().size() != 120)
        state.SkipWithError("candies left the field while settling");
    state.counters["us_per_frame"] =
        benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["reference_us_per_frame"] = reference * 1e6;
    state.counters["x_reference"] =
        benchmark::Counter(reference, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LevelUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
