#pragma once
// Pan with one finger, scale with two.
//
// A pinch scales the target about the point between the fingers (that point
// of the content stays under the fingers, which also pan it), clamped into
// [MinZoom, MaxZoom]; pinching on past a limit continues from the clamped
// scale. One finger pans the target once it travels beyond the pan
// threshold: exactly with the finger in world units, or, with Mass above
// 1e-4, through a drag inertia that glides after release. Pinching and
// panning exclude each other. With limits (the target's own bounds at
// "LimitPan" time, or a node's bounds) the target is grown back to cover
// the limit rectangle and shifted so that no edge comes inside it. When the
// zoom's answer to a touch is set (AbortOnThreshold), it wins over the pan's.
//
// Elements: <MaxZoom Value="2"/>, <MinZoom Value="0.5"/>, <Target
// Value="node"/>, <Mass Value="0.3"/>, <LimitPan/>, <LimitPanFromNode
// Value="node"/>, <AbortOnThreshold Value="..."/>, <PanThreshold
// Value="5"/>, the common children; no attribute.
#include <memory>

#include "game/src/controls/control.h"
#include "game/src/controls/control_loader.h"
#include "game/src/controls/gestures/drag_inertia.h"
#include "game/src/controls/gestures/drag_recognizer.h"
#include "game/src/controls/gestures/pinch_recognizer.h"
#include "vexo/math/rect.h"

namespace game::controls {

class Zoom;

using ZoomLoader = ControlLoader<Zoom>;
template <>
bool ControlLoader<Zoom>::OnAttribute(vexo::xml::Provider& provider, const std::string& name,
                                      const std::string& value);
template <>
bool ControlLoader<Zoom>::OnNode(vexo::xml::Provider& provider, const std::string& name);

class Zoom : public Control {
public:
    using Vec2 = vexo::math::Vector2<float>;

    Zoom(const vexo::Atom& name, vexo::lib3d::node::Node* node);
    ~Zoom() override;

    yacsi::Signal<> zoomedSignal;
    yacsi::Signal<> pinchFinishedSignal;
    yacsi::Signal<> pannedSignal;
    yacsi::Signal<> glideStoppedSignal;

    // Null keeps the target.
    void SetTarget(vexo::lib3d::node::Node* node);
    vexo::lib3d::node::Node* GetTarget() const { return m_target.get(); }
    void SetMaxZoom(float zoom) { m_maxZoom = zoom; }
    void SetMinZoom(float zoom) { m_minZoom = zoom; }
    float GetMaxZoom() const { return m_maxZoom; }
    float GetMinZoom() const { return m_minZoom; }
    void SetMass(float mass) { m_inertia->SetMass(mass); }
    void SetPanThreshold(float threshold) { m_pan.SetThreshold(threshold); }
    void SetAbortOnThreshold(input::AbortMode mode) { m_abortOnThreshold = mode; }
    float GetFactor() const { return m_factor; }
    bool IsPinching() const { return m_pinching; }
    const vexo::math::Rect<float>& GetLimitRect() const { return m_limit; }

    void ApplyLimits();
    void UpdateLimits();
    void SetLimitRect(const vexo::math::Rect<float>& rect);
    void ClampScale();

    vexo::xml::ObjectANSI* GetLoader(SceneRoots roots) override;
    void Accept(ControlVisitor& visitor) override;
    void TouchBegin(input::TouchEvent& event) override;
    void TouchMove(input::TouchEvent& event) override;
    void TouchEnd(input::TouchEvent& event) override;
    void TouchCancel(int touchId) override;

private:
    float Clamp(float scale) const;
    void OnPinchStarted(gestures::PinchData& data);
    void OnPinchChanged(gestures::PinchData& data);
    void OnPinchEnded(gestures::PinchData& data);
    void OnPanStarted(gestures::VelocityDragInfo& report);
    void OnPanMoved(gestures::VelocityDragInfo& report);
    void OnPanEnded(gestures::VelocityDragInfo& report);

    std::unique_ptr<gestures::DragInertia> m_inertia;
    vexo::WowPtr<vexo::lib3d::node::Node> m_target;
    std::unique_ptr<ZoomLoader> m_loader;
    // The pinch goes first at destruction: a running pinch ends through
    // the handlers, which use the pan recognizer.
    gestures::VelocityDragRecognizer m_pan;
    gestures::PinchRecognizer m_pinch;
    float m_factor = 1.0f;
    Vec2 m_pinchCentre;
    Vec2 m_anchor;
    Vec2 m_startScale;
    Vec2 m_lastPan;
    vexo::math::Rect<float> m_limit;
    float m_maxZoom = 3.4028235e38f;
    float m_minZoom = 1.1754944e-38f;
    input::AbortMode m_abortOnThreshold = input::DONT_ABORT;
    input::AbortMode m_answer = input::DONT_ABORT;
    bool m_limitPending = false;
    bool m_pinching = false;
};

} // namespace game::controls
