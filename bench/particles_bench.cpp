// Particles per frame, for 1,000, 10,000 and 50,000 living particles: every
// emitter updated by 1/60 s (births, deaths, motion under acceleration,
// spin), drawn through its atlas into the render list's particle renderer
// (one 68-byte quad per particle, batches of up to 2,000) and the frame's
// quads written as vertices into the renderer's vertex buffer (a memory
// buffer here, so only processor work is measured). Emitters hold at most
// 10,000 particles each, so 50,000 are five emitters; they are full before
// timing starts and stay full (as many born as die).
//
// Reference, in the same run: the sprite batcher taking as many quads of one
// texture (grouping, corner transforms, six vertices a quad).
//
// Counters: "ns_per_particle" (goal: under 100), "reference_ns_per_quad",
// "x_reference", "allocations_per_frame" (goal: the same for every count, 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "platform/magic/mp.h"
#include "tests/support/particle_support.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/mp/particle_system.h"
#include "vexo/mp/renderer.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace platform::magic;

constexpr int kPerEmitter = 10000;
constexpr double kFrameMs = 1000.0 / 60.0;

struct Scene {
    explicit Scene(int particles)
    {
        mp::ParticleSystem::create("");
        PtcFile file;
        file.pictures.push_back(particle_support::Picture("dot", particle_support::SolidPng(16, 16, 0xFFFFFFFFu)));
        const int emitters = (particles + kPerEmitter - 1) / kPerEmitter;
        for (int i = 0; i < emitters; ++i) {
            const int count = std::min(kPerEmitter, particles - i * kPerEmitter);
            PtcEmitter e = particle_support::StillEmitter("e" + std::to_string(i));
            e.duration_ms = 10000;
            e.max_particles = static_cast<std::uint32_t>(count);
            e.life_ms = 2000;
            e.rate = static_cast<float>(count); // twice what stays alive: the pool stays full
            e.speed = 50;
            e.speed_variation = 20;
            e.spread = 360;
            e.acceleration_y = 20;
            e.spin = 90;
            e.spin_variation = 45;
            e.sizes = {{0, 8}, {1, 2}};
            e.colours = {{0, 1, 1, 0.5f, 1}, {1, 1, 0.2f, 0.1f, 0}};
            file.emitters.push_back(e);
        }
        const auto bytes = particle_support::Write(file);
        MP_Manager& manager = MP_Manager::GetInstance();
        manager.LoadAllEmittersFromFileInMemory(bytes.data(), bytes.size());
        for (HM_EMITTER id = manager.GetFirstEmitter(); id; id = manager.GetNextEmitter(id))
            if (manager.GetEmitter(id)->IsTemplate())
                templates.push_back(id);
        for (HM_EMITTER id : templates) {
            MP_Emitter* e = manager.GetEmitter(manager.DuplicateEmitter(id));
            e->SetPosition(MP_POSITION{400, -300, 0});
            Magic_SetLoopMode(e->GetEmitter(), 1); // as a node with "Loop" does
            e->SetState(MAGIC_STATE_UPDATE);
            playing.push_back(e);
        }
        mp::ParticleSystem::instance()->update_atlases();
        for (double t = 0; t < 2500; t += kFrameMs)
            for (MP_Emitter* e : playing)
                e->Update(kFrameMs);
        list = std::make_unique<vexo::lib3d::hard::RenderList>();
        frame();
    }
    ~Scene()
    {
        list.reset();
        mp::ParticleSystem::destroy();
    }

    void frame()
    {
        list->clear();
        mp::Renderer& renderer = *list->get_renderer<mp::Renderer>();
        for (MP_Emitter* e : playing) {
            e->Update(kFrameMs);
            renderer.begin_emitter(e, &setup.hardware, list.get(), vexo::Color(1, 1, 1, 1));
        }
        list->flush_renderers(&setup.hardware);
    }
    int living() const
    {
        int n = 0;
        for (const MP_Emitter* e : playing)
            n += e->GetParticleCount();
        return n;
    }

    particle_support::Setup setup;
    std::vector<HM_EMITTER> templates;
    std::vector<MP_Emitter*> playing;
    std::unique_ptr<vexo::lib3d::hard::RenderList> list;
};

// The sprite batcher taking `count` quads of one texture, a frame at a time.
struct Sprites {
    explicit Sprites(int count)
    {
        sprites.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            vexo::lib3d::hard::SpriteModel& s = sprites[static_cast<std::size_t>(i)];
            s.corners[0] = {-4, -4};
            s.corners[1] = {-4, 4};
            s.corners[2] = {4, 4};
            s.corners[3] = {4, -4};
            s.uvs.uv[2] = {1, 1};
            const float angle = static_cast<float>(i) * 0.01f;
            s.transform = vexo::math::Affine2D(std::cos(angle), -std::sin(angle), static_cast<float>(i % 100) * 8,
                                               std::sin(angle), std::cos(angle), static_cast<float>(i / 100));
            s.textures.push_back(vexo::lib3d::hard::TextureSlot{&texture, false, true});
        }
    }
    void frame(vexo::lib3d::hard::Hardware* hardware)
    {
        list.clear();
        auto& renderer = *list.get_renderer<vexo::lib3d::hard::SpriteBatchRenderer>();
        for (const auto& s : sprites)
            renderer.add_sprite(s);
        list.flush_renderers(hardware);
    }
    memory_hardware::MemoryTexture texture;
    std::vector<vexo::lib3d::hard::SpriteModel> sprites;
    vexo::lib3d::hard::RenderList list;
};

double ReferenceSecondsPerQuad(int count, vexo::lib3d::hard::Hardware* hardware)
{
    Sprites sprites(count);
    sprites.frame(hardware);
    long long quads = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        sprites.frame(hardware);
        quads += count;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.2);
    return elapsed.count() / static_cast<double>(quads);
}

void BM_UpdateDrawAndWriteParticles(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Scene scene(count);
    const double reference = ReferenceSecondsPerQuad(count, &scene.setup.hardware);
    if (scene.living() != count)
        state.SkipWithError("the emitters are not full");
    scene.frame();
    const long long before = bench::Allocations();
    long long frames = 0;
    for (auto _ : state) {
        scene.frame();
        ++frames;
        benchmark::DoNotOptimize(scene.list->entries.data());
    }
    const long long allocations = bench::Allocations() - before;
    if (scene.list->get_renderer<mp::Renderer>()->get_quad_count() < count * 99 / 100)
        state.SkipWithError("the particles were not all drawn");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_particle"] = benchmark::Counter(
        static_cast<double>(count) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["reference_ns_per_quad"] = reference * 1e9;
    state.counters["x_reference"] =
        benchmark::Counter(static_cast<double>(count) * reference,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0.0;
    state.counters["batches"] = static_cast<double>(scene.list->entries.size());
}
BENCHMARK(BM_UpdateDrawAndWriteParticles)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

} // namespace
