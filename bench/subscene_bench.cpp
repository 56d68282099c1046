// A frame of 100 sprites drawn through a 256 x 256 SubScene (the sprites
// drawn into its render target by its own camera, the target drawn as one
// quad) against the same frame with the sprites drawn straight into the
// back buffer, on the Direct3D 9 hardware (our layer over OpenGL; under Xvfb
// Mesa's software renderer). Each frame: the camera's walk, the list sorted
// and drawn, the frame presented; nothing is read back. Needs a display
// (DISPLAY); without one the benchmarks are skipped.
//
// Counter of BM_SubSceneFrame: "x_direct", its frame time against the direct
// frame's, measured in the same run (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "tests/support/scene_painter.h"
#include "tests/support/tree_paths.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/sub_scene.h"
#include "vexo/time.h"

namespace {

using Clock = std::chrono::steady_clock;
using vexo::Atom;
using Vec2 = vexo::math::Vector2<float>;

constexpr int kSize = 256;
constexpr int kSprites = 100;

// 100 turned sprites of the 32 x 32 marks picture spread over the square,
// as children of the parent, offset by (dx, dy).
void AddSprites(vexo::lib3d::node::Node& parent, float dx, float dy)
{
    for (int i = 0; i < kSprites; ++i) {
        auto* sprite = new vexo::lib3d::node::Sprite(Atom(), &parent);
        sprite->set_image(vexo::filesystem::String("sprites/marks"));
        sprite->Position.Set(
            Vec2(static_cast<float>((i * 37) % kSize) + dx, static_cast<float>((i * 53) % kSize) + dy));
        sprite->Rotation.Set(static_cast<float>(i) * 0.37f);
    }
}

// The window with its hardware and both scenes, kept for the whole run.
struct Scenes {
    Scenes()
    {
        if (!painter.error().empty())
            return;
        direct = painter.read("camera.scene");
        AddSprites(*direct, 0, 0);
        through = painter.read("camera.scene");
        auto* sub = new vexo::lib3d::node::SubScene(Atom("sub"), through.get());
        sub->set_size(kSize, kSize);
        sub->set_anchor(Vec2(0.5f, 0.5f));
        sub->Position.Set(Vec2(kSize / 2, kSize / 2));
        auto* camera = new vexo::lib3d::node::CameraParallel(Atom("inner"), sub);
        camera->Width.Set(kSize);
        camera->Height.Set(kSize);
        AddSprites(*sub, -kSize / 2, -kSize / 2);
        // Every picture loaded, both roots laid out.
        for (int i = 0; i < 1000 && vexo::lib3d::material::has_pending_precache(); ++i)
            vexo::lib3d::material::precache_step(vexo::GetTicks(), 0.05);
        painter.draw(*direct);
        painter.draw(*through);
        ok = true;
    }

    // One frame through the root's first camera; false when it did not start.
    bool frame(vexo::lib3d::node::Root& root)
    {
        render_support::Hardware& hardware = *painter.hardware();
        if (!hardware.start_frame())
            return false;
        list.clear();
        list.clear_color = vexo::Color(0, 0, 0, 1);
        root.get_cameras().front()->render(&hardware, list, nullptr);
        hardware.render(list, &hardware);
        hardware.end_frame();
        return true;
    }

    // Seconds per frame over at least 0.3 seconds.
    double seconds_per_frame(vexo::lib3d::node::Root& root)
    {
        int frames = 0;
        const auto start = Clock::now();
        std::chrono::duration<double> elapsed{};
        do {
            frame(root);
            ++frames;
            elapsed = Clock::now() - start;
        } while (elapsed.count() < 0.3);
        return elapsed.count() / frames;
    }

    scene_painter::ScenePainter painter{
        kSize, kSize, [] { return scene_painter::FolderResources(std::string(test_support::TestDataFolder()) + "/scenes/draw"); }};
    std::unique_ptr<vexo::lib3d::node::Root> direct;
    std::unique_ptr<vexo::lib3d::node::Root> through;
    vexo::lib3d::hard::RenderList list;
    bool ok = false;
};

Scenes& GetScenes()
{
    static Scenes* scenes = new Scenes; // kept to the end of the process
    return *scenes;
}

double DirectSeconds()
{
    static const double seconds = GetScenes().seconds_per_frame(*GetScenes().direct);
    return seconds;
}

void Run(benchmark::State& state, bool throughSubScene)
{
    Scenes& scenes = GetScenes();
    if (!scenes.ok) {
        state.SkipWithError("no display or no rendering hardware");
        return;
    }
    const double direct = DirectSeconds();
    vexo::lib3d::node::Root& root = throughSubScene ? *scenes.through : *scenes.direct;
    for (auto _ : state)
        scenes.frame(root);
    if (throughSubScene)
        state.counters["x_direct"] =
            benchmark::Counter(direct, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DirectFrame(benchmark::State& state)
{
    Run(state, false);
}
BENCHMARK(BM_DirectFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SubSceneFrame(benchmark::State& state)
{
    Run(state, true);
}
BENCHMARK(BM_SubSceneFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
