#pragma once
// Single-touch drag recognizers.
//
// DragRecognizer follows the touch that began last. The drag starts on the
// first move that takes the touch strictly farther than threshold (world
// units) from where it began; that move becomes the drag's start and is
// reported only by dragStartedSignal. Every later move of the touch is a
// dragMovedSignal, its end a dragEndedSignal. Listeners may write the
// record's abort; it is copied back into the touch event (not on the end).
// An end without a drag keeps the tracked touch until the next begin.
//
// VelocityDragRecognizer adds the release velocity: while a drag is active
// it samples the touch's local point once per frame, stamped with the
// high-resolution counter, into a ring of the last 10 samples (allocated at
// construction; sampling allocates nothing). A finger that rests is sampled
// again at the same point, so its velocity falls to zero within 10 frames.
// The velocity is the plain average of the velocities of consecutive sample
// pairs (local units per second); a pair with no time between is skipped,
// and fewer than two usable samples give (0, 0).
#include <array>
#include <cstdint>

#include "game/src/controls/gestures/gesture_recognizer.h"
#include "game/src/input/touch_event.h"
#include "vexo/animate/soul.h"
#include "vexo/math/vector.h"
#include "vexo/yacsi/signal.h"

namespace game::controls::gestures {

struct DragInfo {
    vexo::math::Vector2<float> localPosition;
    vexo::math::Vector2<float> position;
    input::AbortMode abort = input::DONT_ABORT;
};

struct VelocityDragInfo : DragInfo {
    vexo::math::Vector2<float> velocity;
};

class DragRecognizer : public GestureRecognizer {
public:
    yacsi::Signal<DragInfo&> dragStartedSignal;
    yacsi::Signal<DragInfo&> dragMovedSignal;
    yacsi::Signal<DragInfo&> dragEndedSignal;

    void TouchBegin(input::TouchEvent& event) override;
    void TouchMove(input::TouchEvent& event) override;
    void TouchEnd(input::TouchEvent& event) override;

    void SetThreshold(float threshold) { m_threshold = threshold; }
    float GetThreshold() const { return m_threshold; }
    // The tracked touch id, -1 for none. Owners set -1 to stop following.
    int GetTouch() const { return m_touch; }
    void SetTouch(int touch) { m_touch = touch; }
    bool IsDragging() const { return m_dragging; }

private:
    float m_threshold = 5.0f;
    int m_touch = -1;
    bool m_dragging = false;
    DragInfo m_start;
    DragInfo m_last;
};

class VelocityDragRecognizer : public DragRecognizer, public vexo::animate::Soul {
public:
    static constexpr int kSamples = 10;

    VelocityDragRecognizer();

    yacsi::Signal<VelocityDragInfo&> velocityStartedSignal;
    yacsi::Signal<VelocityDragInfo&> velocityMovedSignal;
    yacsi::Signal<VelocityDragInfo&> velocityEndedSignal;

    // Takes the report's points and abort and measures the velocity.
    void UpdateInfo(const DragInfo& report);
    // The per-frame sampling.
    void Sample();
    void update(float dt) override;

    const VelocityDragInfo& GetInfo() const { return m_info; }

private:
    struct SamplePoint {
        float x = 0.0f;
        float y = 0.0f;
        std::uint64_t time = 0;
    };

    void OnStarted(DragInfo& report);
    void OnMoved(DragInfo& report);
    void OnEnded(DragInfo& report);

    VelocityDragInfo m_info;
    std::array<SamplePoint, kSamples> m_samples;
    int m_first = 0; // oldest sample
    int m_count = 0;
};

} // namespace game::controls::gestures
