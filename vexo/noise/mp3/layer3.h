#pragma once
// The Layer III decoder: from a frame's side information and main data to
// the subband samples of each granule and channel, ready for the synthesis
// filter bank.
#include <cstdint>

#include "vexo/noise/mp3/frame_reader.h"
#include "vexo/noise/mp3/hybrid.h"
#include "vexo/noise/mp3/reservoir.h"
#include "vexo/noise/mp3/statistics.h"

namespace vexo::noise::mp3 {

class BitReader;

// Side information of one granule of one channel.
struct GranuleChannel {
    int part2_3_length = 0;  // bits of scale factors and Huffman codes
    int big_values = 0;      // pairs, at most 288
    int global_gain = 0;
    int scalefac_compress = 0;
    bool window_switching = false;
    int block_type = 0;  // 0 normal, 1 start, 2 short, 3 stop
    bool mixed_block = false;
    int table_select[3] = {};
    int subblock_gain[3] = {};
    int region1_start = 0;  // lines
    int region2_start = 0;
    bool preflag = false;
    int scalefac_scale = 0;
    int count1_table = 0;

    bool short_blocks() const { return window_switching && block_type == 2; }
};

struct SideInfo {
    int main_data_begin = 0;
    int scfsi[2] = {};  // four band groups per channel, group 0 in bit 3
    GranuleChannel granule[2][2];
};

// Scale factors of one channel. Intensity positions are the right channel's
// scale factors; `*_max` hold the value that marks an illegal position in
// MPEG-2 (the largest its length allows).
struct ScaleFactors {
    std::uint8_t l[22] = {};
    std::uint8_t s[13][3] = {};
    std::uint8_t l_max[22] = {};
    std::uint8_t s_max[13][3] = {};
};

class Layer3 {
public:
    Layer3();

    // Forgets the reservoir and the overlap of the filter bank.
    void reset();

    // Decodes one frame (the body after the header and CRC). Returns the
    // number of granules produced: 0 when the frame gives no output (its
    // main data is not all there).
    int decode(const FrameHeader& header, const std::uint8_t* body, int size);

    // The subband samples of a granule and channel of the last frame.
    const float (*subbands(int granule, int channel) const)[32] { return m_subbands[granule][channel]; }

    const DecoderStatistics& statistics() const { return m_statistics; }

private:
    void read_side_info(const FrameHeader& header, const std::uint8_t* body, int size);
    void read_scale_factors_mpeg1(BitReader& reader, int granule, int channel);
    // Also sets the granule's preflag, which MPEG-2 derives from scalefac_compress.
    void read_scale_factors_mpeg2(BitReader& reader, GranuleChannel& info, int channel, bool intensity_right);
    // A run of spectral lines (in decoding order) sharing one gain: up to
    // line `end`, 2^(exponent / 4) from the global gain, subblock gain and
    // scale factor.
    struct GainRun {
        int end;
        float gain;
    };
    // The runs of a granule, which cover its 576 lines; returns how many.
    int gain_runs(const GranuleChannel& info, int channel, GainRun* runs) const;
    // Decodes the Huffman codes straight into the requantised spectrum of
    // the channel and returns the lines decoded (the rest are zero).
    int read_spectrum(BitReader& reader, const GranuleChannel& info, int channel, int end_bit);
    void stereo(const FrameHeader& header, int granule);

    const BandTable* m_bands = nullptr;
    SideInfo m_side;
    ScaleFactors m_scale[2];
    Reservoir m_reservoir;
    alignas(16) float m_spectrum[2][576];
    int m_lines[2] = {};  // lines of each spectrum that may be non-zero
    HybridFilter m_hybrid[2];
    alignas(16) float m_subbands[2][2][18][32];
    DecoderStatistics m_statistics;
};

} // namespace vexo::noise::mp3
