// Helpers of the sound tests.
#include <gtest/gtest.h>

#include "tests/support/sound_test_support.h"

#include <fstream>
#include <iterator>

namespace sound_test {

std::vector<std::int16_t> ReadSamples16(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that is missing or shorter than the header gives no samples.
    if (bytes.size() < 44)
        return {};
    // The division drops an odd last byte: 47 bytes give one sample.
    std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

std::string WaveFile(const std::vector<std::int16_t>& samples, int rate)
{
    // Appends the low bytes of v, lowest first: 22050 (0x5622) in two bytes becomes 0x22, 0x56.
    const auto put = [](std::string& out, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: three samples make 6 data bytes, a 50-byte
    // file and a size of 42.
    put(out, 36 + data, 4);
    out += "WAVEfmt ";
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, 1, 2);
    put(out, static_cast<std::uint32_t>(rate), 4);
    // Bytes per second: one channel of two bytes per sample.
    put(out, static_cast<std::uint32_t>(rate * 2), 4);
    put(out, 2, 2);
    put(out, 16, 2);
    out += "data";
    put(out, data, 4);
    out.append(reinterpret_cast<const char*>(samples.data()), data);
    return out;
}

} // namespace sound_test
