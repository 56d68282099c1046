// Layout and spline rebuilding.
//
// BM_GridOfStacksPass: a Root (1000 x 800) holding a 20 x 25 grid of equal
// cells, each cell a horizontal stack of four rectangles (two sized by
// content, two weighted): 500 stacks, 2,000 leaves. One Root pass
// (Root::layout: the grid, then every stack, each measuring and placing its
// children). Reference, measured in the same run: the same 2,000 leaves
// placed directly with the rectangles the pass gives them (SetBounds only).
// Counters: "us_per_pass" (goal: under 1,000) and "x_reference".
//
// BM_SplineRebuild/uniform: the band of a Spline of 100 control points with
// SegmentsCount 1,000 rebuilt on the memory hardware with UniformSegments
// (each sample looked up by length first). Reference, measured in the same
// run: the same rebuild sampling evenly in the parameter. Counter
// "x_plain" (goal: under 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/memory_hardware.h"
#include "vexo/lib3d/node/layout/grid.h"
#include "vexo/lib3d/node/layout/stack_panel.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/shape/rectangle.h"
#include "vexo/lib3d/node/shape/spline.h"

namespace {

using Clock = std::chrono::steady_clock;
using vexo::Atom;
using vexo::lib3d::node::layout::Grid;
using vexo::lib3d::node::layout::StackPanel;
using vexo::lib3d::node::layout::StackProperties;
using vexo::lib3d::node::shape::Rectangle;
using Rect = vexo::math::Rect<float>;
using Vec2 = vexo::math::Vector2<float>;

constexpr int kColumns = 20, kRows = 25, kLeavesPerStack = 4;

struct GridScene {
    GridScene()
    {
        root.set_size(Vec2(1000, 800));
        auto* grid = new Grid(Atom("grid"), &root);
        grid->Columns.assign(kColumns, 1.0f);
        grid->Rows.assign(kRows, 1.0f);
        for (int cell = 0; cell < kColumns * kRows; ++cell) {
            auto* stack = new StackPanel(Atom(), grid);
            stack->Spacing = 0.1f;
            for (int i = 0; i < kLeavesPerStack; ++i) {
                auto* leaf = new Rectangle(Atom(), stack);
                if (i % 2 == 0)
                    leaf->Size.Set(Vec2(6, 4));
                else
                    leaf->set_layout_properties(std::make_unique<StackProperties>(1.0f));
                leaves.push_back(leaf);
            }
        }
        root.layout();
        for (Rectangle* leaf : leaves)
            rects.push_back(leaf->GetBounds()); // a rectangle's bounds are what it was given
    }

    vexo::lib3d::node::Root root{Atom("root")};
    std::vector<Rectangle*> leaves;
    std::vector<Rect> rects;
};

double ReferenceSecondsPerPass(GridScene& scene)
{
    long long passes = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        for (std::size_t i = 0; i < scene.leaves.size(); ++i)
            scene.leaves[i]->SetBounds(scene.rects[i]);
        ++passes;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.3);
    return elapsed.count() / static_cast<double>(passes);
}

void BM_GridOfStacksPass(benchmark::State& state)
{
    GridScene scene;
    if (scene.leaves.size() != 2000 || !(scene.rects[1].width > 0.0f))
        state.SkipWithError("the scene is not the one described");
    const double reference = ReferenceSecondsPerPass(scene);
    for (auto _ : state) {
        scene.root.layout();
        benchmark::DoNotOptimize(scene.leaves.back()->Size.Get());
    }
    state.counters["us_per_pass"] =
        benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["reference_us"] = reference * 1e6;
    state.counters["x_reference"] =
        benchmark::Counter(reference, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GridOfStacksPass)->Unit(benchmark::kMicrosecond);

struct SplineScene {
    SplineScene()
    {
        std::vector<Vec2> points;
        for (int i = 0; i < 100; ++i)
            points.emplace_back(static_cast<float>(i) * 10.0f + 3.0f * static_cast<float>(i % 3),
                                100.0f * static_cast<float>(std::sin(i * 0.7)));
        spline.set_points(points);
        spline.SegmentsCount.Set(1000);
    }
    double seconds_per_rebuild(bool uniform)
    {
        spline.UniformSegments.Set(uniform);
        long long rebuilds = 0;
        const auto start = Clock::now();
        std::chrono::duration<double> elapsed{};
        do {
            spline.rebuild_geometry(&setup.hardware);
            ++rebuilds;
            elapsed = Clock::now() - start;
        } while (elapsed.count() < 0.3);
        return elapsed.count() / static_cast<double>(rebuilds);
    }

    memory_hardware::Setup setup;
    vexo::lib3d::node::shape::Spline spline{Atom(), nullptr};
};

void BM_SplineRebuild(benchmark::State& state)
{
    SplineScene scene;
    const double plain = scene.seconds_per_rebuild(false);
    scene.spline.UniformSegments.Set(true);
    for (auto _ : state) {
        scene.spline.rebuild_geometry(&scene.setup.hardware);
        benchmark::DoNotOptimize(scene.setup.hardware.buffers.front()->bytes.data());
    }
    state.counters["plain_us"] = plain * 1e6;
    state.counters["x_plain"] =
        benchmark::Counter(plain, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SplineRebuild)->Name("BM_SplineRebuild/uniform")->Unit(benchmark::kMicrosecond);

} // namespace
