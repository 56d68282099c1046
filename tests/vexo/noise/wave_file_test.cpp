// WAVE files made by sox and byte-edited variants: what loads, what is
// refused, the samples delivered, and the sharing of decoded files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "tests/support/sound_test_support.h"
#include "vexo/noise/convert.h"
#include "vexo/noise/wave_file.h"
#include "vexo/resource/resource.h"

namespace {

using sound_test::Fixture;
using vexo::noise::DataSourceWaveFile;
using vexo::noise::load_wave;
using vexo::noise::OUTPUT_BACK_RIGHT;
using vexo::noise::OUTPUT_CENTER;
using vexo::noise::OUTPUT_FRONT_LEFT;
using vexo::noise::OUTPUT_LEFT;
using vexo::noise::OUTPUT_MONO;
using vexo::noise::OUTPUT_RIGHT;
using vexo::noise::WaveFileRep;

// Makes a provider that reads plain files the one the resource manager hands out. Tests declare it
// first, so it is destroyed after the sources that load through it.
struct Resources : vexo::resource::Manager::Creator {
    Resources() : vexo::resource::Manager::Creator([] { return vexo::resource::ProviderFile::Create(); }) {}
};

TEST(WaveFile, LoadsWhatSoxWroteAndRefusesDamagedFiles)
{
    Resources resources;
    struct Case {
        const char* stem;
        // The defaults let a row for a refused file stop after "false"; its numbers are not looked
        // at.
        bool loaded = false;
        int channels = 0, rate = 0, bits = 0, frames = 0;
    };
    // Stems have no extension; the source adds ".wav" itself. The last number counts frames, not
    // samples, so stereo and mono files of equal length and rate have the same count.
    const Case cases[] = {
        {"tone_s16_stereo", true, 2, 22050, 16, 2205},
        {"tone_s16_mono", true, 1, 11025, 16, 1103},
        {"tone_u8_mono", true, 1, 8000, 8, 800},
        {"tone_s24_mono", true, 1, 8000, 24, 400}, // extensible format and a "fact" chunk
        {"tone_six", true, 6, 8000, 16, 400},
        {"list_between", true, 1, 8000, 8, 800},   // an odd-sized "LIST" chunk skipped as stored
        {"short_data", true, 2, 22050, 16, 1},     // 7 bytes of data: the one whole frame
        {"lying_size_16", true, 2, 22050, 16, 2205},
        {"list_first", false},
        {"zero_channels", false},
        {"zero_block_align", false},
        {"five_byte_samples", false},
        {"zero_bits", false},
        {"forty_bits", false},
        {"short_format", false},
        {"no_data", false},
        {"lying_size_8", false},
        {"no_such_file", false},
    };
    for (const Case& c : cases) {
        DataSourceWaveFile source(Fixture(c.stem));
        ASSERT_EQ(source.is_loaded(), c.loaded) << c.stem;
        // A source whose file was refused can still be asked: it reports no length and reads
        // nothing, so a caller need not treat it apart.
        if (!c.loaded) {
            EXPECT_EQ(source.length(), 0) << c.stem;
            EXPECT_EQ(source.read(100), 0) << c.stem;
            continue;
        }
        EXPECT_EQ(source.GetRep().channels, c.channels) << c.stem;
        EXPECT_EQ(source.frequency(), c.rate) << c.stem;
        EXPECT_EQ(source.GetRep().bits_per_sample, c.bits) << c.stem;
        EXPECT_EQ(source.length(), c.frames) << c.stem;
        // supports is strict about the channel count: the six-channel file answers no to each
        // output asked here. get is more lenient, as the delivery test shows with codes a file
        // does not claim.
        EXPECT_EQ(source.supports(OUTPUT_MONO), c.channels == 1) << c.stem;
        EXPECT_EQ(source.supports(OUTPUT_LEFT), c.channels == 2) << c.stem;
        EXPECT_EQ(source.supports(OUTPUT_RIGHT), c.channels == 2) << c.stem;
        EXPECT_FALSE(source.supports(OUTPUT_CENTER)) << c.stem;
    }
}

TEST(WaveFile, LyingSizesAllocateNoMoreThanTheFileHolds)
{
    // 16-bit data claiming 4 GiB keeps what is there; 8-bit data claiming
    // 2 GiB is refused before anything is allocated.
    std::string bytes(44, '\0');
    // 40 bytes are copied by count, since the literal holds zero bytes. It describes one channel
    // of 16-bit PCM at 22050 Hz (0x5622), and the last four bytes of the header stay free for the
    // data size. The RIFF size is left at zero and the file must load all the same.
    std::memcpy(bytes.data(), "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xAC\0\0\x02\0\x10\0data", 40);
    std::string sixteen = bytes;
    std::memcpy(sixteen.data() + 40, "\xF0\xFF\xFF\xFF", 4);
    // Five bytes follow where 0xFFFFFFF0 are claimed: two whole 16-bit samples and one odd byte,
    // which is dropped. That gives 2 frames and 4 bytes.
    sixteen += std::string("\x01\x00\x02\x00\x03", 5);
    std::string eight = bytes;
    // Turns the format into 8-bit samples with a block alignment of 1.
    std::memcpy(eight.data() + 32, "\x01\x00\x08\x00", 4);
    std::memcpy(eight.data() + 40, "\xF0\xFF\xFF\x7F", 4);
    eight += "abc";
    WaveFileRep rep;
    vexo::resource::Memory a(sixteen.data(), sixteen.size());
    ASSERT_TRUE(load_wave(a, rep));
    EXPECT_EQ(rep.frame_count(), 2);
    EXPECT_EQ(rep.sample_bytes.size(), 4u);
    // The size alone would not show a huge reservation that was trimmed later; the capacity does.
    EXPECT_LE(rep.sample_bytes.capacity(), 5u);
    vexo::resource::Memory b(eight.data(), eight.size());
    // The same rep is used again on purpose: a refused load must also clear the samples left by
    // the one before.
    EXPECT_FALSE(load_wave(b, rep));
    EXPECT_FALSE(rep.loaded);
    EXPECT_TRUE(rep.sample_bytes.empty());
}

TEST(WaveFile, DeliversEachOutputAtAnyWidth)
{
    Resources resources;
    // The expected samples come from a separate reader, interleaved as left, right, left, right.
    const std::vector<std::int16_t> stored = sound_test::ReadSamples16(Fixture("tone_s16_stereo").str() + ".wav");
    DataSourceWaveFile stereo(Fixture("tone_s16_stereo"));
    // read moves the position on and sets the block that get copies from. get does not move it, so
    // both channels can be taken from the same 1000 frames.
    ASSERT_EQ(stereo.read(1000), 1000);
    std::vector<std::int16_t> left(1000), right(1000);
    stereo.get(OUTPUT_LEFT, reinterpret_cast<std::uint8_t*>(left.data()), 2, 16);
    stereo.get(OUTPUT_BACK_RIGHT, reinterpret_cast<std::uint8_t*>(right.data()), 2, 16);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(left[i], stored[2 * i]) << i;
        ASSERT_EQ(right[i], stored[2 * i + 1]) << i;
    }
    // The next block starts where this one ended; 8-bit output is the high byte plus 128.
    ASSERT_EQ(stereo.read(2), 2);
    std::uint8_t bytes[2];
    stereo.get(OUTPUT_FRONT_LEFT, bytes, 1, 8);
    // 1000 frames were read before, so the left sample of this block is stored[2000]. A sample of
    // 0x1234 becomes 0x12 + 128 = 146, and one of -256 (0xFF00) becomes 255 + 128 = 383, which
    // wraps to 127.
    EXPECT_EQ(bytes[0], static_cast<std::uint8_t>(((stored[2000] >> 8) & 0xFF) + 128));

    // 8-bit samples widened to 16 bits are what sox makes of them.
    const std::vector<std::int16_t> widened = sound_test::ReadSamples16(Fixture("expected_u8_as_s16").str() + ".wav");
    DataSourceWaveFile u8(Fixture("tone_u8_mono"));
    // A request past the end is cut to what is there: 800 of 5000 frames.
    ASSERT_EQ(u8.read(5000), 800);
    std::vector<std::int16_t> out(800);
    u8.get(OUTPUT_RIGHT, reinterpret_cast<std::uint8_t*>(out.data()), 2, 16); // mono: every code is the sample
    EXPECT_EQ(out, widened);

    // 24-bit samples narrowed to 16 keep their top two bytes.
    std::ifstream in(Fixture("tone_s24_mono").str() + ".wav", std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DataSourceWaveFile s24(Fixture("tone_s24_mono"));
    ASSERT_EQ(s24.read(400), 400);
    std::vector<std::int16_t> narrowed(400);
    s24.get(OUTPUT_MONO, reinterpret_cast<std::uint8_t*>(narrowed.data()), 2, 16);
    // 400 samples of 3 bytes are the last 1200 bytes of the file. Counting from the end avoids
    // parsing the longer extensible header, and relies on no chunk following the data.
    const std::size_t data = file.size() - 1200;
    for (int i = 0; i < 400; ++i) {
        std::int16_t top;
        // The lowest byte comes first, so skipping one byte leaves the upper two. memcpy is used
        // because the address may be odd.
        std::memcpy(&top, file.data() + data + 3 * i + 1, 2);
        ASSERT_EQ(narrowed[i], top) << i;
    }
}

// A WAVE file of floating-point samples, with format tag 3 or the extensible
// tag and a subformat: 32-bit floats, or 64-bit doubles.
std::string FloatWave(const std::vector<double>& samples, bool extensible, int bits, std::uint32_t subformat = 3)
{
    // Writes the low byte first, as WAVE files store numbers; the second cast drops whatever lies
    // above 16 bits.
    const auto u16 = [](std::string& to, std::uint32_t v) { to += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
    const auto u32 = [&u16](std::string& to, std::uint32_t v) {
        u16(to, v & 0xFFFF);
        u16(to, v >> 16);
    };
    std::string data;
    for (const double sample : samples) {
        if (bits == 32) {
            const float single = static_cast<float>(sample);
            data.append(reinterpret_cast<const char*>(&single), 4);
        } else {
            data.append(reinterpret_cast<const char*>(&sample), 8);
        }
    }
    std::string format;
    u16(format, extensible ? 0xFFFE : 3);
    u16(format, 1);
    u32(format, 48000);
    // Bytes per second: 48000 * 32 / 8 = 192000 for one channel of floats.
    u32(format, 48000 * bits / 8);
    u16(format, bits / 8);
    u16(format, bits);
    if (extensible) {
        // The extension is 22 bytes long: 2 for the valid bits, 4 for the speaker mask and 16 for
        // the subformat, whose first four bytes carry the format number.
        u16(format, 22);
        u16(format, bits);
        u32(format, 4); // front centre
        u32(format, subformat);
        // The length is given because the text holds zero bytes, at the first of which a plain
        // literal would end.
        format += std::string("\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 12);
    }
    std::string wave = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", then each chunk with its
    // 8-byte head. Nine floats under tag 3 give 4 + 8 + 16 + 8 + 36 = 72 in a file of 80 bytes.
    u32(wave, static_cast<std::uint32_t>(4 + 8 + format.size() + 8 + data.size()));
    wave += "WAVEfmt ";
    u32(wave, static_cast<std::uint32_t>(format.size()));
    wave += format + "data";
    u32(wave, static_cast<std::uint32_t>(data.size()));
    return wave + data;
}

TEST(WaveFile, FloatingPointSamplesPlayAsTheirValues)
{
    const double nan = std::nan("");
    const std::vector<double> samples = {0.0, 0.5, -0.5, 1.0, -1.0, 2.0, -3.0, nan, 0.25};
    // A value is scaled by 32768 and held to the 16-bit range: 0.5 gives 16384, while 1.0 would
    // give 32768 and stops at 32767. 2.0 and -3.0 stop at the ends, and a value that is no number
    // becomes silence.
    const std::vector<std::int16_t> heard = {0, 16384, -16384, 32767, -32768, 32767, -32768, 0, 8192};
    for (const bool extensible : {false, true})
        for (const int bits : {32, 64}) {
            SCOPED_TRACE(std::string(extensible ? "extensible, " : "format tag 3, ") + std::to_string(bits) + " bits");
            const std::string bytes = FloatWave(samples, extensible, bits);
            vexo::resource::Memory resource(bytes.data(), bytes.size());
            WaveFileRep rep;
            ASSERT_TRUE(load_wave(resource, rep)) << rep.refusal;
            EXPECT_EQ(rep.channels, 1);
            EXPECT_EQ(rep.sample_rate, 48000);
            ASSERT_EQ(rep.frame_count(), static_cast<int>(samples.size()));
            std::vector<std::int16_t> out(samples.size());
            // The layout is taken from the rep, so the test does not depend on the width in which
            // the loader keeps the samples.
            vexo::noise::convert_samples(rep.sample_bytes.data(), rep.block_align, rep.bits_per_sample,
                                         rep.bytes_per_sample, reinterpret_cast<std::uint8_t*>(out.data()), 2, 16, 2,
                                         rep.frame_count());
            EXPECT_EQ(out, heard);
        }
    // Any other subformat, and floats of another width, are refused with why.
    const struct {
        std::string bytes;
        const char* why;
    } refused[] = {
        {FloatWave(samples, true, 32, 2), "an extensible format of subformat 2 (ADPCM): only integer PCM (1) plays"},
        {[&] {
             std::string wave = FloatWave(samples, false, 32);
             // Offset 34 is the low byte of the bits per sample. The block alignment stays 4,
             // hence "24 bits in 4 bytes" in the refusal.
             wave[34] = 24; // 24-bit floats
             return wave;
         }(),
         "floating-point samples of 24 bits in 4 bytes (32 bits in 4 bytes or 64 in 8 play)"},
    };
    for (const auto& c : refused) {
        vexo::resource::Memory resource(c.bytes.data(), c.bytes.size());
        WaveFileRep rep;
        EXPECT_FALSE(load_wave(resource, rep));
        EXPECT_EQ(rep.refusal, c.why);
    }
}

// The file has 800 frames, so reads of 500 give 500, then 300, then 0. That zero marks the end and
// also takes the position back, so the following read delivers from the start without a rewind.
TEST(WaveFile, ReadAtTheEndAnswersZeroOnceThenStartsAgain)
{
    Resources resources;
    DataSourceWaveFile source(Fixture("tone_u8_mono"));
    EXPECT_EQ(source.read(500), 500);
    EXPECT_EQ(source.read(500), 300);
    EXPECT_EQ(source.read(500), 0);
    EXPECT_EQ(source.read(10), 10);
    std::uint8_t first[10], again[10];
    source.get(OUTPUT_MONO, first, 1, 8);
    source.rewind();
    EXPECT_EQ(source.read(10), 10);
    source.get(OUTPUT_MONO, again, 1, 8);
    // The first ten frames came from the restart after the zero, the others from an explicit
    // rewind; equal bytes show that both begin at the same place.
    EXPECT_EQ(0, std::memcmp(first, again, 10));
}

// Counts the files it opens.
class CountingProvider : public vexo::resource::ResourceProvider {
public:
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        // Counted before the file is opened, so an attempt on a missing file counts as well. The
        // key is the name as requested, with its extension.
        ++opened[name.str()];
        return std::make_unique<vexo::resource::File>(name);
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String& name) override { return name; }
    std::map<std::string, int> opened;
};

TEST(WaveFile, DecodedFilesAreSharedPerNameAndProvider)
{
    Resources resources;
    // Declared outside the inner block, so both providers outlive the sources that were given
    // their addresses.
    CountingProvider one, two;
    const auto name = Fixture("tone_u8_mono");
    {
        DataSourceWaveFile a(name, &one), b(name, &one), c(name, &two);
        // Comparing addresses shows that one decoded file is shared, where comparing contents
        // could not tell it from a copy.
        EXPECT_EQ(&a.GetRep(), &b.GetRep());
        EXPECT_NE(&a.GetRep(), &c.GetRep());
        // The key is the name together with the provider, so c, which has the same name but
        // another provider, is not counted.
        EXPECT_EQ(DataSourceWaveFile::UseCount({name, &one}), 2);
        EXPECT_EQ(one.opened[name.str() + ".wav"], 1);
        EXPECT_EQ(two.opened[name.str() + ".wav"], 1);
        // Each source has its own position over the shared samples.
        a.read(100);
        EXPECT_EQ(b.read(1000), 800);
    }
    EXPECT_EQ(DataSourceWaveFile::GetRegistry(), nullptr) << "the last holder takes the decoded file along";
    DataSourceWaveFile again(name, &one);
    // Nothing was kept after the last source went, so the file is opened a second time.
    EXPECT_EQ(one.opened[name.str() + ".wav"], 2);
}

} // namespace
