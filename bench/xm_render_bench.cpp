// Rendering a 16-channel XM module for 60 s at 22050 Hz, 16-bit stereo:
// our module player against libxmp with linear interpolation, the same
// module from the same bytes. The module (written by the tests' module
// writer) keeps all 16 channels sounding: looped 8-bit and 16-bit samples,
// notes every few rows, vibrato, volume slides and arpeggios.
//
// Counters: "x_realtime", seconds of sound rendered per second, and on ours
// "x_libxmp", its time against libxmp's measured in the same run (goal: at
// most 1.0).
#include <benchmark/benchmark.h>

#include <xmp.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/xm_module_writer.h"
#include "vexo/noise/xm/module.h"
#include "vexo/noise/xm/player.h"
#include "vexo/noise/xm/reader.h"
#include "vexo/resource/resource.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 22050;
constexpr long kFrames = 60L * kRate;
constexpr int kBlock = 4096;

// 16 channels, four 64-row patterns played twice: 512 rows of 6 ticks at
// tempo 125, 61.4 s.
const std::string& ModuleBytes()
{
    static const std::string bytes = [] {
        xm_test::Module m;
        m.channels = 16;
        m.orders = {0, 1, 2, 3, 0, 1, 2, 3};
        for (int i = 0; i < 4; ++i) {
            xm_test::Sample s = xm_test::Sine(2048 + 512 * i, 32.0 + 8 * i, 12000, i % 2 == 0);
            if (i % 2 != 0)
                for (int& v : s.values)
                    v /= 128;
            s.loop_type = i == 3 ? 2 : 1;
            s.loop_start = 256;
            s.loop_length = static_cast<int>(s.values.size()) - 256;
            s.volume = 40;
            s.panning = 32 + 60 * i;
            m.instruments.push_back(xm_test::OneSampleInstrument("ins" + std::to_string(i), s));
        }
        for (int p = 0; p < 4; ++p) {
            xm_test::Pattern pattern;
            pattern.rows = 64;
            for (int ch = 0; ch < 16; ++ch)
                for (int row = (ch * 3) % 8; row < 64; row += 8 + ch % 4) {
                    xm_test::Cell cell{row, ch, 25 + (ch * 5 + row + p * 7) % 48, 1 + (ch + p) % 4};
                    const int effect = (row + ch) % 5;
                    if (effect == 1) {
                        cell.effect = 0x4;
                        cell.parameter = 0x46;
                    } else if (effect == 2) {
                        cell.effect = 0xA;
                        cell.parameter = 0x01;
                    } else if (effect == 3) {
                        cell.effect = 0x0;
                        cell.parameter = 0x37;
                    }
                    pattern.cells.push_back(cell);
                }
            m.patterns.push_back(pattern);
        }
        return xm_test::Write(m);
    }();
    return bytes;
}

long RenderOurs(const vexo::noise::xm::Module& module)
{
    vexo::noise::xm::Player player(module);
    static std::vector<std::int16_t> buffer(2 * kBlock);
    long frames = 0;
    while (frames < kFrames) {
        std::fill(buffer.begin(), buffer.end(), 0); // as the source hands the player a zeroed block
        const int n = player.render(buffer.data(), kBlock);
        benchmark::DoNotOptimize(buffer.data());
        if (n <= 0)
            break;
        frames += n;
    }
    return frames;
}

long RenderLibxmp(xmp_context context)
{
    static std::vector<std::int16_t> buffer(2 * kBlock);
    xmp_start_player(context, kRate, 0);
    xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    long frames = 0;
    while (frames < kFrames && xmp_play_buffer(context, buffer.data(), kBlock * 4, 1) == 0) {
        benchmark::DoNotOptimize(buffer.data());
        frames += kBlock;
    }
    xmp_end_player(context);
    return frames;
}

struct Libxmp {
    Libxmp() : context(xmp_create_context())
    {
        loaded =
            xmp_load_module_from_memory(context, ModuleBytes().data(), static_cast<long>(ModuleBytes().size())) == 0;
    }
    ~Libxmp()
    {
        if (loaded)
            xmp_release_module(context);
        xmp_free_context(context);
    }
    xmp_context context;
    bool loaded = false;
};

vexo::noise::xm::Module ReadModule()
{
    vexo::noise::xm::Module module;
    vexo::resource::Memory resource(ModuleBytes().data(), ModuleBytes().size());
    vexo::noise::xm::read_module(resource, module);
    return module;
}

// Seconds libxmp takes for the 60 s, measured once per run.
double LibxmpSeconds()
{
    Libxmp xmp;
    RenderLibxmp(xmp.context);
    int runs = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        RenderLibxmp(xmp.context);
        ++runs;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 1.0);
    return elapsed.count() / runs;
}

void Report(benchmark::State& state, long frames)
{
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(frames) / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Ours(benchmark::State& state)
{
    const vexo::noise::xm::Module module = ReadModule();
    if (!module.loaded) {
        state.SkipWithError("the module did not load");
        return;
    }
    const double libxmp = LibxmpSeconds();
    long frames = 0;
    for (auto _ : state)
        frames = RenderOurs(module);
    Report(state, frames);
    state.counters["x_libxmp"] =
        benchmark::Counter(libxmp, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond);

void BM_Libxmp(benchmark::State& state)
{
    Libxmp xmp;
    if (!xmp.loaded) {
        state.SkipWithError("libxmp did not load the module");
        return;
    }
    long frames = 0;
    for (auto _ : state)
        frames = RenderLibxmp(xmp.context);
    Report(state, frames);
}
BENCHMARK(BM_Libxmp)->Unit(benchmark::kMillisecond);

} // namespace
