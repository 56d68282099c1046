// The ".mp3" sound source as channels see it: found by probing, its output
// codes, and its samples equal to the decoder's.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mp3_test_support.h"
#include "tests/support/tree_paths.h"
#include "vexo/noise/data_source.h"
#include "vexo/noise/mp3_file.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

namespace {

// `stem` has no extension: the test opens the source by the bare name and adds ".mp3" only to load
// the expected bytes.
struct Case {
    const char* stem;
    int rate;
    int channels;
};

class MP3FileTest : public ::testing::TestWithParam<Case> {
protected:
    // A member, so it is in place before the test body opens a source and is destroyed only after
    // the body's locals.
    vexo::resource::Manager::Creator m_resources{[] { return vexo::resource::ProviderFile::Create(); }};
};

// Copies one output of the block last read. `get` is handed no count, so `frames` has to be what
// that read returned.
std::vector<std::int16_t> Channel(vexo::noise::DataSource& source, int type, int frames)
{
    std::vector<std::int16_t> out(frames);
    source.get(type, reinterpret_cast<std::uint8_t*>(out.data()), 2, 16);
    return out;
}

TEST_P(MP3FileTest, ProbedByNameServesLeftAndRightAtTheStreamRate)
{
    const Case& c = GetParam();
    const std::string path = std::string(test_support::TestDataFolder()) + "/mp3/" + c.stem;
    std::unique_ptr<vexo::noise::DataSource> source = vexo::noise::create_data_source(vexo::filesystem::String(path));
    ASSERT_NE(source, nullptr);
    // Shows that probing chose the MP3 source and not merely some source that opens.
    ASSERT_NE(dynamic_cast<vexo::noise::MP3File*>(source.get()), nullptr);
    EXPECT_EQ(source->frequency(), c.rate);
    EXPECT_FALSE(source->supports(vexo::noise::OUTPUT_MONO)) << "even a one-channel stream";
    EXPECT_TRUE(source->supports(vexo::noise::OUTPUT_LEFT));
    EXPECT_TRUE(source->supports(vexo::noise::OUTPUT_RIGHT));
    EXPECT_GT(source->length(), 0);

    // Decodes the same file without the source layer, so a difference below comes from MP3File and
    // not from the decoding.
    const mp3test::Pcm expected = mp3test::DecodeOurs(mp3test::Fixture(std::string(c.stem) + ".mp3"));
    ASSERT_EQ(expected.channels, c.channels);
    const int frames = source->read(1000);
    ASSERT_EQ(frames, 1000);
    const std::vector<std::int16_t> left = Channel(*source, vexo::noise::OUTPUT_LEFT, frames);
    const std::vector<std::int16_t> right = Channel(*source, vexo::noise::OUTPUT_RIGHT, frames);
    const std::vector<std::int16_t> mono = Channel(*source, vexo::noise::OUTPUT_MONO, frames);
    for (int i = 0; i < frames; ++i) {
        const std::int16_t l = expected.samples[i * c.channels];
        // The last sample of the frame: for i = 3 that is index 7 in a two-channel stream and
        // index 3, the same as l, in a one-channel one.
        const std::int16_t r = expected.samples[i * c.channels + c.channels - 1];
        ASSERT_EQ(left[i], l) << i;
        ASSERT_EQ(right[i], r) << i;
        ASSERT_EQ(mono[i], l) << "codes other than the right side take the first sample " << i;
    }

    // After the end, a rewind starts again at the first frame; the 1105
    // frames skipped when the file opened are not skipped again.
    while (source->read(4096) > 0) {
    }
    source->rewind();
    // Reads past the frames that the first opening had skipped, so the next 1000 line up with
    // `left` from the start of the test.
    ASSERT_EQ(source->read(1105), 1105);
    ASSERT_EQ(source->read(1000), 1000);
    EXPECT_EQ(Channel(*source, vexo::noise::OUTPUT_LEFT, 1000), left);
}

// One two-channel and one single-channel stream, so both ways of picking the right sample run. The
// stems serve as test names, which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Streams, MP3FileTest,
                         ::testing::Values(Case{"m1_44100_joint", 44100, 2}, Case{"m2_22050_mono", 22050, 1}),
                         [](const auto& info) { return std::string(info.param.stem); });

TEST(MP3File, ANameWithoutLayerThreeFramesIsNotASource)
{
    vexo::resource::Manager::Creator resources([] { return vexo::resource::ProviderFile::Create(); });
    const std::string path = std::string(test_support::TestDataFolder()) + "/sound/tone_u8_mono";  // a ".wav" only
    // Calls open directly, because create_data_source could find another kind of source under this
    // name.
    EXPECT_EQ(vexo::noise::MP3File::open(vexo::filesystem::String(path)), nullptr);
}

} // namespace
