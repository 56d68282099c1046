// The two-finger pinch recognizer.
#include "game/src/controls/gestures/pinch_recognizer.h"

#include <cmath>

#include "game/src/input/touch_event.h"

namespace game::controls::gestures {

using Vec2 = vexo::math::Vector2<float>;

namespace {

// Follows two touches and reports how their distance and centre change. Begin, move and end events
// drive a state that climbs from idle over one and two touches to pinching, and falls back to one
// touch when either finger lifts. Compute refreshes the shared data from both touches before each
// signal, so it must run while both slots are still filled.
float Distance(Vec2 a, Vec2 b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// now / then, 1 when then is 0 (a ratio against nothing).
float Ratio(float now, float then)
{
    return then == 0.0f ? 1.0f : now / then;
}

} // namespace

PinchRecognizer::~PinchRecognizer()
{
    if (m_state != PINCHING)
        return;
    Compute();
    pinchEndedSignal.Emit(m_data);
}

// An empty slot has id -1, so an event with that id is refused first; otherwise it would match an
// empty slot.
PinchRecognizer::Tracked* PinchRecognizer::Match(const input::TouchEvent& event)
{
    if (event.touchId == -1)
        return nullptr;
    if (event.touchId == m_first.id)
        return &m_first;
    if (event.touchId == m_second.id)
        return &m_second;
    return nullptr;
}

void PinchRecognizer::TouchBegin(input::TouchEvent& event)
{
    const Tracked touch{event.touchId, event.localPosition, event.position, event.localPosition, event.position};
    if (m_state == IDLE) {
        m_first = touch;
        m_state = ONE_TOUCH;
    } else if (m_state == ONE_TOUCH) {
        m_second = touch;
        // The first finger may have wandered while alone. Resetting both starts here makes the
        // ratios begin at 1 and measures the threshold from this moment.
        for (Tracked* t : {&m_first, &m_second}) {
            t->localStart = t->local;
            t->start = t->position;
        }
        m_state = TWO_TOUCHES;
    }
}

void PinchRecognizer::TouchMove(input::TouchEvent& event)
{
    Tracked* touch = Match(event);
    if (!touch || m_state == IDLE)
        return;
    // Stored even with a single touch down, because the second touch's begin takes the first one's
    // start from these values.
    touch->local = event.localPosition;
    touch->position = event.position;
    if (m_state == TWO_TOUCHES) {
        if (Distance(m_first.start, m_first.position) > m_threshold ||
            Distance(m_second.start, m_second.position) > m_threshold) {
            Compute();
            m_state = PINCHING;
            pinchStartedSignal.Emit(m_data);
        }
    } else if (m_state == PINCHING) {
        Compute();
        pinchChangedSignal.Emit(m_data);
    }
}

void PinchRecognizer::TouchEnd(input::TouchEvent& event)
{
    if (!Match(event) || m_state == IDLE)
        return;
    const int id = event.touchId;
    if (m_state == PINCHING) {
        // The final data needs both touches, so the computation and the signal come before Drop;
        // listeners still see the PINCHING state.
        Compute();
        pinchEndedSignal.Emit(m_data);
        Drop(id);
        m_state = ONE_TOUCH;
        return;
    }
    m_state = m_state == ONE_TOUCH ? IDLE : ONE_TOUCH;
    Drop(id);
}

void PinchRecognizer::Drop(int id)
{
    if (id == m_second.id) {
        m_second.id = -1;
    } else if (id == m_first.id) {
        // The survivor moves into the first slot, where TouchBegin expects a lone touch. If there
        // was no second touch, its id of -1 is copied and both slots end up empty.
        m_first = m_second;
        m_second.id = -1;
    }
}

void PinchRecognizer::Compute()
{
    const Tracked& a = m_first;
    const Tracked& b = m_second;
    m_data.centre = (a.position + b.position) * 0.5f;
    m_data.localCentre = (a.local + b.local) * 0.5f;
    // Per-axis ratios keep their sign: an x gap going from 100 to 150 gives 1.5, and fingers that
    // swap sides on an axis give a negative value. The distance ratios cannot be negative.
    m_data.localScale = Vec2(Ratio(a.local.x - b.local.x, a.localStart.x - b.localStart.x),
                             Ratio(a.local.y - b.local.y, a.localStart.y - b.localStart.y));
    m_data.localDistanceRatio = Ratio(Distance(a.local, b.local), Distance(a.localStart, b.localStart));
    m_data.scale = Vec2(Ratio(a.position.x - b.position.x, a.start.x - b.start.x),
                        Ratio(a.position.y - b.position.y, a.start.y - b.start.y));
    m_data.distanceRatio = Ratio(Distance(a.position, b.position), Distance(a.start, b.start));
}

} // namespace game::controls::gestures
