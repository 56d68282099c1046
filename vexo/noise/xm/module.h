#pragma once
// An XM module ("Extended Module") as the reader leaves it in memory: the
// song, its patterns of packed cells, and the instruments with their
// envelopes and decoded samples. The player reads it and never changes it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vexo::noise::xm {

// Bounds of what the reader accepts (larger counts refuse the module).
constexpr int kMaxChannels = 128;        // the format's trackers write at most 32; some 127
constexpr int kMaxRows = 256;            // rows of one pattern, 1..256
constexpr int kMaxPatterns = 256;        // order entries are bytes
constexpr int kMaxInstruments = 255;     // cells name instruments by a byte
constexpr int kOrderEntries = 256;       // the order table is always 256 bytes
constexpr int kEnvelopePoints = 12;      // envelope points stored per envelope
constexpr int kKeyOff = 97;              // the note that releases
constexpr std::uint8_t kSkipEntry = 254; // an order entry that is passed over

// One cell of a pattern. An empty cell is note 0, instrument 0, volume
// column 255, effect 0, parameter 0.
struct Cell {
    std::uint8_t note = 0;
    std::uint8_t instrument = 0;
    std::uint8_t volume = 255;
    std::uint8_t effect = 0;
    std::uint8_t parameter = 0;

    friend bool operator==(const Cell&, const Cell&) = default;
};

struct Pattern {
    int rows = 0;
    // rows x channels cells in row order, or none when the pattern stored no
    // data (every cell empty).
    std::vector<Cell> cells;

    const Cell& cell(int row, int channel, int channels) const
    {
        static const Cell empty;
        return cells.empty() ? empty : cells[static_cast<std::size_t>(row) * channels + channel];
    }
};

struct EnvelopePoint {
    int x = 0; // tick
    int y = 0; // value, 0..64
};

struct Envelope {
    std::array<EnvelopePoint, kEnvelopePoints> points{};
    int count = 0;   // points in use, 0..12
    int sustain = 0; // point indices, each below count once loaded
    int loop_start = 0;
    int loop_end = 0;
    bool on = false;
    bool sustain_on = false; // set only when on
    bool loop_on = false;    // set only when on
};

// Bits of a sample's type.
constexpr int kLoopMask = 0x03; // 0 none, 1 forward, 2 (or 3) ping-pong
constexpr int kLoopForward = 1;
constexpr int kSixteenBits = 0x10;

struct Sample {
    // Counted in samples once loaded; loop start <= length and loop start +
    // loop length <= length.
    int length = 0;
    int loop_start = 0;
    int loop_length = 0;
    int volume = 0;        // 0..64
    int finetune = 0;      // signed 8 bits
    int type = 0;          // loop kind in bits 0-1, 16-bit data in bit 4
    int panning = 0;       // 0..255
    int relative_note = 0; // signed 8 bits
    std::string name;
    std::string instrument_name;
    // length values plus a guard equal to the last one, so interpolation may
    // read one past the end; empty for a sample of length 0. 8-bit samples
    // keep their values in -128..127.
    std::vector<std::int16_t> data;

    bool is_16bit() const { return (type & kSixteenBits) != 0; }
};

struct Instrument {
    std::string name;
    std::array<std::uint8_t, 96> note_to_sample{}; // sample index for notes 1..96
    Envelope volume_envelope;
    Envelope panning_envelope;
    int vibrato_type = 0, vibrato_sweep = 0, vibrato_depth = 0, vibrato_rate = 0; // read, not played
    int fadeout = 0;
    std::vector<Sample> samples;
};

struct Module {
    std::string name;
    std::string tracker;
    int version = 0;
    int song_length = 0;      // order entries played, 0..256
    int restart_position = 0; // below song_length (0 when the file named one past the song)
    int channels = 0;         // 1..128
    bool linear_frequencies = false;
    int default_speed = 6;   // ticks per row, 1..31
    int default_tempo = 125; // BPM, 32..255
    std::array<std::uint8_t, kOrderEntries> orders{};
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments; // instrument number i is instruments[i - 1]
    bool loaded = false;
    // Why the reader refused the module, when it said ("" otherwise).
    std::string refusal;
};

} // namespace vexo::noise::xm
