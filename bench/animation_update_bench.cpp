// The animation manager's update over 1,000 and 10,000 running free
// animations, a third each of: a float interpolation on an in-out sine; a
// sequence of a Vector2 interpolation (square out) and a float one (elastic);
// a combine of a float interpolation (quartic in) and a linear colour one.
// Every setter writes into plain storage, so the machinery is what is timed:
// the list walk, the virtual updates, the curves and the setter calls.
//
// Counters: "ns_per_animation" (goal: under 100), and "x_reference": the time
// per animation against a plain loop that runs the same interpolations
// (the same curves, the same values written) from flat arrays, measured in
// the same run. "ns_per_expression": one evaluation of "$current+[10 0]" on
// a Vector2 property (goal: under 1,000).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "vexo/animation/animation_manager.h"
#include "vexo/animation/composite.h"
#include "vexo/animation/lerp_value.h"
#include "vexo/animation/xml/value_expressions.h"
#include "vexo/lib3d/node/node.h"

namespace {

using namespace vexo::animation;
using Clock = std::chrono::steady_clock;
using Vec2 = vexo::math::Vector2<float>;
using vexo::Color;

constexpr float kStep = 1.0f / 60.0f;
// Long enough that nothing ends while the benchmark runs.
constexpr float kDuration = 1.0e6f;

// What the animations write.
struct Outputs {
    explicit Outputs(int count)
        : floats(static_cast<std::size_t>(count)),
          vectors(static_cast<std::size_t>(count)),
          colors(static_cast<std::size_t>(count))
    {}
    std::vector<float> floats;
    std::vector<Vec2> vectors;
    std::vector<Color> colors;
};

template <class T>
std::unique_ptr<LerpValue<T>> MakeLerp(T* out, T from, T to, Curve curve)
{
    auto lerp = std::make_unique<LerpValue<T>>([out](const T& value) { *out = value; });
    lerp->from = from;
    lerp->to = to;
    lerp->duration = kDuration;
    lerp->curve = curve;
    return lerp;
}

void Populate(AnimationManager& manager, Outputs& out, int count)
{
    for (int i = 0; i < count; ++i) {
        const auto n = static_cast<std::size_t>(i);
        switch (i % 3) {
        case 0:
            manager.Add(MakeLerp(&out.floats[n], 0.0f, 100.0f, EaseInOutSine));
            break;
        case 1: {
            auto sequence = std::make_unique<Sequence>();
            sequence->Add(MakeLerp(&out.vectors[n], Vec2(0, 0), Vec2(100, 50), EaseOutQuad));
            sequence->Add(MakeLerp(&out.floats[n], 0.0f, 1.0f, EaseOutElastic));
            manager.Add(std::move(sequence));
            break;
        }
        default: {
            auto combine = std::make_unique<Combine>();
            combine->Add(MakeLerp(&out.floats[n], 1.0f, 0.0f, EaseInQuart));
            combine->Add(MakeLerp(&out.colors[n], Color(1, 0, 0, 1), Color(0, 0, 1, 1), EaseLinear));
            manager.Add(std::move(combine));
            break;
        }
        }
    }
}

// The reference: the same interpolations as plain records in flat arrays.
struct Reference {
    explicit Reference(int count) : out(count), elapsed(static_cast<std::size_t>(count) * 2, 0.0f) {}

    void Frame(int count)
    {
        for (int i = 0; i < count; ++i) {
            const auto n = static_cast<std::size_t>(i);
            float& e0 = elapsed[2 * n];
            e0 += kStep;
            const float k0 = e0 / kDuration;
            switch (i % 3) {
            case 0:
                out.floats[n] = Interpolate(0.0f, 100.0f, EaseInOutSine(k0));
                break;
            case 1:
                out.vectors[n] = Interpolate(Vec2(0, 0), Vec2(100, 50), EaseOutQuad(k0));
                break;
            default: {
                float& e1 = elapsed[2 * n + 1];
                e1 += kStep;
                out.floats[n] = Interpolate(1.0f, 0.0f, EaseInQuart(k0));
                out.colors[n] = Interpolate(Color(1, 0, 0, 1), Color(0, 0, 1, 1), EaseLinear(e1 / kDuration));
                break;
            }
            }
        }
        benchmark::DoNotOptimize(out.floats.data());
        benchmark::DoNotOptimize(out.vectors.data());
        benchmark::DoNotOptimize(out.colors.data());
    }

    Outputs out;
    std::vector<float> elapsed;
};

// Seconds per animation of the reference for this count, measured once per run.
double ReferenceSecondsPerAnimation(int count)
{
    Reference reference(count);
    reference.Frame(count);
    long long animations = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        reference.Frame(count);
        animations += count;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.2);
    return elapsed.count() / static_cast<double>(animations);
}

void BM_ManagerUpdate(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    AnimationManager manager;
    Outputs out(count);
    Populate(manager, out, count);
    manager.Update(kStep); // every getter and first-run path is behind us
    const double reference = ReferenceSecondsPerAnimation(count);
    for (auto _ : state) {
        manager.Update(kStep);
        benchmark::DoNotOptimize(out.floats.data());
    }
    if (manager.GetCount() != static_cast<std::size_t>(count))
        state.SkipWithError("an animation ended during the benchmark");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_animation"] = benchmark::Counter(
        static_cast<double>(count) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["reference_ns_per_animation"] = reference * 1e9;
    state.counters["x_reference"] =
        benchmark::Counter(static_cast<double>(count) * reference,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ManagerUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Expression(benchmark::State& state)
{
    vexo::lib3d::node::Node node(vexo::Atom("node"), nullptr);
    node.Position.Set(Vec2(1, 2));
    const std::string text = "$current+[10 0]";
    for (auto _ : state) {
        const Vec2 value = xml::ValueExpressions<Vec2>::GetExpressionResult(&node, &node.Position, text);
        benchmark::DoNotOptimize(value);
    }
    if (xml::ValueExpressions<Vec2>::GetExpressionResult(&node, &node.Position, text) != Vec2(11, 2))
        state.SkipWithError("wrong result");
    state.counters["ns_per_expression"] =
        benchmark::Counter(1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Expression)->Unit(benchmark::kNanosecond);

} // namespace
