/*
 * Decodes the first image of a GIF onto its logical screen as 32-bit pixels, stored bottom row
 * first. The constructor does all the work: it reads the headers and colour tables, skips
 * extension blocks, then runs the LZW loop, in which CodeReader supplies codes from the sub-blocks
 * and PixelSink places the resulting colours. Damage found before the buffer is allocated leaves
 * the picture empty; damage in the compressed data ends the loop and keeps the pixels drawn so
 * far. Rows are then delivered by the base class.
 */
#include "vexo/pictureformat/decompressor_gif.h"

#include <cstring>
#include <memory>
#include <vector>

namespace vexo::pictureformat {

namespace {

constexpr int kMaxCodes = 4096;  // 12-bit codes

std::uint16_t GifU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Reads a colour table of `count` entries at `p` into `table` as
// blue, green, red, 255.
void ReadColourTable(const std::uint8_t* p, int count, std::uint32_t* table)
{
    for (int i = 0; i < count; ++i, p += 3) {
        std::uint32_t c[3];
        // Components above 250 are raised to full intensity: 251 becomes 255, while 250 stays.
        for (int k = 0; k < 3; ++k)
            c[k] = p[k] > 250 ? 255u : p[k];
        // Little-endian word of the bytes blue, green, red, alpha.
        table[i] = c[2] | c[1] << 8 | c[0] << 16 | 0xFF000000u;
    }
}

// Codes of a given width, least significant bit first, across the data
// sub-blocks of one image.
class CodeReader {
public:
    // The end equals the start, so the first Read finds no open sub-block and takes the byte at
    // pos as a length.
    CodeReader(const std::uint8_t* data, std::size_t size, std::size_t pos) : m_data(data), m_size(size), m_pos(pos), m_end(pos) {}

    // Returns false once the sub-blocks are exhausted.
    bool Read(int bits, int& code)
    {
        // Codes may straddle bytes. At width 3 the bytes 0x8C, 0x2D give 4 and 1, then 6 from the
        // two bits left over and one bit of the second byte. Fewer than 12 bits are waiting when a
        // byte is added, so the 32-bit buffer suffices.
        while (m_count < bits) {
            if (m_pos >= m_end) {
                // The byte here is the length of the next sub-block.
                if (m_done || m_pos >= m_size || m_data[m_pos] == 0) {
                    m_done = true;
                    return false;
                }
                const std::size_t length = m_data[m_pos++];
                // A sub-block that claims more bytes than the data holds is cut at the end of the
                // data.
                m_end = length <= m_size - m_pos ? m_pos + length : m_size;
                continue;
            }
            m_buffer |= std::uint32_t(m_data[m_pos++]) << m_count;
            m_count += 8;
        }
        code = static_cast<int>(m_buffer & ((1u << bits) - 1));
        m_buffer >>= bits;
        m_count -= bits;
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos;
    std::size_t m_end;
    std::uint32_t m_buffer = 0;
    int m_count = 0;
    bool m_done = false;
};

// Places decoded pixels of one image (with its position, size and
// interlacing) on the logical screen, whose rows are stored bottom row first.
class PixelSink {
public:
    PixelSink(std::uint32_t* screen, int screen_width, int screen_height, int left, int top, int width, int height,
              bool interlaced)
        : m_screen(screen), m_screen_width(screen_width), m_screen_height(screen_height), m_left(left), m_top(top),
          m_width(width), m_height(height), m_rows(height)
    {
        // Row n of the stream lands on image row m_rows[n].
        int n = 0;
        // The four passes together name each row once. For a height of 10 the order is 0, 8, then
        // 4, then 2, 6, then 1, 3, 5, 7, 9.
        if (interlaced) {
            static const int kStart[4] = {0, 4, 2, 1};
            static const int kStep[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = kStart[pass]; y < height; y += kStep[pass])
                    m_rows[n++] = y;
        } else {
            for (; n < height; ++n)
                m_rows[n] = n;
        }
        StartRow();
    }

    bool Full() const { return m_row >= m_height; }

    void Put(std::uint32_t colour)
    {
        // A pixel outside the screen is dropped, but the position still advances, so the pixels
        // after it keep their places.
        if (m_target && m_x < m_width && m_left + m_x < m_screen_width)
            m_target[m_x] = colour;
        if (++m_x == m_width) {
            m_x = 0;
            ++m_row;
            StartRow();
        }
    }

private:
    void StartRow()
    {
        m_target = nullptr;
        if (m_row >= m_height)
            return;
        const int y = m_top + m_rows[m_row];
        // The image's row y counts from the top, the buffer from the bottom: on a screen 10 rows
        // high, y = 0 goes to stored row 9. A row off the screen leaves the target null, and Put
        // then writes nothing.
        if (y < m_screen_height && m_left < m_screen_width)
            m_target = m_screen + std::size_t(m_screen_height - 1 - y) * m_screen_width + m_left;
    }

    std::uint32_t* m_screen;
    int m_screen_width, m_screen_height;
    int m_left, m_top, m_width, m_height;
    std::vector<int> m_rows;
    int m_row = 0;
    int m_x = 0;
    std::uint32_t* m_target = nullptr;
};

struct LzwTables {
    std::uint16_t prefix[kMaxCodes];
    std::uint8_t suffix[kMaxCodes];
    // One place more than there are codes: the walk along the prefixes stops at kMaxCodes symbols,
    // and the final literal is pushed after it.
    std::uint8_t stack[kMaxCodes + 1];
};

} // namespace

DecompressorGif::DecompressorGif(const std::uint8_t* data, std::size_t size)
    : BufferedDecompressor("vexo::pictureformat::DecompressorGif::reset")
{
    // 13 bytes cover the signature and the screen descriptor, all of which is read below without
    // further tests.
    if (!data || size < 13 || std::memcmp(data, "GIF8", 4) != 0 || (data[4] != '7' && data[4] != '9') || data[5] != 'a')
        return;
    const int screen_width = GifU16(data + 6);
    const int screen_height = GifU16(data + 8);
    const std::uint8_t packed = data[10];
    std::size_t pos = 13;

    std::uint32_t table[256] = {};
    int table_size = 0;
    if (packed & 0x80) {
        // The low three bits give the size as a power of two: 2 means 8 entries, 7 means 256.
        table_size = 1 << ((packed & 7) + 1);
        if (size - pos < std::size_t(table_size) * 3)
            return;
        ReadColourTable(data + pos, table_size, table);
        pos += std::size_t(table_size) * 3;
    }

    // Blocks up to the first image descriptor.
    for (;;) {
        if (pos >= size)
            return;
        const std::uint8_t introducer = data[pos++];
        if (introducer == ',')
            break;
        if (introducer != '!' || pos >= size)
            return;
        ++pos;  // the extension's label
        // The extension's content is a chain of sub-blocks, each led by its length; a length of 0
        // ends it. No extension is interpreted, whatever its label.
        for (;;) {
            if (pos >= size)
                return;
            const std::size_t length = data[pos++];
            if (length == 0)
                break;
            if (size - pos < length)
                return;
            pos += length;
        }
    }

    // Image descriptor: position, size, packed byte.
    if (size - pos < 9)
        return;
    const int left = GifU16(data + pos), top = GifU16(data + pos + 2);
    const int image_width = GifU16(data + pos + 4), image_height = GifU16(data + pos + 6);
    const std::uint8_t image_packed = data[pos + 8];
    pos += 9;
    if (image_packed & 0x80) {
        table_size = 1 << ((image_packed & 7) + 1);
        if (size - pos < std::size_t(table_size) * 3)
            return;
        // The image's own table overwrites the screen's from entry 0 on. Entries past the new
        // table_size may be left over, but literal_mask keeps them out of reach.
        ReadColourTable(data + pos, table_size, table);
        pos += std::size_t(table_size) * 3;
    }
    if (table_size == 0 || pos >= size)
        return;
    const int min_code_size = data[pos++];
    // This range gives starting code widths of 2 to 12 bits, so the codes stay below kMaxCodes.
    if (min_code_size < 1 || min_code_size > 11)
        return;

    // The buffer comes zeroed, so parts of the screen that the image does not cover stay 0 in all
    // four bytes.
    std::uint8_t* pixels = allocate(screen_width, screen_height, 4);
    if (!pixels)
        return;
    auto* screen = reinterpret_cast<std::uint32_t*>(pixels);

    // LZW over the sub-blocks that follow.
    const int literal_mask = table_size - 1;
    // With a minimum code size of 2, the literals are 0 to 3, clear is 4, end is 5, the first
    // table entry is 6 and codes start 3 bits wide.
    const int clear_code = 1 << min_code_size;
    const int end_code = clear_code + 1;
    const int initial_size = min_code_size + 1;
    const int initial_limit = 1 << initial_size;
    const int first_free = clear_code + 2;
    auto tables = std::make_unique<LzwTables>();
    CodeReader reader(data, size, pos);
    PixelSink sink(screen, screen_width, screen_height, left, top, image_width, image_height,
                   (image_packed & 0x40) != 0);

    int code_size = initial_size;
    int limit = initial_limit;
    int next_free = first_free;
    int previous = -1;
    int first = 0;
    int code = 0;
    while (!sink.Full() && reader.Read(code_size, code)) {
        if (code == clear_code) {
            code_size = initial_size;
            limit = initial_limit;
            next_free = first_free;
            previous = -1;
            continue;
        }
        if (code == end_code)
            break;
        if (previous < 0) {
            // The first code after a clear is a literal.
            if (code > end_code)
                break;
            first = code;
            previous = code;
            sink.Put(table[code & literal_mask]);
            continue;
        }
        if (code > next_free || (code == next_free && next_free >= kMaxCodes))
            break;  // not in the table: the data is corrupt
        const int in = code;
        int depth = 0;
        // The code names the entry that this very step will add: the previous string followed by
        // its own first symbol. After literal 1, code 6 in the example above yields 1, 1. The
        // extra symbol is pushed first because the stack is emptied from the top.
        if (code == next_free) {
            tables->stack[depth++] = static_cast<std::uint8_t>(first);
            code = previous;
        }
        // Codes above the end code are table entries; each prefix is a smaller
        // code, so the walk ends within the table's size.
        while (code > end_code && depth < kMaxCodes) {
            tables->stack[depth++] = tables->suffix[code];
            code = tables->prefix[code];
        }
        // The walk has to end on a literal; a chain that stops on the clear or end code, or runs
        // into the depth limit, ends the decoding.
        if (code >= clear_code)
            break;
        first = code;
        tables->stack[depth++] = static_cast<std::uint8_t>(first);
        while (depth > 0 && !sink.Full())
            sink.Put(table[tables->stack[--depth] & literal_mask]);
        // The new entry is the previous string plus the first symbol of this one. When next_free
        // reaches 8 at width 3, the width becomes 4 and the limit 16. Once 4096 codes are in use
        // nothing is added until a clear code.
        if (next_free < limit) {
            tables->prefix[next_free] = static_cast<std::uint16_t>(previous);
            tables->suffix[next_free] = static_cast<std::uint8_t>(first);
            ++next_free;
            if (next_free == limit && code_size < 12) {
                ++code_size;
                limit <<= 1;
            }
        }
        // The walk has changed code, so the value as read is what the next entry must take as its
        // prefix.
        previous = in;
    }
    // The pixels are stored with an alpha byte, yet the natural format is given as RGB.
    set_picture(screen_width, screen_height, BGRA, RGB);
}

} // namespace vexo::pictureformat
