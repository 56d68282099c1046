// Whole frames drawn by the Direct3D 9 hardware (our layer over OpenGL; under
// Xvfb this is Mesa's software renderer): N sprites of one atlas texture go
// through the render list's sprite batch, are sorted and drawn, the frame is
// presented. Needs a display (DISPLAY); without one the benchmarks are skipped.
//
// Counters: "ns_per_sprite" (whole frame time / N), "draws" per frame, and
// "x_empty_frame": the frame time against an empty frame (start, clear,
// present) measured in the same run. BM_UnbatchedFrame draws 1,000 sprites
// at 1,000 different depths, so that each is a draw call of its own, for
// comparison with BM_Frame/1000.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/test_hooks.h"
#include "tests/support/render_support.h"
#include "vexo/lib3d/hard/creator.h"
#include "vexo/lib3d/hard/directx8/creator.h"
#include "vexo/lib3d/hard/directx8/frame_render.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/renderer.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/hard/texture.h"
#include "vexo/lib3d/node/projection.h"

namespace {

using namespace vexo::lib3d::hard;
using Clock = std::chrono::steady_clock;
constexpr int kWidth = 512;
constexpr int kHeight = 384;

// One window and started hardware for the whole run, with the rendering
// service's renderer kinds.
struct Device {
    Device()
    {
        if (!window.ok)
            return;
        hardware = window.hardware;
        // A 64 x 64 atlas of 16 x 16 frames.
        atlas = hardware->create_texture(1, vexo::pictureformat::BGRA, 64, 64);
        int pitch = 0;
        auto* bits = static_cast<unsigned char*>(atlas->lock(0, pitch));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const std::uint32_t v = 0xFF000000u | static_cast<std::uint32_t>(x * 4) << 16 |
                                        static_cast<std::uint32_t>(y * 4) << 8 | 0x80u;
                std::memcpy(bits + y * pitch + x * 4, &v, 4);
            }
        atlas->unlock(0);
    }

    vexo::lib3d::hard::Creator renderers;
    render_support::Device window{kWidth, kHeight};
    directx8::Hardware* hardware = nullptr;
    std::unique_ptr<Texture> atlas;
};

Device& GetDevice()
{
    static Device* device = new Device; // kept to the end of the process
    return *device;
}

std::vector<SpriteModel> MakeSprites(Device& device, int count, bool distinctDepths)
{
    std::vector<SpriteModel> sprites(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        SpriteModel& s = sprites[static_cast<std::size_t>(i)];
        s.corners[0] = {-4, -4};
        s.corners[1] = {-4, 4};
        s.corners[2] = {4, 4};
        s.corners[3] = {4, -4};
        const float u = static_cast<float>(i % 4) * 0.25f;
        const float v = static_cast<float>((i / 4) % 4) * 0.25f;
        s.uvs.uv[0] = {u, v};
        s.uvs.uv[1] = {u, v + 0.25f};
        s.uvs.uv[2] = {u + 0.25f, v + 0.25f};
        s.uvs.uv[3] = {u + 0.25f, v};
        const float angle = static_cast<float>(i) * 0.37f;
        s.transform = vexo::math::Affine2D(std::cos(angle), -std::sin(angle), static_cast<float>((i * 37) % kWidth),
                                           std::sin(angle), std::cos(angle), static_cast<float>((i * 53) % kHeight));
        s.textures.push_back(TextureSlot{device.atlas.get(), false, true});
        s.depth = distinctDepths ? static_cast<float>(i) * 0.01f : 0.0f;
    }
    return sprites;
}

void Camera(RenderList& list)
{
    list.clear();
    list.projection = vexo::lib3d::node::OrthoProjection(0, kWidth, 0, kHeight, -100, 100);
    list.viewport_left = -1;
    list.viewport_right = 1;
    list.viewport_top = 1;
    list.viewport_bottom = -1;
}

// One frame; answers the draw calls of the list (the frame pacing's own
// small draw in start_frame not counted).
unsigned long Frame(Device& device, RenderList& list, const std::vector<SpriteModel>& sprites)
{
    if (!device.hardware->start_frame())
        return 0;
    IDirect3DDevice9* d3d = device.hardware->get_device();
    platform::d3d9_test::ResetDrawCallCount(d3d);
    Camera(list);
    SpriteBatchRenderer& renderer = *list.get_renderer<SpriteBatchRenderer>();
    for (const SpriteModel& s : sprites)
        renderer.add_sprite(s);
    directx8::draw_render_list(*device.hardware, list, device.hardware);
    const unsigned long draws = platform::d3d9_test::GetDrawCallCount(d3d);
    device.hardware->end_frame();
    return draws;
}

double EmptyFrameSeconds(Device& device, RenderList& list)
{
    static const double seconds = [&] {
        const std::vector<SpriteModel> none;
        Frame(device, list, none);
        int frames = 0;
        const auto start = Clock::now();
        std::chrono::duration<double> elapsed{};
        do {
            Frame(device, list, none);
            ++frames;
            elapsed = Clock::now() - start;
        } while (elapsed.count() < 0.3);
        return elapsed.count() / frames;
    }();
    return seconds;
}

void Run(benchmark::State& state, bool distinctDepths)
{
    Device& device = GetDevice();
    if (!device.hardware) {
        state.SkipWithError("no display or no rendering hardware");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    RenderList list;
    const double empty = EmptyFrameSeconds(device, list);
    const std::vector<SpriteModel> sprites = MakeSprites(device, count, distinctDepths);
    Frame(device, list, sprites);
    unsigned long draws = 0;
    for (auto _ : state)
        draws = Frame(device, list, sprites);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["draws"] = static_cast<double>(draws);
    state.counters["ns_per_sprite"] = benchmark::Counter(
        static_cast<double>(count) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["empty_frame_us"] = empty * 1e6;
    state.counters["x_empty_frame"] =
        benchmark::Counter(empty, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Frame(benchmark::State& state)
{
    Run(state, false);
}
BENCHMARK(BM_Frame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnbatchedFrame(benchmark::State& state)
{
    Run(state, true);
}
BENCHMARK(BM_UnbatchedFrame)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
