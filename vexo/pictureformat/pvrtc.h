#pragma once
// Software decompression of PVRTC data (2 and 4 bits per pixel).
#include <cstddef>
#include <cstdint>

namespace vexo::pictureformat {

// Bytes of PVRTC data that a width x height picture occupies: 8-byte blocks of
// 8 x 4 pixels (2 bits per pixel) or 4 x 4 pixels (4 bits per pixel), at
// least 2 x 2 blocks. 0 when width or height is not a power of two.
std::size_t pvrtc_data_size(bool two_bit, int width, int height);

// Decodes `size` bytes of PVRTC data into width x height pixels of 4 bytes
// red, green, blue, alpha, row after row from the top, wrapping at the
// picture's edges. Width and height must be powers of two and `size` at least
// pvrtc_data_size(two_bit, width, height); otherwise nothing is written and
// the answer is false.
bool decode_pvrtc(const std::uint8_t* data, std::size_t size, bool two_bit, int width, int height,
                  std::uint8_t* output);

} // namespace vexo::pictureformat
