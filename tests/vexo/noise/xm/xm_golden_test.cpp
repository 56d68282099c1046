// Golden renders: two small modules covering the effect table, envelopes,
// both frequency tables and both sample widths, played once through by the
// ".xm" source and compared sample for sample with checked-in WAVE files
// (which `sound2wav` must reproduce byte for byte from the ".xm" files).
//
// VEXO_UPDATE_GOLDEN=1 rewrites tests/data/xm/*.xm and *.wav from this file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/support/golden.h"
#include "tests/support/tree_paths.h"
#include "vexo/noise/data_source_xm.h"
#include "xm_test_support.h"

namespace {

using xm_test::Cell;
using xm_test::Envelope;
using xm_test::Instrument;
using xm_test::LoopedWave;
using xm_test::Module;
using xm_test::OneSampleInstrument;
using xm_test::Pattern;
using xm_test::Sample;
using xm_test::Sine;
using xm_test::WaveBytes;
using xm_test::Write;

// Overwrites the row and channel of the cell it is given, so the two leading zeros in the Cell
// lists below are placeholders and the position stands in the call. At(8, 0, Cell{0, 0, 56, 0, 0,
// 0x3, 0x20}) puts note 56 with effect 3 20 on row 8 of channel 0.
Cell At(int row, int channel, Cell cell)
{
    cell.row = row;
    cell.channel = channel;
    return cell;
}

// A 16-bit sine of `cycle` samples, `cycles` times, looping forward.
Sample LoopedSine(int cycle, int cycles, int amplitude)
{
    // The length is a whole number of cycles, 32 x 64 = 2048 samples for the "sine" instrument,
    // and the loop covers all of it. The last sample therefore leads into the first without a jump
    // that would add a click to the render.
    Sample s = Sine(cycle * cycles, cycle, amplitude, true);
    s.loop_type = 1;
    s.loop_length = cycle * cycles;
    return s;
}

Module EffectsModule()
{
    Module m;
    m.channels = 4;
    m.speed = 4;
    Sample saw;
    // Eight ramps of 64 values from -128 to 124, which fit 8 bits, against the 16-bit sines of
    // this module.
    for (int i = 0; i < 512; ++i)
        saw.values.push_back((i % 64) * 4 - 128);
    saw.loop_type = 1;
    saw.loop_length = 512;
    saw.panning = 64;
    Sample swell = Sine(1200, 300.0, 20000, true);
    // Type 2 is the ping-pong loop. It turns at samples 300 and 900, two whole cycles of 300
    // apart.
    swell.loop_type = 2;
    swell.loop_start = 300;
    swell.loop_length = 600;
    swell.panning = 200;
    Sample noise;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same noise in
    // every run. A library generator or a changing seed would break the comparison with the stored
    // files.
    unsigned seed = 12345;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 214013u + 2531011u;
        // The byte minus 128 is taken as unsigned and cast back to a signed value from -128 to
        // 127. The factor (4000 - i) / 4000 then fades the noise towards silence at its end.
        noise.values.push_back(static_cast<int>(((seed >> 16) & 0xFF) - 128) * (4000 - i) / 4000);
    }
    noise.volume = 40;
    // Cells name instruments by their place in this list, counted from 1, so a reordering changes
    // what the pattern plays.
    m.instruments = {OneSampleInstrument("sine", LoopedSine(32, 64, 16000)), OneSampleInstrument("saw", saw),
                     OneSampleInstrument("swell", swell), OneSampleInstrument("noise", noise)};
    // The cells are grouped by channel, not by row. Effects above 0xF are written as decimal
    // numbers, and a parameter of 0 on rows 9 and 11 of channel 0 carries on the slide of the row
    // before. Row 12 takes 8 ticks because of E E1 and row 15 takes 6 because of F 06, so the song
    // lasts 14 x 4 + 8 + 6 = 70 ticks.
    m.patterns.push_back(Pattern{16,
                                 {
                                     At(0, 0, Cell{0, 0, 49, 1, 0x40}),
                                     At(1, 0, Cell{0, 0, 0, 0, 0, 0x0, 0x47}),
                                     At(2, 0, Cell{0, 0, 0, 0, 0, 0x0, 0x47}),
                                     At(3, 0, Cell{0, 0, 0, 0, 0, 0x4, 0x6A}),
                                     At(4, 0, Cell{0, 0, 0, 0, 0, 0x4, 0x00}),
                                     At(5, 0, Cell{0, 0, 0, 0, 0, 0x1, 0x08}),
                                     At(6, 0, Cell{0, 0, 0, 0, 0, 0x2, 0x10}),
                                     At(8, 0, Cell{0, 0, 56, 0, 0, 0x3, 0x20}),
                                     At(9, 0, Cell{0, 0, 0, 0, 0, 0x3, 0x00}),
                                     At(10, 0, Cell{0, 0, 0, 0, 0, 0xA, 0x04}),
                                     At(11, 0, Cell{0, 0, 0, 0, 0, 0xA, 0x00}),
                                     At(12, 0, Cell{0, 0, 0, 0, 0, 0xC, 0x30}),
                                     At(13, 0, Cell{0, 0, 0, 0, 0, 0xE, 0x14}),
                                     At(14, 0, Cell{0, 0, 0, 0, 0, 0xE, 0xC2}),
                                     At(15, 0, Cell{0, 0, 61, 1, 0, 0xF, 0x06}),
                                     At(0, 1, Cell{0, 0, 37, 2, 0, 0x8, 0x20}),
                                     At(2, 1, Cell{0, 0, 0, 0, 0, 25, 0x30}),
                                     At(4, 1, Cell{0, 0, 0, 0, 0, 0x7, 0x48}),
                                     At(5, 1, Cell{0, 0, 0, 0, 0, 0x7, 0x00}),
                                     At(6, 1, Cell{0, 0, 0, 0, 0, 0xE, 0x72}),
                                     At(7, 1, Cell{0, 0, 0, 0, 0, 0x7, 0x4C}),
                                     At(8, 1, Cell{0, 0, 41, 2, 0, 0xE, 0x92}),
                                     At(10, 1, Cell{0, 0, 0, 0, 0, 20, 0x00}),
                                     At(12, 1, Cell{0, 0, 44, 2, 0, 0x9, 0x01}),
                                     At(14, 1, Cell{0, 0, 46, 2, 0, 0xE, 0xD2}),
                                     At(0, 2, Cell{0, 0, 32, 3}),
                                     At(4, 2, Cell{0, 0, 0, 0, 0, 0x6, 0x02}),
                                     At(8, 2, Cell{0, 0, 37, 3, 0, 0x5, 0x10}),
                                     At(12, 2, Cell{0, 0, 0, 0, 0x20}),
                                     At(0, 3, Cell{0, 0, 61, 4}),
                                     At(2, 3, Cell{0, 0, 61, 4}),
                                     At(4, 3, Cell{0, 0, 61, 4, 0, 16, 0x30}),
                                     At(6, 3, Cell{0, 0, 61, 4, 0, 17, 0x10}),
                                     At(8, 3, Cell{0, 0, 65, 4}),
                                     At(10, 3, Cell{0, 0, 61, 4, 0, 29, 0x12}),
                                     At(12, 3, Cell{0, 0, 61, 4, 0, 0xE, 0xE1}),
                                     At(14, 3, Cell{0, 0, 68, 4}),
                                 }});
    return m;
}

Module Envelopes()
{
    Module m;
    m.channels = 2;
    m.speed = 5;
    m.tempo = 150;
    m.linear_frequencies = false;
    Instrument pad = OneSampleInstrument("pad", LoopedSine(40, 40, 18000));
    // After the points come the sustain point, the loop's first and last points and the flags: 1
    // on, 2 sustain, 4 loop. This one waits at point 3 (x 20) until the key-off of row 6, which
    // falls on tick 30.
    pad.volume_envelope = Envelope{{{0, 0}, {4, 64}, {10, 40}, {20, 40}, {40, 0}}, 3, 0, 0, 3};
    // Flags 5 loop the panning over points 0 to 2, a sweep to one side and back every 20 ticks.
    pad.panning_envelope = Envelope{{{0, 0}, {10, 64}, {20, 0}}, 0, 0, 2, 5};
    pad.fadeout = 2048;
    Instrument beep = OneSampleInstrument("beep", LoopedWave(50, 90, false));
    beep.volume_envelope = Envelope{{{0, 64}, {6, 20}, {12, 64}}, 0, 0, 2, 5};
    m.instruments = {pad, beep};
    // Channel 0 covers a key-off, a note started at envelope position 10 by effect 21, and a
    // release by effect 20.
    m.patterns.push_back(Pattern{12,
                                 {
                                     At(0, 0, Cell{0, 0, 49, 1}),
                                     At(6, 0, Cell{0, 0, 97}),
                                     At(8, 0, Cell{0, 0, 53, 1, 0, 21, 10}),
                                     At(11, 0, Cell{0, 0, 0, 0, 0, 20, 0}),
                                     At(0, 1, Cell{0, 0, 44, 2}),
                                     At(3, 1, Cell{0, 0, 0, 0, 0x30}),
                                     At(6, 1, Cell{0, 0, 49, 2, 0, 0x8, 0xC0}),
                                     At(9, 1, Cell{0, 0, 97}),
                                 }});
    return m;
}

std::string Path(const std::string& name)
{
    return std::string(test_support::TestDataFolder()) + "/xm/" + name;
}

std::string ReadGoldenFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are on every platform. A file that can't be opened reads
    // as an empty string, so the comparison fails instead of the read.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The whole song once, as sound2wav writes it: a canonical WAVE header,
// then 16-bit stereo at 22050 Hz.
std::string Decode(const std::string& module)
{
    vexo::noise::DataSourceXM source(std::make_unique<vexo::resource::Memory>(module.data(), module.size()));
    EXPECT_TRUE(source.is_loaded());
    std::vector<int> samples;
    for (int n; (n = source.read(4096)) > 0;) {
        std::vector<std::int16_t> frames(static_cast<std::size_t>(n) * 2);
        // A frame is 4 bytes: left samples go to offset 0 and right samples to offset 2, both with
        // a stride of 4, which interleaves them.
        source.get(vexo::noise::OUTPUT_LEFT, reinterpret_cast<std::uint8_t*>(frames.data()), 4, 16);
        source.get(vexo::noise::OUTPUT_RIGHT, reinterpret_cast<std::uint8_t*>(frames.data()) + 2, 4, 16);
        samples.insert(samples.end(), frames.begin(), frames.end());
    }
    return WaveBytes(samples, 2, 22050, 16);
}

void Golden(const std::string& name, const Module& module)
{
    const std::string bytes = Write(module);
    const std::string wave = Decode(bytes);
    // Writing comes before the comparisons, and each temporary stream closes at the end of its
    // statement, so the checks below read back the new files.
    if (test_support::UpdatingGoldens()) {
        std::ofstream(Path(name + ".xm"), std::ios::binary) << bytes;
        std::ofstream(Path(name + ".wav"), std::ios::binary) << wave;
    }
    EXPECT_EQ(ReadGoldenFile(Path(name + ".xm")), bytes) << name << ".xm is not what this test writes";
    const std::string golden = ReadGoldenFile(Path(name + ".wav"));
    // Equal sizes are required before the byte search below, which indexes both strings without a
    // bound of its own.
    ASSERT_EQ(golden.size(), wave.size()) << name;
    if (golden != wave) {
        std::ofstream(name + "_actual.wav", std::ios::binary) << wave;
        std::size_t at = 0;
        while (golden[at] == wave[at])
            ++at;
        // The header takes 44 bytes and a frame 4, so byte 444 is reported as frame 100.
        FAIL() << name << " differs from byte " << at << " (frame " << (at - 44) / 4 << "); written to " << name
               << "_actual.wav";
    }
}

TEST(XmGolden, Effects)
{
    Golden("effects", EffectsModule());
}

TEST(XmGolden, EnvelopesAndAmigaPeriods)
{
    Golden("envelopes", Envelopes());
}

} // namespace
