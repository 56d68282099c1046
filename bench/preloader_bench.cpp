// Preloader::Create over the data package the build made (every preloaded
// atlas, picture, font and the particle file, through the game's resource
// layout) against the same frames and fonts made in a plain loop over the
// same services. Counter "ratio" = Create time / plain time, measured in the
// same run; "cold_ms" = the process's first Create, before anything was
// loaded (goal: ratio <= 1.1, cold under 1.5 s). Textures are made on a
// memory hardware, so the figures are reading, decoding and font rendering.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "sources/Game/Services/Preloader.h"
#include "tests/support/data_package.h"
#include "tests/support/texture_test_support.h"
#include "vexo/filesystem/string.h"
#include "vexo/font/generic_font.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/mp/creator.h"
#include "vexo/mp/particle_system.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Services : public virtual vexo::lib3d::Creator, public virtual mp::Creator {
    Services()
        : vexo::resource::Manager::Creator([] {
              return test_support::GameResources();
          })
    {}
};

// The same holdings made one after another, as code without the preloader
// would make them.
struct PlainHoldings {
    std::vector<std::unique_ptr<vexo::lib3d::material::TextureFrame>> frames;
    std::vector<std::unique_ptr<vexo::font::GenericFont>> fonts;
};

void MakePlain(PlainHoldings& holdings)
{
    using vexo::lib3d::material::TextureFrame;
    for (const std::string& name : Preloader::AtlasNames()) {
        const bool atlas = name.size() > 6 && name.compare(name.size() - 6, 6, ".atlas") == 0;
        auto frame = atlas ? std::make_unique<TextureFrame>(vexo::filesystem::String(name), 0)
                           : std::make_unique<TextureFrame>(vexo::filesystem::String(name), false);
        frame->load();
        holdings.frames.push_back(std::move(frame));
    }
    for (const auto* list : {&Preloader::SymbolDictionaryNames(), &Preloader::FontNames()})
        for (const std::string& name : *list)
            holdings.fonts.push_back(
                std::make_unique<vexo::font::GenericFont>(vexo::font::GenericFontName(vexo::filesystem::String(name))));
    mp::ParticleSystem::instance()->load_file(Preloader::kParticleFile);
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void BM_PreloaderCreate(benchmark::State& state)
{
    Services services;
    // Pictures are read and their textures made only with a rendering
    // hardware; memory textures leave the work of reading and decoding.
    texture_test::TextureHardware hardware;
    vexo::lib3d::hard::Manager::add_hardware(&hardware);
    // Cold: the first load of everything in this process.
    mp::ParticleSystem::create("data/game/");
    const auto c0 = Clock::now();
    Preloader::Create();
    const double cold = Seconds(c0, Clock::now());
    Preloader::Destroy();

    double plain = 0, preloader = 0;
    for (auto _ : state) {
        // Each side starts with nothing held and a fresh particle system.
        mp::ParticleSystem::create("data/game/");
        {
            PlainHoldings holdings;
            const auto t0 = Clock::now();
            MakePlain(holdings);
            plain += Seconds(t0, Clock::now());
            benchmark::DoNotOptimize(holdings.frames.data());
        }
        mp::ParticleSystem::create("data/game/");
        const auto t1 = Clock::now();
        Preloader::Create();
        preloader += Seconds(t1, Clock::now());
        benchmark::DoNotOptimize(Preloader::Get());
        Preloader::Destroy();
    }
    mp::ParticleSystem::destroy();
    vexo::lib3d::hard::Manager::remove_hardware(&hardware);
    state.counters["ratio"] = preloader / plain;
    state.counters["plain_ms"] = plain * 1000 / double(state.iterations());
    state.counters["create_ms"] = preloader * 1000 / double(state.iterations());
    state.counters["cold_ms"] = cold * 1000;
}

BENCHMARK(BM_PreloaderCreate)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
