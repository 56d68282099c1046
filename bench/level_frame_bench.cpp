// The processor's part of one frame of a running level, on a memory
// hardware whose textures load (so sprites and links really batch):
//
// - BM_LevelFrame: 120 settled candies with their links: Level::Update, then
//   the field camera's walk of the field into a render list and the list's
//   renderer flush (sprite batches and the links renderer), against the same
//   frame of a level without shapes, measured in the same run. Counters:
//   "us_per_frame" (goal: at most 4000), "reference_us_per_frame",
//   "x_reference", "links".
// - BM_IdleRefreshFrame: the same frame plus what the idle timer does when
//   it looks for a move (every shape's group refreshed), against the plain
//   frame of the same level. Counters as above.
// - BM_LinksAgainstSprites/N: N links (100, 1,000, 8,192) added to and
//   flushed by the links renderer, against the same quads through the sprite
//   batch renderer. Counters: "ns_per_link", "ns_per_sprite", "x_sprites".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/level_text.h"
#include "bench/support/smoke.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Level/LinkNode.h"
#include "sources/Game/Level/LinkRegistry.h"
#include "sources/Game/Level/LinksRenderer.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Services/SizeManager.h"
#include "tests/support/data_package.h"
#include "tests/support/level_site.h"
#include "tests/support/memory_hardware.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/hard/texture_generation.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"
#include "vexo/time.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 1.0f / 60;

// A texture whose pixels live in memory: pictures load into it.
class LoadableTexture : public vexo::lib3d::hard::Texture {
public:
    LoadableTexture(int levels, vexo::pictureformat::Format format, int width, int height)
        : Texture(levels, format, width, height)
    {
        set_level_count(1);
        m_pitch = get_storage_width() * 4;
        m_bytes.assign(static_cast<std::size_t>(m_pitch) * static_cast<std::size_t>(get_storage_height()), 0);
    }
    bool is_loaded() override { return m_loaded; }
    bool bind(vexo::lib3d::hard::Shader*, int, bool, bool) override { return true; }
    void* lock(int level, int& pitch) override
    {
        if (level != 0)
            return nullptr;
        pitch = m_pitch;
        return m_bytes.data();
    }
    void unlock(int) override
    {
        m_loaded = true;
        vexo::lib3d::hard::bump_texture_generation();
    }
    void load(const void*, std::size_t, int) override {}
    void load_region(const void*, int, int, int, int, int) override {}
    void clear(int) override {}
    void clear_region(int, int, int, int, int) override {}

private:
    int m_pitch = 0;
    std::vector<unsigned char> m_bytes;
    bool m_loaded = false;
};

class Hardware : public memory_hardware::MemoryHardware {
public:
    std::unique_ptr<vexo::lib3d::hard::Texture> create_texture(int levels, vexo::pictureformat::Format, int width,
                                                               int height) override
    {
        return std::make_unique<LoadableTexture>(levels, vexo::pictureformat::BGRA, width, height);
    }
};

// The services with one memory hardware whose textures load.
struct Services {
    Services()
        : resources([] {
              return test_support::DataPackage();
          })
    {
        LinksRenderer::Register();
        memory_hardware::Manager::add_hardware(&hardware);
        LevelServices::Install(&quiet);
    }
    ~Services()
    {
        LevelServices::Install(nullptr);
        memory_hardware::Manager::remove_hardware(&hardware);
    }

    vexo::lib3d::Creator scene;
    vexo::resource::Manager::Creator resources;
    leveltest::QuietServices quiet;
    Hardware hardware;
};

// A started level of that many candies, settled for five seconds, its
// pictures loaded.
struct Stage {
    Stage(Services& services, int candies)
        : hardware(services.hardware), site(SizeManager::Instance().cameraWidth, SizeManager::Instance().cameraHeight)
    {
        // The heads-up display the level drives; the field holds the shapes alone.
        site.LoadGameScreenLayer("Default");
        // The candies in rows on the floor of a field mapped one to one.
        level = leveltest::PlaceLevel(bench_support::FieldLevelText(bench_support::FloorRows(candies)), site);
        leveltest::StartLevel(*level, site);
        for (int frame = 0; frame < 300; ++frame) {
            vexo::animation::AnimationManager::Instance().Update(kStep);
            level->Update(kStep);
        }
        for (int frame = 0; frame < 1000; ++frame) {
            vexo::lib3d::material::precache_step(vexo::GetTicks(), 0.05);
            Draw();
            if (!vexo::lib3d::material::has_pending_precache())
                break;
        }
    }
    ~Stage() { level.reset(); }

    // The field camera's walk and the renderers' flush.
    void Draw()
    {
        list.clear();
        site.Camera("GameFieldCamera")->render(&hardware, list, site.Layer("GameField"));
        list.flush_renderers(&hardware);
    }
    void Frame()
    {
        level->Update(kStep);
        Draw();
    }

    Hardware& hardware;
    leveltest::LevelSite site;
    std::unique_ptr<Level> level;
    vexo::lib3d::hard::RenderList list;
};

template <class F>
double SecondsPerCall(F&& call)
{
    long long calls = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        call();
        ++calls;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < bench_support::TimingSeconds(0.5));
    return elapsed.count() / static_cast<double>(calls);
}

void SetFrameCounters(benchmark::State& state, double reference)
{
    state.counters["us_per_frame"] =
        benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["reference_us_per_frame"] = reference * 1e6;
    state.counters["x_reference"] =
        benchmark::Counter(reference, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LevelFrame(benchmark::State& state)
{
    Services services;
    double reference = 0;
    {
        Stage empty(services, 0);
        reference = SecondsPerCall([&] { empty.Frame(); });
    }
    Stage stage(services, 120);
    for (auto _ : state)
        stage.Frame();
    if (stage.level->GetShapes().size() != 120)
        state.SkipWithError("candies left the field while settling");
    const auto* links = stage.list.get_renderer<LinksRenderer>();
    if (!links || links->GetRecordCount() == 0)
        state.SkipWithError("no link was drawn");
    state.counters["links"] = static_cast<double>(stage.level->GetLinks().GetLinks().size());
    state.counters["models"] = static_cast<double>(stage.list.entries.size());
    SetFrameCounters(state, reference);
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

void BM_IdleRefreshFrame(benchmark::State& state)
{
    Services services;
    Stage stage(services, 120);
    const double reference = SecondsPerCall([&] { stage.Frame(); });
    for (auto _ : state) {
        // What the idle timer does when it looks for a move: every group anew.
        for (const auto& shape : stage.level->GetShapes())
            shape->RefreshGroup();
        stage.Frame();
    }
    SetFrameCounters(state, reference);
}
BENCHMARK(BM_IdleRefreshFrame)->Unit(benchmark::kMicrosecond);

// N link quads of one picture, placed and turned across the field.
struct Quads {
    explicit Quads(int count, vexo::lib3d::hard::TextureBase* texture)
        : models(static_cast<std::size_t>(count)), records(static_cast<std::size_t>(count))
    {
        for (int i = 0; i < count; ++i) {
            vexo::lib3d::hard::SpriteModel& s = models[static_cast<std::size_t>(i)];
            s.corners[0] = {-32.5f, -8};
            s.corners[1] = {-32.5f, 8};
            s.corners[2] = {32.5f, 8};
            s.corners[3] = {32.5f, -8};
            s.uvs.uv[0] = {0, 1};
            s.uvs.uv[1] = {0, 0};
            s.uvs.uv[2] = {1, 0};
            s.uvs.uv[3] = {1, 1};
            const float angle = static_cast<float>(i) * 0.01f;
            s.transform = vexo::math::Affine2D(std::cos(angle), -std::sin(angle), static_cast<float>(i % 100) * 9,
                                               std::sin(angle), std::cos(angle), static_cast<float>(i / 100) * 9);
            s.textures.assign(1, vexo::lib3d::hard::TextureSlot{texture, false, true});
            s.depth = 11;
            LinkRecord& r = records[static_cast<std::size_t>(i)];
            r.quad = &s;
            r.colors = colors;
            r.globalZ = 11;
        }
    }
    std::vector<vexo::lib3d::hard::SpriteModel> models;
    std::vector<LinkRecord> records;
    std::uint32_t colors[2] = {0xFF1DFF10u, 0xFFFFFF0Fu};
};

void BM_LinksAgainstSprites(benchmark::State& state)
{
    memory_hardware::Setup setup;
    memory_hardware::MemoryTexture texture;
    const Quads quads(static_cast<int>(state.range(0)), &texture);
    LinksRenderer links;
    vexo::lib3d::hard::SpriteBatchRenderer sprites;
    vexo::lib3d::hard::RenderList list;
    const double spriteSeconds = SecondsPerCall([&] {
        list.entries.clear();
        sprites.clear();
        for (const auto& model : quads.models)
            sprites.add_sprite(model);
        sprites.flush(&setup.hardware, list);
    });
    for (auto _ : state) {
        list.entries.clear();
        links.clear();
        for (const LinkRecord& record : quads.records)
            links.Add(&record);
        links.flush(&setup.hardware, list);
    }
    const double n = static_cast<double>(state.range(0));
    state.counters["models"] = static_cast<double>(list.entries.size());
    state.counters["ns_per_link"] =
        benchmark::Counter(n * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["ns_per_sprite"] = spriteSeconds / n * 1e9;
    state.counters["x_sprites"] =
        benchmark::Counter(spriteSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LinksAgainstSprites)->Arg(100)->Arg(1000)->Arg(8192)->Unit(benchmark::kMicrosecond);

} // namespace
