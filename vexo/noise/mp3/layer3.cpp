// Layer III decoding of one frame: side information, the main-data
// reservoir, scale factors (MPEG-1 and MPEG-2 rules), Huffman decoding,
// requantisation and stereo processing, then the hybrid filter bank.
#include "vexo/noise/mp3/layer3.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "vexo/noise/mp3/huffman.h"
#include "vexo/noise/mp3/tables.h"

namespace vexo::noise::mp3 {

namespace {

// Requantisation powers: |value|^(4/3) for every value a code can give
// (15 plus 13 linbits), and 2^(e/4) for every exponent the fields allow.
constexpr int kMaxValue = 15 + 8191;
// Rounded down past the lowest reachable exponent and up past the highest one below, so the table
// has slack at both ends.
constexpr int kGainMin = -420;  // 0 - 210 - 8*7 - ((31 + 3) << 2) = -402
constexpr int kGainMax = 63;    // 255 - 210 = 45

// Constant tables for requantisation and intensity stereo, filled once and then only read. Each
// decoder shares the one instance that powers() returns.
struct Powers {
    // Indexed by the decoded magnitude itself. The largest index is 15 + 8191 = 8206, a code value
    // of 15 with all 13 linbits set.
    float pow43[kMaxValue + 1];
    // Indexed by exponent minus kGainMin, so exponent 0 sits at index 420 and holds 1.0. Exponents
    // count quarter powers of two: +4 doubles the gain.
    float gain[kGainMax - kGainMin + 1];
    // Intensity stereo factors: MPEG-1 by position 0..6, MPEG-2 by
    // intensity scale and position 0..31.
    float mpeg1_left[7], mpeg1_right[7];
    float mpeg2_left[2][32], mpeg2_right[2][32];

    Powers()
    {
        for (int i = 0; i <= kMaxValue; ++i)
            pow43[i] = static_cast<float>(std::pow(static_cast<double>(i), 4.0 / 3.0));
        for (int e = kGainMin; e <= kGainMax; ++e)
            gain[e - kGainMin] = static_cast<float>(std::pow(2.0, e / 4.0));
        const double pi = 3.14159265358979323846;
        for (int p = 0; p < 7; ++p) {
            if (p == 6) {  // tan(pi/2): everything on the left
                mpeg1_left[p] = 1.0f;
                mpeg1_right[p] = 0.0f;
                continue;
            }
            // The two factors add up to 1. Position 0 gives left 0 and right 1, position 3 gives a
            // ratio of 1 and so 0.5 on each side.
            const double ratio = std::tan(p * pi / 12.0);
            mpeg1_left[p] = static_cast<float>(ratio / (1.0 + ratio));
            mpeg1_right[p] = static_cast<float>(1.0 / (1.0 + ratio));
        }
        for (int scale = 0; scale < 2; ++scale) {
            // The attenuation per step: about 0.841 for scale 0 and 0.707 for scale 1. Odd
            // positions weaken the left side, even ones the right, and position 0 leaves both at
            // 1. With scale 1, position 3 gives left 0.707^2 = 0.5 and right 1.
            const double io = scale ? std::sqrt(0.5) : std::pow(2.0, -0.25);
            for (int p = 0; p < 32; ++p) {
                double left = 1.0, right = 1.0;
                if (p & 1)
                    left = std::pow(io, (p + 1) / 2);
                else
                    right = std::pow(io, p / 2);
                mpeg2_left[scale][p] = static_cast<float>(left);
                mpeg2_right[scale][p] = static_cast<float>(right);
            }
        }
    }

    // The clamp keeps an out-of-range exponent inside the table, where it takes the nearest end
    // value.
    float gain_for(int exponent) const { return gain[std::clamp(exponent, kGainMin, kGainMax) - kGainMin]; }
};

// The local static is built on the first call and initialised once even if several threads arrive
// together. The Layer3 constructor makes that call early.
const Powers& powers()
{
    static const Powers instance;
    return instance;
}

constexpr float kInvSqrt2 = 0.70710678118654752f;

// Works in place on lines start..end-1, so both inputs are read before either is overwritten. An
// empty or reversed range does nothing, which callers use after cutting `end` at the limit. Mid 1
// and side 1 become left 1.414 and right 0.
void MidSide(float* left, float* right, int start, int end)
{
    for (int i = start; i < end; ++i) {
        const float m = left[i];
        const float s = right[i];
        left[i] = (m + s) * kInvSqrt2;
        right[i] = (m - s) * kInvSqrt2;
    }
}

// The left channel holds the shared signal. The old right lines are overwritten unread, so this
// suits only bands where the right channel carries nothing.
void Intensity(float* left, float* right, int start, int end, float kl, float kr)
{
    for (int i = start; i < end; ++i) {
        const float v = left[i];
        left[i] = v * kl;
        right[i] = v * kr;
    }
}

// The exact comparison works because uncoded lines are stored as exact zeros, and a negative zero
// also compares equal. An empty range gives false.
bool AnyNonZero(const float* x, int start, int end)
{
    for (int i = start; i < end; ++i)
        if (x[i] != 0.0f)
            return true;
    return false;
}

} // namespace

Layer3::Layer3()
{
    // Build the shared tables now rather than inside the first frame.
    powers();
    huffman_lookup(0);
    reset();
}

// Drops everything that carries over from frame to frame: reservoir bytes, filter overlap and
// scale factors, which a second granule may reuse. The statistics keep counting.
void Layer3::reset()
{
    m_reservoir.clear();
    for (HybridFilter& h : m_hybrid)
        h.reset();
    std::memset(m_spectrum, 0, sizeof(m_spectrum));
    std::memset(m_subbands, 0, sizeof(m_subbands));
    m_scale[0] = ScaleFactors();
    m_scale[1] = ScaleFactors();
}

// Fills m_side in bitstream order; each read moves the reader, so reordering or dropping one
// shifts all later fields. The caller must have set m_bands, which the region starts come from,
// and checked that the body holds the whole side information.
void Layer3::read_side_info(const FrameHeader& header, const std::uint8_t* body, int size)
{
    BitReader r(body, size);
    const int channels = header.channels();
    if (header.version) {
        m_side.main_data_begin = static_cast<int>(r.read(9));
        r.read(channels == 1 ? 5 : 3);  // private bits
        for (int ch = 0; ch < channels; ++ch)
            m_side.scfsi[ch] = static_cast<int>(r.read(4));
    } else {
        // Eight bits reach back at most 255 bytes into the reservoir, against 511 for the nine
        // bits of the other branch.
        m_side.main_data_begin = static_cast<int>(r.read(8));
        r.read(channels == 1 ? 1 : 2);
        m_side.scfsi[0] = m_side.scfsi[1] = 0;
    }
    for (int gr = 0; gr < header.granules(); ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            GranuleChannel& g = m_side.granule[gr][ch];
            // Counts the bits of the scale factors and the Huffman data together. decode() relies
            // on it to find where the next channel's data starts.
            g.part2_3_length = static_cast<int>(r.read(12));
            // More than 288 pairs would pass the 576 lines of a granule.
            g.big_values = std::min(static_cast<int>(r.read(9)), 288);
            g.global_gain = static_cast<int>(r.read(8));
            g.scalefac_compress = static_cast<int>(r.read(header.version ? 4 : 9));
            g.window_switching = r.read_bit();
            if (g.window_switching) {
                g.block_type = static_cast<int>(r.read(2));
                g.mixed_block = r.read_bit();
                g.table_select[0] = static_cast<int>(r.read(5));
                g.table_select[1] = static_cast<int>(r.read(5));
                g.table_select[2] = 0;
                for (int w = 0; w < 3; ++w)
                    g.subblock_gain[w] = static_cast<int>(r.read(3));
                // Implicit regions: 36 lines for short blocks (three windows
                // of bands 0..2), else up to long band 8.
                g.region1_start = g.block_type == 2 ? 36 : m_bands->l[8];
                // read_spectrum cuts this to the end of the big values, which leaves the third
                // region empty.
                g.region2_start = 576;
            } else {
                // These fields are not sent here, and m_side is reused from frame to frame, so
                // they are set explicitly or an earlier short block's values would linger.
                g.block_type = 0;
                g.mixed_block = false;
                for (int i = 0; i < 3; ++i)
                    g.table_select[i] = static_cast<int>(r.read(5));
                g.subblock_gain[0] = g.subblock_gain[1] = g.subblock_gain[2] = 0;
                const int region0 = static_cast<int>(r.read(4));
                const int region1 = static_cast<int>(r.read(3));
                // Region lengths are sent as band counts minus one: 3 and 2 mean four and three
                // bands, so region 1 starts at band 4 and region 2 at band 7. The sums can reach
                // 24, hence the limit to the table's last boundary, 22.
                g.region1_start = m_bands->l[std::min(region0 + 1, 22)];
                g.region2_start = m_bands->l[std::min(region0 + region1 + 2, 22)];
            }
            // For MPEG-2 the flag is not sent; read_scale_factors_mpeg2 derives it later from
            // scalefac_compress.
            g.preflag = header.version ? r.read_bit() : false;
            g.scalefac_scale = static_cast<int>(r.read(1));
            g.count1_table = static_cast<int>(r.read(1));
        }
    }
}

// Reads the scale factors into m_scale[channel], which is kept per channel and not per granule.
// That is what lets granule 1 reuse values of granule 0, so the granules must be read in order.
void Layer3::read_scale_factors_mpeg1(BitReader& r, int granule, int channel)
{
    const GranuleChannel& g = m_side.granule[granule][channel];
    ScaleFactors& sf = m_scale[channel];
    const int slen1 = kSlen[0][g.scalefac_compress & 15];
    const int slen2 = kSlen[1][g.scalefac_compress & 15];
    if (g.short_blocks()) {
        int sfb = 0;
        // A mixed block has eight long bands for its low lines, then short bands from 3 on, since
        // short bands 0..2 would cover the same lines.
        if (g.mixed_block) {
            for (; sfb < 8; ++sfb)
                sf.l[sfb] = static_cast<std::uint8_t>(r.read(slen1));
            sfb = 3;
        }
        for (; sfb < 12; ++sfb)
            for (int w = 0; w < 3; ++w)
                sf.s[sfb][w] = static_cast<std::uint8_t>(r.read(sfb < 6 ? slen1 : slen2));
        // Short band 12 has no factor in the stream, but gain_runs reads it, so a stale value must
        // not remain.
        sf.s[12][0] = sf.s[12][1] = sf.s[12][2] = 0;
        return;
    }
    static constexpr int kGroups[5] = {0, 6, 11, 16, 21};
    // Bit 3 of scfsi belongs to group 0 and bit 0 to group 3. With scfsi 8, granule 1 skips bands
    // 0..5, consumes no bits for them and keeps what granule 0 stored.
    for (int group = 0; group < 4; ++group) {
        // In the second granule a group may reuse the first granule's values.
        if (granule == 1 && (m_side.scfsi[channel] >> (3 - group)) & 1)
            continue;
        const int bits = group < 2 ? slen1 : slen2;
        for (int sfb = kGroups[group]; sfb < kGroups[group + 1]; ++sfb)
            sf.l[sfb] = static_cast<std::uint8_t>(r.read(bits));
    }
    sf.l[21] = 0;
}

// Splits scalefac_compress into four field widths and a partition table, then reads the factors.
// It also stores each field's maximum, which stereo() needs to spot illegal intensity positions,
// and writes the derived preflag back into `g`.
void Layer3::read_scale_factors_mpeg2(BitReader& r, GranuleChannel& g, int channel, bool intensity_right)
{
    ScaleFactors& sf = m_scale[channel];
    int slen[4] = {};
    int table = 0;
    bool preflag = false;
    int sfc = g.scalefac_compress;
    if (!intensity_right) {
        // Mixed-radix packing: 187 gives 187 >> 4 = 11, so widths 2 and 1, and 187 & 15 = 11, so
        // widths 2 and 3.
        if (sfc < 400) {
            slen[0] = (sfc >> 4) / 5;
            slen[1] = (sfc >> 4) % 5;
            slen[2] = (sfc & 15) >> 2;
            slen[3] = sfc & 3;
            table = 0;
        } else if (sfc < 500) {
            // Now 0..99, with the fourth width left at 0. An original 450 becomes 50 and gives
            // widths 2, 2 and 2.
            sfc -= 400;
            slen[0] = (sfc >> 2) / 5;
            slen[1] = (sfc >> 2) % 5;
            slen[2] = sfc & 3;
            table = 1;
        } else {
            sfc -= 500;
            slen[0] = sfc / 3;
            slen[1] = sfc % 3;
            // Only this range, 500 and up, turns on the pretab offsets that gain_runs adds.
            preflag = true;
            table = 2;
        }
    } else {
        // The low bit is not part of the widths; stereo() reads it as the intensity scale. For i =
        // 100 the widths below are 2, 4 and 4.
        int i = sfc >> 1;
        if (i < 180) {
            slen[0] = i / 36;
            slen[1] = (i % 36) / 6;
            slen[2] = i % 6;
            table = 3;
        } else if (i < 244) {
            i -= 180;
            slen[0] = (i & 63) >> 4;
            slen[1] = (i & 15) >> 2;
            slen[2] = i & 3;
            table = 4;
        } else {
            i -= 244;
            slen[0] = i / 3;
            slen[1] = i % 3;
            table = 5;
        }
    }
    // Must be stored before read_spectrum runs, as its gain_runs call reads the flag.
    g.preflag = preflag;

    // The block kind as an index into the partition table: 0 long, 1 short, 2 mixed. Mixed blocks
    // here have six long bands, not the eight of MPEG-1.
    const int kind = g.short_blocks() ? (g.mixed_block ? 2 : 1) : 0;
    const int longSlots = kind == 0 ? 21 : kind == 2 ? 6 : 0;
    const int firstShort = kind == 2 ? 3 : 0;
    int slot = 0;
    // `slot` runs on across the four parts: the parts only change the field width, while the slot
    // number alone decides which band and window a value belongs to.
    for (int part = 0; part < 4; ++part) {
        const int bits = slen[part];
        // The all-ones value of the field, such as 15 for 4 bits. As an intensity position it
        // means "not intensity coded".
        const std::uint8_t max = static_cast<std::uint8_t>((1 << bits) - 1);
        for (int k = 0; k < kLsfPartitions[table][kind][part]; ++k, ++slot) {
            const std::uint8_t value = static_cast<std::uint8_t>(r.read(bits));
            if (slot < longSlots) {
                sf.l[slot] = value;
                sf.l_max[slot] = max;
            } else {
                // Short factors come window by window within a band: t = 7 is window 1 of band 2,
                // or of band 5 in a mixed block. The limit of 11 keeps the index within the bands
                // that have factors.
                const int t = slot - longSlots;
                const int sfb = std::min(firstShort + t / 3, 11);
                sf.s[sfb][t % 3] = value;
                sf.s_max[sfb][t % 3] = max;
            }
        }
    }
    sf.l[21] = 0;
    sf.s[12][0] = sf.s[12][1] = sf.s[12][2] = 0;
}

// Writes one {end line, gain} pair per stretch of constant gain, in rising line order, so
// read_spectrum can walk them with one pointer. Scale factors and preflag must be final by now. A
// pure short block yields 13 * 3 = 39 runs, within the caller's 48.
int Layer3::gain_runs(const GranuleChannel& g, int channel, GainRun* runs) const
{
    const Powers& p = powers();
    const ScaleFactors& sf = m_scale[channel];
    // A global gain of 210 is a factor of 1. With scale factor 3, no pretab and shift 1, the
    // exponent is 0 - (3 << 1) = -6, a gain of 2^-1.5, about 0.354.
    const int base = g.global_gain - 210;
    // One scale factor step is thus a factor of 2^-0.5 or 2^-1.
    const int shift = 1 + g.scalefac_scale;
    int count = 0;
    auto longBands = [&](int limit) {
        for (int sfb = 0; sfb < 22 && m_bands->l[sfb] < limit; ++sfb) {
            const int pre = g.preflag ? kPretab[sfb] : 0;
            runs[count++] = {std::min<int>(m_bands->l[sfb + 1], limit),
                             p.gain_for(base - ((sf.l[sfb] + pre) << shift))};
        }
    };
    if (!g.short_blocks()) {
        longBands(576);
        return count;
    }
    if (g.mixed_block)
        longBands(36);
    for (int sfb = g.mixed_block ? 3 : 0; sfb < 13; ++sfb) {
        const int width = m_bands->s[sfb + 1] - m_bands->s[sfb];
        // Lines are still ordered band, window, line, so each window is a run of its own. A band
        // starting at 4 with width 4 gives ends 16, 20 and 24. Each step of subblock gain takes 8
        // off the exponent, a quarter of the amplitude.
        for (int w = 0; w < 3; ++w)
            runs[count++] = {m_bands->s[sfb] * 3 + (w + 1) * width,
                             p.gain_for(base - 8 * g.subblock_gain[w] - (sf.s[sfb][w] << shift))};
    }
    return count;
}

namespace {

// The requantised magnitude with the sign of the next bit of the reader,
// which is there only for a value that is not zero: no branch on data.
inline float Signed(BitReader& r, float magnitude, bool nonzero)
{
    // A set bit means negative, and the XOR flips the float's sign bit. A zero value masks the
    // peeked bit out and consumes nothing, so that bit stays for the next code.
    const std::uint32_t sign = (r.peek(1) & static_cast<std::uint32_t>(nonzero)) << 31;
    r.skip(static_cast<int>(nonzero));
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(magnitude) ^ sign);
}

} // namespace

// Decodes one channel's 576 lines, already requantised, and returns the line count from which the
// rest are zero. The reader must stand just after the scale factors. It may stop short of or
// beyond `end_bit`; decode() puts it right.
int Layer3::read_spectrum(BitReader& r, const GranuleChannel& g, int channel, int end_bit)
{
    GainRun runs[48];
    gain_runs(g, channel, runs);
    const GainRun* run = runs;
    const float* pow43 = powers().pow43;
    float* xr = m_spectrum[channel];

    const int bigEnd = std::min(g.big_values * 2, 576);
    // The limits never decrease and never pass the big values, which also keeps the clamp's bounds
    // in order. With 50 pairs and region starts 36 and 576 they are 36, 100 and 100.
    int stops[3];
    stops[0] = std::min(g.region1_start, bigEnd);
    stops[1] = std::clamp(g.region2_start, stops[0], bigEnd);
    stops[2] = bigEnd;
    int line = 0;
    for (int region = 0; region < 3; ++region) {
        const int stop = stops[region];
        const HuffmanLookup& table = huffman_lookup(g.table_select[region]);
        // Such a table has no codes, so the region is zeroed without consuming any bits.
        if (!table.root_bits) {
            for (; line < stop; ++line)
                xr[line] = 0.0f;
            continue;
        }
        const int linbits = table.linbits;
        for (; line < stop; line += 2) {
            // Band boundaries are even, so a pair never straddles two gains.
            while (line >= run->end)
                ++run;
            const float gain = run->gain;
            // One refill holds a pair: a code of up to 19 bits, two values'
            // linbits (13 each) and two sign bits.
            r.refill();
            const int xy = huffman_decode(r, table);
            int x = xy >> 4;
            int y = xy & 15;
            if (linbits) {
                // With linbits, 15 is an escape: the extra bits are added to it, so 4 linbits
                // reading 5 give 20. The stream order is x's linbits, x's sign, y's linbits, y's
                // sign, so x must be finished before y is touched.
                if (x == 15) {
                    x += static_cast<int>(r.peek(linbits));
                    r.skip(linbits);
                }
                xr[line] = Signed(r, pow43[x] * gain, x != 0);
                if (y == 15) {
                    y += static_cast<int>(r.peek(linbits));
                    r.skip(linbits);
                }
                xr[line + 1] = Signed(r, pow43[y] * gain, y != 0);
            } else {
                // Without linbits, 15 is an ordinary value and only the signs follow.
                xr[line] = Signed(r, pow43[x] * gain, x != 0);
                xr[line + 1] = Signed(r, pow43[y] * gain, y != 0);
            }
        }
    }
    // Quadruples of -1, 0 and 1 until the granule's bits are used up; one
    // whose code crosses the end is not part of the spectrum.
    const std::uint32_t* tableA = count1_lookup();
    while (line <= 572 && r.position() < end_bit) {
        r.refill();  // a code of up to 6 bits and four sign bits
        const int q = huffman_decode_quad(r, tableA, g.count1_table);
        // Held back until the bit position is checked, so a quadruple that crosses the end leaves
        // no trace in the spectrum.
        float values[4];
        // Also false when `line` has already passed the current run, in which case the slower
        // branch moves `run` on. The magnitude is 1, whose 4/3 power is 1, so the gain is the
        // value.
        if (line + 3 < run->end) {
            // The common case: all four lines in one band.
            const float gain = run->gain;
            for (int k = 0; k < 4; ++k) {
                const bool nonzero = q & (8 >> k);
                values[k] = Signed(r, nonzero ? gain : 0.0f, nonzero);
            }
        } else {
            for (int k = 0; k < 4; ++k) {
                while (line + k >= run->end)
                    ++run;
                const bool nonzero = q & (8 >> k);
                values[k] = Signed(r, nonzero ? run->gain : 0.0f, nonzero);
            }
        }
        if (r.position() > end_bit)
            break;
        for (int k = 0; k < 4; ++k)
            xr[line + k] = values[k];
        line += 4;
    }
    // Later steps depend on these zeros: the filter bank requires them, and stereo() may process
    // this channel up to the other one's longer limit.
    std::fill(xr + line, xr + 576, 0.0f);
    m_lines[channel] = line;
    return line;
}

// Turns the joint-stereo spectra of a granule into left and right in place. It needs both channels
// decoded and m_scale[1] still holding this granule's right-channel values, which serve as
// intensity positions.
void Layer3::stereo(const FrameHeader& header, int granule)
{
    if (header.mode != 1)
        return;
    const bool ms = header.mode_extension & 2;
    const bool intensity = header.mode_extension & 1;
    float* left = m_spectrum[0];
    float* right = m_spectrum[1];
    // Beyond the longer channel both are zero, so no band needs work there. Both counts are raised
    // because either channel may now be non-zero up to this line.
    const int limit = std::max(m_lines[0], m_lines[1]);
    m_lines[0] = m_lines[1] = limit;
    if (!intensity) {
        if (ms)
            MidSide(left, right, 0, limit);
        return;
    }

    const Powers& p = powers();
    const GranuleChannel& g = m_side.granule[granule][1];
    const ScaleFactors& sf = m_scale[1];
    const bool mpeg1 = header.version == 1;
    const int scale = g.scalefac_compress & 1;
    // Intensity-codes a band with the right channel's position, or leaves
    // it to mid/side (or as it is) when the position is illegal.
    auto band = [&](int start, int end, int position, int max) {
        end = std::min(end, limit);
        if (start >= end)
            return;
        // MPEG-1 positions from 7 up are illegal; for MPEG-2 it is the all-ones value of the
        // field, whose width varies by partition.
        const bool legal = mpeg1 ? position < 7 : position != max;
        if (legal) {
            if (mpeg1)
                Intensity(left, right, start, end, p.mpeg1_left[position], p.mpeg1_right[position]);
            else
                Intensity(left, right, start, end, p.mpeg2_left[scale][position & 31],
                          p.mpeg2_right[scale][position & 31]);
        } else if (ms) {
            MidSide(left, right, start, end);
        }
    };
    // Long bands below `long_end` lines; intensity from the band after the
    // right channel's last non-zero line (or from `first_is` when given).
    auto longBands = [&](int long_end, bool allow_intensity) {
        // Found by scanning down over exact zeros. If bands start at 0, 4, 8 and `last` is 6,
        // intensity begins with the band at 8; a silent right channel gives 0 and intensity from
        // the first band.
        int last = std::min(long_end, limit);
        while (last > 0 && right[last - 1] == 0.0f)
            --last;
        int isStart = 0;
        if (!allow_intensity)
            isStart = 22;
        else
            while (isStart < 22 && m_bands->l[isStart] < last)
                ++isStart;
        // isStart is now the first band starting at or after `last`.
        for (int sfb = 0; sfb < 22 && m_bands->l[sfb] < long_end; ++sfb) {
            const int start = m_bands->l[sfb];
            const int end = std::min<int>(m_bands->l[sfb + 1], long_end);
            if (sfb < isStart) {
                if (ms)
                    MidSide(left, right, start, std::min(end, limit));
            } else {
                const int src = std::min(sfb, 20);  // the last band repeats the one before
                band(start, end, sf.l[src], sf.l_max[src]);
            }
        }
    };

    if (!g.short_blocks()) {
        longBands(576, true);
        return;
    }
    const int first = g.mixed_block ? 3 : 0;
    // The highest non-zero band of each window, or -1 for a silent one, which makes all its bands
    // intensity candidates. The scan must finish before the next loop, which rewrites the right
    // channel.
    int lastBand[3];
    for (int w = 0; w < 3; ++w) {
        lastBand[w] = -1;
        for (int sfb = 12; sfb >= first; --sfb) {
            const int width = m_bands->s[sfb + 1] - m_bands->s[sfb];
            const int start = m_bands->s[sfb] * 3 + w * width;
            if (AnyNonZero(right, start, std::min(start + width, limit))) {
                lastBand[w] = sfb;
                break;
            }
        }
    }
    for (int sfb = first; sfb < 13; ++sfb) {
        const int width = m_bands->s[sfb + 1] - m_bands->s[sfb];
        for (int w = 0; w < 3; ++w) {
            const int start = m_bands->s[sfb] * 3 + w * width;
            if (sfb <= lastBand[w]) {
                if (ms)
                    MidSide(left, right, start, std::min(start + width, limit));
            } else {
                // Band 12 has no position of its own and takes that of band 11.
                const int src = std::min(sfb, 11);
                band(start, start + width, sf.s[src][w], sf.s_max[src][w]);
            }
        }
    }
    if (g.mixed_block) {
        // The long part may carry intensity only when the short part of the
        // right channel is silent.
        longBands(36, lastBand[0] < 0 && lastBand[1] < 0 && lastBand[2] < 0);
    }
}

// Decodes one frame into m_subbands and returns the number of granules written, or 0 when there is
// no output. Main data may start in earlier frames, so the frame's bytes go into the reservoir
// before it is known whether this frame can be decoded; later frames may need them.
int Layer3::decode(const FrameHeader& header, const std::uint8_t* body, int size)
{
    ++m_statistics.frames;
    m_bands = &kBands[header.version & 1][header.sampling_index < 3 ? header.sampling_index : 0];
    const int channels = header.channels();
    const int granules = header.granules();
    if (size < header.side_info_size) {
        ++m_statistics.frames_without_output;
        return 0;
    }
    read_side_info(header, body, size);

    const int slots = std::min(header.main_data_slots, size - header.side_info_size);
    const std::int64_t frameStart = m_reservoir.append(body + header.side_info_size, slots);
    // Bytes between the end of the previous frame's main data and the start
    // of this one's are skipped; a start before that end (or before the
    // first byte received) means the frame cannot be decoded.
    const std::int64_t readPosition = m_reservoir.aligned_read_position();
    // With this frame's data at 1000, a main_data_begin of 200 and reading stopped at 790, 10
    // bytes are skipped and decoding starts at 800. Had reading stopped at 820, the result would
    // be -20 and the frame gives no output.
    const std::int64_t discard = frameStart - m_side.main_data_begin - readPosition;
    if (discard < 0) {
        ++m_statistics.frames_without_output;
        return 0;
    }
    const std::int64_t start = readPosition + discard;
    long needed = 0;
    for (int gr = 0; gr < granules; ++gr)
        for (int ch = 0; ch < channels; ++ch)
            needed += m_side.granule[gr][ch].part2_3_length;
    // Checking the sum of all lengths up front means no granule is decoded from a frame whose main
    // data is incomplete.
    if (needed > static_cast<long>(m_reservoir.size_from(start)) * 8) {
        m_reservoir.seek(m_reservoir.total());
        ++m_statistics.frames_without_output;
        return 0;
    }

    BitReader r(m_reservoir.data_from(start), m_reservoir.size_from(start));
    const bool intensity = header.mode == 1 && (header.mode_extension & 1);
    // Bit offset from `start`, carried through all granules and channels, since their data follow
    // one another without alignment.
    int bit = 0;
    for (int gr = 0; gr < granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            GranuleChannel& g = m_side.granule[gr][ch];
            const int end = bit + g.part2_3_length;
            if (header.version) {
                read_scale_factors_mpeg1(r, gr, ch);
            } else {
                read_scale_factors_mpeg2(r, g, ch, intensity && ch == 1);
            }
            // Must come after the scale factors: they precede the Huffman data in the stream and
            // set the gains used here.
            read_spectrum(r, g, ch, end);
            ++m_statistics.granules;
            if (r.position() != end)
                ++m_statistics.bit_mismatches;
            // The declared length decides where the next part begins, so unused bits or an overrun
            // in one channel do not shift the ones after it.
            r.seek(end);
            bit = end;
        }
        if (channels == 2)
            stereo(header, gr);
        // A separate loop, because stereo() needs both spectra intact and the filter bank uses
        // them as scratch space. Each channel has its own filter, as the overlap carries into its
        // next granule.
        for (int ch = 0; ch < channels; ++ch) {
            const GranuleChannel& g = m_side.granule[gr][ch];
            m_hybrid[ch].run(m_spectrum[ch], m_lines[ch], g.window_switching ? g.block_type : 0, g.mixed_block,
                             *m_bands, m_subbands[gr][ch]);
        }
    }
    // Records where this frame's data ended, from which the next call works out how many bytes to
    // skip.
    m_reservoir.set_read_position(start, bit);
    return granules;
}

} // namespace vexo::noise::mp3
