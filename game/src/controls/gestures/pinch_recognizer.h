#pragma once
// The two-finger pinch recognizer.
//
// The first touch to begin is tracked; the second to begin completes the
// pair, and both touches' starts are taken where the fingers are at that
// moment. The pinch starts when either touch moves strictly farther than
// threshold from its start; then every move of one of the two is a change.
// A third touch takes no part. When one of the two ends, a running pinch
// ends and the other touch stays tracked alone.
//
// The ratios compare the current distance of the two touches to the
// distance of their starts; starts that coincide give ratio 1 (and a
// per-axis ratio whose starts differ by nothing is 1 too).
#include "game/src/controls/gestures/gesture_recognizer.h"
#include "vexo/math/vector.h"
#include "vexo/yacsi/signal.h"

namespace game::controls::gestures {

struct PinchData {
    vexo::math::Vector2<float> centre;
    vexo::math::Vector2<float> localCentre;
    vexo::math::Vector2<float> localScale;
    float localDistanceRatio = 0.0f;
    vexo::math::Vector2<float> scale;
    float distanceRatio = 0.0f;
};

class PinchRecognizer : public GestureRecognizer {
public:
    enum State { IDLE = 0, ONE_TOUCH = 1, TWO_TOUCHES = 2, PINCHING = 3 };

    // A pinch in progress ends (pinchEndedSignal) first.
    ~PinchRecognizer() override;

    yacsi::Signal<PinchData&> pinchStartedSignal;
    yacsi::Signal<PinchData&> pinchChangedSignal;
    yacsi::Signal<PinchData&> pinchEndedSignal;

    void TouchBegin(input::TouchEvent& event) override;
    void TouchMove(input::TouchEvent& event) override;
    void TouchEnd(input::TouchEvent& event) override;

    void SetThreshold(float threshold) { m_threshold = threshold; }
    State GetState() const { return m_state; }
    const PinchData& GetData() const { return m_data; }
    int GetFirstTouch() const { return m_first.id; }
    int GetSecondTouch() const { return m_second.id; }

private:
    struct Tracked {
        int id = -1;
        vexo::math::Vector2<float> localStart;
        vexo::math::Vector2<float> start;
        vexo::math::Vector2<float> local;
        vexo::math::Vector2<float> position;
    };

    Tracked* Match(const input::TouchEvent& event);
    void Compute();
    void Drop(int id);

    PinchData m_data;
    float m_threshold = 5.0f;
    State m_state = IDLE;
    Tracked m_first;
    Tracked m_second;
};

} // namespace game::controls::gestures
