#pragma once
// A horizontal slider: reports where along its node a touch lies.
//
// The value is the touch's offset from the node's global x divided by the
// width of the node's local bounds (the game maps values near the ends
// itself). Points strictly inside the node's global x range update the
// offset. A point past an end, beside the track (within kEndReach of the
// track's height above or below its global bounds), gives that end: 0 at or
// left of the node's x, 1 right of its width, so that a fast drag whose
// pointer leaves the track between two events still reaches the end. A
// point farther above or below, past an end, keeps the last value. A node
// of zero width reports 0.
//
// Signals: pressSignal ("Down") when a touch begins on it while not pressed,
// releaseSignal ("Up") when the pressing touch ends, endSignal at the end of
// every touch, valueSignal (control, value) at a begin on the node and at
// every move, each followed by changeSignal.
//
// A slider element takes the common child elements and no attribute.
#include "game/src/controls/control.h"

namespace game::controls {

class Slider;

// The common children of a control element, and no attribute.
class ChildrenOnlyLoader : public vexo::xml::ObjectANSI {
public:
    explicit ChildrenOnlyLoader(Control& control) : m_control(&control) {}
    void SetRoots(SceneRoots roots) { m_roots = std::move(roots); }

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

private:
    Control* m_control;
    SceneRoots m_roots;
};

using SliderLoader = ChildrenOnlyLoader;

class Slider : public Control {
public:
    using ControlSignal = yacsi::Signal<Control*>;

    // How far above and below the track a point past an end still counts
    // as along it, in track heights.
    static constexpr float kEndReach = 1.0f;

    Slider(const vexo::Atom& name, vexo::lib3d::node::Node* node);
    ~Slider() override;

    ControlSignal pressSignal;
    ControlSignal releaseSignal;
    ControlSignal endSignal;
    ControlSignal changeSignal;
    yacsi::Signal<Control*, float> valueSignal;

    void SetPressed(bool pressed) { m_pressed = pressed; }
    bool IsPressed() const { return m_pressed; }
    // The value of the last accepted offset.
    float GetValue();
    // The offset of this value (a share of the node's width) becomes the
    // last accepted one, as though a touch had left it there: the value an
    // owner shows on the slider is what a touch that begins beside the
    // node's range (on a knob overhanging an end) reports.
    void ShowValue(float value);

    vexo::xml::ObjectANSI* GetLoader(SceneRoots roots) override;
    void Accept(ControlVisitor& visitor) override;
    void TouchBegin(input::TouchEvent& event) override;
    void TouchMove(input::TouchEvent& event) override;
    void TouchEnd(input::TouchEvent& event) override;

private:
    void UpdateOffset(const vexo::math::Vector2<float>& position);
    void EmitValue();

    bool m_pressed = false;
    SliderLoader m_loader;
    vexo::math::Vector2<float> m_offset;
};

} // namespace game::controls
