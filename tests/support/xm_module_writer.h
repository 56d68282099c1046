#pragma once
// A test-side writer of XM modules: modules described as tables of cells,
// instruments and samples, written as the bytes of an ".xm" file (packed or
// plain cells, delta-coded samples). Shared by the module tests, the fuzz
// seeds and the render benchmark.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace xm_test {

// One cell at (row, channel); fields left 0 are not written in packed form.
struct Cell {
    int row = 0;
    int channel = 0;
    int note = 0;
    int instrument = 0;
    int volume = 0;
    int effect = 0;
    int parameter = 0;
};

struct Pattern {
    int rows = 64;
    std::vector<Cell> cells;
    bool packed = true; // false: every cell as five plain bytes
    // Bytes written as the packed data instead of the cells.
    std::optional<std::string> raw = std::nullopt;
};

struct Envelope {
    std::vector<std::pair<int, int>> points; // (tick, value)
    int sustain = 0;
    int loop_start = 0;
    int loop_end = 0;
    int flags = 0;  // bit 0 on, bit 1 sustain, bit 2 loop
    int count = -1; // written point count; -1: points.size()
};

struct Sample {
    std::vector<int> values; // decoded values (8-bit: -128..127)
    bool sixteen_bits = false;
    int loop_type = 0;   // 0 none, 1 forward, 2 ping-pong
    int loop_start = 0;  // in samples
    int loop_length = 0; // in samples
    int volume = 64;
    int finetune = 0;
    int panning = 128;
    int relative_note = 0;
    std::string name;
    // Stored lengths in bytes instead of the ones the values give.
    std::optional<std::uint32_t> length_bytes = std::nullopt, loop_start_bytes = std::nullopt,
                                 loop_length_bytes = std::nullopt;
};

struct Instrument {
    std::string name;
    std::vector<Sample> samples;
    std::array<std::uint8_t, 96> note_to_sample{};
    Envelope volume_envelope;
    Envelope panning_envelope;
    int fadeout = 0;
    std::uint32_t header_size = 263; // what trackers write: 241 bytes read plus 22 reserved
};

struct Module {
    std::string id = "Extended Module: ";
    std::string name = "test";
    std::string tracker = "xm_test";
    int version = 0x0104;
    std::uint32_t header_size = 276;
    std::vector<int> orders = {0};
    int song_length = -1; // -1: orders.size()
    int restart_position = 0;
    int channels = 1;
    bool linear_frequencies = true;
    int speed = 6;
    int tempo = 125;
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;
};

// The bytes of the module's file.
std::string Write(const Module& module);

// An instrument of one sample mapped to every note.
Instrument OneSampleInstrument(const std::string& name, Sample sample);

// One cycle of a square-ish wave (period samples long, looping forward) at
// the amplitude, 8-bit or 16-bit.
Sample LoopedWave(int period, int amplitude, bool sixteen_bits);

// A sine of `length` samples, `period` samples per cycle, optionally looping.
Sample Sine(int length, double period, int amplitude, bool sixteen_bits);

} // namespace xm_test
