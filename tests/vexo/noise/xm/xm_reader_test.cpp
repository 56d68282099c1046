// The XM reader: ids, header, packed cells, instruments and envelopes,
// delta-coded samples, sample replacement, and refused or bounded files.
#include <gtest/gtest.h>

#include "vexo/noise/data_source_xm.h"
#include "xm_test_support.h"

namespace {

using xm_test::Cell;
using xm_test::Envelope;
using xm_test::Instrument;
using xm_test::LoopedWave;
using xm_test::MemoryFiles;
using xm_test::Module;
using xm_test::OneSampleInstrument;
using xm_test::Pattern;
using xm_test::Read;
using xm_test::Sample;
using xm_test::Sine;
using xm_test::WaveBytes;
using xm_test::Write;
namespace xm = vexo::noise::xm;

// One channel, one pattern with a note, one instrument of one 8-bit sample.
Module Simple()
{
    // The reader tests below start from this module and change one or two things, so a failure
    // points at what was changed. It has one channel unless a test sets more.
    Module m;
    m.patterns.push_back(Pattern{4, {Cell{0, 0, 49, 1}}});
    Sample s;
    // As stored deltas these are 10, 5, -3 and -12. Ending on 0 makes the guard value after the
    // sample 0 too.
    s.values = {10, 15, 12, 0};
    s.name = "wave";
    m.instruments.push_back(OneSampleInstrument("lead", s));
    return m;
}

TEST(XmReader, AcceptsBothIdsInExactCaseOnly)
{
    // The six ids are all 17 characters long, so a refusal comes from the characters themselves
    // and not from a shifted header. The last two differ from a good id in a single character: an
    // underscore for the closing space, and an s for the colon.
    const std::pair<const char*, bool> cases[] = {{"Extended Module: ", true},  {"Advanced Module: ", true},
                                                  {"extended module: ", false}, {"EXTENDED MODULE: ", false},
                                                  {"Extended Module:_", false}, {"Extended Modules ", false}};
    for (const auto& [id, loads] : cases) {
        Module m = Simple();
        m.id = id;
        EXPECT_EQ(Read(m).loaded, loads) << id;
    }
}

TEST(XmReader, ReadsTheHeaderWithoutSeekingByItsSize)
{
    // The stored size must not steer the reader: 1000000 lies far past the end of this small file
    // and 0 would point back at the size field, yet all three sizes must read the same module.
    for (std::uint32_t header_size : {0u, 276u, 1000000u}) {
        Module m = Simple();
        m.header_size = header_size;
        m.name = "  Song\0junk";
        m.tracker = "Tracker 1";
        m.version = 0x0104;
        // Order 254 names no pattern, as the module has just one, and is still kept as stored. The
        // restart position 2 lies below the song length of 4, so it is kept as well.
        m.orders = {0, 254, 0, 0};
        m.restart_position = 2;
        m.channels = 3;
        // The writer's cell starts with its row and channel: row 1, channel 2, then note 50,
        // instrument 1, volume 0x20, effect 0xF and parameter 3. The reader's cell has only the
        // last five.
        m.patterns[0].cells = {Cell{1, 2, 50, 1, 0x20, 0xF, 3}};
        m.linear_frequencies = false;
        m.speed = 5;
        m.tempo = 140;
        const xm::Module read = Read(m);
        ASSERT_TRUE(read.loaded) << header_size;
        EXPECT_EQ(read.name, "Song");
        EXPECT_EQ(read.tracker, "Tracker 1");
        EXPECT_EQ(read.version, 0x0104);
        EXPECT_EQ(read.song_length, 4);
        EXPECT_EQ(read.restart_position, 2);
        EXPECT_EQ(read.channels, 3);
        EXPECT_FALSE(read.linear_frequencies);
        EXPECT_EQ(read.default_speed, 5);
        EXPECT_EQ(read.default_tempo, 140);
        EXPECT_EQ(read.orders[1], 254);
        // The song has four orders, 0 to 3, so this entry lies past its end: the table can be
        // indexed there and reads 0.
        EXPECT_EQ(read.orders[4], 0);
        ASSERT_EQ(read.patterns.size(), 1u);
        // The third argument is the channel count of the module, which the caller has to pass
        // along with row and channel; it must be the count the pattern was read with.
        EXPECT_EQ(read.patterns[0].cell(1, 2, 3), (xm::Cell{50, 1, 0x20, 0xF, 3}));
        EXPECT_EQ(read.patterns[0].cell(1, 1, 3), xm::Cell{});
        EXPECT_EQ(read.instruments.size(), 1u);
    }
}

TEST(XmReader, PackedAndPlainCells)
{
    Module m = Simple();
    m.channels = 2;
    // Row 0: 0x83 (note and instrument follow), then a plain five-byte cell;
    // row 1: 0x80 (an empty cell), 0x9C (volume, effect, parameter).
    const std::string raw = std::string("\x83\x31\x01", 3) + std::string("\x32\x01\x40\x0C\x20", 5) +
                            std::string("\x80", 1) + std::string("\x9C\x30\x0A\x0F", 4);
    // The raw bytes stand in for the writer's own packing: 3 + 5 + 1 + 4 = 13 bytes for two rows
    // of two channels. A reader that takes one byte too many or too few in any cell puts the
    // following cells wrong.
    m.patterns[0] = Pattern{2, {}, true, raw};
    const xm::Module read = Read(m);
    ASSERT_TRUE(read.loaded);
    const xm::Pattern& p = read.patterns[0];
    // The low bits of a packed byte say which fields follow: 0x83 is 0x80 + 1 + 2, so only note
    // and instrument. A volume left out reads as 255, since 0 is a value the stored byte can have;
    // effect and parameter left out read as 0.
    EXPECT_EQ(p.cell(0, 0, 2), (xm::Cell{0x31, 1, 255, 0, 0}));
    // The first byte, 0x32, has its top bit clear, so it is the note itself and four more bytes
    // follow without a mask.
    EXPECT_EQ(p.cell(0, 1, 2), (xm::Cell{0x32, 1, 0x40, 0x0C, 0x20}));
    EXPECT_EQ(p.cell(1, 0, 2), xm::Cell{});
    // 0x9C is 0x80 + 4 + 8 + 0x10: volume, effect and parameter follow, while note and instrument
    // stay 0.
    EXPECT_EQ(p.cell(1, 1, 2), (xm::Cell{0, 0, 0x30, 0x0A, 0x0F}));

    // The writer's plain form reads the same as its packed form.
    Module plain = Simple();
    plain.patterns[0].packed = false;
    // With one channel and four rows this is the last cell of the pattern, so it reads right only
    // if the three cells before it each took five bytes.
    plain.patterns[0].cells.push_back(Cell{3, 0, 60, 1, 0x30, 0xA, 0x12});
    const xm::Module read_plain = Read(plain);
    ASSERT_TRUE(read_plain.loaded);
    EXPECT_EQ(read_plain.patterns[0].cell(3, 0, 1), (xm::Cell{60, 1, 0x30, 0xA, 0x12}));
    // An unset cell is written as five zero bytes in plain form, so its volume reads 0 and not the
    // 255 of a packed cell that leaves it out.
    EXPECT_EQ(read_plain.patterns[0].cell(1, 0, 1), (xm::Cell{0, 0, 0, 0, 0})) << "plain bytes as stored";

    // Packed size 0: no cells stored, every cell empty.
    Module empty = Simple();
    empty.patterns[0].cells.clear();
    const xm::Module read_empty = Read(empty);
    ASSERT_TRUE(read_empty.loaded);
    EXPECT_TRUE(read_empty.patterns[0].cells.empty());
    // The row count comes from the pattern header, so the pattern still lasts four rows with no
    // cells behind it. The cell lookup must give an empty cell here and not index the empty list.
    EXPECT_EQ(read_empty.patterns[0].rows, 4);
    EXPECT_EQ(read_empty.patterns[0].cell(2, 0, 1), xm::Cell{});
}

TEST(XmReader, InstrumentHeaderSizesSkipOnlyWhatIsAbove29Or241)
{
    // An empty instrument (no samples) skips header size - 29; below 29
    // nothing. An instrument with samples skips header size - 241; below
    // 241 nothing. Either way the next instrument must read right.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{29, 241}, {40, 263}, {0, 200}, {12, 0}, {29, 300}};
    // The pair 40 and 263 skips 40 - 29 = 11 bytes after the empty instrument and 263 - 241 = 22
    // after the full one. The pair 0 and 200 lies below both limits: an unsigned subtraction
    // without a check would wrap to a huge skip there.
    for (const auto& [empty_size, full_size] : cases) {
        Module m = Simple();
        Instrument none;
        none.name = "none";
        none.header_size = empty_size;
        // Inserting at the front moves "lead" to index 1, which is why the next line sets the full
        // size there.
        m.instruments.insert(m.instruments.begin(), none);
        m.instruments[1].header_size = full_size;
        Sample other = LoopedWave(8, 50, true);
        other.name = "other";
        // The last instrument is the probe: a wrong skip in either instrument before it shifts its
        // name and its sample data.
        m.instruments.push_back(OneSampleInstrument("last", other));
        Module written = m;
        std::string bytes = Write(written);
        // The writer pads only above the skipped sizes; below them nothing is skipped.
        const xm::Module read = Read(bytes);
        ASSERT_TRUE(read.loaded) << empty_size << " " << full_size;
        ASSERT_EQ(read.instruments.size(), 3u);
        EXPECT_EQ(read.instruments[0].name, "none");
        EXPECT_TRUE(read.instruments[0].samples.empty());
        EXPECT_EQ(read.instruments[1].name, "lead");
        EXPECT_EQ(read.instruments[2].name, "last");
        ASSERT_EQ(read.instruments[2].samples.size(), 1u);
        EXPECT_EQ(read.instruments[2].samples[0].length, 8);
        EXPECT_EQ(read.instruments[2].samples[0].data[0], 50);
    }
}

TEST(XmReader, EnvelopeFlagsPointsAndIndices)
{
    // The first row of fields is what goes into the file, the second the switches expected from
    // the flags, the third the count and indices expected after bounding.
    struct Case {
        int flags, count, sustain, loop_start, loop_end;
        bool on, sustain_on, loop_on;
        int want_count, want_sustain, want_loop_start, want_loop_end;
    };
    const Case cases[] = {
        {0x7, 4, 1, 0, 2, true, true, true, 4, 1, 0, 2},
        {0x6, 4, 1, 0, 2, false, false, false, 4, 1, 0, 2},    // sustain and loop only with on
        {0x3, 4, 9, 0, 0, true, true, false, 4, 3, 0, 0},      // sustain past the points: the last
        {0x5, 4, 0, 7, 9, true, false, true, 4, 0, 3, 3},      // loop indices bounded
        {0x5, 4, 0, 3, 1, true, false, true, 4, 0, 1, 1},      // loop start above its end
        {0x1, 13, 0, 0, 12, true, false, false, 12, 0, 0, 11}, // at most 12 points
    };
    // The flags are bits: 1 turns the envelope on, 2 the sustain and 4 the loop. So 0x5 is on with
    // a loop, and 0x6 asks for sustain and loop but gets neither, because bit 1 is missing.
    for (const Case& c : cases) {
        Module m = Simple();
        Envelope& e = m.instruments[0].volume_envelope;
        e.points = {{0, 64}, {10, 32}, {20, 100}, {30, 0}};
        // The count is set apart from the points, so it can claim more than the four given. A
        // count of 13 is held at 12, and the loop end 12 then becomes 11, the last index.
        e.count = c.count;
        e.flags = c.flags;
        e.sustain = c.sustain;
        e.loop_start = c.loop_start;
        e.loop_end = c.loop_end;
        const xm::Module read = Read(m);
        ASSERT_TRUE(read.loaded);
        const xm::Envelope& got = read.instruments[0].volume_envelope;
        EXPECT_EQ(got.on, c.on) << c.flags;
        EXPECT_EQ(got.sustain_on, c.sustain_on) << c.flags;
        EXPECT_EQ(got.loop_on, c.loop_on) << c.flags;
        EXPECT_EQ(got.count, c.want_count);
        EXPECT_EQ(got.sustain, c.want_sustain);
        // The start never ends up past the end. With start 3 and end 1 the start comes down to 1
        // and the end stays; with 7 and 9 over four points both become 3.
        EXPECT_EQ(got.loop_start, c.want_loop_start);
        EXPECT_EQ(got.loop_end, c.want_loop_end);
        // The points are checked for every case, also where the envelope is off: the flags decide
        // only whether it is used, not whether it is read.
        EXPECT_EQ(got.points[1].x, 10);
        EXPECT_EQ(got.points[2].y, 64) << "values above 64 are held at 64";
    }
}

TEST(XmReader, DeltaDecodingWithAGuardValue)
{
    struct Case {
        bool sixteen;
        std::vector<int> values;
    };
    // The large jumps need sums that wrap at the sample's width. From 100 to -100 is -200, stored
    // in a byte as 56; 100 + 56 = 156 wraps back to -100. In 16 bits, 30000 to -30000 is stored as
    // 5536, and 35536 wraps to -30000.
    const Case cases[] = {{false, {10, 15, 12}},
                          {true, {10, 15, 12}},
                          {false, {100, -100, 127, -128}},
                          {true, {30000, -30000, 32767, -32768, 0}}};
    for (const Case& c : cases) {
        Module m = Simple();
        m.instruments[0].samples[0].values = c.values;
        m.instruments[0].samples[0].sixteen_bits = c.sixteen;
        const xm::Module read = Read(m);
        ASSERT_TRUE(read.loaded);
        const xm::Sample& s = read.instruments[0].samples[0];
        EXPECT_EQ(s.length, static_cast<int>(c.values.size()));
        EXPECT_EQ(s.is_16bit(), c.sixteen);
        // The data holds one value more than the length says: a copy of the last one, so that
        // reading one place past the end finds a value. Code that needs the sample count must use
        // the length, not the size of the data.
        ASSERT_EQ(s.data.size(), c.values.size() + 1);
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(s.data[i], c.values[i]) << i;
        EXPECT_EQ(s.data.back(), c.values.back()) << "guard";
    }
    // The deltas themselves: 10, 5, -3 give 10, 15, 12.
    Module m = Simple();
    Sample& s = m.instruments[0].samples[0];
    s.values = {10, 15, 12};
    // This looks at the written bytes directly; 0xFD is -3 as a signed byte. Without it, a writer
    // and a reader sharing the same mistake about deltas would still agree with each other.
    const std::string bytes = Write(m);
    EXPECT_NE(bytes.find(std::string("\x0A\x05\xFD", 3)), std::string::npos);

    // 16-bit data of an odd byte count: the last byte is skipped.
    Module odd = Simple();
    odd.instruments[0].samples[0].sixteen_bits = true;
    odd.instruments[0].samples[0].values = {1000, 2000};
    odd.instruments[0].samples[0].length_bytes = 3;
    std::string odd_bytes = Write(odd);
    // The sample data closes the file, as this is the only sample of the only instrument, so
    // dropping the last byte leaves exactly the three that the header claims.
    odd_bytes.pop_back(); // the stored length is 3: one byte of the second value
    const xm::Module read_odd = Read(odd_bytes);
    ASSERT_TRUE(read_odd.loaded);
    // Three bytes hold 3 / 2 = 1 whole 16-bit value. The data then has two entries, 1000 and its
    // guard copy.
    EXPECT_EQ(read_odd.instruments[0].samples[0].length, 1);
    ASSERT_EQ(read_odd.instruments[0].samples[0].data.size(), 2u);
    EXPECT_EQ(read_odd.instruments[0].samples[0].data[1], 1000);
}

TEST(XmReader, LoopPointsAreCountedInSamplesAndHeldInsideTheSample)
{
    struct Case {
        bool sixteen;
        std::uint32_t length, loop_start, loop_length; // bytes
        int want_length, want_start, want_loop_length; // samples
    };
    const Case cases[] = {{false, 100, 20, 50, 100, 20, 50},
                          {true, 200, 40, 100, 100, 20, 50},
                          {false, 100, 150, 50, 100, 100, 0},
                          {false, 100, 60, 1000, 100, 60, 40},
                          {true, 200, 40, 0xFFFFFFF0u, 100, 20, 80}};
    // Byte counts are halved for 16-bit samples, then bounded: start 150 of 100 is held at 100 and
    // leaves a loop of 0, and 1000 from start 60 is cut to 100 - 60 = 40. The last case guards
    // against overflow: 40 + 0xFFFFFFF0 wraps to 24 in 32 bits and would look like a loop that
    // fits, where 100 - 20 = 80 samples is right.
    for (const Case& c : cases) {
        Module m = Simple();
        Sample& s = m.instruments[0].samples[0];
        s.sixteen_bits = c.sixteen;
        // One value is written per sample, so a 16-bit case needs only half as many values as its
        // byte length.
        s.values.assign(c.length / (c.sixteen ? 2 : 1), 1);
        s.loop_type = 1;
        s.loop_start_bytes = c.loop_start;
        s.loop_length_bytes = c.loop_length;
        const xm::Module read = Read(m);
        ASSERT_TRUE(read.loaded);
        const xm::Sample& got = read.instruments[0].samples[0];
        EXPECT_EQ(got.length, c.want_length);
        EXPECT_EQ(got.loop_start, c.want_start);
        EXPECT_EQ(got.loop_length, c.want_loop_length);
    }
}

// Module and replacement served from memory; the replacement of the lead's
// sample "wave" is "samples/lead_wave".
class XmReplacement : public ::testing::Test {
protected:
    // Read is never handed this object; the reader finds the files in it for as long as it exists.
    // The fixture is built anew for each test, so neither files nor the list of names asked for
    // carry over from one test to the next.
    MemoryFiles m_files;
};

TEST_F(XmReplacement, An8BitSampleOf1000BytesBecomes16BitWithItsLoopInSamples)
{
    Module m = Simple();
    Sample& s = m.instruments[0].samples[0];
    // 1000 bytes of 8-bit data are 1000 samples, and that count must survive the change to 16
    // bits. If length or loop were carried over as bytes, they would come out halved.
    s.values.assign(1000, 5);
    s.loop_type = 1;
    s.loop_start = 100;
    s.loop_length = 800;
    std::vector<int> replacement;
    // The ramp runs from -15000 to 14970, well outside what 8 bits hold, so any narrowing or
    // scaling on the way shows up in the comparison below.
    for (int i = 0; i < 1000; ++i)
        replacement.push_back(i * 30 - 15000);
    m_files.Add("samples/lead_wave.wav", WaveBytes(replacement));
    const xm::Module read = Read(m);
    ASSERT_TRUE(read.loaded);
    const xm::Sample& got = read.instruments[0].samples[0];
    EXPECT_TRUE(got.is_16bit());
    EXPECT_EQ(got.length, 1000);
    EXPECT_EQ(got.loop_start, 100);
    EXPECT_EQ(got.loop_length, 800);
    EXPECT_EQ(got.type & xm::kLoopMask, 1);
    ASSERT_EQ(got.data.size(), 1001u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(got.data[static_cast<std::size_t>(i)], i * 30 - 15000) << i;
    // The guard value has to come from the replacement, not from the sample it took the place of.
    EXPECT_EQ(got.data[1000], got.data[999]);
    // The module's own bytes were passed over: the next module field reads right.
    EXPECT_EQ(read.instruments.size(), 1u);
}

TEST_F(XmReplacement, ShorterIsPaddedLongerIsCutStereoGivesItsFirstChannel)
{
    struct Case {
        std::vector<int> wave;
        int channels;
        bool sixteen;
        std::vector<int> want;
    };
    const Case cases[] = {
        {{100, 200}, 1, true, {100, 200, 0, 0, 0}},
        {{1, 2, 3, 4, 5, 6, 7}, 1, true, {1, 2, 3, 4, 5}},
        {{7, -7, 8, -8, 9, -9}, 2, false, {7, 8, 9, 0, 0}},
    };
    // The module's sample has five values, and that fixes the length whatever the replacement
    // brings. In the stereo case six values are three frames, whose first channel is 7, 8, 9,
    // followed by two zeros. The result has 16 bits even where the module's sample has 8.
    for (const Case& c : cases) {
        Module m = Simple();
        m.instruments[0].samples[0].values = {1, 1, 1, 1, 1};
        m.instruments[0].samples[0].sixteen_bits = c.sixteen;
        // The name is the same in every round, so each wave must take the place of the one before.
        m_files.Add("samples/lead_wave.wav", WaveBytes(c.wave, c.channels));
        const xm::Module read = Read(m);
        ASSERT_TRUE(read.loaded);
        const xm::Sample& got = read.instruments[0].samples[0];
        EXPECT_TRUE(got.is_16bit());
        ASSERT_EQ(got.length, 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(got.data[static_cast<std::size_t>(i)], c.want[static_cast<std::size_t>(i)]) << i;
        // The guard follows the padding: in the first case it is 0, not the 200 on which the
        // replacement ended.
        EXPECT_EQ(got.data[5], c.want[4]);
    }
}

TEST_F(XmReplacement, NamesAreTrimmedAndUnsafeNamesAreNotLookedUp)
{
    struct Case {
        std::string instrument, sample;
        std::string looked_up; // empty: nothing asked
    };
    // Blanks and tabs around a name are dropped and a name ends at its first zero byte; the
    // explicit lengths 9 and 7 keep that byte and what follows it in the strings. Two empty names
    // still make the lookup "samples/_". A slash, a backslash, a percent sign, a colon or two dots
    // in a row in either name stop the lookup altogether.
    const Case cases[] = {
        {"  lead \t", " wave  ", "samples/lead_wave"},
        {std::string("lead\0junk", 9), std::string("wave\0 x", 7), "samples/lead_wave"},
        {"", "", "samples/_"},
        {"../secret", "x", ""},
        {"a", "b/c", ""},
        {"a", "b\\c", ""},
        {"%app_path%", "x", ""},
        {"c:", "x", ""},
        {"a..b", "x", ""},
    };
    for (const Case& c : cases) {
        // The files outlive a single round, so the names asked for in the round before must be
        // cleared first.
        m_files.files().asked.clear();
        Module m = Simple();
        m.instruments[0].name = c.instrument;
        m.instruments[0].samples[0].name = c.sample;
        // The module has to load whether the lookup finds nothing or is not made at all.
        ASSERT_TRUE(Read(m).loaded);
        std::vector<std::string> want;
        // No replacement exists here, so each miss leads on to the next ending. Comparing whole
        // lists checks the order wav, mp3, xm and also that nothing else was asked for.
        if (!c.looked_up.empty())
            want = {c.looked_up + ".wav", c.looked_up + ".mp3", c.looked_up + ".xm"};
        EXPECT_EQ(m_files.files().asked, want) << c.instrument << "_" << c.sample;
    }
}

TEST_F(XmReplacement, AReplacementModuleKeepsItsOwnSamples)
{
    // The lead's replacement is itself a module whose sample would be
    // replaced by "samples/inner_tone": that lookup never happens.
    Module inner = Simple();
    inner.instruments[0].name = "inner";
    inner.instruments[0].samples[0].name = "tone";
    inner.instruments[0].samples[0].values.assign(20, 40);
    inner.instruments[0].samples[0].loop_type = 1;
    inner.instruments[0].samples[0].loop_length = 20;
    m_files.Add("samples/lead_wave.xm", Write(inner));
    // This file does exist, so a nested lookup would find it and not just fail quietly. The names
    // asked for are what shows that the lookup was not made.
    m_files.Add("samples/inner_tone.wav", WaveBytes({1, 2, 3}));
    const xm::Module read = Read(Simple());
    ASSERT_TRUE(read.loaded);
    for (const std::string& name : m_files.files().asked)
        EXPECT_EQ(name.find("samples/inner_tone"), std::string::npos) << name;
    // The outer sample is 8-bit, so 16 bits can only come from a replacement. Without this check
    // the test would also pass if the inner module were never used.
    EXPECT_TRUE(read.instruments[0].samples[0].is_16bit()) << "replaced by the inner module's sound";
}

TEST(XmReader, EveryCutOfAGoodModuleIsRefused)
{
    Module m = Simple();
    m.channels = 2;
    // Together the additions give the cuts something of each kind to fall into: packed cells, a
    // pattern without cells, an envelope, sample data, and at the very end an instrument without
    // samples.
    m.patterns.push_back(Pattern{8, {Cell{1, 1, 60, 2, 0x20, 0xA, 0x0F}}});
    m.patterns.push_back(Pattern{2, {}});
    m.orders = {0, 1, 2};
    Instrument second = OneSampleInstrument("second", Sine(64, 16, 20000, true));
    second.volume_envelope.points = {{0, 64}, {8, 0}};
    second.volume_envelope.flags = 1;
    m.instruments.push_back(second);
    Instrument empty;
    empty.name = "empty";
    m.instruments.push_back(empty);
    const std::string bytes = Write(m);
    // The uncut file must load, or the refusals below would prove nothing.
    ASSERT_TRUE(Read(bytes).loaded);
    // The cuts run from an empty file to one that lacks just its last byte.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        ASSERT_FALSE(Read(bytes.substr(0, cut)).loaded) << cut << " of " << bytes.size();
}

TEST(XmReader, CountsOutsideTheBoundsAreRefused)
{
    // Each change is applied to a fresh simple module. The lambdas capture nothing, so they
    // convert to plain function pointers.
    struct Case {
        const char* what;
        void (*change)(Module&);
        bool loads;
    };
    const Case cases[] = {
        {"0 channels", [](Module& m) { m.channels = 0; }, false},
        {"129 channels", [](Module& m) { m.channels = 129; }, false},
        {"128 channels", [](Module& m) { m.channels = 128; }, true},
        {"0 rows", [](Module& m) { m.patterns[0].rows = 0; }, false},
        {"257 rows", [](Module& m) { m.patterns[0].rows = 257; }, false},
        {"256 rows", [](Module& m) { m.patterns[0].rows = 256; }, true},
        {"257 patterns",
         [](Module& m) {
             // One-row patterns without cells keep the file small, so that the count alone is what
             // gets refused.
             m.patterns.resize(257, Pattern{1, {}});
         },
         false},
        {"256 instruments", [](Module& m) { m.instruments.resize(256); }, false},
        {"a sample longer than the file", [](Module& m) { m.instruments[0].samples[0].length_bytes = 0x7FFFFFF0u; },
         false},
        {"more sample headers than the file holds", [](Module& m) { m.instruments[0].samples.resize(2000); }, true},
    };
    for (const Case& c : cases) {
        Module m = Simple();
        c.change(m);
        std::string bytes = Write(m);
        if (std::string(c.what) == "more sample headers than the file holds") {
            // 2000 headers written, then the count raised past what follows.
            const std::size_t at = bytes.find("lead") + 22 + 1;
            bytes[at] = static_cast<char>(0xFF);
            bytes[at + 1] = static_cast<char>(0x7F);
            EXPECT_FALSE(Read(bytes).loaded) << c.what;
            continue;
        }
        EXPECT_EQ(Read(bytes).loaded, c.loads) << c.what;
    }
}

TEST(XmReader, SongLengthAndRestartAreBounded)
{
    struct Case {
        int song_length, restart, speed, tempo;
        int want_length, want_restart, want_speed, want_tempo;
    };
    const Case cases[] = {{3, 2, 6, 125, 3, 2, 6, 125},
                          {300, 10, 1, 32, 256, 10, 1, 32},
                          {3, 3, 31, 255, 3, 0, 31, 255},
                          {0, 0, 6, 125, 0, 0, 6, 125}};
    // A length of 300 is cut to 256. A restart of 3 in a song of length 3 points just past the
    // last order and becomes 0. Speeds 1 and 31 and tempos 32 and 255 are the outermost values
    // that play, and they must come through unchanged.
    for (const Case& c : cases) {
        Module m = Simple();
        m.orders = {0, 0, 0};
        // The length is set apart from the three orders, so the header can claim more or fewer
        // than were given.
        m.song_length = c.song_length;
        m.restart_position = c.restart;
        m.speed = c.speed;
        m.tempo = c.tempo;
        const xm::Module read = Read(m);
        ASSERT_TRUE(read.loaded);
        EXPECT_EQ(read.song_length, c.want_length);
        EXPECT_EQ(read.restart_position, c.want_restart);
        EXPECT_EQ(read.default_speed, c.want_speed);
        EXPECT_EQ(read.default_tempo, c.want_tempo);
    }
}

// A default speed or tempo the player does not play refuses the module,
// and says why: bounded, it would play at another speed than its author's.
TEST(XmReader, ASpeedOrTempoOutsideWhatPlaysIsRefusedWithWhy)
{
    const struct {
        int speed, tempo;
        const char* why;
    } cases[] = {
        {0, 125, "a default speed of 0 ticks a row (1 to 31 play)"},
        {40, 125, "a default speed of 40 ticks a row (1 to 31 play)"},
        {6, 0, "a default tempo of 0 BPM (32 to 255 play)"},
        {6, 31, "a default tempo of 31 BPM (32 to 255 play)"},
        {6, 1000, "a default tempo of 1000 BPM (32 to 255 play)"},
    };
    // Each row breaks one of the two limits and leaves the other value good, so the reason can
    // name only that one.
    for (const auto& c : cases) {
        Module m = Simple();
        m.speed = c.speed;
        m.tempo = c.tempo;
        const xm::Module read = Read(m);
        EXPECT_FALSE(read.loaded) << c.why;
        EXPECT_EQ(read.refusal, c.why);
        // The same bytes now go through the resources: the caller gets no source, and the reason
        // is asked for separately by the same name. The answer puts the file that was tried, with
        // its ending, before the reader's own words.
        MemoryFiles files;
        files.Add("music/slow.xm", Write(m));
        EXPECT_EQ(vexo::noise::create_data_source(vexo::filesystem::String("music/slow")), nullptr) << c.why;
        EXPECT_EQ(vexo::noise::why_no_source(vexo::filesystem::String("music/slow")),
                  std::string("music/slow.xm: ") + c.why);
    }
}

TEST(XmSource, OpensNameDotXmThroughTheResources)
{
    MemoryFiles files;
    files.Add("music/song.xm", Write(Simple()));
    // The id is good here, so the refusal has to come from the header that breaks off after it.
    files.Add("music/bad.xm", "Extended Module: but nothing more");
    auto source = vexo::noise::create_data_source(vexo::filesystem::String("music/song"));
    ASSERT_NE(source, nullptr);
    EXPECT_NE(dynamic_cast<vexo::noise::DataSourceXM*>(source.get()), nullptr);
    EXPECT_EQ(source->frequency(), 22050);
    // The length is 0 although the song has a pattern of four rows, so 0 must not be taken for an
    // empty or failed source.
    EXPECT_EQ(source->length(), 0);
    for (int type = 0; type <= 8; ++type)
        EXPECT_EQ(source->supports(type), type == 1 || type == 2) << type;
    // A file that is there but cannot be read and a name with no file both end in a null source,
    // so callers must check for null in either case.
    EXPECT_EQ(vexo::noise::create_data_source(vexo::filesystem::String("music/bad")), nullptr);
    EXPECT_EQ(vexo::noise::create_data_source(vexo::filesystem::String("music/none")), nullptr);
}

} // namespace
