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
    if (bytes.size() < 44)
        return {};
    std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

} // namespace sound_test
