// One frame's render walk of a scene root into a render list.
//
// BM_RenderWalk: a root of 2,012 nodes: a camera and ten groups of 100 plain
// holder nodes, each holding one drawing node (a solid quad, 1,000 in all);
// every tenth holder is hidden, and the first group clips its children (100
// quads, 90 of them shown). The camera's render walks the tree into a render
// list: view test, opacity into the material and the model of every shown
// quad; the clipping group draws into its own list and hands copies on.
// Reference, measured in the same run: the same visits done by a walk that
// recomputes every shown quad's world transform, opacity and depth up the
// parent chain (no caches, no view test, no clipping).
//
// Counters: "us_per_frame" (goal: under 1,000), "x_reference", and the
// allocations of one frame: "allocations", "clip_copies" (the models the
// clipping group made) and "allocations_outside_clip" (goal: 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "allocation_counter.h"
#include "tests/support/memory_hardware.h"
#include "tests/support/solid_quad.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/root.h"

namespace {

using Clock = std::chrono::steady_clock;
using node_test::SolidQuad;
using vexo::Atom;
using vexo::lib3d::hard::RenderList;
using vexo::lib3d::node::Node;
using Rect = vexo::math::Rect<float>;
using Vec2 = vexo::math::Vector2<float>;

struct Scene {
    Scene()
    {
        camera = new vexo::lib3d::node::CameraParallel(Atom("camera"), &root);
        camera->Width.Set(800);
        camera->Height.Set(600);
        camera->NearPlane.Set(-100);
        camera->FarPlane.Set(100);
        camera->Position.Set(Vec2(400, 300));
        for (int g = 0; g < 10; ++g) {
            Node* group = g == 0 ? new vexo::lib3d::node::Bounds(Atom("clip"), &root) : new Node(Atom(), &root);
            group->Position.Set(Vec2(static_cast<float>(g % 5) * 160, static_cast<float>(g / 5) * 300));
            if (g % 3 == 1)
                group->Rotation.Set(0.05f);
            for (int i = 0; i < 100; ++i) {
                auto* holder = new Node(Atom(), group);
                holder->Position.Set(Vec2(static_cast<float>(i % 10) * 16, static_cast<float>(i / 10) * 28));
                holder->Opacity.Set(i % 2 ? 0.9f : 1.0f);
                if (i % 10 == 9)
                    holder->Visibility.Set(false);
                auto* quad = new SolidQuad(Atom(), holder, Rect(0, 0, 12, 12));
                quad->Z.Set(static_cast<float>(i % 3));
                quads.push_back(quad);
            }
            if (g == 0)
                group->ClipChildren.Set(true);
        }
    }

    void frame()
    {
        list.clear();
        camera->render(&setup.hardware, list, nullptr);
    }

    memory_hardware::Setup setup;
    vexo::lib3d::node::Root root{Atom("root")};
    vexo::lib3d::node::CameraParallel* camera = nullptr;
    std::vector<SolidQuad*> quads;
    RenderList list;
};

std::size_t CountNodes(const Node& node)
{
    std::size_t n = 1;
    for (const Node* child : node.get_children())
        n += CountNodes(*child);
    return n;
}

// The reference walk: the same visits, every value recomputed up the chain.
void ReferenceWalk(Node& node, RenderList& list)
{
    if (auto* quad = dynamic_cast<SolidQuad*>(&node)) {
        vexo::math::Transform2D world = node.get_local_transform();
        float opacity = node.Opacity.Get();
        float z = node.Z.Get();
        for (Node* p = node.get_parent(); p; p = p->get_parent()) {
            world = vexo::math::FullProduct(p->get_local_transform(), world);
            opacity *= p->Opacity.Get();
            z += p->Z.Get();
        }
        quad->get_material()->set_opacity(opacity);
        vexo::lib3d::hard::RenderModel2D& model = *quad->get_render_model();
        model.depth = z;
        model.transform = world;
        list.add(quad->get_render_model());
    }
    for (Node* child : node.get_children())
        if (child->Visibility.Get() && !child->is_culled())
            ReferenceWalk(*child, list);
}

double ReferenceSecondsPerFrame(Scene& scene)
{
    long long frames = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        scene.list.clear();
        ReferenceWalk(scene.root, scene.list);
        benchmark::DoNotOptimize(scene.list.entries.data());
        ++frames;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.3);
    return elapsed.count() / static_cast<double>(frames);
}

void BM_RenderWalk(benchmark::State& state)
{
    Scene scene;
    if (CountNodes(scene.root) != 2012)
        state.SkipWithError("the scene is not the one described");
    scene.frame(); // geometry is built once, at the first frame
    const double reference = ReferenceSecondsPerFrame(scene);

    scene.frame();
    const long long before = bench::Allocations();
    scene.frame();
    const long long allocations = bench::Allocations() - before;
    const long long copies = static_cast<long long>(scene.root.get_children()[1]->get_clip_list()->entries.size());
    if (scene.list.entries.size() != 900)
        state.SkipWithError("the frame did not draw the 900 shown quads");

    for (auto _ : state) {
        scene.frame();
        benchmark::DoNotOptimize(scene.list.entries.data());
    }
    state.counters["us_per_frame"] =
        benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["reference_us"] = reference * 1e6;
    state.counters["x_reference"] =
        benchmark::Counter(reference, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["clip_copies"] = static_cast<double>(copies);
    state.counters["allocations_outside_clip"] = static_cast<double>(allocations - copies);
}
BENCHMARK(BM_RenderWalk)->Unit(benchmark::kMicrosecond);

} // namespace
