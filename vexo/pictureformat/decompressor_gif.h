#pragma once
// GIF87a and GIF89a pictures: the first image, decoded in one pass.
#include <cstddef>
#include <cstdint>

#include "vexo/pictureformat/decompressor.h"

namespace vexo::pictureformat {

// Decodes the first image of the file onto a logical screen of 32-bit pixels
// (blue, green, red, 255) when constructed. Transparency is not read: every
// colour is opaque. Colour components above 250 are read as 255. A file that
// does not reach its first image's data, or has no colour table for it, gives
// an empty picture; image data that ends early leaves the rest of the screen
// cleared.
class DecompressorGif : public BufferedDecompressor {
public:
    DecompressorGif(const std::uint8_t* data, std::size_t size);
};

} // namespace vexo::pictureformat
