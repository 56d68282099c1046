/*
 * BuildFrame codes the main data first, granule by granule and channel by channel, because the
 * side information has to state how many bits each part took. WriteScaleFactors and WriteSpectrum
 * append to one shared BitWriter in that order, with no alignment between parts. Header, side
 * information and main data are then joined and padded with zeros to the length that bitrate and
 * sampling rate give. Codes, bit lengths and rates come from the vexo::noise::mp3 tables, so a
 * wrong entry there ends up in the frames too.
 */
#pragma once
// Writes Layer III frames from chosen side information, scale factors and
// spectral values, for the stream features the lame-made fixtures lack
// (intensity stereo, mixed blocks). Test-only: every frame keeps its main
// data to itself (main_data_begin 0) and codes every region with one table.
#include <cstdint>
#include <vector>

#include "vexo/noise/mp3/tables.h"

namespace mp3test {

// Packs bits with the most significant first. A zero byte is opened whenever the count reaches a
// multiple of 8, so unused low bits of the last byte stay 0: put(5, 3) on an empty writer leaves
// the single byte 0xA0.
class BitWriter {
public:
    void put(std::uint32_t value, int bits)
    {
        // Bits of `value` above `bits` are dropped without notice, so callers keep fields in
        // range. A width of 0 writes nothing, which is how a scale factor of length 0 takes no
        // room.
        for (int i = bits - 1; i >= 0; --i) {
            if (m_bits % 8 == 0)
                m_bytes.push_back(0);
            if ((value >> i) & 1)
                m_bytes.back() |= static_cast<std::uint8_t>(0x80 >> (m_bits % 8));
            ++m_bits;
        }
    }
    int bits() const { return m_bits; }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    int m_bits = 0;
};

// One granule of one channel.
struct GranuleSpec {
    int global_gain = 170;
    // Sent in 4 bits for MPEG-1, where it indexes kSlen, and in 9 bits for MPEG-2, where LsfLayout
    // splits it up.
    int scalefac_compress = 0;
    int block_type = 0;  // with `mixed` or a type other than 0 the window switches
    bool mixed = false;
    // Sent, 3 bits each, only when the window switches.
    int subblock_gain[3] = {};
    int table = 15;         // for every big-values region
    int count1_table = 1;   // 0 table A, 1 table B
    bool preflag = false;   // MPEG-1 only
    int scalefac_scale = 0;
    // Each factor must fit the bit length that scalefac_compress gives its band, or its high bits
    // are lost.
    int sf_long[22] = {};
    int sf_short[13][3] = {};
    // Signed quantised values in the order they are coded; lines past big_lines + count1_lines are
    // not written.
    int values[576] = {};
    int big_lines = 0;     // lines coded in pairs (even)
    int count1_lines = 0;  // lines coded in quadruples after them (a multiple of 4)
};

// Indexed granule[gr][ch]. MPEG-2 frames use granule[0] only, and mode 3 (one channel) uses ch 0
// only.
struct FrameRecipe {
    int version = 1;         // 1 MPEG-1, 0 MPEG-2
    int sampling_index = 0;
    int bitrate_index = 14;  // 320 kbit/s (MPEG-1) or 160 kbit/s (MPEG-2)
    int mode = 1;            // joint stereo
    int mode_extension = 0;
    GranuleSpec granule[2][2];
};

namespace detail {

inline bool Switched(const GranuleSpec& g) { return g.block_type != 0 || g.mixed; }

// The scale-factor lengths and partition table of MPEG-2, as the decoder
// derives them from scalefac_compress.
inline void LsfLayout(int sfc, bool intensity_right, int slen[4], int& table)
{
    slen[0] = slen[1] = slen[2] = slen[3] = 0;
    // The range of sfc picks both the split and the partition table. For example 150 gives 150 >>
    // 4 = 9, so lengths 1 and 4, then 150 & 15 = 6, so 1 and 2, with table 0.
    if (!intensity_right) {
        if (sfc < 400) {
            slen[0] = (sfc >> 4) / 5; slen[1] = (sfc >> 4) % 5; slen[2] = (sfc & 15) >> 2; slen[3] = sfc & 3; table = 0;
        } else if (sfc < 500) {
            sfc -= 400; slen[0] = (sfc >> 2) / 5; slen[1] = (sfc >> 2) % 5; slen[2] = sfc & 3; table = 1;
        } else {
            sfc -= 500; slen[0] = sfc / 3; slen[1] = sfc % 3; table = 2;
        }
    } else {
        // The lowest bit has no part in the lengths. For example 301 gives i = 150, so the lengths
        // are 4, 1, 0 and 0 with table 3.
        int i = sfc >> 1;
        if (i < 180) {
            slen[0] = i / 36; slen[1] = (i % 36) / 6; slen[2] = i % 6; table = 3;
        } else if (i < 244) {
            i -= 180; slen[0] = (i & 63) >> 4; slen[1] = (i & 15) >> 2; slen[2] = i & 3; table = 4;
        } else {
            i -= 244; slen[0] = i / 3; slen[1] = i % 3; table = 5;
        }
    }
}

inline void WriteScaleFactors(BitWriter& w, const FrameRecipe& f, const GranuleSpec& g, bool intensity_right)
{
    const bool shortBlocks = g.block_type == 2;
    if (f.version) {
        const int slen1 = vexo::noise::mp3::kSlen[0][g.scalefac_compress];
        const int slen2 = vexo::noise::mp3::kSlen[1][g.scalefac_compress];
        if (shortBlocks) {
            int sfb = 0;
            // In a mixed block the eight long bands cover the lines of short bands 0 to 2, so the
            // short factors go on from band 3.
            if (g.mixed) {
                for (; sfb < 8; ++sfb)
                    w.put(g.sf_long[sfb], slen1);
                sfb = 3;
            }
            for (; sfb < 12; ++sfb)
                for (int win = 0; win < 3; ++win)
                    w.put(g.sf_short[sfb][win], sfb < 6 ? slen1 : slen2);
        } else {
            // Both granules send their factors in full, because BuildFrame sets scfsi to 0.
            for (int sfb = 0; sfb < 21; ++sfb)
                w.put(g.sf_long[sfb], sfb < 11 ? slen1 : slen2);
        }
        return;
    }
    int slen[4], table = 0;
    LsfLayout(g.scalefac_compress, intensity_right, slen, table);
    // Column of kLsfPartitions: 0 long, 1 short, 2 mixed. A mixed block has 6 long slots here,
    // against 8 in MPEG-1, and its short bands start at 3 again.
    const int kind = shortBlocks ? (g.mixed ? 2 : 1) : 0;
    const int longSlots = kind == 0 ? 21 : kind == 2 ? 6 : 0;
    const int firstShort = kind == 2 ? 3 : 0;
    int slot = 0;
    for (int part = 0; part < 4; ++part) {
        // `slot` runs on across the four partitions; a partition changes only the bit length, not
        // which factor comes next.
        for (int k = 0; k < vexo::noise::mp3::kLsfPartitions[table][kind][part]; ++k, ++slot) {
            if (slot < longSlots) {
                w.put(g.sf_long[slot], slen[part]);
            } else {
                // Short slots go window by window within a band: in a mixed block slot 10 gives t
                // = 4, which is band 4, window 1.
                const int t = slot - longSlots;
                w.put(g.sf_short[firstShort + t / 3][t % 3], slen[part]);
            }
        }
    }
}

inline void WriteSpectrum(BitWriter& w, const GranuleSpec& g)
{
    const auto* table = vexo::noise::mp3::huffman_code_table(g.table);
    const int linbits = vexo::noise::mp3::kLinbits[g.table];
    for (int i = 0; i < g.big_lines; i += 2) {
        const int x = g.values[i] < 0 ? -g.values[i] : g.values[i];
        const int y = g.values[i + 1] < 0 ? -g.values[i + 1] : g.values[i + 1];
        // 15 is the escape value: with linbits the rest follows the code, so 20 is sent as 15 and
        // then 5. Without linbits a larger magnitude would come out as 15.
        const int cx = x < 15 ? x : 15;
        const int cy = y < 15 ? y : 15;
        // Rows are x and columns y, so both must be below the table's size for the index to hit
        // the right code.
        const int index = cx * table->size + cy;
        w.put(table->codes[index], table->lengths[index]);
        if (x) {
            // The extra bits are sent for exactly 15 too, as 0, since the escape always announces
            // them. Order matters: x's extra bits, x's sign, then the same for y; a zero has no
            // sign bit.
            if (linbits && cx == 15)
                w.put(x - 15, linbits);
            w.put(g.values[i] < 0, 1);
        }
        if (y) {
            if (linbits && cy == 15)
                w.put(y - 15, linbits);
            w.put(g.values[i + 1] < 0, 1);
        }
    }
    for (int i = g.big_lines; i < g.big_lines + g.count1_lines; i += 4) {
        // One bit per line, the first line highest; magnitudes count only as zero or not. Values
        // 1, 0, 0, -1 give quad 9, which table B sends as 15 - 9 = 6, followed by sign bits 0 and
        // 1.
        int quad = 0;
        for (int k = 0; k < 4; ++k)
            quad = quad << 1 | (g.values[i + k] != 0);
        if (g.count1_table)
            w.put(15 - quad, 4);
        else
            w.put(vexo::noise::mp3::kCount1Codes[quad], vexo::noise::mp3::kCount1Lengths[quad]);
        for (int k = 0; k < 4; ++k)
            if (g.values[i + k])
                w.put(g.values[i + k] < 0, 1);
    }
}

} // namespace detail

// The bytes of one frame; empty when its main data does not fit.
inline std::vector<std::uint8_t> BuildFrame(const FrameRecipe& f)
{
    const int channels = f.mode == 3 ? 1 : 2;
    const int granules = f.version ? 2 : 1;
    const bool intensity = f.mode == 1 && (f.mode_extension & 1);

    BitWriter main;
    int lengths[2][2] = {};
    for (int gr = 0; gr < granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            const int start = main.bits();
            detail::WriteScaleFactors(main, f, f.granule[gr][ch], intensity && ch == 1);
            detail::WriteSpectrum(main, f.granule[gr][ch]);
            // Scale factors and spectrum together; this goes into a 12-bit field, so a part can
            // have at most 4095 bits.
            lengths[gr][ch] = main.bits() - start;
        }
    }

    BitWriter side;
    side.put(0, f.version ? 9 : 8);  // main_data_begin
    // Private bits, whose number brings the side information to whole bytes: 32 or 17 for MPEG-1,
    // 17 or 9 for MPEG-2 (two channels or one). The main data can therefore follow directly.
    side.put(0, f.version ? (channels == 1 ? 5 : 3) : (channels == 1 ? 1 : 2));
    if (f.version)
        side.put(0, 4 * channels);  // scfsi
    for (int gr = 0; gr < granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            const GranuleSpec& g = f.granule[gr][ch];
            side.put(lengths[gr][ch], 12);
            side.put(g.big_lines / 2, 9);
            side.put(g.global_gain, 8);
            side.put(g.scalefac_compress, f.version ? 4 : 9);
            side.put(detail::Switched(g), 1);
            // Both branches write 22 bits, so the side information keeps its size whichever is
            // taken.
            if (detail::Switched(g)) {
                side.put(g.block_type, 2);
                side.put(g.mixed, 1);
                side.put(g.table, 5);
                side.put(g.table, 5);
                for (int w = 0; w < 3; ++w)
                    side.put(g.subblock_gain[w], 3);
            } else {
                side.put(g.table, 5);
                side.put(g.table, 5);
                side.put(g.table, 5);
                // Where the regions end makes no difference to the codes, as all three name the
                // same table.
                side.put(7, 4);  // region0_count
                side.put(7, 3);  // region1_count
            }
            if (f.version)
                side.put(g.preflag, 1);
            side.put(g.scalefac_scale, 1);
            side.put(g.count1_table, 1);
        }
    }

    const int bitrate = vexo::noise::mp3::kBitrates[f.version][2][f.bitrate_index] * 1000;
    const int rate = vexo::noise::mp3::kSamplingRates[f.version][f.sampling_index];
    // The division rounds down, matching the padding bit left at 0 in the header: 320000 * 144 /
    // 44100 gives 1044 bytes.
    int size = bitrate * 144 / rate;
    if (!f.version)
        size >>= 1;
    // The second byte is 0xFB for MPEG-1 and 0xF3 for MPEG-2. Its last bit says there is no CRC,
    // so the side information starts right after these four bytes.
    std::vector<std::uint8_t> frame = {0xFF, static_cast<std::uint8_t>(0xF0 | f.version << 3 | 1 << 1 | 1),
                                       static_cast<std::uint8_t>(f.bitrate_index << 4 | f.sampling_index << 2),
                                       static_cast<std::uint8_t>(f.mode << 6 | f.mode_extension << 4)};
    frame.insert(frame.end(), side.bytes().begin(), side.bytes().end());
    frame.insert(frame.end(), main.bytes().begin(), main.bytes().end());
    if (static_cast<int>(frame.size()) > size)
        return {};
    // The zeros after the main data are not decoded as codes, since each part's length is in the
    // side information.
    frame.resize(static_cast<std::size_t>(size), 0);
    return frame;
}

} // namespace mp3test
