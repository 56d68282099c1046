// The stream decoder as a sound source sees it: opening, the 1105-frame
// skip, reads of any size with the overflow buffer, the end of the stream,
// rewinding, the length estimate, and what it does with bad streams.
#include "vexo/noise/mp3/decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "mp3_test_support.h"
#include "tests/support/tree_paths.h"
#include "vexo/filesystem/string.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"

namespace {

using vexo::noise::mp3::Decoder;
using Bytes = std::vector<std::uint8_t>;

std::unique_ptr<vexo::resource::Resource> Memory(const Bytes& bytes)
{
    return std::make_unique<vexo::resource::Memory>(bytes);
}

// Splits a stream of whole Layer III frames (no garbage) into its frames.
std::vector<Bytes> Frames(const Bytes& data)
{
    static const int kRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
    static const int kKbps[2][15] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
    std::vector<Bytes> frames;
    std::size_t pos = 0;
    while (pos + 4 <= data.size()) {
        const int version = (data[pos + 1] >> 3) & 1;
        int size = kKbps[version][data[pos + 2] >> 4] * 1000 * 144 / kRates[version][(data[pos + 2] >> 2) & 3];
        if (!version)
            size /= 2;
        size += (data[pos + 2] >> 1) & 1;
        frames.emplace_back(data.begin() + pos, data.begin() + std::min(data.size(), pos + size));
        pos += size;
    }
    return frames;
}

Bytes Join(const std::vector<Bytes>& frames, std::size_t from, std::size_t to)
{
    Bytes out;
    for (std::size_t i = from; i < to && i < frames.size(); ++i)
        out.insert(out.end(), frames[i].begin(), frames[i].end());
    return out;
}

std::vector<std::int16_t> Samples(const Decoder& d, int frames)
{
    const auto* p = reinterpret_cast<const std::int16_t*>(d.data());
    return std::vector<std::int16_t>(p, p + frames * d.channels());
}

std::vector<std::int16_t> Slice(const mp3test::Pcm& pcm, std::size_t from, std::size_t frames)
{
    return std::vector<std::int16_t>(pcm.samples.begin() + from * pcm.channels,
                                     pcm.samples.begin() + (from + frames) * pcm.channels);
}

TEST(Mp3Decoder, OpensStereoAndMonoStreamsAtTheirOwnRates)
{
    Decoder stereo(Memory(mp3test::Fixture("m1_44100_joint.mp3")));
    EXPECT_TRUE(stereo.is_opened());
    EXPECT_EQ(stereo.frequency(), 44100);
    EXPECT_EQ(stereo.channels(), 2);
    EXPECT_EQ(stereo.bits_per_sample(), 16);

    Decoder dual(Memory(mp3test::Fixture("m1_44100_dual.mp3")));
    EXPECT_EQ(dual.channels(), 2);

    Decoder mono(Memory(mp3test::Fixture("m2_22050_mono.mp3")));
    EXPECT_TRUE(mono.is_opened());
    EXPECT_EQ(mono.frequency(), 22050);
    EXPECT_EQ(mono.channels(), 1);
    EXPECT_EQ(mono.read(100), 100);
}

TEST(Mp3Decoder, LengthCountsTheFramesOfTheFile)
{
    // The file size over the frame size, times the milliseconds of a frame
    // and the rate: 576 or 1152 per frame, give or take the rounding of the
    // milliseconds.
    struct Case {
        const char* file;
        int per_frame;
        float ms;
    };
    for (const Case& c : {Case{"m2_22050_mono.mp3", 576, 26.12245f}, Case{"m1_44100_joint.mp3", 1152, 26.12245f},
                          Case{"m1_32000_joint.mp3", 1152, 36.0f}, Case{"m2_24000_joint.mp3", 576, 24.0f}}) {
        const Bytes bytes = mp3test::Fixture(c.file);
        Decoder d(Memory(bytes));
        const int frameSize = d.header().total_size() - d.header().padding;
        const int frames = static_cast<int>(bytes.size()) / frameSize;
        EXPECT_NEAR(d.length(), frames * c.per_frame, 1) << c.file;
        const float estimate = static_cast<float>(frames) * c.ms / 1000.0f * static_cast<float>(d.frequency());
        EXPECT_EQ(d.length(), static_cast<int>(std::trunc(estimate))) << c.file;
    }
}

TEST(Mp3Decoder, ReadsOfAnySizeGiveTheSameAudio)
{
    // Requests smaller than a frame leave the rest of it waiting in the
    // overflow buffer; the next read starts with it.
    const Bytes bytes = mp3test::Fixture("m1_44100_transients.mp3");
    const mp3test::Pcm whole = mp3test::DecodeOurs(bytes, 100000);
    ASSERT_GT(whole.frames(), 60000u);
    for (int block : {1, 7, 576, 1000, 1152, 5000}) {
        const mp3test::Pcm pieces = mp3test::DecodeOurs(bytes, block);
        EXPECT_EQ(pieces.samples, whole.samples) << "blocks of " << block;
    }

    Decoder d(Memory(bytes));
    ASSERT_EQ(d.read(10), 10);
    EXPECT_EQ(Samples(d, 10), Slice(whole, 0, 10));
    ASSERT_EQ(d.read(3), 3);
    EXPECT_EQ(Samples(d, 3), Slice(whole, 10, 3));
}

TEST(Mp3Decoder, TheEndGivesWhatIsLeftThenNothing)
{
    const Bytes bytes = mp3test::Fixture("m1_44100_joint.mp3");
    const mp3test::Pcm whole = mp3test::DecodeOurs(bytes);
    const int total = static_cast<int>(whole.frames());

    Decoder d(Memory(bytes));
    ASSERT_EQ(d.read(total - 300), total - 300);
    ASSERT_EQ(d.read(1000), 300);
    EXPECT_EQ(Samples(d, 300), Slice(whole, total - 300, 300));
    EXPECT_EQ(d.read(1000), 0);
    EXPECT_EQ(d.read(1000), 0);

    // A rewind at the end starts again at the first frame of the file (the
    // last frame is not decoded again); the skip of 1105 frames is not
    // repeated, so they come first now.
    d.rewind();
    ASSERT_EQ(d.read(1105), 1105);
    ASSERT_EQ(d.read(5000), 5000);
    EXPECT_EQ(Samples(d, 5000), Slice(whole, 0, 5000));
}

TEST(Mp3Decoder, RewindMidStreamDeliversTheWaitingSamplesFirst)
{
    const Bytes bytes = mp3test::Fixture("m1_44100_joint.mp3");
    const mp3test::Pcm whole = mp3test::DecodeOurs(bytes);
    Decoder d(Memory(bytes));
    ASSERT_EQ(d.read(1000), 1000);
    // 1105 + 1000 frames took two frames of 1152; the rest of the second waits.
    const int waiting = 2 * 1152 - 1105 - 1000;
    d.rewind();
    ASSERT_EQ(d.read(waiting + 1105 + 3000), waiting + 1105 + 3000);
    const auto samples = Samples(d, waiting + 1105 + 3000);
    EXPECT_EQ(std::vector<std::int16_t>(samples.begin(), samples.begin() + 2 * waiting), Slice(whole, 1000, waiting));
    EXPECT_EQ(std::vector<std::int16_t>(samples.begin() + 2 * (waiting + 1105), samples.end()), Slice(whole, 0, 3000));
}

TEST(Mp3Decoder, BytesBetweenFramesAreSkipped)
{
    // Garbage between frames, a frame at another sampling rate and a Layer II
    // frame are passed over a byte at a time: the audio is the clean file's.
    const mp3test::Pcm clean = mp3test::DecodeOurs(mp3test::Fixture("m1_44100_joint.mp3"));
    for (const char* file : {"edit_garbage.mp3", "edit_rate_change.mp3", "edit_layer2.mp3"}) {
        const mp3test::Pcm edited = mp3test::DecodeOurs(mp3test::Fixture(file));
        EXPECT_EQ(edited.rate, 44100) << file;
        EXPECT_EQ(edited.samples, clean.samples) << file;
        EXPECT_EQ(edited.statistics.frames, clean.statistics.frames) << file;
    }
    // A last frame cut short ends the stream before it.
    const mp3test::Pcm truncated = mp3test::DecodeOurs(mp3test::Fixture("edit_truncated.mp3"));
    ASSERT_EQ(truncated.frames() + 1152, clean.frames());
    EXPECT_EQ(truncated.samples, Slice(clean, 0, truncated.frames()));
}

// Counts the calls that reach a resource.
class CountingResource : public vexo::resource::Memory {
public:
    CountingResource(const Bytes& bytes, int& calls) : Memory(bytes), m_calls(calls) {}
    std::int32_t Read(void* buffer, std::int32_t count) override
    {
        ++m_calls;
        return Memory::Read(buffer, count);
    }
    std::int32_t Skip(std::int32_t count) override
    {
        ++m_calls;
        return Memory::Skip(count);
    }

private:
    int& m_calls;
};

TEST(Mp3Decoder, BytesWithoutAHeaderAreSearchedABlockAtATime)
{
    // Two megabytes of zeros are refused in a few hundred reads, not in a
    // read and a step back per byte (four million calls, seconds).
    int calls = 0;
    const Bytes zeros(2 << 20, 0);
    EXPECT_FALSE(Decoder(std::make_unique<CountingResource>(zeros, calls)).is_opened());
    EXPECT_LE(calls, static_cast<int>(zeros.size() / 1024));
    // Headers found wherever the blocks fall: after any run of zeros, and
    // across the end of a block, the audio is the clean file's.
    const Bytes clean = mp3test::Fixture("m1_44100_joint.mp3");
    const mp3test::Pcm expected = mp3test::DecodeOurs(clean);
    for (std::size_t zeroes : {0, 1, 3, 4, 4091, 4092, 4093, 4094, 4095, 4096, 4097, 8190, 10000}) {
        Bytes bytes(zeroes, 0);
        bytes.insert(bytes.end(), clean.begin(), clean.end());
        const mp3test::Pcm decoded = mp3test::DecodeOurs(bytes);
        EXPECT_EQ(decoded.samples, expected.samples) << zeroes;
    }
}

TEST(Mp3Decoder, StreamsThatDoNotOpen)
{
    const std::vector<Bytes> frames = Frames(mp3test::Fixture("m1_44100_joint.mp3"));
    ASSERT_GT(frames.size(), 40u);

    auto opens = [](const Bytes& bytes) { return Decoder(Memory(bytes)).is_opened(); };
    EXPECT_TRUE(opens(Join(frames, 0, 1)));
    EXPECT_FALSE(opens({}));
    EXPECT_FALSE(opens(Bytes(frames[0].begin(), frames[0].begin() + 100)));  // shorter than one frame

    // Sampling frequency index 3 in the first header.
    Bytes reserved = Join(frames, 0, 10);
    reserved[2] |= 0x0C;
    EXPECT_FALSE(opens(reserved));
    // Free format and the invalid bitrate index give no frame.
    for (std::uint8_t index : {0x00, 0xF0}) {
        Bytes bytes = Join(frames, 0, 10);
        bytes[2] = static_cast<std::uint8_t>((bytes[2] & 0x0F) | index);
        EXPECT_FALSE(opens(bytes)) << int(index);
    }
    // Layer I and Layer II frames are not taken for Layer III.
    for (std::uint8_t layer : {0xFF, 0xFD}) {
        Bytes bytes;
        for (int i = 0; i < 10; ++i) {
            const Bytes header = {0xFF, layer, 0x90, 0x00};
            bytes.insert(bytes.end(), header.begin(), header.end());
            bytes.resize(bytes.size() + 413, 0x11);
        }
        EXPECT_FALSE(opens(bytes)) << int(layer);
    }

    Decoder none(Memory({}));
    EXPECT_EQ(none.length(), 0);
    EXPECT_EQ(none.frequency(), 0);
    EXPECT_EQ(none.read(100), 0);
    none.rewind();
    EXPECT_EQ(none.read(100), 0);
    Decoder nothing(std::unique_ptr<vexo::resource::Resource>{});
    EXPECT_FALSE(nothing.is_opened());
    EXPECT_EQ(nothing.length(), 0);

    Decoder open(Memory(Join(frames, 0, 10)));
    EXPECT_EQ(open.read(0), 0);
    EXPECT_EQ(open.read(-5), 0);
}

TEST(Mp3Decoder, AnInvalidBitrateMidStreamEndsIt)
{
    const std::vector<Bytes> frames = Frames(mp3test::Fixture("m1_44100_joint.mp3"));
    Bytes bytes = Join(frames, 0, 20);
    Bytes bad = frames[20];
    bad[2] |= 0xF0;
    bytes.insert(bytes.end(), bad.begin(), bad.end());
    const Bytes rest = Join(frames, 21, frames.size());
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    EXPECT_EQ(mp3test::DecodeOurs(bytes).samples, mp3test::DecodeOurs(Join(frames, 0, 20)).samples);
}

TEST(Mp3Decoder, OpensByNameThroughTheResourceManager)
{
    const vexo::filesystem::String name(std::string(test_support::TestDataFolder()) + "/mp3/m1_48000_mono");
    {
        // Without a resource service nothing opens, and nothing is thrown.
        Decoder d(name);
        EXPECT_FALSE(d.is_opened());
    }
    vexo::resource::Manager::Creator service([] { return vexo::resource::ProviderFile::Create(); });
    Decoder d(name);
    EXPECT_TRUE(d.is_opened());
    EXPECT_EQ(d.frequency(), 48000);
    EXPECT_EQ(d.channels(), 1);
    EXPECT_GT(d.length(), 0);
    Decoder missing(vexo::filesystem::String(std::string(test_support::TestDataFolder()) + "/mp3/no_such_sound"));
    EXPECT_FALSE(missing.is_opened());
    EXPECT_EQ(missing.read(10), 0);
}

TEST(Mp3Decoder, CorruptSideInformationStaysInBounds)
{
    // Every side-information field of every frame at random: the stream
    // decodes to something or to nothing, never past its buffers (the fuzz
    // target checks the same with sanitizers).
    const Bytes clean = mp3test::Fixture("m1_44100_transients.mp3");
    const std::vector<Bytes> frames = Frames(clean);
    const std::size_t cleanFrames = mp3test::DecodeOurs(clean).frames();
    std::mt19937 rng(27);
    for (int round = 0; round < 20; ++round) {
        std::vector<Bytes> corrupt = frames;
        for (Bytes& f : corrupt)
            for (std::size_t i = 4; i < 4 + 32 && i < f.size(); ++i)
                f[i] = static_cast<std::uint8_t>(rng());
        const mp3test::Pcm pcm = mp3test::DecodeOurs(Join(corrupt, 0, corrupt.size()));
        EXPECT_LE(pcm.frames(), cleanFrames);
    }

    // Big values of 511 pairs in every granule are limited to the 576
    // lines: the frames still decode.
    std::vector<Bytes> big = frames;
    for (Bytes& f : big) {
        // big_values of granule 0, channel 0 are bits 32..40 of the side
        // information (after 9 + 3 + 2 * 4 bits and part2_3_length).
        f[4 + 4] = 0xFF;
        f[4 + 5] |= 0x80;
    }
    const mp3test::Pcm limited = mp3test::DecodeOurs(Join(big, 0, big.size()));
    EXPECT_EQ(limited.frames(), cleanFrames);
}

} // namespace
