#pragma once
// The player's fixed tables: vibrato and tremolo waveforms, the Amiga
// period table and the linear frequencies of one octave.
#include <array>
#include <cstdint>

namespace vexo::noise::xm {

// Waveform 0 sine, 1 ramp, 2 square, 3 a fixed random table; 64 entries each.
const std::array<std::array<std::int16_t, 64>, 4>& waveforms();

// The XM format's Amiga period table times 32, from index -8 to 96: the 8
// periods below C for negative finetunes of C, the 96 periods of 12 notes at
// 8 finetune steps each, and the C of the next octave that the last note
// interpolates towards. Index with amiga_table()[i + 8].
const std::array<int, 105>& amiga_table();

// trunc(8363 x 2^((4608 - m) / 768)) for m = 0..767: the frequency of a linear
// period with (period mod 768) = m, before the shift by period / 768.
const std::array<std::int32_t, 768>& linear_frequencies();

} // namespace vexo::noise::xm
