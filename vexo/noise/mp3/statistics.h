#pragma once
// Counters a decoder keeps for tests and diagnostics; cheap enough to keep
// always.

namespace vexo::noise::mp3 {

struct DecoderStatistics {
    long frames = 0;                 // frames given to the Layer III decoder
    long frames_without_output = 0;  // their main data was not all there
    long granules = 0;               // granule channels decoded
    long bit_mismatches = 0;         // granule channels whose codes did not end at part2_3_length
};

} // namespace vexo::noise::mp3
