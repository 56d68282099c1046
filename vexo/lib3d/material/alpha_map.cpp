#include "vexo/lib3d/material/alpha_map.h"

#include "vexo/pictureformat/resource_loader.h"

namespace vexo::lib3d::material {

using pictureformat::Format;

namespace {

// The alpha byte of the pixel at p.
std::uint8_t AlphaOf(Format format, const std::uint8_t* p)
{
    switch (format) {
    case pictureformat::BGRA:
    case pictureformat::RGBA:
    case pictureformat::Other32:
        return p[3];
    case pictureformat::BGRKeyed:
        return (p[0] | p[1] | p[2]) == 0 ? 0 : 255;
    case pictureformat::X1R5G5B5:
        return (p[1] & 0x80) ? 255 : 0;
    case pictureformat::A4R4G4B4:
        return p[1] & 0xF0;
    case pictureformat::R5G6B5Keyed:
        return (p[0] | p[1]) == 0 ? 0 : 255;
    case pictureformat::A8:
        return p[0];
    default:
        return 255;
    }
}

} // namespace

SimpleAlphaMap::SimpleAlphaMap(const filesystem::String& picture)
{
    pictureformat::ResourceLoader loader(picture);
    loader.wait();
    const Format format = loader.format();
    if (pictureformat::AlphaBits(format) == 0 || !loader.is_valid())
        return;
    loader.reset(format, 0);
    const int width = loader.width(0), height = loader.height(0);
    const int step = pictureformat::BytesPerPixel(format) * width;
    std::vector<std::uint8_t> pixels(std::size_t(step) * height);
    for (int y = 0; y < height; ++y)
        loader.unpack_row(pixels.data() + std::size_t(step) * y);
    build(format, pixels.data(), width, height, step);
}

SimpleAlphaMap::SimpleAlphaMap(Format format, const void* pixels, int width, int height, int step)
{
    build(format, static_cast<const std::uint8_t*>(pixels), width, height, step);
}

void SimpleAlphaMap::build(Format format, const std::uint8_t* pixels, int width, int height, int step)
{
    has_alpha_ = pictureformat::AlphaBits(format) != 0;
    if (!has_alpha_)
        return;
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    columns_ = (width_ + 3) / 4;
    rows_ = (height_ + 3) / 4;
    cells_.assign(std::size_t(columns_) * rows_, false);
    if (cells_.empty() || !pixels)
        return;

    std::vector<std::uint16_t> counters(cells_.size(), 0);
    const int bytes = pictureformat::BytesPerPixel(format);
    const std::uint8_t* row = pixels;
    for (int y = 0; y < height_; ++y, row += step) {
        std::uint16_t* cell_row = counters.data() + std::size_t((height_ - 1 - y) / 4) * columns_;
        const std::uint8_t* p = row;
        for (int x = 0; x < width_; ++x, p += bytes)
            if (AlphaOf(format, p) < 127)
                ++cell_row[x / 4];
    }
    const int last_width = width_ - 4 * (columns_ - 1);
    const int last_height = height_ - 4 * (rows_ - 1);
    for (int r = 0; r < rows_; ++r) {
        const int cell_height = r == rows_ - 1 ? last_height : 4;
        for (int c = 0; c < columns_; ++c) {
            const int cell_width = c == columns_ - 1 ? last_width : 4;
            const std::size_t i = std::size_t(r) * columns_ + c;
            cells_[i] = counters[i] > cell_width * cell_height / 2;
        }
    }
}

bool SimpleAlphaMap::is_transparent(unsigned x, unsigned y) const
{
    if (!has_alpha_)
        return false;
    const unsigned column = x / 4, row = y / 4;
    if (column >= unsigned(columns_) || row >= unsigned(rows_))
        return true;
    return cells_[std::size_t(row) * columns_ + column];
}

} // namespace vexo::lib3d::material
