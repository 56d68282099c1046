// Node animation sets against references measured in the same run.
//
// BM_PlayingSets: 5,000 nodes whose sets hold a definition from an animation
// file and play nothing, and 300 nodes whose sets play one animation tree
// each from a file (a combine of a Vector2 interpolation and a sequence of
// two float ones, on curves), one per-frame pump a step. Counters:
// "ns_per_playing": pump time per playing set; "x_reference": against the
// same 300 trees (made by the same factories) updated by the animation
// manager; "idle_overhead": the frame time with the 5,000 idle sets over the
// frame time of the same 300 playing sets alone, measured in turns with the
// idle nodes added and removed, best of five each (goal: at most 1.05).
//
// BM_StartByTargetSearch: a restart of a file animation whose "Target" is
// found by the recursive search from the top of a 2,000-node tree (the goal
// node is the last one in tree order). Counters: "ns_per_start", and
// "x_link": against the same restart of a definition whose node holds a
// link of that name.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/smoke.h"
#include "tests/support/scene_test_support.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/abstract_animation.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"

namespace {

using Clock = std::chrono::steady_clock;
using vexo::Atom;
using vexo::lib3d::node::Node;

constexpr float kStep = 1.0f / 60.0f;
constexpr int kPlaying = 300;
constexpr int kIdle = 5000;

const char kPlayFile[] = R"(<Animations>
  <XmlAnimation Name="Play" StartOnLoad="true">
    <Combine>
      <LerpValue Property="Position" From="0 0" To="100 50" Duration="1e6" Curve="SquareOutEase"/>
      <Sequence>
        <LerpValue Property="Rotation" To="6" Duration="1e6" Curve="InOutEase"/>
        <LerpValue Property="Opacity" To="0" Duration="1e6"/>
      </Sequence>
    </Combine>
  </XmlAnimation>
</Animations>)";

const char kIdleFile[] = R"(<Animations>
  <XmlAnimation Name="Pulse"><FadeOut Duration="0.5"/></XmlAnimation>
</Animations>)";

const char kStartFile[] = R"(<Animations>
  <XmlAnimation Name="Go"><LerpValue Target="Goal" Property="Z" To="1" Duration="1e6"/></XmlAnimation>
</Animations>)";

// The scene service with the animation files in memory, once per process.
scenetest::SceneFiles& Services()
{
    static scenetest::SceneFiles* files = [] {
        auto* made = new scenetest::SceneFiles;
        made->Add("play.anim", kPlayFile);
        made->Add("idle.anim", kIdleFile);
        made->Add("start.anim", kStartFile);
        return made;
    }();
    return *files;
}

// A root with the playing nodes.
std::unique_ptr<Node> MakeStage()
{
    auto root = std::make_unique<Node>(Atom("stage"), nullptr);
    for (int i = 0; i < kPlaying; ++i) {
        Node* node = new Node(Atom("player" + std::to_string(i)), root.get());
        node->get_animations().load("play.anim");
    }
    vexo::animate::Soul::Creator::Update(kStep); // first updates behind us
    return root;
}

// The idle nodes, in groups of a hundred after the playing ones.
void AddIdle(Node& root)
{
    for (int g = 0; g < kIdle / 100; ++g) {
        Node* group = new Node(Atom("group" + std::to_string(g)), &root);
        group->get_animations().load("idle.anim");
        for (int i = 0; i < 99; ++i)
            (new Node(Atom("idle" + std::to_string(i)), group))->get_animations().load("idle.anim");
    }
}

void RemoveIdle(Node& root)
{
    while (root.get_children().size() > static_cast<std::size_t>(kPlaying))
        delete root.get_children().back();
}

// Seconds per call of the function, run for about 0.1 s.
template <class F>
double SecondsPerCall(F&& call)
{
    call();
    long long calls = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        call();
        ++calls;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < bench_support::TimingSeconds(0.1));
    return elapsed.count() / static_cast<double>(calls);
}

void BM_PlayingSets(benchmark::State& state)
{
    Services();
    // The same playing sets without and with the idle ones beside them,
    // measured in turns, the best of five each.
    std::unique_ptr<Node> stage = MakeStage();
    double alone = 1e9;
    double withIdle = 1e9;
    const auto pump = [] { vexo::animate::Soul::Creator::Update(kStep); };
    for (int turn = 0, turns = bench_support::Rounds(5); turn < turns; ++turn) {
        alone = std::min(alone, SecondsPerCall(pump));
        AddIdle(*stage);
        withIdle = std::min(withIdle, SecondsPerCall(pump));
        RemoveIdle(*stage);
    }
    AddIdle(*stage);

    // The same trees, made by the same factories, in the manager.
    double manager = 0.0;
    {
        vexo::animation::AnimationManager animations;
        for (int i = 0; i < kPlaying; ++i) {
            Node* node = stage->get_children()[static_cast<std::size_t>(i)];
            animations.Add(node->get_animations().get_definition(Atom("Play"))->factory(node));
        }
        animations.Update(kStep);
        manager = SecondsPerCall([&animations] { animations.Update(kStep); });
    }

    for (auto _ : state)
        vexo::animate::Soul::Creator::Update(kStep);

    int playing = 0;
    for (Node* child : stage->get_children())
        playing += child->get_animations().is_active() ? 1 : 0;
    if (playing != kPlaying)
        state.SkipWithError("the wrong sets are playing");
    state.counters["ns_per_playing"] = benchmark::Counter(
        kPlaying * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["reference_ns_per_tree"] = manager * 1e9 / kPlaying;
    state.counters["x_reference"] =
        benchmark::Counter(manager, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["idle_overhead"] = withIdle / alone;
}
BENCHMARK(BM_PlayingSets)->Unit(benchmark::kMicrosecond);

// root { branch0 { searcher, linked, leaf ... }, branch1 { ... }, ..., Goal }:
// 2,000 nodes, the goal last in tree order.
void BM_StartByTargetSearch(benchmark::State& state)
{
    Services();
    Node root(Atom("root"), nullptr);
    int made = 1;
    Node* searcher = nullptr;
    Node* linked = nullptr;
    for (int b = 0; made < 1999; ++b) {
        Node* branch = new Node(Atom("branch" + std::to_string(b)), &root);
        ++made;
        for (int i = 0; i < 49 && made < 1999; ++i, ++made) {
            Node* leaf = new Node(Atom("leaf" + std::to_string(made)), branch);
            if (!searcher)
                searcher = leaf;
            else if (!linked)
                linked = leaf;
        }
    }
    Node* goal = new Node(Atom("Goal"), &root);
    linked->set_link("Goal", goal);
    searcher->get_animations().load("start.anim");
    linked->get_animations().load("start.anim");
    const Atom go("Go");

    // Restarts retire the previous object; an update now and then deletes them.
    int sinceUpdate = 0;
    auto restart = [&](Node* node) {
        node->get_animations().start(go, true);
        if (++sinceUpdate == 64) {
            sinceUpdate = 0;
            vexo::animate::Soul::Creator::Update(0.0f);
        }
    };
    const double viaLink = SecondsPerCall([&] { restart(linked); });
    for (auto _ : state)
        restart(searcher);

    searcher->get_animations().start(go, true);
    vexo::animate::Soul::Creator::Update(kStep);
    if (goal->Z.Get() <= 0.0f)
        state.SkipWithError("the search did not reach the goal");
    state.counters["ns_per_start"] =
        benchmark::Counter(1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["ns_per_start_link"] = viaLink * 1e9;
    state.counters["x_link"] =
        benchmark::Counter(viaLink, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StartByTargetSearch)->Unit(benchmark::kMicrosecond);

} // namespace
