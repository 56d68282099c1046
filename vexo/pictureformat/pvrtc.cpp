#include "vexo/pictureformat/pvrtc.h"

#include <algorithm>

namespace vexo::pictureformat {

namespace {

constexpr int kBlockHeight = 4;

bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

std::uint32_t ReadWord(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// One colour of a block: red, green, blue as 5-bit values, alpha as 4 bits.
struct Colour {
    int c[4];
};

// The two colours of a block from its second word. Colour A is the low half
// with the mode bit cleared, colour B the high half.
void UnpackColours(std::uint32_t word, Colour& a, Colour& b)
{
    const std::uint32_t ca = word & 0xFFFE;
    const std::uint32_t cb = word >> 16;
    if (ca & 0x8000) {
        a.c[0] = int(ca >> 10) & 0x1F;
        a.c[1] = int(ca >> 5) & 0x1F;
        a.c[2] = int(ca) & 0x1E;  // 4 bits and a zero
        a.c[2] |= a.c[2] >> 4;
        a.c[3] = 15;
    } else {
        const int r = int(ca >> 8) & 0xF, g = int(ca >> 4) & 0xF;
        a.c[0] = r << 1 | r >> 3;
        a.c[1] = g << 1 | g >> 3;
        a.c[2] = (int(ca) & 0xE) << 1;  // 3 bits and padding
        a.c[2] |= a.c[2] >> 3;
        a.c[3] = (int(ca >> 12) & 7) << 1;
    }
    if (cb & 0x8000) {
        b.c[0] = int(cb >> 10) & 0x1F;
        b.c[1] = int(cb >> 5) & 0x1F;
        b.c[2] = int(cb) & 0x1F;
        b.c[3] = 15;
    } else {
        const int r = int(cb >> 8) & 0xF, g = int(cb >> 4) & 0xF;
        b.c[0] = r << 1 | r >> 3;
        b.c[1] = g << 1 | g >> 3;
        b.c[2] = (int(cb) & 0xF) << 1;
        b.c[2] |= b.c[2] >> 4;
        b.c[3] = (int(cb >> 12) & 7) << 1;
    }
}

// Block position -> index of the block in the data: the low bits of the two
// coordinates interleaved (row bit below column bit), the remaining high bits
// of the longer axis above them.
std::size_t BlockIndex(int bx, int by, int across, int down)
{
    const int smaller = std::min(across, down);
    std::size_t index = 0;
    int shared = 0;
    for (; (1 << shared) < smaller; ++shared) {
        index |= std::size_t((by >> shared) & 1) << (2 * shared);
        index |= std::size_t((bx >> shared) & 1) << (2 * shared + 1);
    }
    const int high = across > down ? bx : by;
    index |= std::size_t(high >> shared) << (2 * shared);
    return index;
}

// The 2 x 2 block neighbourhood of a pixel: the four blocks' colours and an
// 8 x 16 grid of modulation values covering their pixels (the block in
// neighbourhood row i and column j fills rows 4i to 4i + 3 and the columns
// from j x block width on), with each block's mode.
struct Neighbourhood {
    Colour a[4];  // top-left, top-right, bottom-left, bottom-right
    Colour b[4];
    std::uint8_t mode[4];
    std::uint8_t value[8][16];

    template <bool TwoBit>
    void unpack(const std::uint8_t* block, int slot)
    {
        const std::uint32_t modulation = ReadWord(block);
        const std::uint32_t colours = ReadWord(block + 4);
        UnpackColours(colours, a[slot], b[slot]);

        const int row0 = (slot >> 1) * kBlockHeight;
        const std::uint8_t mode_bit = std::uint8_t(colours & 1);
        mode[slot] = mode_bit;
        std::uint32_t bits = modulation;
        if constexpr (!TwoBit) {
            const int col0 = (slot & 1) * 4;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x, bits >>= 2)
                    value[row0 + y][col0 + x] = std::uint8_t(bits & 3);
        } else {
            const int col0 = (slot & 1) * 8;
            if (mode_bit == 0) {
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 8; ++x, bits >>= 1)
                        value[row0 + y][col0 + x] = (bits & 1) ? 3 : 0;
            } else {
                // Only every other pixel stores a value; the rest are
                // interpolated from their neighbours.
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 8; ++x) {
                        if (((x ^ y) & 1) == 0) {
                            value[row0 + y][col0 + x] = std::uint8_t(bits & 3);
                            bits >>= 2;
                        } else {
                            value[row0 + y][col0 + x] = 0;
                        }
                    }
            }
        }
    }
};

const int kWeights[4] = {0, 3, 5, 8};
const int kPunchWeights[4] = {0, 4, 4, 8};

// One channel of a colour along a row of the neighbourhood: the bilinear
// blend t1 x 4 + dv x (t2 - t1), with t1 = P x w + du x (Q - P) and
// t2 = R x w + du x (S - R), expanded into base + du x step.
struct Ramp {
    int base[4];
    int step[4];

    void set(const Colour* c, int dv, int block_width)
    {
        for (int k = 0; k < 4; ++k) {
            const int p = c[0].c[k], q = c[1].c[k], r = c[2].c[k], s = c[3].c[k];
            base[k] = block_width * (4 * p + dv * (r - p));
            step[k] = 4 * (q - p) + dv * ((s - r) - (q - p));
        }
    }

    // The channel at du, scaled to 8 bits.
    template <bool TwoBit>
    int at(int k, int du) const
    {
        int value = base[k] + du * step[k];
        if (k < 3) {
            value >>= TwoBit ? 2 : 1;
            return value + (value >> 5);
        }
        if constexpr (TwoBit)
            value >>= 1;
        return value + (value >> 4);
    }
};

template <bool TwoBit>
void Decode(const std::uint8_t* data, int width, int height, std::uint8_t* output)
{
    constexpr int kBlockWidth = TwoBit ? 8 : 4;
    const int across = std::max(2, width / kBlockWidth);
    const int down = std::max(2, height / kBlockHeight);

    // Every pixel belongs to the neighbourhood whose top-left block is
    // bx = ((x - block width / 2) AND (width - 1)) / block width and
    // by = ((y - 2) AND (height - 1)) / 4: a tile of block size starting half
    // a block to the right of and below that block (wrapping at the edges).
    // Walking the tiles unpacks each neighbourhood once.
    const int tiles_x = std::max(1, width / kBlockWidth), tiles_y = std::max(1, height / kBlockHeight);
    const int span_x = std::min(kBlockWidth, width), span_y = std::min(kBlockHeight, height);
    Neighbourhood hood;
    Ramp ramp_a, ramp_b;
    for (int by = 0; by < tiles_y; ++by) {
        const int by1 = (by + 1) & (down - 1);
        for (int bx = 0; bx < tiles_x; ++bx) {
            const int bx1 = (bx + 1) & (across - 1);
            hood.unpack<TwoBit>(data + 8 * BlockIndex(bx, by, across, down), 0);
            hood.unpack<TwoBit>(data + 8 * BlockIndex(bx1, by, across, down), 1);
            hood.unpack<TwoBit>(data + 8 * BlockIndex(bx, by1, across, down), 2);
            hood.unpack<TwoBit>(data + 8 * BlockIndex(bx1, by1, across, down), 3);

            for (int j = 0; j < span_y; ++j) {
                const int y = (by * kBlockHeight + 2 + j) & (height - 1);
                const int v = (y & 3) | ((~y & 2) * 2);
                ramp_a.set(hood.a, v - 2, kBlockWidth);
                ramp_b.set(hood.b, v - 2, kBlockWidth);
                std::uint8_t* row = output + std::size_t(y) * std::size_t(width) * 4;
                for (int i = 0; i < span_x; ++i) {
                    const int x = (bx * kBlockWidth + kBlockWidth / 2 + i) & (width - 1);
                    const int u = TwoBit ? ((x & 7) | ((~x & 4) * 2)) : ((x & 3) | ((~x & 2) * 2));
                    const int du = u - kBlockWidth / 2;

                    const int value = hood.value[v][u];
                    const int mode = hood.mode[(v >> 2) << 1 | (u >= kBlockWidth)];
                    bool punch_through = false;
                    int weight;
                    if (mode == 0) {
                        weight = kWeights[value];
                    } else if constexpr (!TwoBit) {
                        weight = kPunchWeights[value];
                        punch_through = value == 2;
                    } else if (((x ^ y) & 1) == 0) {
                        weight = kWeights[value];
                    } else {
                        const int sum = kWeights[hood.value[v - 1][u]] + kWeights[hood.value[v + 1][u]] +
                                        kWeights[hood.value[v][u - 1]] + kWeights[hood.value[v][u + 1]];
                        weight = (sum + 2) / 4;
                    }

                    std::uint8_t* out = row + std::size_t(x) * 4;
                    for (int k = 0; k < 4; ++k) {
                        const int a = ramp_a.at<TwoBit>(k, du);
                        const int b = ramp_b.at<TwoBit>(k, du);
                        out[k] = std::uint8_t((a * 8 + weight * (b - a)) >> 3);
                    }
                    if (punch_through)
                        out[3] = 0;
                }
            }
        }
    }
}

} // namespace

std::size_t pvrtc_data_size(bool two_bit, int width, int height)
{
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))
        return 0;
    const int block_width = two_bit ? 8 : 4;
    const std::size_t across = std::size_t(std::max(2, width / block_width));
    const std::size_t down = std::size_t(std::max(2, height / kBlockHeight));
    return across * down * 8;
}

bool decode_pvrtc(const std::uint8_t* data, std::size_t size, bool two_bit, int width, int height,
                  std::uint8_t* output)
{
    const std::size_t needed = pvrtc_data_size(two_bit, width, height);
    if (!data || !output || needed == 0 || size < needed)
        return false;
    if (two_bit)
        Decode<true>(data, width, height, output);
    else
        Decode<false>(data, width, height, output);
    return true;
}

} // namespace vexo::pictureformat
