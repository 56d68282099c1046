#pragma once
// Sample-format conversion, the last step of every source's get.
#include <cstdint>

namespace vexo::noise {

// Copies count samples from src (src_stride bytes apart) to dst (dst_stride
// bytes apart), from src_bits stored in src_bytes little-endian bytes to
// dst_bits stored in dst_bytes bytes. Samples of one byte are unsigned, wider
// ones signed. A sample keeps its top min(src_bits, dst_bits) bits (the rest
// is cut off, not rounded): 8-bit 0xFF becomes 0x7F00 in 16 bits, and 16 to
// 12 bits clears the low 4 bits. Byte counts 1..4, bits 1..32, count >= 1;
// anything else converts nothing.
void convert_samples(const std::uint8_t* src, int src_stride, int src_bits, int src_bytes, std::uint8_t* dst,
                     int dst_stride, int dst_bits, int dst_bytes, int count);

} // namespace vexo::noise
