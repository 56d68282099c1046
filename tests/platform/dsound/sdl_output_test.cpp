// The SDL2 output of the DirectSound layer: a played tone reaches SDL's disk
// driver, and without a device DirectSoundCreate8 fails.
//
// SDL reads SDL_AUDIODRIVER when its audio subsystem starts, which happens
// in DirectSoundCreate8; the layer shuts the subsystem down again with its
// device, so each test can choose its driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/dsound/dsound.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"
#include "platform/dsound/test_hooks.h"

namespace {

// The layer never looks at the window: any non-null handle stands for one.
HWND AnyWindow()
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1));
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

TEST(SdlOutput, DiskDriverReceivesAPlayedTone)
{
    platform::dsound_test::SetVirtualClock(false);
    const auto file = vexo_test::UniqueTempPath("dsound_disk") += ".raw";
    // SDL's disk driver writes what the callback mixes to the file, at the
    // pace of real time.
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv output("SDL_DISKAUDIOFILE", file.string());

    IDirectSound8* device = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
    ASSERT_EQ(device->SetCooperativeLevel(AnyWindow(), DSSCL_PRIORITY), DS_OK);
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    // 0.1 s of a 441 Hz tone (50 samples per cycle).
    std::vector<std::int16_t> tone(2205);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * double(i) / 50.0)));
    DSBUFFERDESC d{sizeof(DSBUFFERDESC), DSBCAPS_GETCURRENTPOSITION2, DWORD(tone.size() * 2), 0, &f, {}};
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&d, &buffer, nullptr), DS_OK);
    void* p = nullptr;
    DWORD n = 0;
    ASSERT_EQ(buffer->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    std::memcpy(p, tone.data(), n);
    buffer->Unlock(p, n, nullptr, 0);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    DWORD status = DSBSTATUS_PLAYING;
    EXPECT_TRUE(vexo_test::WaitFor("the tone to play to its end", [&status] { return (status & DSBSTATUS_PLAYING) == 0; },
                                   [&] {
                                       std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                       buffer->GetStatus(&status);
                                   }));
    buffer->Release();
    device->Release(); // closes the output, so the file is complete

    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    std::vector<std::int16_t> mix(bytes.size() / 2);
    std::memcpy(mix.data(), bytes.data(), mix.size() * 2);
    // The tone appears once, whole, on both sides.
    std::size_t start = 0;
    while (start < mix.size() && mix[start] == 0)
        ++start;
    ASSERT_LT(start + tone.size() * 2, mix.size() + 1) << "no tone in " << mix.size() / 2 << " frames";
    ASSERT_EQ(start % 2, 0u);
    // The first sample of the tone is 0: the tone starts one frame earlier.
    const std::size_t first = start / 2 - 1;
    for (std::size_t i = 0; i < tone.size(); ++i) {
        ASSERT_EQ(mix[2 * (first + i)], tone[i]) << i;
        ASSERT_EQ(mix[2 * (first + i) + 1], tone[i]) << i;
    }
}

TEST(SdlOutput, NoDeviceMeansNoDirectSound)
{
    platform::dsound_test::SetVirtualClock(false);
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    IDirectSound8* device = reinterpret_cast<IDirectSound8*>(0x1);
    EXPECT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
}

} // namespace
