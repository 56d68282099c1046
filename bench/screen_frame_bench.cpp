// A frame of a screen built from a screen file (4 layers of 500 turned
// sprites each, every layer drawn by its own camera) with a window of 100
// sprites open over it, drawn through the screen and its panels, against the
// same five render lists filled by the cameras and drawn by hand, on the
// Direct3D 9 hardware (our layer over OpenGL; under Xvfb Mesa's software
// renderer). Each frame: every camera's walk, every list sorted and drawn,
// the frame presented; nothing is read back. Needs a display (DISPLAY);
// without one the benchmarks are skipped.
//
// Counter of BM_ScreenFrame: "x_by_hand", its frame time against the
// hand-made frame's, measured in the same run in alternating rounds (the
// median of 15 rounds of ten frames each; goal: at most 1.05).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/smoke.h"
#include "game/src/layer.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/windows/window_base.h"
#include "tests/support/scene_painter.h"
#include "tests/support/tree_paths.h"
#include "tests/support/xml_test_support.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/time.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 512;
constexpr int kHeight = 384;
constexpr int kLayers = 4;
constexpr int kSpritesPerLayer = 500;
constexpr int kWindowSprites = 100;

// A scene of `count` turned sprites of the marks picture spread over the
// window, shifted by `seed` so that the layers differ.
std::string SpriteScene(int count, int seed)
{
    std::string scene = "<Scene>";
    for (int i = 0; i < count; ++i) {
        const int x = (i * 37 + seed * 11) % kWidth - kWidth / 2;
        const int y = (i * 53 + seed * 7) % kHeight - kHeight / 2;
        scene += "<Sprite Src=\"sprites/marks\" Position=\"" + std::to_string(x) + " " + std::to_string(y) +
                 "\" Rotation=\"" + std::to_string(0.37 * i) + "\"/>";
    }
    return scene + "</Scene>";
}

class Window : public game::windows::WindowBase {
public:
    Window() : WindowBase(vexo::Atom("Popup")) {}
    void OnOpen() override {}
    void OnClose() override {}
};

struct Frames {
    Frames()
    {
        if (!painter.error().empty())
            return;
        hardware = painter.hardware();
        // Screen, camera, window and layer files in memory; pictures from the
        // drawing tests' folder.
        std::string layers;
        for (int i = 0; i < kLayers; ++i) {
            const std::string name = "layer" + std::to_string(i) + ".scene";
            files->files[name] = SpriteScene(kSpritesPerLayer, i);
            layers += "<Layer Name=\"L" + std::to_string(i) + "\" Scene=\"" + name + "\" Camera=\"C" +
                      std::to_string(i) + "\"/>";
        }
        std::string cameras = "<Resource Path=\"default.camera\"/>";
        for (int i = 0; i < kLayers; ++i)
            cameras += "<Resource Path=\"default.camera\" Name=\"C" + std::to_string(i) + "\"/>";
        files->files["default.camera"] =
            "<Camera><CameraParallel Width=\"512\" Height=\"384\" NearPlane=\"-10\" FarPlane=\"10\"/></Camera>";
        files->files["window.scene"] = SpriteScene(kWindowSprites, 9);
        files->files["window.controls"] = "<Controls/>";
        files->files["bench.screen"] = "<Screen><Scene><Cameras>" + cameras + "</Cameras><Layers>" + layers +
                                       "</Layers></Scene><Controls/><Windows><ExternalWindow Name=\"Popup\" "
                                       "Scene=\"window.scene\" Controls=\"window.controls\"/></Windows></Screen>";

        root = std::make_unique<game::Root>();
        screen = game::ScreenReferenceDefinition::CreateScreen(*root, "bench.screen", false);
        screen->ShowWindow(std::make_shared<Window>(), true);

        // The same content for the hand-made frame: each file in a root of its own.
        camera.Width.Set(static_cast<float>(kWidth));
        camera.Height.Set(static_cast<float>(kHeight));
        camera.NearPlane.Set(-10.0);
        camera.FarPlane.Set(10.0);
        for (int i = 0; i <= kLayers; ++i) {
            auto handRoot = std::make_unique<vexo::lib3d::node::Root>(vexo::Atom());
            handRoot->set_visibility_root(true);
            handRoot->set_size(vexo::math::Vector2<float>(kWidth, kHeight));
            const std::string name = i < kLayers ? "layer" + std::to_string(i) + ".scene" : "window.scene";
            if (!vexo::lib3d::node::ReadScene(*handRoot, vexo::filesystem::String(name)))
                return;
            handRoots.push_back(std::move(handRoot));
            lists.push_back(std::make_unique<vexo::lib3d::hard::RenderList>());
        }

        for (int i = 0; i < 1000 && vexo::lib3d::material::has_pending_precache(); ++i)
            vexo::lib3d::material::precache_step(vexo::GetTicks(), 0.05);
        // Started (laid out), input delay over, the window appeared.
        screen->Activate();
        for (int i = 0; i < 4; ++i)
            screen->Update(0.1f);
        for (auto& handRoot : handRoots)
            handRoot->ensure_layout();
        ok = true;
    }

    bool ScreenFrame()
    {
        if (!hardware->start_frame())
            return false;
        screen->Render(*hardware);
        hardware->end_frame();
        return true;
    }

    bool HandFrame()
    {
        if (!hardware->start_frame())
            return false;
        for (std::size_t i = 0; i < lists.size(); ++i) {
            camera.render(hardware, *lists[i], handRoots[i].get());
            lists[i]->clear_flag = i == 0;
        }
        for (auto& list : lists) {
            hardware->render(*list, hardware);
            list->clear();
        }
        hardware->end_frame();
        return true;
    }

    // The screen frame's time against the hand-made frame's: rounds of ten
    // frames of each, one after the other, so that both see the same load
    // on the machine; the median of the rounds' ratios.
    double MeasureRatio()
    {
        std::vector<double> ratios;
        for (int round = 0, rounds = bench_support::Rounds(15); round < rounds; ++round) {
            const auto t0 = Clock::now();
            for (int i = 0; i < 10; ++i)
                HandFrame();
            const auto t1 = Clock::now();
            for (int i = 0; i < 10; ++i)
                ScreenFrame();
            const auto t2 = Clock::now();
            ratios.push_back(std::chrono::duration<double>(t2 - t1).count() /
                             std::chrono::duration<double>(t1 - t0).count());
        }
        std::sort(ratios.begin(), ratios.end());
        return ratios[ratios.size() / 2];
    }

    xmltest::MemoryProvider* files = new xmltest::MemoryProvider; // owned by the resource service
    scene_painter::ScenePainter painter{
        kWidth, kHeight, [this] {
            return vexo::resource::PriorityProvider::Create(
                std::unique_ptr<vexo::resource::ResourceProvider>(files),
                scene_painter::FolderResources(std::string(test_support::TestDataFolder()) + "/scenes/draw"));
        }};
    render_support::Hardware* hardware = nullptr;
    std::unique_ptr<game::Root> root;
    std::unique_ptr<game::BaseScreen> screen;
    vexo::lib3d::node::CameraParallel camera{vexo::Atom("Camera"), nullptr};
    std::vector<std::unique_ptr<vexo::lib3d::node::Root>> handRoots;
    std::vector<std::unique_ptr<vexo::lib3d::hard::RenderList>> lists;
    bool ok = false;
};

Frames& GetFrames()
{
    static Frames* frames = new Frames; // kept to the end of the process
    return *frames;
}

void BM_HandFrame(benchmark::State& state)
{
    Frames& frames = GetFrames();
    if (!frames.ok) {
        state.SkipWithError("no display or no rendering hardware");
        return;
    }
    for (auto _ : state)
        frames.HandFrame();
}
BENCHMARK(BM_HandFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ScreenFrame(benchmark::State& state)
{
    Frames& frames = GetFrames();
    if (!frames.ok) {
        state.SkipWithError("no display or no rendering hardware");
        return;
    }
    for (auto _ : state)
        frames.ScreenFrame();
    state.counters["x_by_hand"] = frames.MeasureRatio();
}
BENCHMARK(BM_ScreenFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
