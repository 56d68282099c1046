#pragma once
// Helpers of the picture tests: fixture bytes and decoded pixels.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/tree_paths.h"
#include "vexo/pictureformat/decompressor.h"

namespace picture_test {

using Bytes = std::vector<std::uint8_t>;

inline std::string FixturePath(const std::string& name)
{
    return std::string(test_support::TestDataFolder()) + "/pictures/" + name;
}

inline Bytes ReadFixture(const std::string& name)
{
    std::ifstream in(FixturePath(name), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// All rows of a frame in `format`, as delivered (bottom row first).
inline Bytes Unpack(vexo::pictureformat::Decompressor& d, vexo::pictureformat::Format format, int frame = 0)
{
    const int w = d.width(frame), h = d.height(frame);
    const int bpp = vexo::pictureformat::BytesPerPixel(format);
    Bytes out(std::size_t(w) * h * bpp, 0xCD);
    d.reset(format, frame);
    for (int y = 0; y < h; ++y)
        d.unpack_row(out.data() + std::size_t(y) * w * bpp);
    return out;
}

// Rows of `pixels` (width x height of `bpp` bytes) in the opposite order.
inline Bytes FlipRows(const Bytes& pixels, int width, int height, int bpp)
{
    Bytes out(pixels.size());
    const std::size_t row = std::size_t(width) * bpp;
    for (int y = 0; y < height; ++y)
        std::copy(pixels.begin() + row * y, pixels.begin() + row * (y + 1), out.begin() + row * (height - 1 - y));
    return out;
}

// The frame as RGBA, top row first, for comparison with the .rgba fixtures.
inline Bytes TopDownRGBA(vexo::pictureformat::Decompressor& d, int frame = 0)
{
    return FlipRows(Unpack(d, vexo::pictureformat::RGBA, frame), d.width(frame), d.height(frame), 4);
}

} // namespace picture_test
