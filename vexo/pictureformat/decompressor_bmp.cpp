/*
 * Finds the bitmaps stored one after another in a block of bytes and serves their rows without
 * copying the pixel data. The constructor walks the block once, checks each header and its pixel
 * range, and records a pointer, size and row length per frame; it stops at the first bitmap it
 * cannot accept and keeps those before it. After that, reset picks a recorded frame, and
 * unpack_row and skip_rows move through it, relying on the ranges already checked.
 */
#include "vexo/pictureformat/decompressor_bmp.h"

#include "vexo/gluck.h"

namespace vexo::pictureformat {

namespace {

constexpr std::size_t kHeaderSize = 54;  // file header and BITMAPINFOHEADER

std::uint32_t U32(const std::uint8_t* p)
{
    // Each byte is widened before its shift, so a top byte of 128 or more does not shift into the
    // sign of an int.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Whether the pixels of a bitmap are stored as plain B, G, R (, A) bytes: no
// compression, or bit fields that name exactly that layout.
bool PlainLayout(const std::uint8_t* p, std::size_t available, int bits)
{
    const std::uint32_t compression = U32(p + 30);
    if (compression == 0)
        return true;
    // The three masks follow the 54-byte header, so 66 bytes must be present before they are read.
    if (compression != 3 || bits != 32 || available < kHeaderSize + 12)
        return false;
    return U32(p + 54) == 0x00FF0000u && U32(p + 58) == 0x0000FF00u && U32(p + 62) == 0x000000FFu;
}

} // namespace

DecompressorBmp::DecompressorBmp(const std::uint8_t* data, std::size_t size)
{
    std::size_t pos = 0;
    // The subtraction cannot wrap: pos grows only by a length that was checked against the bytes
    // left.
    while (data && m_frame_count < kMaxFrames && size - pos >= kHeaderSize) {
        const std::uint8_t* p = data + pos;
        const std::size_t available = size - pos;
        const int bits = U16(p + 28);
        if (p[0] != 'B' || p[1] != 'M' || bits <= 8)
            break;
        const std::int32_t w = static_cast<std::int32_t>(U32(p + 18));
        const std::int32_t h = static_cast<std::int32_t>(U32(p + 22));
        if (m_frame_count == 0)
            m_bytes_per_pixel = bits / 8;
        // All frames share the pixel size of the first one, because format() gives a single answer
        // for the whole picture.
        if (bits != m_bytes_per_pixel * 8)
            break;
        // Only bottom-up, uncompressed 24- and 32-bit rows are read.
        if ((bits != 24 && bits != 32) || w <= 0 || h <= 0 || !PlainLayout(p, available, bits))
            break;
        // The pixels start at the file's own pixel-data offset (a header of
        // 54 bytes when the offset is not plausible).
        std::size_t offset = U32(p + 10);
        if (offset < kHeaderSize)
            offset = kHeaderSize;
        // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 15, stored as 16. In
        // 64 bits even the largest width and height do not overflow.
        const std::uint64_t row_size = (std::uint64_t(w) * m_bytes_per_pixel + 3) & ~std::uint64_t(3);
        const std::uint64_t data_size = row_size * std::uint64_t(h);
        // The offset is tested first, so that available - offset cannot wrap around.
        if (offset > available || available - offset < data_size)
            break;
        m_frames[m_frame_count] = {p + offset, w, h};
        m_row_size[m_frame_count] = static_cast<std::size_t>(row_size);
        ++m_frame_count;
        // The next header is expected right behind this frame's last padded row.
        pos += offset + static_cast<std::size_t>(data_size);
    }
}

int DecompressorBmp::width(int frame) const
{
    return frame >= 0 && frame < m_frame_count ? m_frames[frame].width : 0;
}

int DecompressorBmp::height(int frame) const
{
    return frame >= 0 && frame < m_frame_count ? m_frames[frame].height : 0;
}

Format DecompressorBmp::format() const
{
    return m_bytes_per_pixel == 4 ? BGRA : RGB;
}

void DecompressorBmp::reset(Format format, int frame)
{
    if (frame < 0 || frame >= m_frame_count)
        throw Gluck("vexo::pictureformat::DecompressorBmp::reset", "frame does not exist");
    m_target = format;
    m_frame = frame;
    m_row = 0;
}

void DecompressorBmp::unpack_row(std::uint8_t* destination)
{
    // Before any reset, m_frame is 0, which names a real frame only if one was found; hence the
    // test of the count.
    if (m_frame_count == 0 || m_row >= m_frames[m_frame].height)
        return;
    const Frame& f = m_frames[m_frame];
    // Rows hold B, G, R (, A) bytes.
    ConvertRow(m_bytes_per_pixel == 4 ? BGRA : BGR, m_target, f.data + m_row_size[m_frame] * std::size_t(m_row), destination,
               f.width);
    ++m_row;
}

void DecompressorBmp::skip_rows(int count)
{
    if (m_frame_count == 0 || count <= 0)
        return;
    const int h = m_frames[m_frame].height;
    // The count is compared with the rows left, so the sum cannot overflow and m_row stops at the
    // height.
    m_row = count >= h - m_row ? h : m_row + count;
}

} // namespace vexo::pictureformat
