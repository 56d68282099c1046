// Single-touch drag recognizers and the release velocity.
#include "game/src/controls/gestures/drag_recognizer.h"

#include <cmath>

#include "vexo/time.h"

namespace game::controls::gestures {

// Turns one touch's events into drag reports and adds a velocity measured from recent samples. The
// base recognizer waits for the threshold, then emits start, move and end signals; the velocity
// recognizer listens to those same signals and emits its own with the velocity filled in. Between
// reports, update records the last reported point in a ring while the drag is active. A new touch
// replaces the tracked one.
void DragRecognizer::TouchBegin(input::TouchEvent& event)
{
    m_start.localPosition = event.localPosition;
    m_start.position = event.position;
    m_touch = event.touchId;
    m_dragging = false;
}

void DragRecognizer::TouchMove(input::TouchEvent& event)
{
    if (event.touchId != m_touch)
        return;
    if (!m_dragging) {
        const float dx = event.position.x - m_start.position.x;
        const float dy = event.position.y - m_start.position.y;
        // Exactly the threshold is not enough: with 5, a move by (3, 4) has length 5 and starts
        // nothing.
        if (std::sqrt(dx * dx + dy * dy) <= m_threshold)
            return;
        // Restarting from the current point keeps the distance spent on the threshold out of the
        // drag, so the dragged object does not jump.
        m_start.localPosition = event.localPosition;
        m_start.position = event.position;
        m_dragging = true;
        DragInfo info{m_start.localPosition, m_start.position, event.abort};
        dragStartedSignal.Emit(info);
        event.abort = info.abort;
        return;
    }
    m_last = DragInfo{event.localPosition, event.position, event.abort};
    dragMovedSignal.Emit(m_last);
    event.abort = m_last.abort;
}

void DragRecognizer::TouchEnd(input::TouchEvent& event)
{
    if (event.touchId != m_touch || !m_dragging)
        return;
    m_last.localPosition = event.localPosition;
    m_last.position = event.position;
    dragEndedSignal.Emit(m_last);
    // Cleared only after the signal, so listeners can still ask for the touch that ended.
    m_touch = -1;
}

VelocityDragRecognizer::VelocityDragRecognizer() : vexo::animate::Soul(false)
{
    dragStartedSignal.ConnectPlain(this, &VelocityDragRecognizer::OnStarted);
    dragMovedSignal.ConnectPlain(this, &VelocityDragRecognizer::OnMoved);
    dragEndedSignal.ConnectPlain(this, &VelocityDragRecognizer::OnEnded);
}

void VelocityDragRecognizer::OnStarted(DragInfo& report)
{
    static_cast<DragInfo&>(m_info) = report;
    m_info.velocity = {0.0f, 0.0f};
    m_first = 0;
    m_count = 0;
    SetActive(true);
    // Listeners get a copy, so only their abort answer comes back. OnMoved hands out m_info
    // itself, and a point rewritten there is what Sample records next.
    VelocityDragInfo copy = m_info;
    velocityStartedSignal.Emit(copy);
    report.abort = copy.abort;
}

void VelocityDragRecognizer::OnMoved(DragInfo& report)
{
    UpdateInfo(report);
    velocityMovedSignal.Emit(m_info);
    report.abort = m_info.abort;
}

void VelocityDragRecognizer::OnEnded(DragInfo& report)
{
    UpdateInfo(report);
    m_info.abort = report.abort;
    velocityEndedSignal.Emit(m_info);
    report.abort = m_info.abort;
    SetActive(false);
}

void VelocityDragRecognizer::update(float)
{
    Sample();
}

void VelocityDragRecognizer::Sample()
{
    if (GetTouch() == -1)
        return;
    SamplePoint sample{m_info.localPosition.x, m_info.localPosition.y, vexo::GetTicks()};
    if (m_count < kSamples) {
        m_samples[(m_first + m_count) % kSamples] = sample;
        ++m_count;
    } else {
        // The full ring overwrites its oldest entry and the next one becomes the oldest: with
        // m_first at 3, slot 3 is replaced and m_first becomes 4.
        m_samples[m_first] = sample;
        m_first = (m_first + 1) % kSamples;
    }
}

// The velocity comes from the stored samples alone; the report's own point is not among them.
// Points 0, 2 and 6 taken 0.01 seconds apart give 200 and 400, so the average is 300.
void VelocityDragRecognizer::UpdateInfo(const DragInfo& report)
{
    static_cast<DragInfo&>(m_info) = report;
    const double period = vexo::GetSecondsPerTick();
    double sumX = 0.0;
    double sumY = 0.0;
    int pairs = 0;
    for (int i = 1; i < m_count; ++i) {
        const SamplePoint& p = m_samples[(m_first + i - 1) % kSamples];
        const SamplePoint& q = m_samples[(m_first + i) % kSamples];
        // Samples come once per frame; a pair without time between would
        // divide by zero and is left out.
        if (q.time <= p.time)
            continue;
        // The times are unsigned, so this subtraction relies on the check above; an earlier q.time
        // would wrap to a huge value.
        const double dt = static_cast<double>(q.time - p.time) * period;
        sumX += (q.x - p.x) / dt;
        sumY += (q.y - p.y) / dt;
        ++pairs;
    }
    m_info.velocity =
        pairs == 0 ? vexo::math::Vector2<float>(0.0f, 0.0f)
                   : vexo::math::Vector2<float>(static_cast<float>(sumX / pairs), static_cast<float>(sumY / pairs));
}

} // namespace game::controls::gestures
