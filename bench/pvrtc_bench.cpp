// PVRTC decompression speed on a 1024 x 1024 picture, in megapixels per
// second, and as a ratio against a plain row conversion (RGBA to BGRA) of the
// same pixel count measured in the same run ("x_reference": how many times
// slower the decompression is than that copy-like conversion).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "vexo/pictureformat/decompressor_pvr.h"
#include "vexo/pictureformat/format.h"
#include "vexo/pictureformat/pvrtc.h"

namespace {

using namespace vexo::pictureformat;
using Clock = std::chrono::steady_clock;

constexpr int kSize = 1024;
constexpr double kMegapixels = double(kSize) * kSize / 1e6;

// Blocks of pseudo-random bits: every mode and colour kind occurs.
std::vector<std::uint8_t> RandomBlocks(bool two_bit)
{
    std::vector<std::uint8_t> data(pvrtc_data_size(two_bit, kSize, kSize));
    std::uint32_t state = 12345;
    for (auto& byte : data) {
        state = state * 1103515245u + 12345u;
        byte = std::uint8_t(state >> 24);
    }
    return data;
}

void ConvertPicture(const std::vector<std::uint8_t>& source, std::vector<std::uint8_t>& target)
{
    const std::size_t row = std::size_t(kSize) * 4;
    for (int y = 0; y < kSize; ++y)
        ConvertRow(RGBA, BGRA, source.data() + row * y, target.data() + row * y, kSize);
}

// Megapixels per second of the reference conversion, measured once per run.
double ReferenceMegapixelsPerSecond()
{
    static const double rate = [] {
        std::vector<std::uint8_t> source(std::size_t(kSize) * kSize * 4, 7), target(source.size());
        ConvertPicture(source, target);  // warm up
        int pictures = 0;
        const auto start = Clock::now();
        std::chrono::duration<double> elapsed{};
        do {
            ConvertPicture(source, target);
            benchmark::DoNotOptimize(target.data());
            ++pictures;
            elapsed = Clock::now() - start;
        } while (elapsed.count() < 0.5);
        return pictures * kMegapixels / elapsed.count();
    }();
    return rate;
}

// Sets the speed counters of a benchmark that handled one 1024 x 1024
// picture per iteration in `seconds` of wall time.
void Report(benchmark::State& state, double seconds)
{
    const double rate = double(state.iterations()) * kMegapixels / seconds;
    const double reference = ReferenceMegapixelsPerSecond();
    state.counters["Mpix/s"] = rate;
    state.counters["ref_Mpix/s"] = reference;
    state.counters["x_reference"] = reference / rate;
}

void BM_Reference_ConvertRow_1024(benchmark::State& state)
{
    std::vector<std::uint8_t> source(std::size_t(kSize) * kSize * 4, 7), target(source.size());
    const auto start = Clock::now();
    for (auto _ : state) {
        ConvertPicture(source, target);
        benchmark::DoNotOptimize(target.data());
    }
    Report(state, std::chrono::duration<double>(Clock::now() - start).count());
}

void DecodeBenchmark(benchmark::State& state, bool two_bit)
{
    const std::vector<std::uint8_t> data = RandomBlocks(two_bit);
    std::vector<std::uint8_t> pixels(std::size_t(kSize) * kSize * 4);
    ReferenceMegapixelsPerSecond();  // measured before the timed loop
    const auto start = Clock::now();
    for (auto _ : state) {
        decode_pvrtc(data.data(), data.size(), two_bit, kSize, kSize, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    Report(state, std::chrono::duration<double>(Clock::now() - start).count());
}

void BM_Pvrtc4_Decode_1024(benchmark::State& state)
{
    DecodeBenchmark(state, false);
}

void BM_Pvrtc2_Decode_1024(benchmark::State& state)
{
    DecodeBenchmark(state, true);
}

// The whole decoder: header, decompression and every row converted to 16 bits.
void BM_Pvrtc4_FileToR5G6B5_1024(benchmark::State& state)
{
    const std::vector<std::uint8_t> blocks = RandomBlocks(false);
    std::vector<std::uint8_t> file(52, 0);
    const std::uint32_t fields[] = {0x03525650, 0, 3, 0, 0, 0, kSize, kSize, 1, 1, 1, 1, 0};
    for (int i = 0; i < 13; ++i)
        for (int b = 0; b < 4; ++b)
            file[4 * i + b] = std::uint8_t(fields[i] >> (8 * b));
    file.insert(file.end(), blocks.begin(), blocks.end());
    std::vector<std::uint8_t> row(std::size_t(kSize) * 2);
    ReferenceMegapixelsPerSecond();
    const auto start = Clock::now();
    for (auto _ : state) {
        DecompressorPVR picture(file.data(), file.size());
        picture.reset(R5G6B5, 0);
        for (int y = 0; y < kSize; ++y)
            picture.unpack_row(row.data());
        benchmark::DoNotOptimize(row.data());
    }
    Report(state, std::chrono::duration<double>(Clock::now() - start).count());
}

} // namespace

BENCHMARK(BM_Reference_ConvertRow_1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pvrtc4_Decode_1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pvrtc2_Decode_1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pvrtc4_FileToR5G6B5_1024)->Unit(benchmark::kMillisecond);
