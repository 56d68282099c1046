// The test-side XM writer.
#include "tests/support/xm_module_writer.h"

#include <algorithm>
#include <cmath>

namespace xm_test {

namespace {

// Keeps the low eight bits, so a negative value goes out in two's complement: a finetune of -16
// becomes 0xF0.
void Put8(std::string& out, int v)
{
    out += static_cast<char>(v & 0xFF);
}

void Put16(std::string& out, int v)
{
    Put8(out, v);
    Put8(out, v >> 8);
}

void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, static_cast<int>(v & 0xFFFF));
    Put16(out, static_cast<int>(v >> 16));
}

// Fills exactly size bytes: longer text is cut, shorter text is padded with zeros, and text that
// fills the field gets no terminator.
void PutText(std::string& out, const std::string& text, std::size_t size)
{
    std::string field = text.substr(0, size);
    field.resize(size, '\0');
    out += field;
}

std::string PatternData(const Pattern& pattern, int channels)
{
    if (pattern.raw)
        return *pattern.raw;
    // Without cells the data is empty, and Write stores a size of 0 beside the row count, XM's
    // form for an empty pattern.
    if (pattern.cells.empty())
        return std::string();
    std::vector<Cell> grid(static_cast<std::size_t>(pattern.rows * channels));
    // Cells may come in any order; those outside the grid are dropped, and of two at one place the
    // later wins.
    for (const Cell& c : pattern.cells)
        if (c.row >= 0 && c.row < pattern.rows && c.channel >= 0 && c.channel < channels)
            grid[static_cast<std::size_t>(c.row * channels + c.channel)] = c;
    std::string out;
    for (const Cell& c : grid) {
        if (!pattern.packed) {
            Put8(out, c.note);
            Put8(out, c.instrument);
            Put8(out, c.volume);
            Put8(out, c.effect);
            Put8(out, c.parameter);
            continue;
        }
        // The high bit tells a mask from a plain note; the low five bits say which fields follow.
        // Note 49 with instrument 1 gives 0x83, 49, 1; an empty cell is just 0x80.
        const int mask = 0x80 | (c.note ? 0x01 : 0) | (c.instrument ? 0x02 : 0) | (c.volume ? 0x04 : 0) |
                         (c.effect ? 0x08 : 0) | (c.parameter ? 0x10 : 0);
        Put8(out, mask);
        if (c.note)
            Put8(out, c.note);
        if (c.instrument)
            Put8(out, c.instrument);
        if (c.volume)
            Put8(out, c.volume);
        if (c.effect)
            Put8(out, c.effect);
        if (c.parameter)
            Put8(out, c.parameter);
    }
    return out;
}

// Writes 48 bytes whatever the envelope holds, because the fields after it sit at fixed offsets;
// unused points are zeros.
void PutEnvelopePoints(std::string& out, const Envelope& envelope)
{
    for (std::size_t i = 0; i < 12; ++i) {
        const auto point = i < envelope.points.size() ? envelope.points[i] : std::pair<int, int>(0, 0);
        Put16(out, point.first);
        Put16(out, point.second);
    }
}

// Stores each value as the difference from the one before, starting from 0: 10, 10, -10 becomes
// 10, 0, -20. Differences wrap at the sample's width: in 8 bits, 127 to -128 is -255, written as
// 0x01, which a reader's 8-bit sum turns back into -128.
std::string SampleData(const Sample& sample)
{
    std::string out;
    int previous = 0;
    for (int v : sample.values) {
        const int delta = v - previous;
        previous = v;
        if (sample.sixteen_bits)
            Put16(out, delta);
        else
            Put8(out, delta);
    }
    return out;
}

} // namespace

std::string Write(const Module& module)
{
    std::string out = module.id.substr(0, 17);
    out.resize(17, ' ');
    PutText(out, module.name, 20);
    Put8(out, 0x1A);
    PutText(out, module.tracker, 20);
    Put16(out, module.version);
    // Written as given, not derived: the fields from here through the order table take 4 + 16 +
    // 256 = 276 bytes, the default.
    Put32(out, module.header_size);
    Put16(out, module.song_length >= 0 ? module.song_length : static_cast<int>(module.orders.size()));
    Put16(out, module.restart_position);
    Put16(out, module.channels);
    Put16(out, static_cast<int>(module.patterns.size()));
    Put16(out, static_cast<int>(module.instruments.size()));
    Put16(out, module.linear_frequencies ? 1 : 0);
    Put16(out, module.speed);
    Put16(out, module.tempo);
    for (std::size_t i = 0; i < 256; ++i)
        Put8(out, i < module.orders.size() ? module.orders[i] : 0);

    for (const Pattern& pattern : module.patterns) {
        const std::string data = PatternData(pattern, module.channels);
        Put32(out, 9);
        Put8(out, 0);
        Put16(out, pattern.rows);
        Put16(out, static_cast<int>(data.size()));
        out += data;
    }

    for (const Instrument& instrument : module.instruments) {
        Put32(out, instrument.header_size);
        PutText(out, instrument.name, 22);
        Put8(out, 0);
        Put16(out, static_cast<int>(instrument.samples.size()));
        // An instrument without samples ends its fields here, after 4 + 22 + 1 + 2 = 29 bytes;
        // zeros fill the rest, 234 of them at the default header_size.
        if (instrument.samples.empty()) {
            if (instrument.header_size > 29)
                out += std::string(instrument.header_size - 29, '\0');
            continue;
        }
        Put32(out, 40);
        for (std::uint8_t entry : instrument.note_to_sample)
            Put8(out, entry);
        PutEnvelopePoints(out, instrument.volume_envelope);
        PutEnvelopePoints(out, instrument.panning_envelope);
        const auto count = [](const Envelope& e) { return e.count >= 0 ? e.count : static_cast<int>(e.points.size()); };
        Put8(out, count(instrument.volume_envelope));
        Put8(out, count(instrument.panning_envelope));
        Put8(out, instrument.volume_envelope.sustain);
        Put8(out, instrument.volume_envelope.loop_start);
        Put8(out, instrument.volume_envelope.loop_end);
        Put8(out, instrument.panning_envelope.sustain);
        Put8(out, instrument.panning_envelope.loop_start);
        Put8(out, instrument.panning_envelope.loop_end);
        Put8(out, instrument.volume_envelope.flags);
        Put8(out, instrument.panning_envelope.flags);
        out += std::string(4, '\0'); // vibrato
        Put16(out, instrument.fadeout);
        // The fields so far take 241 bytes, and zeros pad up to a larger header_size. A smaller
        // one is stored as given but cuts nothing.
        if (instrument.header_size > 241)
            out += std::string(instrument.header_size - 241, '\0');
        // XM puts all the sample headers of an instrument before the first sample's data, hence
        // two loops.
        for (const Sample& sample : instrument.samples) {
            const std::uint32_t width = sample.sixteen_bits ? 2 : 1;
            // Lengths are in bytes, so 100 sixteen-bit values give 200. An override changes only
            // the stored number, while SampleData still writes every value.
            Put32(out, sample.length_bytes.value_or(static_cast<std::uint32_t>(sample.values.size()) * width));
            Put32(out, sample.loop_start_bytes.value_or(static_cast<std::uint32_t>(sample.loop_start) * width));
            Put32(out, sample.loop_length_bytes.value_or(static_cast<std::uint32_t>(sample.loop_length) * width));
            Put8(out, sample.volume);
            Put8(out, sample.finetune);
            Put8(out, sample.loop_type | (sample.sixteen_bits ? 0x10 : 0));
            Put8(out, sample.panning);
            Put8(out, sample.relative_note);
            Put8(out, 0);
            PutText(out, sample.name, 22);
        }
        for (const Sample& sample : instrument.samples)
            out += SampleData(sample);
    }
    return out;
}

// note_to_sample starts as zeros, so every note plays sample 0.
Instrument OneSampleInstrument(const std::string& name, Sample sample)
{
    Instrument instrument;
    instrument.name = name;
    instrument.samples.push_back(std::move(sample));
    return instrument;
}

Sample LoopedWave(int period, int amplitude, bool sixteen_bits)
{
    Sample sample;
    sample.sixteen_bits = sixteen_bits;
    for (int i = 0; i < period; ++i)
        sample.values.push_back(i < period / 2 ? amplitude : -amplitude);
    sample.loop_type = 1;
    sample.loop_start = 0;
    sample.loop_length = period;
    return sample;
}

// Leaves loop_type at 0, so a caller wanting a loop sets it. Period 8 at amplitude 100 starts 0,
// 71, 100, 71, 0.
Sample Sine(int length, double period, int amplitude, bool sixteen_bits)
{
    Sample sample;
    sample.sixteen_bits = sixteen_bits;
    for (int i = 0; i < length; ++i)
        sample.values.push_back(static_cast<int>(std::lround(amplitude * std::sin(2.0 * M_PI * i / period))));
    return sample;
}

} // namespace xm_test
