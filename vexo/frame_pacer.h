#pragma once
// The pace of the main loop: a frame at most once per refresh of the display.
// Where the buffer swap waits for the display's retrace, the frames already
// come at its pace and nothing here waits; where it does not (a virtual or
// remote display, a software renderer that cannot sync to one) the loop would
// draw as fast as the processor allows, and waits here instead.
//
// A frame is due one interval after the previous frame started, less a small
// tolerance: a frame the retrace paces starts a retrace after the one before,
// give or take the scheduler's jitter and a refresh rate rounded to whole
// hertz, and the loop's own wait must never carry it past the retrace it
// would have caught. A frame that took longer than the interval is due at
// once: the pace never delays a late frame further. A frame is due at once
// as well when the clock reads earlier than the last frame's start (it went
// back): the pace starts again from that frame.
#include <cstdint>

namespace vexo {

class FramePacer {
public:
    // The rate taken when the display reports none.
    static constexpr int kDefaultRefreshRate = 60;
    // The tolerance: at most this many microseconds, and at most an eighth of
    // the interval.
    static constexpr std::uint64_t kToleranceMicroseconds = 1000;

    // ticksPerSecond: the rate of the counter the times below are read from.
    explicit FramePacer(double ticksPerSecond, int refreshRate = 0);

    // The display's refresh rate in hertz; 0 or less when it reports none.
    void SetRefreshRate(int refreshRate);
    int GetRefreshRate() const { return m_refreshRate; }
    // Ticks from one frame's start to the next's at the refresh rate.
    std::uint64_t GetInterval() const { return m_interval; }

    // Ticks from now until the next frame is due; 0 when it is due now (also
    // before the first frame).
    std::uint64_t TicksUntilDue(std::uint64_t now) const;
    // Whole milliseconds to wait from now for the next frame, rounded up
    // (0: due now).
    std::uint32_t MillisecondsUntilDue(std::uint64_t now) const;
    // Notes the start of a frame (the time its update measured).
    void FrameStarted(std::uint64_t now);

private:
    double m_ticksPerSecond;
    int m_refreshRate = kDefaultRefreshRate;
    std::uint64_t m_interval = 0;
    std::uint64_t m_tolerance = 0;
    bool m_started = false;
    std::uint64_t m_lastStart = 0;
};

} // namespace vexo
