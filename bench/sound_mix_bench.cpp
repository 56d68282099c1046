// Sound mixing on the DirectSound layer's virtual clock, and sample
// conversion.
//
// BM_MixSixteenVoices: 16 looping voices at eight different rates (mono and
// stereo, with volume and pan) resampled and mixed into 22050 Hz stereo.
// Counters: "x_realtime" (seconds of sound mixed per second), and
// "x_reference": the time against SDL_MixAudioFormat mixing the same 16
// voices already converted to 22050 Hz stereo, measured in the same run
// (goal: at most 3).
//
// BM_ConvertSamples: convert_samples taking the left channel of 16-bit
// stereo frames into 16-bit stereo frames, against a plain loop copying the
// same samples (goal: "x_reference" at most 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dsound/dsound.h"
#include "vexo/noise/convert.h"
#include "platform/dsound/test_hooks.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace hooks = platform::dsound_test;

constexpr std::size_t kChunk = 1024;  // frames mixed per call, about SDL's callback
constexpr int kVoices = 16;

struct Voices {
    Voices()
    {
        hooks::SetVirtualClock(true);
        DirectSoundCreate8(nullptr, &device, nullptr);
        device->SetCooperativeLevel(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(1)), DSSCL_PRIORITY);
        const int rates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};
        for (int v = 0; v < kVoices; ++v) {
            const int channels = v % 2 + 1;
            const int rate = rates[v % 8];
            WAVEFORMATEX f{WAVE_FORMAT_PCM, WORD(channels), DWORD(rate), DWORD(rate * channels * 2), WORD(channels * 2),
                           16, 0};
            const DWORD bytes = DWORD(rate) * f.nBlockAlign; // one second
            DSBUFFERDESC d{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY, bytes,
                           0, &f, {}};
            IDirectSoundBuffer* buffer = nullptr;
            device->CreateSoundBuffer(&d, &buffer, nullptr);
            void* p = nullptr;
            DWORD n = 0;
            buffer->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
            auto* s = static_cast<std::int16_t*>(p);
            for (DWORD i = 0; i < n / 2; ++i)
                s[i] = static_cast<std::int16_t>(4000.0 * std::sin(0.01 * i * (v + 1)));
            buffer->Unlock(p, n, nullptr, 0);
            buffer->SetVolume(-100 * v);
            buffer->SetPan(v % 3 == 0 ? 0 : (v % 3 == 1 ? -2000 : 2000));
            buffer->Play(0, 0, DSBPLAY_LOOPING);
            buffers.push_back(buffer);
            // The same voice as SDL would need it: already 22050 Hz stereo.
            std::vector<std::int16_t> converted(22050 * 2);
            for (std::size_t i = 0; i < converted.size(); ++i)
                converted[i] = static_cast<std::int16_t>(4000.0 * std::sin(0.013 * i * (v + 1)));
            prepared.push_back(std::move(converted));
        }
    }
    ~Voices()
    {
        for (IDirectSoundBuffer* b : buffers)
            b->Release();
        device->Release();
        hooks::SetVirtualClock(false);
    }

    IDirectSound8* device = nullptr;
    std::vector<IDirectSoundBuffer*> buffers;
    std::vector<std::vector<std::int16_t>> prepared;
};

// Seconds per chunk of SDL mixing the prepared voices.
double SdlSecondsPerChunk(const Voices& voices)
{
    std::vector<std::int16_t> out(kChunk * 2);
    std::size_t position = 0;
    long long chunks = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        std::memset(out.data(), 0, out.size() * 2);
        if (position + kChunk > 22050)
            position = 0;
        for (int v = 0; v < kVoices; ++v)
            hooks::MixWithSdl(reinterpret_cast<std::uint8_t*>(out.data()),
                              reinterpret_cast<const std::uint8_t*>(voices.prepared[v].data() + position * 2),
                              static_cast<std::uint32_t>(kChunk * 4), 100);
        benchmark::DoNotOptimize(out.data());
        position += kChunk;
        ++chunks;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.3);
    return elapsed.count() / static_cast<double>(chunks);
}

void BM_MixSixteenVoices(benchmark::State& state)
{
    Voices voices;
    const double reference = SdlSecondsPerChunk(voices);
    for (auto _ : state) {
        std::vector<std::int16_t> mix = hooks::Advance(kChunk);
        benchmark::DoNotOptimize(mix.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(kChunk) / 22050.0,
                                                      benchmark::Counter::kIsIterationInvariantRate);
    state.counters["reference_us_per_chunk"] = reference * 1e6;
    state.counters["x_reference"] = benchmark::Counter(
        reference, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixSixteenVoices)->Unit(benchmark::kMicrosecond);

constexpr int kSamples = 1 << 20;

// The reference: the same strided 16-bit copy as a plain loop.
void PlainCopy(const std::uint8_t* src, std::uint8_t* dst, int count)
{
    for (int i = 0; i < count; ++i)
        std::memcpy(dst + 4 * i, src + 4 * i, 2);
}

void BM_ConvertSamples(benchmark::State& state)
{
    std::vector<std::uint8_t> src(kSamples * 4), dst(kSamples * 4);
    for (std::size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<std::uint8_t>(i * 7);
    PlainCopy(src.data(), dst.data(), kSamples);
    long long rounds = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        PlainCopy(src.data(), dst.data(), kSamples);
        benchmark::DoNotOptimize(dst.data());
        ++rounds;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.3);
    const double reference = elapsed.count() / static_cast<double>(rounds);
    for (auto _ : state) {
        vexo::noise::convert_samples(src.data(), 4, 16, 2, dst.data(), 4, 16, 2, kSamples);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    state.counters["reference_us"] = reference * 1e6;
    state.counters["x_reference"] = benchmark::Counter(
        reference, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConvertSamples)->Unit(benchmark::kMicrosecond);

} // namespace
