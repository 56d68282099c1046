// Sprite nodes on the memory hardware (textures kept in memory, nothing
// drawn), processor work only.
//
// BM_SpriteWalk/N: N static sprites of one 32 x 32 picture (ten groups under
// a root, a tenth of them turned or scaled so they filter) walked by a
// parallel camera into a render list, whose sprite batch then writes their
// vertices: per sprite the view test, the material step (opacity, specular
// lookup, texture slot, filter flag) and the hand-over to the batch.
// Reference, in the same run: the same sprite models handed straight to the
// list's batch renderer and flushed. Counters: "ns_per_sprite",
// "x_reference" (goal: at most 2) and "allocations" per frame.
//
// BM_Rebuild/<kind>: one geometry rebuild of a tiled sprite (250 x 100 over a
// 100 x 100 picture: 3 tiles; 1,600 x 1,000: 160 tiles), a nine-patch from a
// definition (132 x 48: 12 quads), a pie (three quarters) and a simple
// sprite, each into its buffer. Reference, in the same run: a plain
// sprite's rebuild (its quad into its sprite model). Counters: "ns" per
// rebuild and "x_plain".
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "bench/support/smoke.h"
#include "tests/support/scene_painter.h"
#include "tests/support/texture_test_support.h"
#include "tests/support/tree_paths.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/nine_patch_sprite.h"
#include "vexo/lib3d/node/pie.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/simple_sprite.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/tiled_sprite.h"
#include "vexo/xml/object.h"

namespace {

using Clock = std::chrono::steady_clock;
using vexo::Atom;
using vexo::filesystem::String;
using vexo::lib3d::hard::RenderList;
using vexo::lib3d::hard::SpriteBatchRenderer;
namespace node = vexo::lib3d::node;
using Vec2 = vexo::math::Vector2<float>;

// The scene service over the sprite fixtures and one memory hardware.
struct Services : public virtual vexo::lib3d::Creator {
    Services()
        : vexo::resource::Manager::Creator(
              [] { return scene_painter::FolderResources(std::string(test_support::TestDataFolder()) + "/scenes/draw"); })
    {
        vexo::lib3d::hard::Manager::add_hardware(&hardware);
    }
    ~Services() override { vexo::lib3d::hard::Manager::remove_hardware(&hardware); }
    texture_test::TextureHardware hardware;
};

struct WalkScene {
    explicit WalkScene(int count)
    {
        camera = new node::CameraParallel(Atom("camera"), &root);
        camera->Width.Set(800);
        camera->Height.Set(600);
        camera->NearPlane.Set(-100);
        camera->FarPlane.Set(100);
        camera->Position.Set(Vec2(400, 300));
        for (int g = 0; g < 10; ++g) {
            auto* group = new node::Bounds(Atom(), &root);
            group->Position.Set(Vec2(static_cast<float>(g % 5) * 160, static_cast<float>(g / 5) * 300));
            for (int i = 0; i < count / 10; ++i) {
                auto* sprite = new node::Sprite(Atom(), group);
                sprite->set_image(String("sprites/marks"));
                sprite->Position.Set(Vec2(static_cast<float>(i % 10) * 15 + 16, static_cast<float>(i / 10 % 18) * 16 + 16));
                if (i % 10 == 3)
                    sprite->Rotation.Set(0.2f);
                sprite->Z.Set(static_cast<float>(i % 3));
                sprites.push_back(sprite);
            }
        }
    }

    void walk()
    {
        list.clear();
        camera->render(&services.hardware, list, nullptr);
        list.flush_renderers(&services.hardware);
    }

    void reference()
    {
        list.clear();
        SpriteBatchRenderer& batch = *list.get_renderer<SpriteBatchRenderer>();
        for (const node::Sprite* sprite : sprites)
            batch.add_sprite(sprite->get_sprite_model());
        list.flush_renderers(&services.hardware);
    }

    Services services;
    node::Root root{Atom("root")};
    node::CameraParallel* camera = nullptr;
    std::vector<node::Sprite*> sprites;
    RenderList list;
};

// Seconds per call of the step, measured for at least 0.2 s in rounds of
// `round` calls (so reading the clock costs nothing against a short step).
double SecondsPerCall(const std::function<void()>& step, int round = 1)
{
    long long calls = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        for (int i = 0; i < round; ++i)
            step();
        calls += round;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < bench_support::TimingSeconds(0.2));
    return elapsed.count() / static_cast<double>(calls);
}

void BM_SpriteWalk(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    WalkScene scene(count);
    scene.walk(); // geometry built, batches and buffers made
    scene.walk();
    if (scene.list.entries.empty())
        state.SkipWithError("the sprites were not drawn");
    const double reference = SecondsPerCall([&] { scene.reference(); });
    const long long before = bench::Allocations();
    scene.walk();
    const long long allocations = bench::Allocations() - before;
    for (auto _ : state) {
        scene.walk();
        benchmark::DoNotOptimize(scene.list.entries.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_sprite"] = benchmark::Counter(
        static_cast<double>(count) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["reference_ns_per_sprite"] = reference / count * 1e9;
    state.counters["x_reference"] = benchmark::Counter(
        reference, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_SpriteWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

struct RebuildScene {
    RebuildScene()
    {
        plain.set_image(String("sprites/marks100"));
        tiled.set_image(String("sprites/marks100"));
        tiled.Size.Set(vexo::math::Vector2<int>(250, 100));
        many.set_image(String("sprites/marks100"));
        many.Size.Set(vexo::math::Vector2<int>(1600, 1000));
        simple.set_image(String("sprites/marks100"));
        pie.set_image(String("sprites/marks100"));
        pie.StartAngle.Set(1.5707964f);
        pie.FinalAngle.Set(0.0f);
        struct NoProvider : vexo::xml::Provider {
            bool ParseObject(vexo::xml::Object&) override { return false; }
        } provider;
        patch.OnAttribute(provider, "Info", "sprites/patch.xml");
        patch.Size.Set(vexo::math::Vector2<int>(132, 48));
    }

    Services services;
    node::Sprite plain{Atom(), nullptr};
    node::TiledSprite tiled{Atom(), nullptr};
    node::TiledSprite many{Atom(), nullptr};
    node::SimpleSprite simple{Atom(), nullptr};
    node::Pie pie{Atom(), nullptr};
    node::NinePatchSprite patch{Atom(), nullptr};
};

void Rebuild(benchmark::State& state, node::Sprite& (*pick)(RebuildScene&), const char* check)
{
    RebuildScene scene;
    node::Sprite& sprite = pick(scene);
    vexo::lib3d::hard::Hardware* hardware = &scene.services.hardware;
    const double reference = SecondsPerCall([&] { scene.plain.rebuild_geometry(hardware); }, 1000);
    for (auto _ : state)
        sprite.rebuild_geometry(hardware);
    state.counters["ns"] =
        benchmark::Counter(1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["plain_ns"] = reference * 1e9;
    state.counters["x_plain"] =
        benchmark::Counter(reference, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(check);
}

void BM_RebuildTiled3(benchmark::State& state)
{
    Rebuild(state, [](RebuildScene& s) -> node::Sprite& { return s.tiled; }, "3 tiles");
}
void BM_RebuildTiled160(benchmark::State& state)
{
    Rebuild(state, [](RebuildScene& s) -> node::Sprite& { return s.many; }, "160 tiles");
}
void BM_RebuildNinePatch(benchmark::State& state)
{
    Rebuild(state, [](RebuildScene& s) -> node::Sprite& { return s.patch; }, "12 quads");
}
void BM_RebuildPie(benchmark::State& state)
{
    Rebuild(state, [](RebuildScene& s) -> node::Sprite& { return s.pie; }, "6 vertices");
}
void BM_RebuildSimple(benchmark::State& state)
{
    Rebuild(state, [](RebuildScene& s) -> node::Sprite& { return s.simple; }, "1 quad");
}
void BM_RebuildPlain(benchmark::State& state)
{
    Rebuild(state, [](RebuildScene& s) -> node::Sprite& { return s.plain; }, "the reference itself");
}
BENCHMARK(BM_RebuildTiled3)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RebuildTiled160)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RebuildNinePatch)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RebuildPie)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RebuildSimple)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RebuildPlain)->Unit(benchmark::kNanosecond);

} // namespace
