#pragma once
// The hybrid filter bank of Layer III: reordering of short blocks, alias
// reduction, the inverse MDCT with the windows of the four block types,
// overlap-add with the previous granule and frequency inversion.
#include <cstdint>

namespace vexo::noise::mp3 {

struct BandTable;

class HybridFilter {
public:
    void reset();

    // Turns a granule's 576 spectral lines (short blocks still in decoding
    // order: band, window, line) into 18 time slots of 32 subband samples.
    // The lines from `lines` on must be zero. The spectrum is used as
    // scratch space. With `mixed`, the two lowest subbands use the normal
    // window and the others the window of `block_type`.
    void run(float* spectrum, int lines, int block_type, bool mixed, const BandTable& bands, float (*out)[32]);

private:
    alignas(16) float m_overlap[32][18] = {};
};

} // namespace vexo::noise::mp3
