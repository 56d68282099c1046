#pragma once
// JPEG pictures through libjpeg, decoded from memory.
#include <cstddef>
#include <cstdint>

#include "vexo/pictureformat/decompressor.h"

namespace vexo::pictureformat {

// Decodes the whole picture when constructed into 32-bit pixels (blue, green,
// red, 255); grey pictures become grey colours. A picture whose header cannot
// be read, whose colours are not three-component or grey, or that libjpeg
// fails on is empty; data that ends early keeps the rows read so far and
// leaves the rest black.
class DecompressorJpeg : public BufferedDecompressor {
public:
    DecompressorJpeg(const std::uint8_t* data, std::size_t size);

private:
    void decode(const std::uint8_t* data, std::size_t size);
};

} // namespace vexo::pictureformat
