// The sample sink with its overflow buffer.
#include "vexo/noise/mp3/sample_sink.h"

#include <algorithm>
#include <cstring>

namespace vexo::noise::mp3 {

SampleSink::SampleSink(int channels) : m_channels(channels == 1 ? 1 : 2) {}

bool SampleSink::start(std::int16_t* out, int frames)
{
    m_out = out;
    m_capacity = frames * m_channels;
    m_written = 0;
    const int copied = std::min(m_waiting, m_capacity);
    std::memcpy(out, m_overflow + m_overflowRead, static_cast<std::size_t>(copied) * sizeof(std::int16_t));
    m_written = copied;
    m_waiting -= copied;
    m_overflowRead = m_waiting ? m_overflowRead + copied : 0;
    return m_waiting > 0 || (m_capacity > 0 && m_written == m_capacity);
}

std::int16_t* SampleSink::reserve(int frames)
{
    m_reserved = std::min(frames, kMaxBlockFrames) * m_channels;
    m_staged = m_written + m_reserved > m_capacity;
    return m_staged ? m_staging : m_out + m_written;
}

void SampleSink::commit()
{
    if (!m_staged) {
        m_written += m_reserved;
        return;
    }
    const int direct = std::min(m_reserved, m_capacity - m_written);
    std::memcpy(m_out + m_written, m_staging, static_cast<std::size_t>(direct) * sizeof(std::int16_t));
    m_written += direct;
    // The rest waits; what would not fit the overflow buffer is dropped
    // (requests stop at the frame that fills them, so it never happens).
    const int end = m_overflowRead + m_waiting;
    const int rest = std::min(m_reserved - direct, kOverflowSamples - end);
    std::memcpy(m_overflow + end, m_staging + direct, static_cast<std::size_t>(rest) * sizeof(std::int16_t));
    m_waiting += rest;
}

void SampleSink::clear()
{
    m_waiting = 0;
    m_overflowRead = 0;
}

} // namespace vexo::noise::mp3
