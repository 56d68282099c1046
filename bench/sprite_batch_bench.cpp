// Sprite batching plus vertex writing on the processor, for 1,000, 10,000 and
// 100,000 sprites of one atlas texture: each frame the sprites are handed to
// the render list's batch renderer, which groups them, transforms their
// corners and writes six vertices per sprite into the batch's vertex buffer
// (a memory buffer here, so only processor work is measured).
//
// Counters: "ns_per_sprite" (goal: under 100), and "x_reference": the time
// per sprite against a plain loop that writes the same vertices from
// untransformed corners without any batching, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "tests/support/memory_hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/material/material.h"

namespace {

using namespace vexo::lib3d::hard;
using Clock = std::chrono::steady_clock;

struct Scene {
    explicit Scene(int count)
    {
        list = std::make_unique<RenderList>();
        sprites.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            SpriteModel& s = sprites[static_cast<std::size_t>(i)];
            const float x = static_cast<float>(i % 100) * 8.0f;
            const float y = static_cast<float>(i / 100) * 8.0f;
            s.corners[0] = {-4, -4};
            s.corners[1] = {-4, 4};
            s.corners[2] = {4, 4};
            s.corners[3] = {4, -4};
            // A frame of the atlas per sprite (coordinates vary, the texture does not).
            const float u = static_cast<float>(i % 16) / 16.0f;
            s.uvs.uv[0] = {u, 0};
            s.uvs.uv[1] = {u, 0.0625f};
            s.uvs.uv[2] = {u + 0.0625f, 0.0625f};
            s.uvs.uv[3] = {u + 0.0625f, 0};
            const float angle = static_cast<float>(i) * 0.01f;
            s.transform = vexo::math::Affine2D(std::cos(angle), -std::sin(angle), x, std::sin(angle),
                                               std::cos(angle), y);
            s.textures.push_back(TextureSlot{&atlas, false, true});
        }
    }

    void frame()
    {
        list->clear();
        SpriteBatchRenderer& renderer = *list->get_renderer<SpriteBatchRenderer>();
        for (const SpriteModel& s : sprites)
            renderer.add_sprite(s);
        list->flush_renderers(&setup.hardware);
    }

    memory_hardware::Setup setup;
    memory_hardware::MemoryTexture atlas;
    std::unique_ptr<RenderList> list;
    std::vector<SpriteModel> sprites;
};

// The reference: six vertices per sprite straight from its corners.
void WriteVertices(const std::vector<SpriteModel>& sprites, std::vector<float>& out)
{
    static constexpr int kOrder[6] = {0, 1, 2, 3, 0, 2};
    float* p = out.data();
    for (const SpriteModel& s : sprites) {
        for (const int c : kOrder) {
            p[0] = s.corners[c].x;
            p[1] = s.corners[c].y;
            p[2] = 0.0f;
            p[3] = s.uvs.uv[c].x;
            p[4] = s.uvs.uv[c].y;
            p += 5;
        }
    }
    benchmark::DoNotOptimize(out.data());
}

// Seconds per sprite of the reference for this count, measured once per run.
double ReferenceSecondsPerSprite(const Scene& scene)
{
    std::vector<float> out(scene.sprites.size() * 30);
    WriteVertices(scene.sprites, out);
    long long sprites = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        WriteVertices(scene.sprites, out);
        sprites += static_cast<long long>(scene.sprites.size());
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.2);
    return elapsed.count() / static_cast<double>(sprites);
}

void BM_BatchAndWriteSprites(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Scene scene(count);
    scene.frame(); // the batch and its buffer exist from here on
    const double reference = ReferenceSecondsPerSprite(scene);
    for (auto _ : state) {
        scene.frame();
        benchmark::DoNotOptimize(scene.list->entries.data());
    }
    if (scene.list->entries.size() != 1)
        state.SkipWithError("the sprites did not merge into one draw");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_sprite"] =
        benchmark::Counter(static_cast<double>(count) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
    state.counters["reference_ns_per_sprite"] = reference * 1e9;
    state.counters["x_reference"] = benchmark::Counter(
        static_cast<double>(count) * reference, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_BatchAndWriteSprites)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
