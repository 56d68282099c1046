#pragma once
// The constant tables of MPEG-1 and MPEG-2 Layer III audio: bitrates,
// sampling rates, scale-factor bands, Huffman codes, pre-emphasis and the
// alias-reduction coefficients. Only data lives here; the structures built
// from it for fast decoding are in huffman.h and the filter banks.
#include <cstdint>

namespace vexo::noise::mp3 {

// Bitrates in kbit/s by [version: 0 MPEG-2, 1 MPEG-1][layer - 1][bitrate
// index]; indices 0 (free format) and 15 (invalid) give 0.
extern const std::uint16_t kBitrates[2][3][16];
// Sampling rates in Hz by [version][sampling frequency index 0..2].
extern const std::int32_t kSamplingRates[2][3];
// Milliseconds per frame by [layer - 1][sampling frequency index], the
// MPEG-1 durations (at the halved MPEG-2 rates they give its 576 frames).
extern const float kMsPerFrame[3][3];

// Scale-factor band boundaries in spectral lines: 23 long-block boundaries
// (22 bands) and 14 short-block boundaries (13 bands, per window).
struct BandTable {
    std::uint16_t l[23];
    std::uint16_t s[14];
};
// By [version][sampling frequency index].
extern const BandTable kBands[2][3];

// Pre-emphasis added to the long-block scale factors when preflag is set.
extern const std::uint8_t kPretab[22];

// MPEG-1 scale-factor lengths by scalefac_compress.
extern const std::uint8_t kSlen[2][16];

// MPEG-2 scale factors per partition by [case 0..5][block kind: long,
// short, mixed][partition]; short counts are windows times bands.
extern const std::uint8_t kLsfPartitions[6][3][4];

// The alias-reduction coefficients c[i] of the eight butterflies.
extern const double kAliasCoefficients[8];

// One Huffman code table for spectral pairs: a square of `size` by `size`
// (x, y) values, codes and their lengths in bits, by x * size + y.
struct HuffmanCodeTable {
    int size;
    const std::uint16_t* codes;
    const std::uint8_t* lengths;
};
// The code table behind a table_select value 0..31 (tables 16..23 share
// table 16's codes, 24..31 table 24's); null for 0 and the unused 4 and 14.
const HuffmanCodeTable* huffman_code_table(int table);
// Extra bits that extend the value 15 of a big-values table.
extern const std::uint8_t kLinbits[32];

// The count1 table A for quadruples (v, w, x, y), by v*8 + w*4 + x*2 + y;
// table B is the 4-bit inverted value itself.
extern const std::uint8_t kCount1Codes[16];
extern const std::uint8_t kCount1Lengths[16];

// The synthesis window's first 257 coefficients times 65536 (they are all
// whole multiples of 2^-16). The others follow from the window's symmetry:
// D[i] = (-1)^floor(i/64) * base[min(i, 512 - i)].
extern const std::int32_t kSynthesisWindowBase[257];

} // namespace vexo::noise::mp3
