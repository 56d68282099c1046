// The SDL2 audio output of the DirectSound layer: the default device opened
// at exactly 22050 Hz, 16-bit stereo, mixing in SDL's callback.
//
// Opening runs on a thread of its own and is waited for a bounded time: a
// sound server that accepts a connection and never answers holds SDL's
// start-up for half a minute, and the window, the first picture and a
// SIGTERM must not wait for it. A device that has not opened in time counts
// as none (the game plays on silently); the thread gives back whatever it
// gets when it finally returns. Where no device opens, the thread answers
// before it ends SDL's audio again: that end waits for SDL's thread that
// watches for devices (a tenth of a second with ALSA), which the start need
// not wait for.
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/dsound/private/impl.h"
#include "platform/dsound/test_hooks.h"

namespace platform::dsound {

namespace {

// Frames per callback: about 46 ms at 22050 Hz, SDL's usual size.
constexpr Uint16 kCallbackFrames = 1024;

// How long the start of the game waits for the sound device. Working
// devices and servers answer within milliseconds.
constexpr int kOpenWaitMilliseconds = 2000;

class SdlOutput final : public Output {
public:
    SdlOutput(SDL_AudioDeviceID device, std::size_t frames) : m_device(device), m_frames(frames) {}
    ~SdlOutput() override { Close(); }

    std::size_t PeriodFrames() const override { return m_frames; }
    void Start() override { SDL_PauseAudioDevice(m_device, 0); }

    void Close() override;

private:
    SDL_AudioDeviceID m_device;
    std::size_t m_frames;
};

void SDLCALL Callback(void* user, Uint8* stream, int length)
{
    auto* mixer = static_cast<Mixer*>(user);
    mixer->Mix(reinterpret_cast<std::int16_t*>(stream),
               static_cast<std::size_t>(length) / (sizeof(std::int16_t) * kOutputChannels));
}

void CloseDevice(SDL_AudioDeviceID device);

void SdlOutput::Close()
{
    if (!m_device)
        return;
    CloseDevice(m_device); // waits for a running callback
    m_device = 0;
}

// SDL's audio is started, opened and ended by one thread at a time: an end
// left to an opening thread may still run as the next opening starts.
std::mutex& AudioLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// What the opening thread and the waiting caller share.
struct Opening {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;  // the thread has an answer
    bool abandoned = false; // the caller stopped waiting
    SDL_AudioDeviceID device = 0;
    std::size_t frames = 0;
};

// Starts SDL audio and opens the default device, paused. 0 when none opens;
// `started` then tells whether SDL audio started (to be ended with
// EndAudio).
SDL_AudioDeviceID OpenDevice(Mixer* mixer, std::size_t& frames, bool& started)
{
    std::lock_guard<std::mutex> guard(AudioLock());
    started = false;
    // SDL's audio starts its events, whose own SIGINT and SIGTERM handlers
    // would stand beside the program's (platform/win32/termination.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    started = true;
    SDL_AudioSpec wanted{};
    wanted.freq = kOutputRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kOutputChannels;
    wanted.samples = kCallbackFrames;
    wanted.callback = Callback;
    wanted.userdata = mixer;
    SDL_AudioSpec obtained{};
    // No allowed changes: SDL converts when the device differs.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0)
        return 0;
    frames = obtained.samples ? obtained.samples : kCallbackFrames;
    return device;
}

// Ends SDL audio started without a device.
void EndAudio()
{
    std::lock_guard<std::mutex> guard(AudioLock());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void CloseDevice(SDL_AudioDeviceID device)
{
    std::lock_guard<std::mutex> guard(AudioLock());
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace

std::unique_ptr<Output> OpenSdlOutput(Mixer* mixer)
{
    auto opening = std::make_shared<Opening>();
    try {
        std::thread([opening, mixer] {
            std::size_t frames = 0;
            bool started = false;
            const SDL_AudioDeviceID device = OpenDevice(mixer, frames, started);
            {
                std::lock_guard<std::mutex> guard(opening->lock);
                if (opening->abandoned) {
                    // Too late: the device was never started, so the mixer
                    // (which may be gone) is never called.
                    if (device)
                        CloseDevice(device);
                } else {
                    opening->device = device;
                    opening->frames = frames;
                    opening->finished = true;
                    opening->done.notify_all();
                }
            }
            // Answered first: the caller goes on meanwhile.
            if (!device && started)
                EndAudio();
        }).detach();
    } catch (const std::system_error&) {
        // No thread (a process limit): open here, as there is nothing else.
        std::size_t frames = 0;
        bool started = false;
        const SDL_AudioDeviceID device = OpenDevice(mixer, frames, started);
        if (!device && started)
            EndAudio();
        return device ? std::make_unique<SdlOutput>(device, frames) : nullptr;
    }
    std::unique_lock<std::mutex> guard(opening->lock);
    if (!opening->done.wait_for(guard, std::chrono::milliseconds(kOpenWaitMilliseconds),
                                [&] { return opening->finished; })) {
        opening->abandoned = true;
        return nullptr;
    }
    if (!opening->device)
        return nullptr;
    return std::make_unique<SdlOutput>(opening->device, opening->frames);
}

} // namespace platform::dsound

namespace platform::dsound_test {

void MixWithSdl(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t bytes, int volume)
{
    SDL_MixAudioFormat(destination, source, AUDIO_S16SYS, bytes, volume);
}

} // namespace platform::dsound_test
