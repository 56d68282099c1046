// Fuzzes the PNG picture decoder over arbitrary bytes. Checksums are not
// checked: a mutation would otherwise almost always end at the first chunk's
// CRC, and libpng's chunk parsing and our row handling would go untested.
#include <cstddef>
#include <cstdint>

#include "picture_fuzz.h"
#include "vexo/pictureformat/decompressor_png.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vexo::pictureformat::DecompressorPng decoder(data, size, vexo::pictureformat::DecompressorPng::Checksums::Ignore);
    picture_fuzz::Exercise(decoder);
    return 0;
}
