#pragma once
// Touch areas.
//
// Area reports every begin, move and end of its touches through beginSignal,
// moveSignal and endSignal (control, touch), raising the control events
// "Down", "Move" and "Up" first. It takes the common attributes and children.
//
// GesturesArea hands its touches to gesture recognizers, in the order they
// were added; the recognizers are shared with whoever made them. Its element
// takes the common child elements and no attribute.
#include <memory>
#include <vector>

#include "game/src/controls/slider.h"

namespace game::controls {

namespace gestures {
class GestureRecognizer;
}

class Area : public Control {
public:
    using TouchSignal = yacsi::Signal<Control*, input::TouchEvent*>;

    Area(const vexo::Atom& name, vexo::lib3d::node::Node* node);
    ~Area() override;

    TouchSignal beginSignal;
    TouchSignal moveSignal;
    TouchSignal endSignal;

    void Accept(ControlVisitor& visitor) override;
    void TouchBegin(input::TouchEvent& event) override;
    void TouchMove(input::TouchEvent& event) override;
    void TouchEnd(input::TouchEvent& event) override;
};

using GesturesAreaLoader = ChildrenOnlyLoader;

class GesturesArea : public Control {
public:
    GesturesArea(const vexo::Atom& name, vexo::lib3d::node::Node* node);
    ~GesturesArea() override;

    void AddRecognizer(std::shared_ptr<gestures::GestureRecognizer> recognizer);
    const std::vector<std::shared_ptr<gestures::GestureRecognizer>>& GetRecognizers() const { return m_recognizers; }

    vexo::xml::ObjectANSI* GetLoader(SceneRoots roots) override;
    void Accept(ControlVisitor& visitor) override;
    void TouchBegin(input::TouchEvent& event) override;
    void TouchMove(input::TouchEvent& event) override;
    void TouchEnd(input::TouchEvent& event) override;

private:
    std::vector<std::shared_ptr<gestures::GestureRecognizer>> m_recognizers;
    GesturesAreaLoader m_loader;
};

} // namespace game::controls
