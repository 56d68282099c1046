// Every fixture decoded by our decoder and by libmpg123 from the same bytes:
// from sample frame 1105 of the reference on (we skip that many at the
// start), the outputs agree within 2 LSB, RMS within 1 LSB, per channel.
// The Huffman decoding of every granule ends exactly at its part2_3_length.
#include <gtest/gtest.h>

#include <cstdio>

#include "mp3_test_support.h"

namespace {

struct OracleCase {
    const char* file;
    int rate;
    int channels;
};

class ReferenceTest : public testing::TestWithParam<OracleCase> {};

TEST_P(ReferenceTest, MatchesTheReferenceDecoder)
{
    const OracleCase& c = GetParam();
    const auto bytes = mp3test::Fixture(c.file);
    const mp3test::Pcm ours = mp3test::DecodeOurs(bytes);
    const mp3test::Pcm reference = mp3test::DecodeReference(bytes);

    EXPECT_EQ(ours.rate, c.rate);
    EXPECT_EQ(ours.channels, c.channels);
    ASSERT_EQ(reference.rate, c.rate);
    ASSERT_EQ(reference.channels, c.channels);
    // Both decode every frame; ours starts 1105 sample frames later.
    EXPECT_EQ(ours.frames() + 1105, reference.frames());

    const mp3test::Comparison cmp = mp3test::Compare(ours, reference, 1105);
    ASSERT_GT(cmp.frames, 20000u);
    for (int ch = 0; ch < c.channels; ++ch) {
        EXPECT_LE(cmp.max_difference[ch], 2) << "channel " << ch;
        EXPECT_LE(cmp.rms_difference[ch], 1.0) << "channel " << ch;
        std::printf("%s channel %d: SNR %.1f dB, max %d LSB, RMS %.3f LSB\n", c.file, ch, cmp.snr_db[ch],
                    cmp.max_difference[ch], cmp.rms_difference[ch]);
        RecordProperty(std::string("snr_db_channel_") + std::to_string(ch), std::to_string(cmp.snr_db[ch]));
    }

    EXPECT_GT(ours.statistics.granules, 0);
    EXPECT_EQ(ours.statistics.bit_mismatches, 0) << "granules whose codes did not end at part2_3_length";
    EXPECT_EQ(ours.statistics.frames_without_output, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReferenceTest,
    testing::Values(OracleCase{"m1_44100_joint.mp3", 44100, 2}, OracleCase{"m1_44100_stereo.mp3", 44100, 2},
                    OracleCase{"m1_44100_dual.mp3", 44100, 2}, OracleCase{"m1_44100_crc.mp3", 44100, 2},
                    OracleCase{"m1_44100_vbr.mp3", 44100, 2}, OracleCase{"m1_44100_transients.mp3", 44100, 2},
                    OracleCase{"m1_48000_mono.mp3", 48000, 1}, OracleCase{"m1_32000_joint.mp3", 32000, 2},
                    OracleCase{"m2_22050_mono.mp3", 22050, 1}, OracleCase{"m2_22050_transients.mp3", 22050, 1},
                    OracleCase{"m2_24000_joint.mp3", 24000, 2}, OracleCase{"m2_16000_stereo.mp3", 16000, 2}),
    [](const testing::TestParamInfo<OracleCase>& info) {
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

} // namespace
