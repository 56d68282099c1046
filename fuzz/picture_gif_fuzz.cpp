// Fuzzes the GIF picture decoder over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "picture_fuzz.h"
#include "vexo/pictureformat/decompressor_gif.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vexo::pictureformat::DecompressorGif decoder(data, size);
    picture_fuzz::Exercise(decoder);
    return 0;
}
