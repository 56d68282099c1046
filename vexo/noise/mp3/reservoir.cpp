// The main-data reservoir of Layer III frames.
#include "vexo/noise/mp3/reservoir.h"

#include <algorithm>
#include <cstring>

namespace vexo::noise::mp3 {

void Reservoir::clear()
{
    m_base = 0;
    m_size = 0;
    m_readBit = 0;
}

std::int64_t Reservoir::append(const std::uint8_t* data, int count)
{
    const std::int64_t start = total();
    count = std::clamp(count, 0, kCapacity);
    if (m_size + count > kCapacity) {
        // Drop what was read already; if that is not enough (it always is
        // for streams within the limits), drop the oldest bytes as well.
        std::int64_t keepFrom = std::min<std::int64_t>(m_readBit >> 3, total());
        keepFrom = std::max(keepFrom, total() + count - kCapacity);
        const int drop = static_cast<int>(keepFrom - m_base);
        std::memmove(m_data, m_data + drop, static_cast<std::size_t>(m_size - drop));
        m_size -= drop;
        m_base = keepFrom;
        m_readBit = std::max(m_readBit, m_base * 8);
    }
    std::memcpy(m_data + m_size, data, static_cast<std::size_t>(count));
    m_size += count;
    return start;
}

} // namespace vexo::noise::mp3
