// The XM reader: header, patterns of packed cells, instruments, sample
// headers and delta-coded sample data, with sample replacement.
#include "vexo/noise/xm/reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "vexo/filesystem/string.h"
#include "vexo/noise/data_source.h"
#include "vexo/noise/xm/module.h"
#include "vexo/resource/resource.h"

namespace vexo::noise::xm {

namespace {

// Set while a replacement is being opened: a module opened then keeps its
// own samples, so replacements never recurse.
thread_local int t_replacing = 0;

// Little-endian reads that fail, and stay failed, when the resource holds
// fewer bytes than asked for. Nothing is ever requested past the end.
class Input {
public:
    explicit Input(resource::Resource& resource) : m_resource(resource)
    {
        const std::int64_t left = static_cast<std::int64_t>(resource.GetSize()) - resource.Tell();
        m_left = std::max<std::int64_t>(0, left);
    }

    bool ok() const { return m_ok; }
    std::int64_t left() const { return m_left; }

    bool bytes(void* destination, std::int64_t count)
    {
        if (!m_ok || count < 0 || count > m_left) {
            m_ok = false;
            return false;
        }
        if (count > 0 && m_resource.Read(destination, static_cast<std::int32_t>(count)) != count) {
            m_ok = false;
            return false;
        }
        m_left -= count;
        return true;
    }

    bool skip(std::int64_t count)
    {
        if (!m_ok || count < 0 || count > m_left) {
            m_ok = false;
            return false;
        }
        if (count > 0 && m_resource.Skip(static_cast<std::int32_t>(count)) != count) {
            m_ok = false;
            return false;
        }
        m_left -= count;
        return true;
    }

    std::uint8_t u8()
    {
        std::uint8_t b[1] = {0};
        bytes(b, 1);
        return b[0];
    }
    std::int8_t s8() { return static_cast<std::int8_t>(u8()); }
    std::uint16_t u16()
    {
        std::uint8_t b[2] = {0, 0};
        bytes(b, 2);
        return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    }
    std::uint32_t u32()
    {
        std::uint8_t b[4] = {0, 0, 0, 0};
        bytes(b, 4);
        return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
               (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    }
    // A name field: the text up to its first zero byte, without white space
    // at either end.
    std::string name(int size)
    {
        std::string text(static_cast<std::size_t>(size), '\0');
        bytes(text.data(), size);
        text.resize(std::strlen(text.c_str()));
        const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (!text.empty() && blank(text.back()))
            text.pop_back();
        std::size_t first = 0;
        while (first < text.size() && blank(text[first]))
            ++first;
        return text.substr(first);
    }

private:
    resource::Resource& m_resource;
    std::int64_t m_left = 0;
    bool m_ok = true;
};

void read_envelope_points(Input& in, Envelope& envelope)
{
    for (EnvelopePoint& point : envelope.points) {
        point.x = in.u16();
        point.y = std::min<int>(in.u16(), 64);
    }
}

// Flags: bit 0 on; with it, bit 1 sustain and bit 2 loop. Indices are kept
// inside the points in use so that no walk leaves them.
void finish_envelope(Envelope& envelope, int flags)
{
    envelope.count = std::min(envelope.count, kEnvelopePoints);
    envelope.on = (flags & 1) != 0;
    envelope.sustain_on = envelope.on && (flags & 2) != 0;
    envelope.loop_on = envelope.on && (flags & 4) != 0;
    const int last = std::max(0, envelope.count - 1);
    envelope.sustain = std::min(envelope.sustain, last);
    envelope.loop_end = std::min(envelope.loop_end, last);
    envelope.loop_start = std::min(envelope.loop_start, envelope.loop_end);
}

bool is_plain_name(const std::string& name)
{
    return name.find_first_of("/\\%:") == std::string::npos && name.find("..") == std::string::npos;
}

// The game's own sound for the sample, or none.
std::unique_ptr<DataSource> open_replacement(const Sample& sample)
{
    if (t_replacing > 0 || !is_plain_name(sample.instrument_name) || !is_plain_name(sample.name))
        return nullptr;
    ++t_replacing;
    std::unique_ptr<DataSource> source;
    try {
        source = create_data_source(filesystem::String("samples/" + sample.instrument_name + "_" + sample.name));
    } catch (...) {
        source = nullptr;
    }
    --t_replacing;
    return source;
}

// Fills a sample from a replacement source; length and loop are still in
// bytes and the module's bytes are still ahead.
void replace_sample(Sample& sample, DataSource& source, int bytes_per_sample)
{
    const int frames = sample.length / bytes_per_sample;
    if (!sample.is_16bit()) {
        sample.length *= 2;
        sample.loop_start *= 2;
        sample.loop_length *= 2;
        sample.type |= kSixteenBits;
    }
    const int count = sample.length / 2;
    sample.data.assign(static_cast<std::size_t>(count) + 1, 0);
    const int got = frames > 0 ? source.read(frames) : 0;
    if (got > 0) {
        // Through a buffer of the source's own count, so a longer answer is cut.
        std::vector<std::int16_t> values(static_cast<std::size_t>(got), 0);
        source.get(OUTPUT_MONO, reinterpret_cast<std::uint8_t*>(values.data()), 2, 16);
        std::copy_n(values.begin(), std::min(got, count), sample.data.begin());
    }
    if (count > 0)
        sample.data[static_cast<std::size_t>(count)] = sample.data[static_cast<std::size_t>(count) - 1];
}

// Delta-coded data: each value adds to the previous sample, wrapping at the
// sample's width; a final odd byte of 16-bit data is skipped.
void decode_sample(Sample& sample, const std::vector<std::uint8_t>& bytes)
{
    if (sample.is_16bit()) {
        const std::size_t count = bytes.size() / 2;
        sample.data.assign(count + 1, 0);
        std::uint16_t value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            value = static_cast<std::uint16_t>(value + (bytes[2 * i] | (bytes[2 * i + 1] << 8)));
            sample.data[i] = static_cast<std::int16_t>(value);
        }
        if (count > 0)
            sample.data[count] = sample.data[count - 1];
    } else {
        const std::size_t count = bytes.size();
        sample.data.assign(count + 1, 0);
        std::uint8_t value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            value = static_cast<std::uint8_t>(value + bytes[i]);
            sample.data[i] = static_cast<std::int8_t>(value);
        }
        if (count > 0)
            sample.data[count] = sample.data[count - 1];
    }
}

bool read_sample_data(Input& in, Sample& sample)
{
    if (sample.length <= 0)
        return in.ok();
    if (sample.length > in.left())
        return false;
    const int byte_length = sample.length;
    const int bytes_per_sample = sample.is_16bit() ? 2 : 1;
    bool replaced = false;
    if (std::unique_ptr<DataSource> source = open_replacement(sample)) {
        replace_sample(sample, *source, bytes_per_sample);
        replaced = in.skip(byte_length);
        if (!replaced)
            return false;
    }
    if (!replaced) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(byte_length));
        if (!in.bytes(bytes.data(), byte_length))
            return false;
        if (sample.is_16bit())
            bytes.resize(bytes.size() & ~std::size_t(1));
        decode_sample(sample, bytes);
    }
    const int divisor = sample.is_16bit() ? 2 : 1;
    sample.length /= divisor;
    sample.loop_start /= divisor;
    sample.loop_length /= divisor;
    if (sample.length == 0)
        sample.data.clear();
    sample.loop_start = std::min(sample.loop_start, sample.length);
    sample.loop_length = std::min(sample.loop_length, sample.length - sample.loop_start);
    return true;
}

bool read_pattern(Input& in, Pattern& pattern, int channels)
{
    in.u32(); // header length, not used
    in.u8();  // packing type, not used
    pattern.rows = in.u16();
    const int packed = in.u16();
    if (!in.ok() || pattern.rows < 1 || pattern.rows > kMaxRows)
        return false;
    if (packed == 0)
        return true;
    // Every cell takes at least one byte.
    const std::int64_t count = static_cast<std::int64_t>(pattern.rows) * channels;
    if (count > in.left())
        return false;
    pattern.cells.resize(static_cast<std::size_t>(count));
    for (Cell& cell : pattern.cells) {
        const std::uint8_t b = in.u8();
        if (b & 0x80) {
            if (b & 0x01)
                cell.note = in.u8();
            if (b & 0x02)
                cell.instrument = in.u8();
            if (b & 0x04)
                cell.volume = in.u8();
            if (b & 0x08)
                cell.effect = in.u8();
            if (b & 0x10)
                cell.parameter = in.u8();
        } else {
            cell.note = b;
            cell.instrument = in.u8();
            cell.volume = in.u8();
            cell.effect = in.u8();
            cell.parameter = in.u8();
        }
        if (!in.ok())
            return false;
    }
    return true;
}

bool read_instrument(Input& in, Instrument& instrument)
{
    const std::uint32_t header_size = in.u32();
    instrument.name = in.name(22);
    in.u8(); // type, not used
    const int sample_count = in.u16();
    if (!in.ok())
        return false;
    if (sample_count == 0)
        return header_size < 29 || in.skip(static_cast<std::int64_t>(header_size) - 29);

    in.u32(); // sample header size, not used
    in.bytes(instrument.note_to_sample.data(), 96);
    read_envelope_points(in, instrument.volume_envelope);
    read_envelope_points(in, instrument.panning_envelope);
    instrument.volume_envelope.count = in.u8();
    instrument.panning_envelope.count = in.u8();
    instrument.volume_envelope.sustain = in.u8();
    instrument.volume_envelope.loop_start = in.u8();
    instrument.volume_envelope.loop_end = in.u8();
    instrument.panning_envelope.sustain = in.u8();
    instrument.panning_envelope.loop_start = in.u8();
    instrument.panning_envelope.loop_end = in.u8();
    const int volume_flags = in.u8();
    const int panning_flags = in.u8();
    instrument.vibrato_type = in.u8();
    instrument.vibrato_sweep = in.u8();
    instrument.vibrato_depth = in.u8();
    instrument.vibrato_rate = in.u8();
    instrument.fadeout = in.u16();
    if (header_size >= 241)
        in.skip(static_cast<std::int64_t>(header_size) - 241);
    if (!in.ok())
        return false;
    finish_envelope(instrument.volume_envelope, volume_flags);
    finish_envelope(instrument.panning_envelope, panning_flags);

    // The sample headers (40 bytes each) must all be there before any is kept.
    if (static_cast<std::int64_t>(sample_count) * 40 > in.left())
        return false;
    instrument.samples.resize(static_cast<std::size_t>(sample_count));
    for (Sample& sample : instrument.samples) {
        const std::uint32_t length = in.u32();
        const std::uint32_t loop_start = in.u32();
        const std::uint32_t loop_length = in.u32();
        sample.volume = in.u8();
        sample.finetune = in.s8();
        sample.type = in.u8();
        sample.panning = in.u8();
        sample.relative_note = in.s8();
        in.u8(); // reserved
        sample.name = in.name(22);
        sample.instrument_name = instrument.name;
        // A length beyond what the file holds is refused with the data; the
        // loop points are bounded by the length.
        if (length > static_cast<std::uint64_t>(in.left()))
            return false;
        sample.length = static_cast<int>(length);
        sample.loop_start = static_cast<int>(std::min<std::uint32_t>(loop_start, length));
        sample.loop_length = static_cast<int>(std::min<std::uint32_t>(loop_length, length - sample.loop_start));
    }
    for (Sample& sample : instrument.samples)
        if (!read_sample_data(in, sample))
            return false;
    return in.ok();
}

} // namespace

bool read_module(resource::Resource& resource, Module& module)
{
    module = Module();
    Input in(resource);
    char id[17];
    if (!in.bytes(id, 17))
        return false;
    if (std::memcmp(id, "Extended Module: ", 17) != 0 && std::memcmp(id, "Advanced Module: ", 17) != 0)
        return false;
    module.name = in.name(20);
    in.u8();
    module.tracker = in.name(20);
    module.version = in.u16();
    in.u32(); // header size: the reader does not seek by it
    module.song_length = std::min<int>(in.u16(), kOrderEntries);
    module.restart_position = in.u16();
    module.channels = in.u16();
    const int pattern_count = in.u16();
    const int instrument_count = in.u16();
    module.linear_frequencies = in.u16() != 0;
    const int speed = in.u16();
    const int tempo = in.u16();
    in.bytes(module.orders.data(), kOrderEntries);
    if (!in.ok() || module.channels < 1 || module.channels > kMaxChannels || pattern_count > kMaxPatterns ||
        instrument_count > kMaxInstruments)
        return false;
    // A song starts at its default speed and tempo: one outside what the
    // player plays would play at another speed than its author's.
    if (speed < 1 || speed > 31) {
        module.refusal = "a default speed of " + std::to_string(speed) + " ticks a row (1 to 31 play)";
        return false;
    }
    if (tempo < 32 || tempo > 255) {
        module.refusal = "a default tempo of " + std::to_string(tempo) + " BPM (32 to 255 play)";
        return false;
    }
    module.default_speed = speed;
    module.default_tempo = tempo;
    if (module.restart_position >= module.song_length)
        module.restart_position = 0;

    module.patterns.resize(static_cast<std::size_t>(pattern_count));
    for (Pattern& pattern : module.patterns)
        if (!read_pattern(in, pattern, module.channels))
            return false;
    // Instruments are kept one at a time, so a count the file cannot hold
    // allocates nothing ahead.
    for (int i = 0; i < instrument_count; ++i) {
        Instrument instrument;
        if (!read_instrument(in, instrument))
            return false;
        module.instruments.push_back(std::move(instrument));
    }
    module.loaded = true;
    return true;
}

} // namespace vexo::noise::xm
