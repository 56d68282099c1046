// The SDL2 audio output of the DirectSound layer: the default device opened
// at exactly 22050 Hz, 16-bit stereo, mixing in SDL's callback.
#include <SDL.h>

#include "platform/dsound/private/impl.h"
#include "platform/dsound/test_hooks.h"

namespace platform::dsound {

namespace {

// Frames per callback: about 46 ms at 22050 Hz, SDL's usual size.
constexpr Uint16 kCallbackFrames = 1024;

class SdlOutput final : public Output {
public:
    SdlOutput(SDL_AudioDeviceID device, std::size_t frames) : m_device(device), m_frames(frames) {}
    ~SdlOutput() override { Close(); }

    std::size_t PeriodFrames() const override { return m_frames; }
    void Start() override { SDL_PauseAudioDevice(m_device, 0); }

    void Close() override
    {
        if (!m_device)
            return;
        SDL_CloseAudioDevice(m_device); // waits for a running callback
        m_device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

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

} // namespace

std::unique_ptr<Output> OpenSdlOutput(Mixer* mixer)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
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
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlOutput>(device, obtained.samples ? obtained.samples : kCallbackFrames);
}

} // namespace platform::dsound

namespace platform::dsound_test {

void MixWithSdl(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t bytes, int volume)
{
    SDL_MixAudioFormat(destination, source, AUDIO_S16SYS, bytes, volume);
}

} // namespace platform::dsound_test
