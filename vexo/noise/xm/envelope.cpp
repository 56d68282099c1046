// Envelope states: reset, release, the per-tick advance and the value.
#include <algorithm>

#include "vexo/noise/xm/module.h"
#include "vexo/noise/xm/player.h"

namespace vexo::noise::xm {

void reset_envelope(EnvelopeState& state)
{
    state.tick = -1;
    state.next = 1;
    state.previous = 0;
    state.released = false;
    state.free = false;
}

void release_envelope(EnvelopeState& state)
{
    if (state.released)
        return;
    state.released = true;
    if (state.envelope && state.envelope->sustain_on)
        state.free = true;
}

void advance_envelope(EnvelopeState& state)
{
    const Envelope* envelope = state.envelope;
    if (!envelope || envelope->count < 2)
        return;
    const auto& points = envelope->points;
    const int count = envelope->count;
    ++state.tick;
    if (!state.free && envelope->sustain_on)
        state.tick = std::min(state.tick, points[static_cast<std::size_t>(envelope->sustain)].x);
    // Points whose x does not grow would let a loop turn for ever: one tick
    // walks at most twice over the points.
    for (int walked = 0; state.next < count && state.tick >= points[static_cast<std::size_t>(state.next)].x &&
                         walked < 2 * kEnvelopePoints;
         ++walked) {
        ++state.previous;
        ++state.next;
        if (!state.free && envelope->loop_on && state.next > envelope->loop_end) {
            state.previous = envelope->loop_start;
            state.next = envelope->loop_start + 1;
            state.tick = points[static_cast<std::size_t>(envelope->loop_start)].x;
        }
    }
    if (state.next >= count) {
        state.next = count - 1;
        state.previous = count - 2;
        --state.tick;
    }
}

int envelope_value(const EnvelopeState& state)
{
    const Envelope* envelope = state.envelope;
    if (!envelope || envelope->count < 2)
        return 64;
    const EnvelopePoint& a = envelope->points[static_cast<std::size_t>(state.previous)];
    const EnvelopePoint& b = envelope->points[static_cast<std::size_t>(state.next)];
    // A segment with equal x has no slope: it is passed over to its end.
    if (b.x == a.x)
        return b.y;
    const int value = a.y + (state.tick - a.x) * (b.y - a.y) / (b.x - a.x);
    return std::clamp(value, 0, 64);
}

void set_envelope_tick(EnvelopeState& state, int tick)
{
    const Envelope* envelope = state.envelope;
    if (!envelope || envelope->count < 2)
        return;
    const auto& points = envelope->points;
    const int count = envelope->count;
    if (tick < points[0].x || tick > points[static_cast<std::size_t>(count) - 1].x)
        return;
    // One tick before, between the points around it: the next advance walks
    // onto the tick with sustain and loop as usual.
    state.tick = tick - 1;
    int next = 1;
    while (next < count - 1 && points[static_cast<std::size_t>(next)].x <= state.tick)
        ++next;
    state.next = next;
    state.previous = next - 1;
}

} // namespace vexo::noise::xm
