#include "vexo/frame_pacer.h"

#include <algorithm>
#include <cmath>

namespace vexo {

FramePacer::FramePacer(double ticksPerSecond, int refreshRate) : m_ticksPerSecond(ticksPerSecond)
{
    SetRefreshRate(refreshRate);
}

void FramePacer::SetRefreshRate(int refreshRate)
{
    m_refreshRate = refreshRate > 0 ? refreshRate : kDefaultRefreshRate;
    m_interval = static_cast<std::uint64_t>(std::llround(m_ticksPerSecond / m_refreshRate));
    const auto tolerance =
        static_cast<std::uint64_t>(std::llround(m_ticksPerSecond * static_cast<double>(kToleranceMicroseconds) / 1e6));
    m_tolerance = std::min(tolerance, m_interval / 8);
}

std::uint64_t FramePacer::TicksUntilDue(std::uint64_t now) const
{
    // A clock that went back (set back, or a counter that does not keep
    // going on) is no reason to wait for the time it went back: the frame
    // is due now, and the pace counts from its start.
    if (!m_started || now < m_lastStart)
        return 0;
    const std::uint64_t due = m_lastStart + m_interval - m_tolerance;
    return now >= due ? 0 : due - now;
}

std::uint32_t FramePacer::MillisecondsUntilDue(std::uint64_t now) const
{
    const std::uint64_t ticks = TicksUntilDue(now);
    if (ticks == 0)
        return 0;
    return static_cast<std::uint32_t>(std::ceil(static_cast<double>(ticks) * 1000.0 / m_ticksPerSecond));
}

void FramePacer::FrameStarted(std::uint64_t now)
{
    m_started = true;
    m_lastStart = now;
}

} // namespace vexo
