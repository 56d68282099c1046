// Fuzzes the JPEG picture decoder over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "picture_fuzz.h"
#include "vexo/pictureformat/decompressor_jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vexo::pictureformat::DecompressorJpeg decoder(data, size);
    picture_fuzz::Exercise(decoder);
    return 0;
}
