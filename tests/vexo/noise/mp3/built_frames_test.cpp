// Stream features that lame never writes, in frames built bit by bit:
// intensity stereo (MPEG-1 positions and MPEG-2 positions with both
// intensity scales, long and short blocks, illegal positions) and mixed
// blocks (MPEG-1 and MPEG-2). libmpg123 decodes the same bytes as the
// reference.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "frame_builder.h"
#include "mp3_test_support.h"

namespace {

using mp3test::FrameRecipe;
using mp3test::GranuleSpec;

// Small values mostly, now and then a large one, as real spectra have.
void FillValues(std::mt19937& rng, GranuleSpec& g, int from, int to)
{
    std::uniform_int_distribution<int> pick(0, 99);
    for (int i = from; i < to; ++i) {
        const int r = pick(rng);
        int v = r < 45 ? 0 : r < 75 ? 1 : r < 93 ? 2 + pick(rng) % 3 : 5 + pick(rng) % 11;
        if (v && pick(rng) < 50)
            v = -v;
        g.values[i] = v;
    }
}

// Count1 quadruples (values -1..1) after the big values.
void FillQuads(std::mt19937& rng, GranuleSpec& g, int quads)
{
    std::uniform_int_distribution<int> pick(-1, 1);
    for (int i = g.big_lines; i < g.big_lines + 4 * quads; ++i)
        g.values[i] = pick(rng);
    g.count1_lines = 4 * quads;
}

void RandomScaleFactors(std::mt19937& rng, GranuleSpec& g, int max)
{
    std::uniform_int_distribution<int> pick(0, max);
    for (int& s : g.sf_long)
        s = pick(rng);
    for (auto& band : g.sf_short)
        for (int& s : band)
            s = pick(rng);
}

struct Stream {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> without_intensity;  // the same frames with the intensity bit cleared
};

// Frames from a recipe maker called with the frame number and a generator.
Stream Build(int frames, const std::function<FrameRecipe(int, std::mt19937&)>& make)
{
    Stream s;
    std::mt19937 rng(27);
    for (int i = 0; i < frames; ++i) {
        FrameRecipe recipe = make(i, rng);
        const auto frame = mp3test::BuildFrame(recipe);
        EXPECT_FALSE(frame.empty()) << "frame " << i << " does not fit";
        s.bytes.insert(s.bytes.end(), frame.begin(), frame.end());
        recipe.mode_extension &= 2;
        const auto plain = mp3test::BuildFrame(recipe);
        s.without_intensity.insert(s.without_intensity.end(), plain.begin(), plain.end());
    }
    return s;
}

void ExpectMatchesReference(const std::string& name, const std::vector<std::uint8_t>& bytes, int channels)
{
    const mp3test::Pcm ours = mp3test::DecodeOurs(bytes);
    const mp3test::Pcm reference = mp3test::DecodeReference(bytes);
    ASSERT_EQ(ours.channels, channels);
    ASSERT_EQ(reference.channels, channels);
    EXPECT_EQ(ours.frames() + 1105, reference.frames());
    EXPECT_EQ(ours.statistics.bit_mismatches, 0);
    EXPECT_EQ(ours.statistics.frames_without_output, 0);
    const mp3test::Comparison c = mp3test::Compare(ours, reference, 1105);
    ASSERT_GT(c.frames, 20000u);
    for (int ch = 0; ch < channels; ++ch) {
        EXPECT_LE(c.max_difference[ch], 2) << name << " channel " << ch;
        EXPECT_LE(c.rms_difference[ch], 1.0) << name << " channel " << ch;
        std::printf("%s channel %d: SNR %.1f dB, max %d LSB, RMS %.3f LSB\n", name.c_str(), ch, c.snr_db[ch],
                    c.max_difference[ch], c.rms_difference[ch]);
    }
}

// The intensity bit must change the right channel, or the frames do not
// test it.
void ExpectIntensityMatters(const Stream& s)
{
    const mp3test::Pcm with = mp3test::DecodeOurs(s.bytes);
    const mp3test::Pcm without = mp3test::DecodeOurs(s.without_intensity);
    ASSERT_EQ(with.samples.size(), without.samples.size());
    int most = 0;
    for (std::size_t i = 1; i < with.samples.size(); i += 2)
        most = std::max(most, std::abs(with.samples[i] - without.samples[i]));
    EXPECT_GT(most, 200);
}

// Right-channel positions cycle through every value its 3-bit scale factors
// allow; 7 is illegal (MPEG-1) or the largest value (MPEG-2), so some bands
// fall back to mid/side or plain stereo.
void Positions(GranuleSpec& g, int frame)
{
    for (int sfb = 0; sfb < 22; ++sfb)
        g.sf_long[sfb] = (sfb + frame) % 8;
    for (int sfb = 0; sfb < 13; ++sfb)
        for (int w = 0; w < 3; ++w)
            g.sf_short[sfb][w] = (sfb + 3 * w + frame) % 8;
}

TEST(BuiltFrames, Mpeg1IntensityLongBlocks)
{
    for (int extension : {1, 3}) {
        const Stream s = Build(40, [&](int frame, std::mt19937& rng) {
            FrameRecipe f;
            f.mode_extension = extension;
            for (auto& granule : f.granule) {
                GranuleSpec& left = granule[0];
                left.scalefac_compress = 9;  // 2 and 2 bits
                RandomScaleFactors(rng, left, 3);
                left.big_lines = 220;
                FillValues(rng, left, 0, 220);
                FillQuads(rng, left, 10);
                GranuleSpec& right = granule[1];
                right.scalefac_compress = 13;  // 3 and 3 bits
                Positions(right, frame);
                // The right channel ends inside a band that moves from frame to frame.
                right.big_lines = 24 + 2 * (frame % 20);
                FillValues(rng, right, 0, right.big_lines);
                right.values[right.big_lines - 1] = 3;
            }
            return f;
        });
        ExpectMatchesReference("mpeg1_intensity_long_ext" + std::to_string(extension), s.bytes, 2);
        ExpectIntensityMatters(s);
    }
}

TEST(BuiltFrames, Mpeg1IntensityShortBlocks)
{
    const Stream s = Build(40, [&](int frame, std::mt19937& rng) {
        FrameRecipe f;
        f.mode_extension = 3;
        for (auto& granule : f.granule) {
            for (int ch = 0; ch < 2; ++ch) {
                GranuleSpec& g = granule[ch];
                g.block_type = 2;
                g.subblock_gain[0] = ch;
                g.subblock_gain[1] = 2;
                g.subblock_gain[2] = 1;
                g.scalefac_compress = 13;
            }
            GranuleSpec& left = granule[0];
            RandomScaleFactors(rng, left, 7);
            left.big_lines = 240;
            FillValues(rng, left, 0, 240);
            GranuleSpec& right = granule[1];
            Positions(right, frame);
            // Short bands 0..3 of every window (lines 0..47), and window 1 of
            // band 4 as well, hold values: the windows start intensity at
            // different bands.
            right.big_lines = 60;
            FillValues(rng, right, 0, 48);
            FillValues(rng, right, 48 + 6, 48 + 12);
            right.values[47] = 2;
            right.values[55] = -4;
        }
        return f;
    });
    ExpectMatchesReference("mpeg1_intensity_short", s.bytes, 2);
    ExpectIntensityMatters(s);
}

TEST(BuiltFrames, Mpeg1IntensityMixedBlocks)
{
    // The right channel holds values in the long part only (or nowhere), so
    // intensity starts inside the long part.
    const Stream s = Build(40, [&](int frame, std::mt19937& rng) {
        FrameRecipe f;
        f.mode_extension = 1 | (frame & 2);
        for (auto& granule : f.granule) {
            for (int ch = 0; ch < 2; ++ch) {
                GranuleSpec& g = granule[ch];
                g.block_type = 2;
                g.mixed = true;
                g.scalefac_compress = 13;
            }
            GranuleSpec& left = granule[0];
            RandomScaleFactors(rng, left, 7);
            left.big_lines = 200;
            FillValues(rng, left, 0, 200);
            GranuleSpec& right = granule[1];
            Positions(right, frame);
            right.big_lines = 2 * (frame % 12);
            FillValues(rng, right, 0, right.big_lines);
            if (right.big_lines)
                right.values[right.big_lines - 1] = 1;
        }
        return f;
    });
    ExpectMatchesReference("mpeg1_intensity_mixed", s.bytes, 2);
    ExpectIntensityMatters(s);
}

TEST(BuiltFrames, Mpeg1MixedBlocks)
{
    const Stream s = Build(40, [&](int frame, std::mt19937& rng) {
        FrameRecipe f;
        f.mode_extension = 2;
        for (auto& granule : f.granule) {
            for (int ch = 0; ch < 2; ++ch) {
                GranuleSpec& g = granule[ch];
                g.block_type = 2;
                g.mixed = true;
                g.subblock_gain[(frame + ch) % 3] = 1;
                g.scalefac_compress = 10;  // 2 and 3 bits
                g.scalefac_scale = frame & 1;
                RandomScaleFactors(rng, g, 3);
                g.big_lines = 180 + 20 * ch;
                FillValues(rng, g, 0, g.big_lines);
                FillQuads(rng, g, 8);
            }
        }
        return f;
    });
    ExpectMatchesReference("mpeg1_mixed", s.bytes, 2);
}

TEST(BuiltFrames, Mpeg2IntensityLongAndShortBlocks)
{
    for (int blockType : {0, 2}) {
        const Stream s = Build(80, [&](int frame, std::mt19937& rng) {
            FrameRecipe f;
            f.version = 0;
            f.sampling_index = 1;  // 24 kHz
            f.mode_extension = 1 | (frame & 2);
            GranuleSpec& left = f.granule[0][0];
            left.block_type = blockType;
            // 1, 2, 1 and 1 bits; or 2 and 1 bits with the pre-emphasis.
            left.scalefac_compress = frame % 3 ? 117 : 507;
            RandomScaleFactors(rng, left, 1);
            left.big_lines = 200;
            FillValues(rng, left, 0, 200);
            FillQuads(rng, left, 6);
            GranuleSpec& right = f.granule[0][1];
            right.block_type = blockType;
            // 3, 3 and 3 bits per position, intensity scale from the frame.
            right.scalefac_compress = 2 * (3 * 36 + 3 * 6 + 3) + (frame & 1);
            Positions(right, frame);
            right.big_lines = 36 + 2 * (frame % 8);
            FillValues(rng, right, 0, right.big_lines);
            right.values[right.big_lines - 2] = 5;
            return f;
        });
        ExpectMatchesReference("mpeg2_intensity_block" + std::to_string(blockType), s.bytes, 2);
        ExpectIntensityMatters(s);
    }
}

TEST(BuiltFrames, Mpeg2MixedBlocks)
{
    const Stream s = Build(80, [&](int frame, std::mt19937& rng) {
        FrameRecipe f;
        f.version = 0;
        f.sampling_index = 0;  // 22.05 kHz
        f.mode = 3;
        GranuleSpec& g = f.granule[0][0];
        g.block_type = 2;
        g.mixed = true;
        g.subblock_gain[frame % 3] = 2;
        g.scalefac_compress = frame % 3 ? 117 : 507;
        RandomScaleFactors(rng, g, 1);
        g.big_lines = 160;
        FillValues(rng, g, 0, 160);
        FillQuads(rng, g, 12);
        return f;
    });
    ExpectMatchesReference("mpeg2_mixed", s.bytes, 1);
}

} // namespace
