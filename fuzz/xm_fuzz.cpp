// The XM reader and player over arbitrary file bytes: the module is read,
// rendered for a bounded time with requests of varying size, rewound and
// rendered again. Every answer must stay within what was asked for.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "vexo/noise/data_source_xm.h"
#include "vexo/resource/resource.h"

namespace {

// At most 30 s of sound per pass, so long songs end the input quickly.
constexpr long kMaxFrames = 22050L * 30;

long Drain(vexo::noise::DataSourceXM& source, int first)
{
    long total = 0;
    std::vector<std::uint8_t> side(8192 * 4);
    for (int i = 0; total < kMaxFrames; ++i) {
        const int wanted = first + (i % 7) * 911;
        const int got = source.read(wanted);
        if (got < 0 || got > wanted)
            __builtin_trap();
        if (got == 0)
            break;
        source.get(vexo::noise::OUTPUT_LEFT, side.data(), 2, 16);
        source.get(vexo::noise::OUTPUT_RIGHT, side.data(), 4, 24);
        total += got;
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!data)
        return 0;
    vexo::noise::DataSourceXM source(std::make_unique<vexo::resource::Memory>(data, size));
    if (!source.is_loaded()) {
        if (source.read(100) != 0)
            __builtin_trap();
        return 0;
    }
    if (source.frequency() != 22050 || source.length() != 0)
        __builtin_trap();
    Drain(source, 1000);
    source.rewind();
    Drain(source, 1);
    return 0;
}
