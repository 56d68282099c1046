/*
 * Reduces a picture to one transparency bit per 4 x 4 cell, so that a hit test costs one lookup.
 * Both constructors end in build, one after decoding the picture row by row, the other directly on
 * pixels in memory. Build counts the low-alpha pixels of each cell and then compares each count
 * with half the cell's area; is_transparent reads the resulting bits.
 */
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
        // Keyed formats store no alpha: a pixel whose bytes are all zero is the transparent one.
        return (p[0] | p[1] | p[2]) == 0 ? 0 : 255;
    case pictureformat::X1R5G5B5:
        return (p[1] & 0x80) ? 255 : 0;
    case pictureformat::A4R4G4B4:
        // The four alpha bits stay in the high half of the byte, so 7 reads as 112 (below the
        // limit of 127) and 8 as 128 (above it).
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
    // Returning here leaves m_has_alpha false, so is_transparent answers false for all points.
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
    m_has_alpha = pictureformat::AlphaBits(format) != 0;
    if (!m_has_alpha)
        return;
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
    // Rounds up so that a partial cell still counts: a width of 10 gives 3 columns.
    m_columns = (m_width + 3) / 4;
    m_rows = (m_height + 3) / 4;
    m_cells.assign(std::size_t(m_columns) * m_rows, false);
    // With null pixels the cells keep their initial false, so points inside the picture count as
    // opaque.
    if (m_cells.empty() || !pixels)
        return;

    std::vector<std::uint16_t> counters(m_cells.size(), 0);
    const int bytes = pictureformat::BytesPerPixel(format);
    const std::uint8_t* row = pixels;
    for (int y = 0; y < m_height; ++y, row += step) {
        // Flips the row order. With height 10, y = 9 to 6 fall into cell row 0 and y = 1 and 0
        // into cell row 2.
        std::uint16_t* cell_row = counters.data() + std::size_t((m_height - 1 - y) / 4) * m_columns;
        const std::uint8_t* p = row;
        for (int x = 0; x < m_width; ++x, p += bytes)
            if (AlphaOf(format, p) < 127)
                ++cell_row[x / 4];
    }
    // Width left for the last column: 10 pixels in 3 columns leave 10 - 8 = 2, and a full last
    // column gives 4.
    const int last_width = m_width - 4 * (m_columns - 1);
    const int last_height = m_height - 4 * (m_rows - 1);
    for (int r = 0; r < m_rows; ++r) {
        const int cell_height = r == m_rows - 1 ? last_height : 4;
        for (int c = 0; c < m_columns; ++c) {
            const int cell_width = c == m_columns - 1 ? last_width : 4;
            const std::size_t i = std::size_t(r) * m_columns + c;
            // A full cell needs at least 9 low-alpha pixels of 16; a 2 x 4 edge cell needs 5 of 8.
            m_cells[i] = counters[i] > cell_width * cell_height / 2;
        }
    }
}

bool SimpleAlphaMap::is_transparent(unsigned x, unsigned y) const
{
    if (!m_has_alpha)
        return false;
    const unsigned column = x / 4, row = y / 4;
    // Points beyond the cells are transparent, and a negative coordinate converted to unsigned
    // normally lands here too. The last cell also answers for points just past an edge that is not
    // a multiple of 4.
    if (column >= unsigned(m_columns) || row >= unsigned(m_rows))
        return true;
    return m_cells[std::size_t(row) * m_columns + column];
}

} // namespace vexo::lib3d::material
