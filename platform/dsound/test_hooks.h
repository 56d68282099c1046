#pragma once
// Test hooks of the DirectSound layer: a virtual audio clock, counters of
// what the devices did, and injected failures. Only tests, tools and
// benchmarks include this header.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::dsound_test {

// While on, DirectSoundCreate8 makes devices that play on a virtual clock
// instead of SDL audio: nothing is heard, and sound moves only by Advance.
void SetVirtualClock(bool on);
bool IsVirtualClock();

// Mixes the next frames of the most recently created live virtual device
// and answers them as interleaved 16-bit stereo samples at 22050 Hz (empty
// when no virtual device lives).
std::vector<std::int16_t> Advance(std::size_t frames);

// Frames of the mixing period of virtual devices (what one mix may read
// ahead of a write cursor).
constexpr std::size_t kVirtualPeriodFrames = 512;

// What every device of the process did so far.
struct Counters {
    long buffersCreated = 0; // CreateSoundBuffer successes, primary buffers included
    long duplicates = 0;     // DuplicateSoundBuffer successes
    long buffersAlive = 0;   // buffer objects not yet released
    long locks = 0;          // successful Lock calls
    long unlocks = 0;        // successful Unlock calls
};
Counters GetCounters();
void ResetCounters();

// Makes every later call of that name fail until cleared (null or ""):
// "DirectSoundCreate8", "CreateSoundBuffer", "DuplicateSoundBuffer",
// "SetCooperativeLevel", "SetFormat" or "Lock".
void SetFailingCall(const char* call);

// SDL's own mixing of 16-bit samples (SDL_MixAudioFormat with the native
// 16-bit format), for benchmarks that compare with it. volume 0..128.
void MixWithSdl(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t bytes, int volume);

} // namespace platform::dsound_test
