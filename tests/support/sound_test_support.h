#pragma once
// Shared pieces of the sound tests: fixture paths, the sound services over
// plain files, DirectSound started on the virtual clock, and sources with
// known samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/dsound/test_hooks.h"
#include "tests/support/tree_paths.h"
#include "vexo/noise/data_source.h"
#include "vexo/noise/hard/directx8/creator.h"
#include "vexo/noise/hard/directx8/hardware.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"

namespace sound_test {

// The sound name (no extension) of a fixture in tests/data/sound.
inline vexo::filesystem::String Fixture(const std::string& stem)
{
    return vexo::filesystem::String(std::string(test_support::TestDataFolder()) + "/sound/" + stem);
}

// DirectSound never looks at the window: any non-null handle stands for one.
inline HWND FakeWindow()
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1));
}

// The resource service with names as file paths, plus every sound service.
// The most derived class builds the virtual resource-manager base, so the
// factory given here is the one the sound services read through.
struct Services : public virtual vexo::resource::Manager::Creator,
                  public virtual vexo::noise::hard::directx8::Creator {
    Services() : vexo::resource::Manager::Creator([] { return vexo::resource::ProviderFile::Create(); }) {}
    explicit Services(vexo::resource::Manager::Factory factory) : vexo::resource::Manager::Creator(std::move(factory))
    {
    }
};

// The services with DirectSound started on the virtual clock.
class DirectSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::dsound_test::SetVirtualClock(true);
        platform::dsound_test::ResetCounters();
        m_services = std::make_unique<Services>();
        m_services->Initialize(FakeWindow());
        m_hardware = vexo::noise::hard::directx8::Creator::get_hardware();
        ASSERT_NE(m_hardware, nullptr);
    }
    void TearDown() override
    {
        m_services.reset();
        platform::dsound_test::SetVirtualClock(false);
        platform::dsound_test::SetFailingCall(nullptr);
    }

    // One frame of the game: the hardware update with dt, then dt of sound
    // mixed (interleaved stereo samples).
    std::vector<std::int16_t> Frame(double dt = 0.02)
    {
        m_services->update(dt);
        return platform::dsound_test::Advance(static_cast<std::size_t>(dt * 22050.0 + 0.5));
    }

    std::unique_ptr<Services> m_services;
    vexo::noise::hard::directx8::Hardware* m_hardware = nullptr;
};

// Names mapped to bytes, for sound services over files made by the test.
class MemoryFiles : public vexo::resource::ResourceProvider {
public:
    explicit MemoryFiles(std::map<std::string, std::string>* files) : m_files(files) {}
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        const auto it = m_files->find(name.str());
        if (it == m_files->end())
            return nullptr;
        return std::make_unique<vexo::resource::Memory>(it->second.data(), it->second.size());
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String& name) override { return name; }

private:
    std::map<std::string, std::string>* m_files;
};

// DirectSound on the virtual clock with resources served from m_files.
class DirectSoundFilesTest : public DirectSoundTest {
protected:
    void SetUp() override
    {
        platform::dsound_test::SetVirtualClock(true);
        platform::dsound_test::ResetCounters();
        m_services = std::make_unique<Services>([this] { return std::make_unique<MemoryFiles>(&m_files); });
        m_services->Initialize(FakeWindow());
        m_hardware = vexo::noise::hard::directx8::Creator::get_hardware();
        ASSERT_NE(m_hardware, nullptr);
    }

    std::map<std::string, std::string> m_files;
};

// A canonical 16-bit PCM WAVE file of mono samples at the rate.
std::string WaveFile(const std::vector<std::int16_t>& samples, int rate = 22050);

// A source of `length` frames whose frame i holds value(i) on the first
// channel and -value(i) on the second (stereo sources).
class ToneSource : public vexo::noise::DataSource {
public:
    ToneSource(int channels, int rate, int length, std::function<std::int16_t(int)> value, bool* destroyed = nullptr)
        : m_channels(channels), m_rate(rate), m_length(length), m_value(std::move(value)), m_destroyed(destroyed)
    {
    }
    ~ToneSource() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }

    bool supports(int type) const override
    {
        return m_channels == 1 ? type == vexo::noise::OUTPUT_MONO
                               : type == vexo::noise::OUTPUT_LEFT || type == vexo::noise::OUTPUT_RIGHT;
    }
    int frequency() const override { return m_rate; }
    int length() const override { return m_length; }
    int read(int n) override
    {
        m_start = m_position;
        if (m_position >= m_length) {
            m_position = m_start = 0;
            return 0;
        }
        const int k = std::min(n, m_length - m_position);
        m_position += k;
        return k;
    }
    int get(int type, std::uint8_t* dst, int stride, int bits) override
    {
        if (bits != 16)
            return 0;
        const bool second = m_channels == 2 && vexo::noise::is_second_of_stereo(type);
        for (int i = m_start; i < m_position; ++i, dst += stride) {
            const std::int16_t v = second ? static_cast<std::int16_t>(-m_value(i)) : m_value(i);
            std::memcpy(dst, &v, 2);
        }
        return m_position - m_start;
    }
    void rewind() override { m_start = m_position = 0; }

private:
    int m_channels, m_rate, m_length;
    std::function<std::int16_t(int)> m_value;
    bool* m_destroyed;
    int m_start = 0;
    int m_position = 0;
};

// The data samples of a canonical 44-byte-header 16-bit WAVE file.
std::vector<std::int16_t> ReadSamples16(const std::string& path);

} // namespace sound_test
