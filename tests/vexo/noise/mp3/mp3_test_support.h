#pragma once
// Helpers of the MPEG audio tests: the fixtures, decoding a whole stream with
// our decoder, and the same bytes through libmpg123 as the reference.
#include <cstdint>
#include <string>
#include <vector>

#include "vexo/noise/mp3/statistics.h"

namespace mp3test {

// The bytes of tests/data/mp3/<name>.
std::vector<std::uint8_t> Fixture(const std::string& name);

struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;  // interleaved
    vexo::noise::mp3::DecoderStatistics statistics;

    std::size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// Our decoder over the bytes in memory, read in blocks of `block` frames
// until a read returns 0.
Pcm DecodeOurs(const std::vector<std::uint8_t>& bytes, int block = 4096);

// libmpg123 (its default decoder) over the same bytes, without gapless
// trimming: every decoded sample from the first frame on.
Pcm DecodeReference(const std::vector<std::uint8_t>& bytes);

// Differences between our output and the reference's from sample frame
// `offset` of the reference on, per channel.
struct Comparison {
    std::size_t frames = 0;  // compared
    int max_difference[2] = {};
    double rms_difference[2] = {};
    double snr_db[2] = {};
};
Comparison Compare(const Pcm& ours, const Pcm& reference, std::size_t offset);

} // namespace mp3test
