#pragma once
// Gesture recognizers: objects that turn a control's raw touches into
// gesture reports. A recognizer reads the event's position, localPosition
// and touchId and may write its abort answer.
namespace game::input {
struct TouchEvent;
}

namespace game::controls::gestures {

class GestureRecognizer {
public:
    virtual ~GestureRecognizer() = default;
    virtual void TouchBegin(input::TouchEvent& event) = 0;
    virtual void TouchMove(input::TouchEvent& event) = 0;
    virtual void TouchEnd(input::TouchEvent& event) = 0;
};

} // namespace game::controls::gestures
