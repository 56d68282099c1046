#include "vexo/pictureformat/decompressor_ppm.h"

#include "vexo/converter.h"
#include "vexo/gluck.h"

namespace vexo::pictureformat {

namespace {

bool IsDigit(std::uint8_t c)
{
    return c >= '0' && c <= '9';
}

// Bytes below "!" (those with the top bit set included) are white space; "#"
// starts a comment that runs to the next line feed.
const std::uint8_t* SkipBlanks(const std::uint8_t* p, const std::uint8_t* end)
{
    while (p < end) {
        if (static_cast<std::int8_t>(*p) < '!') {
            ++p;
        } else if (*p == '#') {
            while (p < end && *p != '\n')
                ++p;
        } else {
            break;
        }
    }
    return p;
}

// A decimal integer by the engine's integer rule (leading white space and a
// sign allowed; the character that ends it is consumed). Null on failure.
const std::uint8_t* ParseDecimal(const std::uint8_t* p, const std::uint8_t* end, std::int64_t& value)
{
    int parsed = 0;
    const char* next = converter::ParseInt(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(end), parsed);
    value = parsed;
    return next ? reinterpret_cast<const std::uint8_t*>(next) : nullptr;
}

} // namespace

DecompressorPPM::DecompressorPPM(const std::uint8_t* data, std::size_t size)
{
    if (!data)
        return;
    const std::uint8_t* end = data + size;
    const std::uint8_t* p = data;
    while (m_frame_count < kMaxFrames && end - p >= 2 && p[0] == 'P' && p[1] == '6') {
        std::int64_t w = 0, h = 0;
        const std::uint8_t* q = SkipBlanks(p + 2, end);
        q = ParseDecimal(q, end, w);
        if (!q)
            break;
        q = ParseDecimal(q, end, h);
        if (!q)
            break;
        q = SkipBlanks(q, end);
        // The maximum value is the token up to the next white-space byte.
        std::int64_t max_value = 0;
        const std::uint8_t* token = q;
        while (q < end && static_cast<std::int8_t>(*q) >= '!') {
            if (!IsDigit(*q) || max_value > 65535)
                break;
            max_value = max_value * 10 + (*q - '0');
            ++q;
        }
        // Exactly one white-space byte follows the maximum value.
        if (q == token || q >= end || static_cast<std::int8_t>(*q) >= '!')
            break;
        ++q;
        if (max_value < 1 || max_value > 255 || w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX)
            break;
        const std::uint64_t bytes = std::uint64_t(w) * std::uint64_t(h) * kBytesPerPixel;
        if (std::uint64_t(end - q) < bytes)
            break;
        m_frames[m_frame_count++] = {q, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h),
                                   static_cast<int>(max_value)};
        p = q + bytes;
    }
}

int DecompressorPPM::width(int frame) const
{
    return frame >= 0 && frame < m_frame_count ? m_frames[frame].width : 0;
}

int DecompressorPPM::height(int frame) const
{
    return frame >= 0 && frame < m_frame_count ? m_frames[frame].height : 0;
}

void DecompressorPPM::reset(Format format, int frame)
{
    if (frame < 0 || frame >= m_frame_count)
        throw Gluck("vexo::pictureformat::DecompressorPPM::reset", "frame does not exist");
    m_target = format;
    m_frame = frame;
    m_row = m_frames[frame].height - 1;
}

void DecompressorPPM::unpack_row(std::uint8_t* destination)
{
    if (m_frame_count == 0 || m_row < 0)
        return;
    const Frame& f = m_frames[m_frame];
    const std::size_t row_bytes = std::size_t(f.width) * kBytesPerPixel;
    const std::uint8_t* src = f.data + row_bytes * std::size_t(m_row);
    if (f.max_value != 255) {
        m_scaled.resize(row_bytes);
        const unsigned m = static_cast<unsigned>(f.max_value);
        for (std::size_t i = 0; i < row_bytes; ++i) {
            const unsigned v = src[i];
            m_scaled[i] = v >= m ? 255 : static_cast<std::uint8_t>((v * 255 + m / 2) / m);
        }
        src = m_scaled.data();
    }
    // The file stores red, green, blue.
    ConvertRow(RGB, m_target, src, destination, f.width);
    --m_row;
}

void DecompressorPPM::skip_rows(int count)
{
    if (count <= 0 || m_row < 0)
        return;
    m_row = count > m_row ? -1 : m_row - count;
}

} // namespace vexo::pictureformat
