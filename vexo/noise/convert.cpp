// The sixteen conversion kernels, one per pair of byte widths. Each sample is
// placed left-aligned in a 32-bit word (an unsigned byte first loses its
// offset of 128), masked to the kept bits, and its top bytes are written.
#include "vexo/noise/convert.h"

#include <cstring>

namespace vexo::noise {

namespace {

// Samples are little-endian; on a little-endian machine 2- and 4-byte
// samples are read and written whole.
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

template <int Bytes>
inline std::uint32_t Load(const std::uint8_t* p)
{
    if constexpr (Bytes == 1) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[0] - 128)) << 24;
    } else if constexpr (Bytes == 2 && kLittleEndian) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return std::uint32_t(v) << 16;
    } else if constexpr (Bytes == 4 && kLittleEndian) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else {
        std::uint32_t word = 0;
        for (int i = 0; i < Bytes; ++i)
            word |= std::uint32_t(p[i]) << (8 * (4 - Bytes + i));
        return word;
    }
}

template <int Bytes>
inline void Store(std::uint8_t* p, std::uint32_t word)
{
    if constexpr (Bytes == 1) {
        p[0] = static_cast<std::uint8_t>((word >> 24) + 128);
    } else if constexpr (Bytes == 2 && kLittleEndian) {
        const auto v = static_cast<std::uint16_t>(word >> 16);
        std::memcpy(p, &v, 2);
    } else if constexpr (Bytes == 4 && kLittleEndian) {
        std::memcpy(p, &word, 4);
    } else {
        for (int i = 0; i < Bytes; ++i)
            p[i] = static_cast<std::uint8_t>(word >> (8 * (4 - Bytes + i)));
    }
}

template <int SrcBytes, int DstBytes>
void Kernel(const std::uint8_t* src, int src_stride, std::uint8_t* dst, int dst_stride, std::uint32_t mask, int count)
{
    for (int i = 0; i < count; ++i, src += src_stride, dst += dst_stride)
        Store<DstBytes>(dst, Load<SrcBytes>(src) & mask);
}

// The most common pair, 16 to 16 bits, without moving the sample around.
template <>
void Kernel<2, 2>(const std::uint8_t* src, int src_stride, std::uint8_t* dst, int dst_stride, std::uint32_t mask,
                  int count)
{
    const auto keep = static_cast<std::uint16_t>(mask >> 16);
    for (int i = 0; i < count; ++i, src += src_stride, dst += dst_stride) {
        std::uint16_t v;
        std::memcpy(&v, src, 2); // the bytes as stored: the mask is applied to them in the same order
        v &= kLittleEndian ? keep : static_cast<std::uint16_t>((keep >> 8) | (keep << 8));
        std::memcpy(dst, &v, 2);
    }
}

using KernelFunction = void (*)(const std::uint8_t*, int, std::uint8_t*, int, std::uint32_t, int);

// Indexed by (src_bytes - 1) x 4 + (dst_bytes - 1).
constexpr KernelFunction kKernels[16] = {
    Kernel<1, 1>, Kernel<1, 2>, Kernel<1, 3>, Kernel<1, 4>, Kernel<2, 1>, Kernel<2, 2>, Kernel<2, 3>, Kernel<2, 4>,
    Kernel<3, 1>, Kernel<3, 2>, Kernel<3, 3>, Kernel<3, 4>, Kernel<4, 1>, Kernel<4, 2>, Kernel<4, 3>, Kernel<4, 4>,
};

// The top `bits` bits of a word.
constexpr std::uint32_t TopBits(int bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> bits);
}

} // namespace

void convert_samples(const std::uint8_t* src, int src_stride, int src_bits, int src_bytes, std::uint8_t* dst,
                     int dst_stride, int dst_bits, int dst_bytes, int count)
{
    if (src_bytes < 1 || src_bytes > 4 || dst_bytes < 1 || dst_bytes > 4 || src_bits < 1 || src_bits > 32 ||
        dst_bits < 1 || dst_bits > 32 || count < 1)
        return;
    const std::uint32_t mask = TopBits(src_bits) & TopBits(dst_bits);
    kKernels[(src_bytes - 1) * 4 + (dst_bytes - 1)](src, src_stride, dst, dst_stride, mask, count);
}

} // namespace vexo::noise
