#pragma once
// PNG pictures through libpng, decoded from memory.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vexo/pictureformat/decompressor.h"

namespace vexo::pictureformat {

// Decodes the whole picture when constructed: every colour type and bit depth
// becomes 8-bit RGB, or RGBA when the picture has an alpha channel or a
// transparency chunk (grey pictures are expanded to RGB). A picture that
// libpng cannot read in full is empty.
class DecompressorPng : public BufferedDecompressor {
public:
    DecompressorPng(const std::uint8_t* data, std::size_t size);

private:
    void decode(const std::uint8_t* data, std::size_t size);

    std::vector<std::uint8_t*> m_row_pointers;
};

} // namespace vexo::pictureformat
