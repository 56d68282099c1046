#pragma once
// Helpers of the module tests: modules read from written bytes, resources
// in memory that remember what was asked for, WAVE bytes, and a player run
// to a given tick.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/xm_module_writer.h"
#include "vexo/noise/xm/module.h"
#include "vexo/noise/xm/player.h"
#include "vexo/noise/xm/reader.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"

namespace xm_test {

// Names mapped to bytes; every name asked for is noted.
class Files : public vexo::resource::ResourceProvider {
public:
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        asked.push_back(name.str());
        const auto it = files.find(name.str());
        if (it == files.end())
            return nullptr;
        return std::make_unique<vexo::resource::Memory>(it->second.data(), it->second.size());
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String& name) override { return name; }

    std::map<std::string, std::string> files;
    std::vector<std::string> asked;
};

// The resource service over a Files provider.
class MemoryFiles {
public:
    MemoryFiles()
        : m_service([this] {
              auto files = std::make_unique<Files>();
              m_files = files.get();
              return std::unique_ptr<vexo::resource::ResourceProvider>(std::move(files));
          })
    {}
    Files& files() { return *m_files; }
    void Add(const std::string& name, const std::string& bytes) { m_files->files[name] = bytes; }

private:
    Files* m_files = nullptr;
    vexo::resource::Manager::Creator m_service;
};

// The module read from the bytes (loaded or not).
inline vexo::noise::xm::Module Read(const std::string& bytes)
{
    vexo::noise::xm::Module module;
    vexo::resource::Memory resource(bytes.data(), bytes.size());
    vexo::noise::xm::read_module(resource, module);
    return module;
}

inline vexo::noise::xm::Module Read(const Module& module)
{
    return Read(Write(module));
}

// A canonical 16-bit (or 8-bit) PCM WAVE file of the samples.
inline std::string WaveBytes(const std::vector<int>& samples, int channels = 1, int rate = 22050, int bits = 16)
{
    const auto put = [](std::string& out, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const int width = bits / 8;
    std::string data;
    for (int v : samples)
        put(data, bits == 8 ? static_cast<std::uint32_t>(v + 128) : static_cast<std::uint32_t>(v), width);
    std::string out = "RIFF";
    put(out, 36 + static_cast<std::uint32_t>(data.size()), 4);
    out += "WAVEfmt ";
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, static_cast<std::uint32_t>(channels), 2);
    put(out, static_cast<std::uint32_t>(rate), 4);
    put(out, static_cast<std::uint32_t>(rate * channels * width), 4);
    put(out, static_cast<std::uint32_t>(channels * width), 2);
    put(out, static_cast<std::uint32_t>(bits), 2);
    out += "data";
    put(out, static_cast<std::uint32_t>(data.size()), 4);
    return out + data;
}

// Renders until `tick` (counted from the start) has been processed: every
// tick before it is mixed and its first frame is out. Tempo must stay at
// the module's.
inline std::vector<std::int16_t> RunToTick(vexo::noise::xm::Player& player, int tick, int tempo = 125)
{
    const int frames = vexo::noise::xm::Player::frames_per_tick(tempo) * tick + 1;
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2, 0);
    out.resize(static_cast<std::size_t>(player.render(out.data(), frames)) * 2);
    return out;
}

// Renders n frames (fewer at the end of the song).
inline std::vector<std::int16_t> Render(vexo::noise::xm::Player& player, int n)
{
    std::vector<std::int16_t> out(static_cast<std::size_t>(n) * 2, 0);
    out.resize(static_cast<std::size_t>(player.render(out.data(), n)) * 2);
    return out;
}

} // namespace xm_test
