// Decoding a Layer III file held in memory, start to end: our decoder,
// libmpg123's portable C decoder ("generic") and libmpg123's default (the
// fastest its build offers for this processor, with vector code). The file
// is a test fixture repeated to about 15 s: 44.1 kHz joint stereo at lame's
// -V 2 (around 170 kbit/s) and, for short blocks, a file of transients.
//
// Counters: "x_realtime", seconds of audio decoded per second, and on our
// decoder "x_generic", its time against libmpg123 generic's for the same
// file measured in the same run (goal: at most 1.0).
#include <benchmark/benchmark.h>

#include <mpg123.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/tree_paths.h"
#include "vexo/noise/mp3/decoder.h"
#include "vexo/resource/resource.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

const char* const kFiles[] = {"m1_44100_vbr.mp3", "m1_44100_transients.mp3"};

const Bytes& Input(int index)
{
    static std::map<int, Bytes> cache;
    Bytes& bytes = cache[index];
    if (bytes.empty()) {
        std::ifstream in(std::string(test_support::TestDataFolder()) + "/mp3/" + kFiles[index], std::ios::binary);
        const Bytes one((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Every fixture starts with a frame that needs no earlier main data,
        // so copies can follow each other.
        for (int i = 0; i < 10; ++i)
            bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

// Sample frames decoded by ours.
long DecodeOurs(const Bytes& bytes)
{
    vexo::noise::mp3::Decoder decoder(std::make_unique<vexo::resource::Memory>(bytes.data(), bytes.size()));
    long frames = 0;
    for (int n; (n = decoder.read(4608)) > 0;) {
        benchmark::DoNotOptimize(decoder.data());
        frames += n;
    }
    return frames + 1105;  // with the frames skipped at the start, like the others
}

struct Memory {
    const Bytes* bytes;
    std::size_t position = 0;
};

mpg123_ssize_t ReadMemory(void* handle, void* buffer, size_t count)
{
    auto* m = static_cast<Memory*>(handle);
    const std::size_t n = std::min(count, m->bytes->size() - m->position);
    std::memcpy(buffer, m->bytes->data() + m->position, n);
    m->position += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t SeekMemory(void*, off_t, int)
{
    return -1;
}

// Sample frames decoded by libmpg123 with the given decoder (null: its
// default); the name of the decoder it used goes to `used`.
long DecodeMpg123(const Bytes& bytes, const char* which, int rate, std::string* used = nullptr)
{
    int error = 0;
    mpg123_handle* handle = mpg123_new(which, &error);
    if (!handle)
        return -1;
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(handle);
    mpg123_format(handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    Memory memory{&bytes};
    mpg123_replace_reader_handle(handle, ReadMemory, SeekMemory, nullptr);
    long frames = 0;
    if (mpg123_open_handle(handle, &memory) == MPG123_OK) {
        static thread_local std::vector<unsigned char> buffer(4608 * 4);
        int channels = 2;
        for (;;) {
            size_t done = 0;
            const int result = mpg123_read(handle, buffer.data(), buffer.size(), &done);
            if (result == MPG123_NEW_FORMAT) {
                long r = 0;
                int encoding = 0;
                mpg123_getformat(handle, &r, &channels, &encoding);
            }
            benchmark::DoNotOptimize(buffer.data());
            frames += static_cast<long>(done) / (2 * channels);
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
                break;
        }
        if (used)
            *used = mpg123_current_decoder(handle);
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return frames;
}

// Seconds libmpg123 generic takes for the file, measured once per run.
double GenericSeconds(const Bytes& bytes)
{
    DecodeMpg123(bytes, "generic", 44100);
    int runs = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        DecodeMpg123(bytes, "generic", 44100);
        ++runs;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.5);
    return elapsed.count() / runs;
}

void Report(benchmark::State& state, long frames)
{
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Ours(benchmark::State& state)
{
    const Bytes& bytes = Input(static_cast<int>(state.range(0)));
    const double generic = GenericSeconds(bytes);
    long frames = 0;
    for (auto _ : state)
        frames = DecodeOurs(bytes);
    Report(state, frames);
    state.counters["x_generic"] =
        benchmark::Counter(generic, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(kFiles[state.range(0)]);
}

void BM_Mpg123Generic(benchmark::State& state)
{
    const Bytes& bytes = Input(static_cast<int>(state.range(0)));
    long frames = 0;
    for (auto _ : state)
        frames = DecodeMpg123(bytes, "generic", 44100);
    if (frames <= 0)
        state.SkipWithError("libmpg123 has no generic decoder");
    Report(state, frames);
    state.SetLabel(kFiles[state.range(0)]);
}

void BM_Mpg123Default(benchmark::State& state)
{
    const Bytes& bytes = Input(static_cast<int>(state.range(0)));
    long frames = 0;
    std::string used;
    for (auto _ : state)
        frames = DecodeMpg123(bytes, nullptr, 44100, &used);
    Report(state, frames);
    state.SetLabel(std::string(kFiles[state.range(0)]) + ", " + used);
}

BENCHMARK(BM_Ours)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mpg123Generic)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mpg123Default)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

} // namespace
