// Whole frames of N static sprites in a 1024 x 768 window (under Xvfb this is
// Mesa's software renderer), against a plain OpenGL 3.3 program measured in
// the same run. Needs a display (DISPLAY); without one the benchmark is
// skipped.
//
// Reference: no engine. N textured 32 x 32 quads from one 64 x 64 picture,
// one vertex-buffer upload and one draw per frame, blended as the engine
// blends sprites (source alpha, one minus source alpha) and sampled as it
// samples an unturned, unscaled sprite (nearest texel, no mipmaps), then the
// window is swapped.
// Engine: the same sprites as Sprite nodes (the 64 x 64 picture at Size
// 32 x 32) under a Root with a CameraParallel, drawn by the camera through
// the Direct3D 9 layer and the rendering hardware, then presented.
//
// BM_SpriteFrame/N, N = 1,000, 10,000 and 30,000; the time is the engine's
// frame. Counters: "ms_reference" and "ms_engine" (median frames of the two,
// drawn in turns), "x_reference" (the engine's against the reference's;
// goal: at most 1.1), "x_reference_uncached" (the same, measured in a second
// round, with the Direct3D layer's record of OpenGL's state switched off:
// every state and uniform set at every draw) and "draws" (the engine's draw
// calls per frame).
#include <benchmark/benchmark.h>

#include <GL/glcorearb.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/plain_gl.h"
#include "bench/support/smoke.h"
#include "platform/d3d9/test_hooks.h"
#include "tests/support/particle_support.h"
#include "tests/support/scene_painter.h"
#include "tests/support/temp_folder.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kPicture = 64;
constexpr int kQuad = 32;

bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// The picture: opaque in its middle, fading to transparent at its rim, so
// that blending has work to do.
std::vector<std::uint32_t> PicturePixels()
{
    std::vector<std::uint32_t> argb(kPicture * kPicture);
    for (int y = 0; y < kPicture; ++y)
        for (int x = 0; x < kPicture; ++x) {
            const int rim = std::min(std::min(x, kPicture - 1 - x), std::min(y, kPicture - 1 - y));
            const std::uint32_t alpha = rim >= 8 ? 255u : static_cast<std::uint32_t>(rim * 32);
            argb[static_cast<std::size_t>(y * kPicture + x)] =
                alpha << 24 | static_cast<std::uint32_t>(x * 4) << 16 | static_cast<std::uint32_t>(y * 4) << 8 | 0x80u;
        }
    return argb;
}

// Sprite i's centre in window pixels, y upwards (as the camera sees the
// world); the same places in both programs.
void Centre(int i, float& x, float& y)
{
    x = static_cast<float>((i * 37) % (kWidth - kQuad) + kQuad / 2);
    y = static_cast<float>((i * 53) % (kHeight - kQuad) + kQuad / 2);
}

// Seconds per frame of each of two programs, frames taken in turns (so that
// a change of the machine's load falls on both) for at least 1 s and at
// least 7 pairs: the median of each.
template <class A, class B>
std::pair<double, double> PairedSecondsPerFrame(A first, B second)
{
    first(); // buffers sized, programs made
    second();
    std::vector<double> a;
    std::vector<double> b;
    const auto start = Clock::now();
    const std::size_t pairs = static_cast<std::size_t>(bench_support::Rounds(7));
    const double seconds = bench_support::TimingSeconds(1.0);
    while (a.size() < pairs || std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        const auto t0 = Clock::now();
        first();
        const auto t1 = Clock::now();
        second();
        const auto t2 = Clock::now();
        a.push_back(std::chrono::duration<double>(t1 - t0).count());
        b.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return {median(a), median(b)};
}

// ---- The reference: a plain OpenGL 3.3 program ----

class RawGl {
public:
    RawGl()
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        m_window = bench_support::OpenCoreWindow("reference", 0, 0, kWidth, kHeight);
        if (!m_window)
            return;
        m_context = bench_support::CreateCoreContext(m_window);
        if (!m_context)
            return;
        SDL_GL_MakeCurrent(m_window, m_context);
        SDL_GL_SetSwapInterval(0);
        m_ok = m_gl.load() && make_program() && make_texture();
        if (m_ok)
            bench_support::MakeVertexArray(m_gl, 20, {{0, 3, GL_FLOAT, GL_FALSE, 0}, {1, 2, GL_FLOAT, GL_FALSE, 12}},
                                           kWidth, kHeight);
    }

    ~RawGl()
    {
        if (m_context)
            SDL_GL_DeleteContext(m_context);
        if (m_window)
            SDL_DestroyWindow(m_window);
    }

    bool ok() const { return m_ok; }

    // The vertices of count quads, written once per frame as a game's
    // sprite loop would.
    void set_count(int count) { m_count = count; }

    void frame()
    {
        SDL_GL_MakeCurrent(m_window, m_context);
        m_vertices.resize(static_cast<std::size_t>(m_count) * 30);
        float* out = m_vertices.data();
        static constexpr float kU[6] = {0, 0, 1, 1, 0, 1};
        static constexpr float kV[6] = {1, 0, 0, 1, 1, 0};
        static constexpr float kX[6] = {-1, -1, 1, 1, -1, 1};
        static constexpr float kY[6] = {-1, 1, 1, -1, -1, 1};
        for (int i = 0; i < m_count; ++i) {
            float x = 0;
            float y = 0;
            Centre(i, x, y);
            for (int c = 0; c < 6; ++c) {
                out[0] = x + kX[c] * (kQuad / 2);
                out[1] = y + kY[c] * (kQuad / 2);
                out[2] = 0.0f;
                out[3] = kU[c];
                out[4] = kV[c];
                out += 5;
            }
        }
        m_gl.clearColor(0, 0, 0, 1);
        m_gl.clear(GL_COLOR_BUFFER_BIT);
        m_gl.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(float)), m_vertices.data(),
                        GL_STREAM_DRAW);
        m_gl.drawArrays(GL_TRIANGLES, 0, m_count * 6);
        SDL_GL_SwapWindow(m_window);
    }

private:
    bool make_program()
    {
        return bench_support::BuildWindowProgram(
                   m_gl, bench_support::MakeWindowShaders(3, bench_support::Tint::Uniform), kWidth, kHeight) != 0;
    }

    bool make_texture()
    {
        const std::vector<std::uint32_t> argb = PicturePixels();
        return bench_support::MakePictureTexture(m_gl, kPicture, kPicture, argb.data(), GL_NEAREST) != 0;
    }

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    bool m_ok = false;
    int m_count = 0;
    std::vector<float> m_vertices;
    bench_support::PlainGl m_gl;
};

// ---- The engine: sprite nodes through the scene graph ----

// The window, the services and the started hardware, with the picture in a
// folder of its own. The frame is the engine's own loop by hand: start the
// frame, let the root's camera walk the tree into a render list, draw the
// list, present.
class EngineSprites {
public:
    EngineSprites()
        : m_picture_written(write_picture()),
          m_painter(kWidth, kHeight, [this] { return scene_painter::FolderResources(m_folder.path().string()); })
    {
        if (!m_painter.error().empty())
            return;
        const auto& hardwares = vexo::lib3d::hard::directx8::Creator::get_hardwares();
        m_hardware = hardwares.empty() ? nullptr : hardwares.front();
        m_root.set_size(vexo::math::Vector2<float>(kWidth, kHeight));
        m_camera = new vexo::lib3d::node::CameraParallel(vexo::Atom("camera"), &m_root);
        m_camera->Width.Set(kWidth);
        m_camera->Height.Set(kHeight);
        m_camera->NearPlane.Set(-100);
        m_camera->FarPlane.Set(100);
        m_camera->Position.Set(vexo::math::Vector2<float>(kWidth / 2.0f, kHeight / 2.0f));
    }

    bool ok() const { return m_picture_written && m_hardware; }

    // Makes sprites until there are count of them, and shows exactly count.
    void set_count(int count)
    {
        while (static_cast<int>(m_sprites.size()) < count) {
            auto* sprite = new vexo::lib3d::node::Sprite(vexo::Atom(), &m_root);
            sprite->set_image(vexo::filesystem::String("picture"));
            sprite->Size.Set(vexo::math::Vector2<int>(kQuad, kQuad));
            float x = 0;
            float y = 0;
            Centre(static_cast<int>(m_sprites.size()), x, y);
            sprite->Position.Set(vexo::math::Vector2<float>(x, y));
            m_sprites.push_back(sprite);
        }
        for (std::size_t i = 0; i < m_sprites.size(); ++i)
            m_sprites[i]->Visibility.Set(static_cast<int>(i) < count);
        m_painter.draw(m_root); // until the picture is loaded
    }

    // One frame; answers its draw calls.
    unsigned long frame()
    {
        if (!m_hardware->start_frame())
            return 0;
        IDirect3DDevice9* device = m_hardware->get_device();
        platform::d3d9_test::ResetDrawCallCount(device);
        m_list.clear();
        m_list.clear_color = vexo::Color(0, 0, 0, 1);
        m_camera->render(m_hardware, m_list, nullptr);
        m_hardware->render(m_list, m_hardware);
        const unsigned long draws = platform::d3d9_test::GetDrawCallCount(device);
        m_hardware->end_frame();
        return draws;
    }

private:
    bool write_picture()
    {
        const particle_support::Bytes png = particle_support::EncodePng(kPicture, kPicture, PicturePixels());
        m_folder.Write("picture.png", std::string(png.begin(), png.end()));
        return true;
    }

    vexo_test::TempFolder m_folder;
    bool m_picture_written;
    scene_painter::ScenePainter m_painter;
    render_support::Hardware* m_hardware = nullptr;
    vexo::lib3d::node::Root m_root{vexo::Atom("root")};
    vexo::lib3d::node::CameraParallel* m_camera = nullptr;
    std::vector<vexo::lib3d::node::Sprite*> m_sprites;
    vexo::lib3d::hard::RenderList m_list;
};

struct Programs {
    RawGl reference;
    EngineSprites engine;
};

// Made at the first use and kept to the end of the process (the windows
// and the hardware outlive every benchmark).
Programs* GetPrograms()
{
    static Programs* programs = HasDisplay() ? new Programs : nullptr;
    return programs;
}

void BM_SpriteFrame(benchmark::State& state)
{
    Programs* programs = GetPrograms();
    if (!programs || !programs->reference.ok() || !programs->engine.ok()) {
        state.SkipWithError("no display, or no OpenGL 3.3 or rendering hardware");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    programs->reference.set_count(count);
    programs->engine.set_count(count);
    const auto [reference, engine] =
        PairedSecondsPerFrame([&] { programs->reference.frame(); }, [&] { programs->engine.frame(); });
    const auto [referenceAgain, uncached] = PairedSecondsPerFrame([&] { programs->reference.frame(); },
                                                                  [&] {
                                                                      platform::d3d9_test::SetStateCacheEnabled(false);
                                                                      programs->engine.frame();
                                                                      platform::d3d9_test::SetStateCacheEnabled(true);
                                                                  });
    unsigned long draws = 0;
    for (auto _ : state)
        draws = programs->engine.frame();
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["draws"] = static_cast<double>(draws);
    state.counters["ms_reference"] = reference * 1e3;
    state.counters["ms_engine"] = engine * 1e3;
    state.counters["x_reference"] = engine / reference;
    state.counters["x_reference_uncached"] = uncached / referenceAgain;
}
BENCHMARK(BM_SpriteFrame)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
