// Text on the processor side, on a memory rendering hardware that keeps
// textures (so only processor work is measured):
//
// BM_SymbolAtlasTexts: a frame of 200 symbol-atlas text nodes of 10 glyphs
// each (2,000 glyph quads) walked into a render list and flushed through the
// sprite batcher, against 2,000 plain sprite models of one texture handed to
// the same batcher in the same run. Counters: "ns_per_quad" and
// "x_reference" (goal: at most 1.3).
//
// BM_StaticTrueTypeFrame: a frame of 200 static TrueType text nodes against
// a frame of 200 sprite models, in the same run. Counters: "x_reference",
// and "textures_made" and "quads_rebuilt" over the timed frames (goal: 0:
// a static frame renders no texture and writes no quad).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/quillet_support.h"
#include "tests/support/texture_test_support.h"
#include "tests/support/xml_test_support.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/node/render_walk.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/lib3d/node/text/true_type_text.h"

namespace {

using namespace vexo::lib3d;
using Clock = std::chrono::steady_clock;

struct Services : public virtual vexo::lib3d::Creator {
    explicit Services(xmltest::MemoryProvider& files)
        : vexo::resource::Manager::Creator([&files] {
              auto resources = std::make_unique<vexo::resource::PriorityProvider>();
              resources->AddUnowned(files);
              return resources;
          })
    {}
};

struct World {
    World()
    {
        const auto bytes = quillet_test::FontBytes("DejaVuSans.ttf");
        files.files["DejaVuSans.ttf"] = std::string(bytes->begin(), bytes->end());
        files.files["score.font"] = "<TrueTypeFont Face=\"DejaVuSans.ttf\" Size=\"18\" Outline=\"false\"/>";
        files.files["score.symdict"] =
            "<SymbolAtlas><Font Name=\"score.font\"/><Dictionary Value=\"0123456789:\"/></SymbolAtlas>";
        files.files["title.font"] = "<TrueTypeFont Face=\"DejaVuSans.ttf\" Size=\"16\"/>";
        hard::Manager::add_hardware(&hardware);
        root = std::make_unique<node::Node>(vexo::Atom("root"), nullptr);
    }
    ~World()
    {
        root.reset();
        hard::Manager::remove_hardware(&hardware);
    }

    node::Text& add_text(const char* font, const std::wstring& text, int i)
    {
        auto* t = new node::Text(vexo::Atom("t"), root.get());
        t->set_font(vexo::filesystem::String(font));
        t->set_text(text, false);
        t->Position.Set(vexo::math::Vector2<float>(float(i % 20) * 40.0f, float(i / 20) * 30.0f));
        return *t;
    }

    void frame()
    {
        list.clear();
        node::render_subtree(&hardware, list, *root);
        list.flush_renderers(&hardware);
    }

    xmltest::MemoryProvider files;
    Services services{files};
    texture_test::TextureHardware hardware;
    std::unique_ptr<node::Node> root;
    hard::RenderList list;
};

// count sprite models of one texture, each frame handed to the batcher and flushed.
struct Sprites {
    explicit Sprites(int count, hard::Hardware& hardware) : hardware(hardware)
    {
        models.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            hard::SpriteModel& s = models[static_cast<std::size_t>(i)];
            s.corners[0] = {0, 0};
            s.corners[1] = {0, 12};
            s.corners[2] = {10, 12};
            s.corners[3] = {10, 0};
            s.uvs.uv[0] = {0, 1};
            s.uvs.uv[1] = {0, 0};
            s.uvs.uv[2] = {1, 0};
            s.uvs.uv[3] = {1, 1};
            s.transform = vexo::math::Affine2D(1, 0, float(i % 100) * 8.0f, 0, 1, float(i / 100) * 8.0f);
            s.textures.push_back(hard::TextureSlot{&texture, false, true});
        }
    }
    void frame()
    {
        list.clear();
        auto& batch = *list.get_renderer<hard::SpriteBatchRenderer>();
        for (const hard::SpriteModel& s : models)
            batch.add_sprite(s);
        list.flush_renderers(&hardware);
    }
    hard::Hardware& hardware;
    memory_hardware::MemoryTexture texture;
    std::vector<hard::SpriteModel> models;
    hard::RenderList list;
};

// Seconds per frame of f, measured for 0.2 seconds after one warm-up frame.
template <class F>
double SecondsPerFrame(F&& f)
{
    f();
    long long frames = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        f();
        ++frames;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.2);
    return elapsed.count() / static_cast<double>(frames);
}

void BM_SymbolAtlasTexts(benchmark::State& state)
{
    World world;
    for (int i = 0; i < 200; ++i)
        world.add_text("score.symdict", L"0123:56789", i);
    world.frame();
    Sprites sprites(2000, world.hardware);
    const double reference = SecondsPerFrame([&] { sprites.frame(); });
    for (auto _ : state) {
        world.frame();
        benchmark::DoNotOptimize(world.list.entries.data());
    }
    state.counters["ns_per_quad"] =
        benchmark::Counter(2000 * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["reference_ns_per_quad"] = reference / 2000 * 1e9;
    state.counters["x_reference"] =
        benchmark::Counter(reference, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SymbolAtlasTexts)->Unit(benchmark::kMicrosecond);

void BM_StaticTrueTypeFrame(benchmark::State& state)
{
    World world;
    std::vector<node::text::TrueTypeTextImpl*> impls;
    for (int i = 0; i < 200; ++i)
        impls.push_back(static_cast<node::text::TrueTypeTextImpl*>(
            world.add_text("title.font", L"Score " + std::to_wstring(i), i).get_impl()));
    world.frame();
    auto rendered = [&] {
        int count = 0;
        for (auto* impl : impls)
            count += impl->get_render_count();
        return count;
    };
    const int textures_before = world.hardware.created;
    const int renders_before = rendered();
    Sprites sprites(200, world.hardware);
    const double reference = SecondsPerFrame([&] { sprites.frame(); });
    for (auto _ : state) {
        world.frame();
        benchmark::DoNotOptimize(world.list.entries.data());
    }
    if (world.list.entries.size() != 200)
        state.SkipWithError("not every text drew");
    state.counters["textures_made"] = world.hardware.created - textures_before;
    state.counters["quads_rebuilt"] = rendered() - renders_before;
    state.counters["reference_us_per_frame"] = reference * 1e6;
    state.counters["x_reference"] =
        benchmark::Counter(reference, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StaticTrueTypeFrame)->Unit(benchmark::kMicrosecond);

} // namespace
