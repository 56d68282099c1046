// The hint object queries of tutorial highlights over a level of 400 linked
// candies (a grid of 20 x 20 in five colours, each linked to its right and
// upper neighbours whatever their colours: one pile), against one plain
// pass over the same shapes (each shape's position and colour read), timed
// in the same run.
//
// Forms: a single shape found last in the list ("Collectable Orange
// Character Named c397": its group's bounds), a pile found only once the
// whole pile is counted ("Pile With 80 Blue Character"), and a node name
// under the display node after 400 other nodes ("Target").
//
// Counters: "us_per_query" (goal: under 100), "reference_us" (the plain
// pass) and "x_reference".
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/support/level_text.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Services/SizeManager.h"
#include "tests/support/level_stage.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/node/void.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSide = 20;

std::string LevelText()
{
    std::string items;
    for (int i = 0; i < kSide * kSide; ++i) {
        const float x = 20.0f + static_cast<float>(i % kSide) * 46.0f;
        const float y = 700.0f - static_cast<float>(i / kSide) * 34.0f;
        items += bench_support::CandyItem(i, x, y, (i * 7) % 5);
    }
    return bench_support::FieldLevelText(items);
}

// A level placed, not started, its candies linked in a grid, and as many
// plain nodes beside them.
struct Stage : leveltest::PackageStage {
    Stage()
    {
        Load(LevelText(), false);
        const auto& shapes = level->GetShapes();
        for (int i = 0; i < kSide * kSide; ++i) {
            if (i % kSide + 1 < kSide)
                shapes[i]->LinkTo(*shapes[i + 1]);
            if (i + kSide < kSide * kSide)
                shapes[i]->LinkTo(*shapes[i + kSide]);
        }
        for (int i = 0; i < kSide * kSide; ++i)
            new vexo::lib3d::node::Void(vexo::Atom("n" + std::to_string(i)), site.Layer("Default"));
        auto* target = new vexo::lib3d::node::Void(vexo::Atom("Target"), site.Layer("Default"));
        target->set_size(40, 40);
    }
};

// One plain pass: every shape's position and colour.
double ReferenceSeconds(const Level& level)
{
    long long passes = 0;
    float sink = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        for (const auto& shape : level.GetShapes())
            sink += shape->GetPosition().x + static_cast<float>(shape->GetColor());
        benchmark::DoNotOptimize(sink);
        ++passes;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.3);
    return elapsed.count() / static_cast<double>(passes);
}

void RunQuery(benchmark::State& state, const char* query)
{
    Stage stage;
    const double reference = ReferenceSeconds(*stage.level);
    vexo::math::Rect<float> rect;
    if (!stage.level->FindObjectBounds(query, rect)) {
        state.SkipWithError("the query found nothing");
        return;
    }
    for (auto _ : state) {
        bool found = stage.level->FindObjectBounds(query, rect);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(rect);
    }
    state.counters["us_per_query"] =
        benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["reference_us"] = reference * 1e6;
    state.counters["x_reference"] =
        benchmark::Counter(reference, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_HintQuerySingleShape(benchmark::State& state)
{
    RunQuery(state, "Collectable Orange Character Named c397");
}
BENCHMARK(BM_HintQuerySingleShape)->Unit(benchmark::kMicrosecond);

void BM_HintQueryPile(benchmark::State& state)
{
    RunQuery(state, "Pile With 80 Blue Character");
}
BENCHMARK(BM_HintQueryPile)->Unit(benchmark::kMicrosecond);

void BM_HintQueryNode(benchmark::State& state)
{
    RunQuery(state, "Target");
}
BENCHMARK(BM_HintQueryNode)->Unit(benchmark::kMicrosecond);

} // namespace
