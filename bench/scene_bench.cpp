// Scene graph costs against references measured in the same run.
//
// BM_LoadSceneFile: a generated scene file of 2,000 nodes (groups of ten
// under two levels of parents, with names, positions, some rotations, scales
// and flags) read through CreateFromResource into a node tree, against the
// same bytes read by the pull reader into a loader that accepts every
// element and attribute and builds nothing. Goal: "x_reference" at most 4.
//
// BM_MoveRootAndReadWorlds: one Position write on the root of a complete
// binary tree of 1,023 nodes, 10 levels deep, then every node's world
// transform read, against recomputing every world transform by multiplying
// the local transforms up the parent chain (no cache). Goal: "x_reference"
// at most 0.5.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"
#include "vexo/xml/stream.h"

namespace {

using Clock = std::chrono::steady_clock;
using vexo::lib3d::node::Node;
using vexo::math::Transform2D;

// ---- Scene file load ----

std::string MakeSceneFile(int nodes)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scene Name=\"bench\">\n";
    int made = 0;
    for (int group = 0; made < nodes; ++group) {
        xml += "  <Node Name=\"group" + std::to_string(group) + "\" Position=\"" + std::to_string(group * 10) +
               " 20\">\n";
        ++made;
        for (int row = 0; row < 10 && made < nodes; ++row) {
            xml += "    <Bounds Name=\"row" + std::to_string(row) + "\" Y=\"" + std::to_string(row * 8) + "\">\n";
            ++made;
            for (int i = 0; i < 10 && made < nodes; ++i, ++made) {
                xml += "      <Node Name=\"item" + std::to_string(made) + "\" Position=\"" + std::to_string(i * 4) +
                       " " + std::to_string(row) + " 0.5\"";
                if (i % 3 == 0)
                    xml += " Rotation=\"0.25\" Scale=\"1.5 1.5\"";
                if (i % 4 == 0)
                    xml += " Visibility=\"false\" Opacity=\"0.5\"";
                xml += "/>\n";
            }
            xml += "    </Bounds>\n";
        }
        xml += "  </Node>\n";
    }
    xml += "</Scene>\n";
    return xml;
}

const std::string& SceneBytes()
{
    static const std::string bytes = MakeSceneFile(2000);
    return bytes;
}

class BenchFile : public vexo::resource::ResourceProvider {
public:
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String&) override
    {
        return std::make_unique<vexo::resource::Memory>(SceneBytes().data(), SceneBytes().size());
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String&) override { return {}; }
};

struct Services : vexo::lib3d::Creator {
    Services() : vexo::resource::Manager::Creator([] { return std::make_unique<BenchFile>(); }) {}
};

// Takes everything, keeps a count so the work is not optimised away.
class AcceptAll : public vexo::xml::ObjectANSI {
public:
    explicit AcceptAll(std::size_t& events) : m_events(events) {}
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override
    {
        m_events += name.size();
        AcceptAll child(m_events);
        return provider.ParseObject(child);
    }
    bool OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value) override
    {
        m_events += name.size() + value.size();
        return true;
    }

private:
    std::size_t& m_events;
};

std::size_t ReadAcceptAll()
{
    std::size_t events = 0;
    AcceptAll target(events);
    vexo::xml::Root root(target, "Scene");
    vexo::xml::StreamResource stream(
        std::make_unique<vexo::resource::Memory>(SceneBytes().data(), SceneBytes().size()));
    if (!stream.Parse(root))
        std::abort();
    return events;
}

double ReferenceLoadSeconds()
{
    benchmark::DoNotOptimize(ReadAcceptAll());
    long long runs = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        benchmark::DoNotOptimize(ReadAcceptAll());
        ++runs;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.3);
    return elapsed.count() / static_cast<double>(runs);
}

std::size_t CountNodes(Node* node)
{
    std::size_t n = 1;
    for (Node* child : node->get_children())
        n += CountNodes(child);
    return n;
}

void BM_LoadSceneFile(benchmark::State& state)
{
    Services services;
    const vexo::filesystem::String name("bench.scene");
    {
        std::unique_ptr<Node> check(vexo::lib3d::node::CreateFromResource(vexo::Atom(), nullptr, name));
        if (CountNodes(check.get()) != 2001) // the file's nodes and the node it is read into
            state.SkipWithError("the scene file did not give 2,000 nodes");
    }
    const double reference = ReferenceLoadSeconds();
    for (auto _ : state) {
        std::unique_ptr<Node> scene(vexo::lib3d::node::CreateFromResource(vexo::Atom(), nullptr, name));
        benchmark::DoNotOptimize(scene.get());
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["reference_us"] = reference * 1e6;
    state.counters["x_reference"] =
        benchmark::Counter(reference, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadSceneFile)->Unit(benchmark::kMicrosecond);

// ---- Root move and world transforms ----

constexpr int kLevels = 10;

struct Tree {
    Tree()
    {
        root = std::make_unique<Node>(vexo::Atom("root"), nullptr);
        Grow(root.get(), 1);
        root->Position.Set(vexo::math::Vector2<float>(1, 1));
        for (Node* node : nodes)
            parents.push_back(node->get_parent() ? Index(node->get_parent()) : -1);
    }
    void Grow(Node* node, int level)
    {
        nodes.push_back(node);
        const float k = static_cast<float>(nodes.size());
        node->Position.Set(vexo::math::Vector2<float>(std::fmod(k * 7.0f, 50.0f), std::fmod(k * 3.0f, 40.0f)));
        node->Rotation.Set(0.01f * k);
        node->Scale.Set(vexo::math::Vector2<float>(1.01f, 0.99f));
        if (level == kLevels)
            return;
        for (int i = 0; i < 2; ++i)
            Grow(new Node(vexo::Atom(), node), level + 1);
    }
    int Index(Node* node) const
    {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i] == node)
                return static_cast<int>(i);
        return -1;
    }
    std::unique_ptr<Node> root;
    std::vector<Node*> nodes;
    std::vector<int> parents;
};

// The node system: one write, then every world transform read.
float MoveAndRead(Tree& tree, float x)
{
    tree.root->Position.Set(vexo::math::Vector2<float>(x, 1));
    float sum = 0;
    for (Node* node : tree.nodes)
        sum += node->get_world_transform().m[2];
    return sum;
}

// The reference: no world cache; each node multiplies the local transforms
// of its chain from the root down (the root's local transform is rebuilt
// for the write, the others are at hand).
float RecomputeAll(std::vector<Transform2D>& locals, const std::vector<int>& parents, float x)
{
    locals[0].m[2] = x;
    float sum = 0;
    int chain[kLevels + 1];
    for (std::size_t i = 0; i < locals.size(); ++i) {
        int depth = 0;
        for (int n = static_cast<int>(i); n >= 0; n = parents[static_cast<std::size_t>(n)])
            chain[depth++] = n;
        Transform2D world = locals[static_cast<std::size_t>(chain[--depth])];
        while (depth > 0)
            world = world * locals[static_cast<std::size_t>(chain[--depth])];
        sum += world.m[2];
    }
    return sum;
}

void BM_MoveRootAndReadWorlds(benchmark::State& state)
{
    Tree tree;
    std::vector<Transform2D> locals;
    for (Node* node : tree.nodes)
        locals.push_back(node->get_local_transform());
    // Both ways give the same world transforms.
    if (std::fabs(MoveAndRead(tree, 2.0f) - RecomputeAll(locals, tree.parents, 2.0f)) > 1.0f)
        state.SkipWithError("the two ways disagree");

    long long runs = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    float x = 0;
    do {
        benchmark::DoNotOptimize(RecomputeAll(locals, tree.parents, x += 1.0f));
        ++runs;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.3);
    const double reference = elapsed.count() / static_cast<double>(runs);

    for (auto _ : state)
        benchmark::DoNotOptimize(MoveAndRead(tree, x += 1.0f));
    state.counters["nodes"] = static_cast<double>(tree.nodes.size());
    state.counters["reference_us"] = reference * 1e6;
    state.counters["x_reference"] =
        benchmark::Counter(reference, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoveRootAndReadWorlds)->Unit(benchmark::kMicrosecond);

} // namespace
