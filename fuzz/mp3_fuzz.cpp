// The MPEG audio stream decoder over arbitrary file bytes: frame sync,
// side information, the reservoir, Huffman decoding and the filter banks.
// The stream is read to the end, rewound and read to the end again, with
// requests of varying size.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "vexo/noise/mp3/decoder.h"
#include "vexo/resource/resource.h"

namespace {

long Drain(vexo::noise::mp3::Decoder& decoder, int first)
{
    long total = 0;
    for (int i = 0;; ++i) {
        const int wanted = first + (i % 5) * 577;
        const int got = decoder.read(wanted);
        if (got < 0 || got > wanted)
            __builtin_trap();
        if (got == 0)
            return total;
        // Touch the first and the last sample handed out.
        const std::uint8_t* bytes = decoder.data();
        volatile std::uint8_t sink = bytes[0] ^ bytes[got * decoder.channels() * 2 - 1];
        (void)sink;
        total += got;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!data)
        return 0;
    vexo::noise::mp3::Decoder decoder(std::make_unique<vexo::resource::Memory>(data, size));
    if (!decoder.is_opened()) {
        if (decoder.read(100) != 0 || decoder.length() != 0)
            __builtin_trap();
        return 0;
    }
    if (decoder.channels() != 1 && decoder.channels() != 2)
        __builtin_trap();
    const int rate = decoder.frequency();
    if (rate != 44100 && rate != 48000 && rate != 32000 && rate != 22050 && rate != 24000 && rate != 16000)
        __builtin_trap();
    (void)decoder.length();
    Drain(decoder, 1000);
    decoder.rewind();
    Drain(decoder, 1);
    return 0;
}
