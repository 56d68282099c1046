// The sixteen conversion kernels, one per pair of byte widths. Each sample is
// placed left-aligned in a 32-bit word (an unsigned byte first loses its
// offset of 128), masked to the kept bits, and its top bytes are written.
#include "vexo/noise/convert.h"

namespace vexo::noise {

namespace {

template <int Bytes>
inline std::uint32_t Load(const std::uint8_t* p)
{
    if constexpr (Bytes == 1)
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[0] - 128)) << 24;
    else if constexpr (Bytes == 2)
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 24);
    else if constexpr (Bytes == 3)
        return (std::uint32_t(p[0]) << 8) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 24);
    else
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
               (std::uint32_t(p[3]) << 24);
}

template <int Bytes>
inline void Store(std::uint8_t* p, std::uint32_t word)
{
    if constexpr (Bytes == 1) {
        p[0] = static_cast<std::uint8_t>((word >> 24) + 128);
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
