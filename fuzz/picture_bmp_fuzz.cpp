// Fuzzes the BMP picture decoder over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "picture_fuzz.h"
#include "vexo/pictureformat/decompressor_bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vexo::pictureformat::DecompressorBmp decoder(data, size);
    picture_fuzz::Exercise(decoder);
    return 0;
}
