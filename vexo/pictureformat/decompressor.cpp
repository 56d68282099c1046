/*
 * Keeps one fully decoded picture in memory and hands it out row by row, converting each row only
 * when it is asked for. A decoder first calls allocate, fills the returned buffer and then calls
 * set_picture; until that last call the size stays 0 and no row is delivered. A reader then calls
 * reset and takes or skips rows, both of which move the same row counter.
 */
#include "vexo/pictureformat/decompressor.h"

#include "vexo/gluck.h"

namespace vexo::pictureformat {

void BufferedDecompressor::reset(Format format, int frame)
{
    if (m_reset_place && frame > 0)
        throw Gluck(m_reset_place, "Frame is out of range");
    m_target = format;
    m_delivered = 0;
}

void BufferedDecompressor::unpack_row(std::uint8_t* destination)
{
    if (m_delivered >= m_height)
        return;
    ConvertRow(m_source, m_target, m_pixels.get() + m_row_bytes * m_delivered, destination, m_width);
    ++m_delivered;
}

void BufferedDecompressor::skip_rows(int count)
{
    if (count <= 0)
        return;
    // Comparing with the rows that remain, instead of adding first, keeps a huge count from
    // overflowing the int.
    m_delivered = count >= m_height - m_delivered ? m_height : m_delivered + count;
}

std::uint8_t* BufferedDecompressor::allocate(int width, int height, int bytes_per_pixel, bool clear)
{
    clear_picture();
    // The product is formed in 64 bits: 65535 x 65535 would not fit in an int.
    if (width <= 0 || height <= 0 || std::int64_t(width) * height > kMaxDecodedPixels)
        return nullptr;
    const std::size_t size = std::size_t(width) * std::size_t(height) * std::size_t(bytes_per_pixel);
    m_pixels.reset(clear ? new std::uint8_t[size]() : new std::uint8_t[size]);
    return m_pixels.get();
}

void BufferedDecompressor::set_picture(int width, int height, Format source, Format natural)
{
    m_width = width;
    m_height = height;
    m_source = source;
    m_natural = natural;
    m_row_bytes = std::size_t(width) * BytesPerPixel(source);
    m_delivered = 0;
}

void BufferedDecompressor::clear_picture()
{
    m_pixels.reset();
    m_width = m_height = 0;
    m_row_bytes = 0;
    m_delivered = 0;
}

} // namespace vexo::pictureformat
