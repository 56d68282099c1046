#pragma once
// Shared body of the picture decoder fuzz targets: decode, then deliver every
// row of every frame in every format, with skips, as the texture code would.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vexo/gluck.h"
#include "vexo/pictureformat/decompressor.h"

namespace picture_fuzz {

inline void Exercise(vexo::pictureformat::Decompressor& d)
{
    using namespace vexo::pictureformat;
    const int frames = d.frame_count();
    (void)d.format();
    for (int frame = 0; frame < frames + 1; ++frame) {
        const int w = d.width(frame), h = d.height(frame);
        if (w <= 0 || h <= 0 || std::int64_t(w) * h > kMaxDecodedPixels)
            continue;
        for (int f = 0; f < kFormatCount; ++f) {
            // Large pictures: two formats and a band of rows, to keep runs fast.
            const bool large = std::int64_t(w) * h > 4096;
            if (large && f != BGRA && f != A8)
                continue;
            std::vector<std::uint8_t> row(std::size_t(w) * BytesPerPixel(Format(f)) + 1);
            try {
                d.reset(Format(f), frame);
            } catch (const vexo::Gluck&) {
                continue;
            }
            const int rows = large && h > 64 ? 64 : h + 2;
            for (int y = 0; y < rows; ++y)
                d.unpack_row(row.data());
            d.reset(Format(f), frame);
            d.skip_rows(h / 2);
            d.unpack_row(row.data());
            d.skip_rows(h);
            d.unpack_row(row.data());
        }
    }
}

} // namespace picture_fuzz
