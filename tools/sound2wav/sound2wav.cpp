// sound2wav [--static KIND | --stream KIND] INPUT OUTPUT
//
// Without a flag, opens INPUT by its name without extension the way the
// engine does (create_data_source: ".wav", ".mp3", ".xm") and writes its
// decoded frames as a 16-bit WAVE file at the source's rate: stereo when the
// source has left and right, else mono.
//
// With a flag, plays the sound through a DirectSound channel of that kind
// ("2D", "3D" or "Surround"; a static channel of the name, or a streaming
// channel fed with the source) on the virtual clock, frame by frame (0.02 s),
// until the channel has finished, and writes the mix: 22050 Hz, 16-bit stereo.
//
// Exit status: 0 written, 1 nothing opens or the output cannot be written,
// 2 usage.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/dsound/dsound.h"
#include "vexo/gluck.h"
#include "vexo/noise/data_source.h"
#include "vexo/noise/hard/directx8/creator.h"
#include "vexo/noise/hard/directx8/hardware.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"
#include "platform/dsound/test_hooks.h"

namespace {

using namespace vexo::noise;

// No more than an hour of sound is written (a WAVE file holds under 4 GiB).
constexpr double kLongest = 3600.0;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "sound2wav: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: sound2wav [--static KIND | --stream KIND] INPUT OUTPUT\n");
    return 2;
}

void Put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

int WriteWave(const std::string& path, int channels, int rate, const std::vector<std::int16_t>& samples)
{
    const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
    std::string header = "RIFF";
    Put32(header, 36 + data);
    header += "WAVEfmt ";
    Put32(header, 16);
    Put16(header, 1);
    Put16(header, static_cast<unsigned>(channels));
    Put32(header, static_cast<std::uint32_t>(rate));
    Put32(header, static_cast<std::uint32_t>(rate * channels * 2));
    Put16(header, static_cast<unsigned>(channels * 2));
    Put16(header, 16);
    header += "data";
    Put32(header, data);
    std::ofstream out(path, std::ios::binary);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(data));
    out.close();
    if (!out)
        return Fail("cannot write " + path);
    return 0;
}

int Decode(const vexo::filesystem::String& name, const std::string& input, const std::string& output)
{
    std::unique_ptr<DataSource> source = create_data_source(name);
    if (!source)
        return Fail("cannot open " + input);
    const bool stereo = source->supports(OUTPUT_LEFT) && source->supports(OUTPUT_RIGHT);
    const int channels = stereo ? 2 : 1;
    const double limit = kLongest * (source->frequency() > 0 ? source->frequency() : 22050);
    std::vector<std::int16_t> samples;
    for (int n; (n = source->read(4096)) > 0 && static_cast<double>(samples.size()) < limit * channels;) {
        const std::size_t at = samples.size();
        samples.resize(at + static_cast<std::size_t>(n) * channels);
        auto* dst = reinterpret_cast<std::uint8_t*>(samples.data() + at);
        if (stereo) {
            source->get(OUTPUT_LEFT, dst, 4, 16);
            source->get(OUTPUT_RIGHT, dst + 2, 4, 16);
        } else {
            source->get(OUTPUT_MONO, dst, 2, 16);
        }
    }
    return WriteWave(output, channels, source->frequency(), samples);
}

int Play(const std::string& mode, const vexo::Atom& kind, const vexo::filesystem::String& name,
         const std::string& input, const std::string& output)
{
    platform::dsound_test::SetVirtualClock(true);
    hard::directx8::Creator sound;
    // The virtual clock's device never looks at the window.
    sound.Initialize(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(1)));
    hard::directx8::Hardware* hardware = hard::directx8::Creator::get_hardware();
    if (!hardware)
        return Fail("DirectSound did not start");
    std::unique_ptr<hard::Channel> channel;
    if (mode == "--static") {
        try {
            channel = hardware->create_static_channel(kind, name);
        } catch (const vexo::GluckBadResource&) {
            return Fail("cannot open " + input);
        }
        channel->play(nullptr);
    } else {
        std::unique_ptr<DataSource> source = create_data_source(name);
        if (!source)
            return Fail("cannot open " + input);
        channel = hardware->create_streaming_channel(kind);
        channel->play(std::move(source));
    }
    constexpr double kFrame = 0.02;
    constexpr std::size_t kFrames = 441; // 0.02 s at 22050 Hz
    std::vector<std::int16_t> mix;
    for (double time = 0.0; !channel->is_finished() && time < kLongest; time += kFrame) {
        sound.update(kFrame);
        const std::vector<std::int16_t> frame = platform::dsound_test::Advance(kFrames);
        mix.insert(mix.end(), frame.begin(), frame.end());
    }
    channel.reset();
    return WriteWave(output, 2, 22050, mix);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string mode;
    vexo::Atom kind;
    if (args.size() == 4 && (args[0] == "--static" || args[0] == "--stream")) {
        if (args[1] != "2D" && args[1] != "3D" && args[1] != "Surround")
            return Usage();
        mode = args[0];
        kind = vexo::Atom(args[1]);
        args.erase(args.begin(), args.begin() + 2);
    } else if (args.size() != 2 || args[0].rfind("--", 0) == 0) {
        return Usage();
    }
    const std::string& input = args[0];
    const std::string& output = args[1];
    try {
        // Names are file paths; the sound's name is INPUT without its extension.
        vexo::resource::Manager::Creator resources([] { return vexo::resource::ProviderFile::Create(); });
        const std::string::size_type dot = input.rfind('.');
        const bool extension = dot != std::string::npos && input.find('/', dot) == std::string::npos;
        const vexo::filesystem::String name(extension ? input.substr(0, dot) : input);
        if (mode.empty())
            return Decode(name, input, output);
        return Play(mode, kind, name, input, output);
    } catch (const vexo::Gluck& g) {
        return Fail(g.place + ": " + g.description);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
