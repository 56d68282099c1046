// Pan and pinch-zoom of a target node, with scale and pan limits.
#include "game/src/controls/zoom.h"

#include <cmath>

#include "game/src/controls/button.h"
#include "game/src/controls/drag_and_drop.h"
#include "game/src/controls/scroll.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/xml/value_parser.h"

namespace game::controls {

using vexo::lib3d::node::Node;
using Vec2 = vexo::math::Vector2<float>;

template <>
bool ControlLoader<Zoom>::OnAttribute(vexo::xml::Provider&, const std::string&, const std::string&)
{
    return false;
}

template <>
bool ControlLoader<Zoom>::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    // Either zoom limit clamps the target's present scale at once, so the scale is in range before
    // the first pinch.
    if (name == "MaxZoom" || name == "MinZoom" || name == "Mass" || name == "PanThreshold") {
        vexo::xml::ValueParser<float> loader;
        if (!provider.ParseObject(loader))
            return false;
        const float value = loader.GetValue();
        if (name == "MaxZoom") {
            m_control->SetMaxZoom(value);
            m_control->ClampScale();
        } else if (name == "MinZoom") {
            m_control->SetMinZoom(value);
            m_control->ClampScale();
        } else if (name == "Mass") {
            m_control->SetMass(value);
        } else {
            m_control->SetPanThreshold(value);
        }
        return true;
    }
    if (name == "Target" || name == "LimitPanFromNode") {
        vexo::xml::ValueParser<std::string> loader;
        if (!provider.ParseObject(loader))
            return false;
        Node* found = FindNamedNode(provider, m_roots, loader.GetValue(), name, *m_control);
        if (!found)
            return loader.GetValue().empty();
        if (name == "Target") {
            m_control->SetTarget(found);
            m_control->ApplyLimits();
            if (m_limitPan)
                m_control->UpdateLimits();
        } else {
            // Copies the node's bounds as they are now. Later moves of that node don't change the
            // limit.
            m_control->SetLimitRect(found->get_global_bounds());
        }
        return true;
    }
    if (name == "LimitPan")
        return ReadLimitPan(provider);
    if (name == "AbortOnThreshold")
        return ReadAbortOnThreshold(provider);
    return m_control->ControlBase::GetLoader(m_roots)->OnNode(provider, name);
}

Zoom::Zoom(const vexo::Atom& name, Node* node)
    : Control(name, node), m_inertia(std::make_unique<gestures::DragInertia>()), m_target(node)
{
    // Pans along both axes, where a plain scroll starts out horizontal.
    m_inertia->SetDirection(Vec2(1.0f, 1.0f));
    m_inertia->SetTarget(node);
    m_pinch.pinchStartedSignal.ConnectPlain(this, &Zoom::OnPinchStarted);
    m_pinch.pinchChangedSignal.ConnectPlain(this, &Zoom::OnPinchChanged);
    m_pinch.pinchEndedSignal.ConnectPlain(this, &Zoom::OnPinchEnded);
    m_pan.velocityStartedSignal.ConnectPlain(this, &Zoom::OnPanStarted);
    m_pan.velocityMovedSignal.ConnectPlain(this, &Zoom::OnPanMoved);
    m_pan.velocityEndedSignal.ConnectPlain(this, &Zoom::OnPanEnded);
    m_inertia->stoppedSignal.Connect([this] { glideStoppedSignal.Emit(); });
    // Each step of a glide is brought back within the limits, since no touch handler runs then.
    m_inertia->movedSignal.Connect([this] { ApplyLimits(); });
}

Zoom::~Zoom() = default;

void Zoom::SetTarget(Node* node)
{
    // Null is ignored here and keeps the old target, whereas Scroll falls back to the control's
    // node.
    if (!node)
        return;
    m_target = node;
    m_inertia->SetTarget(node);
}

vexo::xml::ObjectANSI* Zoom::GetLoader(SceneRoots roots)
{
    return PrepareLoader(m_loader, *this, std::move(roots));
}

void Zoom::Accept(ControlVisitor& visitor)
{
    visitor.Visit(*this);
}

float Zoom::Clamp(float scale) const
{
    return scale < m_minZoom ? m_minZoom : scale > m_maxZoom ? m_maxZoom : scale;
}

void Zoom::ClampScale()
{
    Node* target = m_target.get();
    if (!target)
        return;
    // Only the x scale is examined. When it is out of range both axes get the clamped value;
    // otherwise an uneven scale is left alone.
    const float scale = target->Scale.Get().x;
    const float clamped = Clamp(scale);
    if (clamped != scale)
        target->Scale.Set(Vec2(clamped, clamped));
}

void Zoom::SetLimitRect(const vexo::math::Rect<float>& rect)
{
    m_limit = rect;
    // An explicit rectangle ends the wait for the target's size, which would otherwise replace it
    // later.
    m_limitPending = false;
}

// The limit is the target's own bounds at this moment: the area it covers now is the area it must
// go on covering when zoomed or panned.
void Zoom::UpdateLimits()
{
    Node* target = m_target.get();
    const vexo::math::Rect<float> bounds = target ? target->get_global_bounds() : vexo::math::Rect<float>();
    if (bounds.width != 0.0f && bounds.height != 0.0f) {
        m_limit = bounds;
        ApplyLimits();
        return;
    }
    // Without a size there is nothing to take yet. ApplyLimits tries again whenever it is called.
    m_limitPending = true;
}

void Zoom::ApplyLimits()
{
    Node* target = m_target.get();
    if (!target)
        return;
    if (m_limitPending) {
        const vexo::math::Rect<float> bounds = target->get_global_bounds();
        if (bounds.width != 0.0f && bounds.height != 0.0f) {
            m_limit = bounds;
            m_limitPending = false;
        }
        // Nothing to correct: either the rectangle was just taken from the target, which covers it
        // exactly, or there is still no size.
        return;
    }
    const vexo::math::Rect<float>& l = m_limit;
    // An all-zero rectangle means that no limit is set.
    if (l.x == 0.0f && l.y == 0.0f && l.width == 0.0f && l.height == 0.0f)
        return;
    vexo::math::Rect<float> b = target->get_global_bounds();
    // Grown back to cover the rectangle (a target without size cannot be).
    if (l.width > b.width && b.width > 0.0f) {
        // A target 200 wide under a limit of 300 is scaled by 1.5. The factor applies to the whole
        // scale and so changes the height too, which is why the bounds are read again before the
        // height test.
        target->set_global_scale(target->get_global_scale() * (l.width / b.width));
        b = target->get_global_bounds();
    }
    if (l.height > b.height && b.height > 0.0f) {
        target->set_global_scale(target->get_global_scale() * (l.height / b.height));
        b = target->get_global_bounds();
    }
    // The shift comes after the growth because it depends on the final size. With a limit from 0
    // to 300 and a target from -250 to 250, dx is 50 and the right edges meet.
    float dx = l.x < b.x ? l.x - b.x : 0.0f;
    if (l.x + l.width > b.x + b.width)
        dx = (l.x + l.width) - (b.x + b.width);
    float dy = l.y < b.y ? l.y - b.y : 0.0f;
    if (l.y + l.height > b.y + b.height)
        dy = (l.y + l.height) - (b.y + b.height);
    if (dx != 0.0f || dy != 0.0f)
        target->set_global_position(target->get_global_position() + Vec2(dx, dy));
}

void Zoom::TouchBegin(input::TouchEvent& event)
{
    // The pinch handlers get no touch event, so they leave their abort answer in m_answer. It
    // starts from the event's own value, which keeps an answer to an earlier touch from leaking
    // into this one, and is copied back after both recognizers have run.
    m_answer = event.abort;
    // The pinch goes first: its handlers can take the touch away from the pan before the pan sees
    // the same event.
    m_pinch.TouchBegin(event);
    m_pan.TouchBegin(event);
    if (m_answer != event.abort)
        event.abort = m_answer;
}

void Zoom::TouchMove(input::TouchEvent& event)
{
    m_answer = event.abort;
    m_pinch.TouchMove(event);
    m_pan.TouchMove(event);
    if (m_answer != event.abort)
        event.abort = m_answer;
}

void Zoom::TouchEnd(input::TouchEvent& event)
{
    m_answer = event.abort;
    m_pinch.TouchEnd(event);
    m_pan.TouchEnd(event);
    if (m_answer != event.abort)
        event.abort = m_answer;
}

void Zoom::TouchCancel(int touchId)
{
    // The pinch is finished through an ordinary end event that carries just the touch id. An abort
    // answer set on the way is dropped, as the touch handlers set m_answer afresh.
    input::TouchEvent end;
    end.touchId = touchId;
    m_pinch.TouchEnd(end);
    // Checked after the pinch has ended, because OnPinchEnded clears the pan's touch and there is
    // then no drag to cancel.
    if (touchId == m_pan.GetTouch())
        m_inertia->CancelDrag();
}

void Zoom::OnPinchStarted(gestures::PinchData& data)
{
    // A pending limit is taken before the first change of scale; otherwise the zoomed bounds would
    // become the limit.
    if (m_limitPending)
        ApplyLimits();
    Node* target = m_target.get();
    if (!target)
        return;
    m_pinchCentre = data.centre;
    // The content point under the fingers' centre, in the target's own space. OnPinchChanged keeps
    // it under the centre as the scale changes.
    m_anchor = target->world_to_local(data.centre);
    m_startScale = target->Scale.Get();
    m_pinching = true;
    m_factor = 1.0f;
    // The pan lets go of its finger so that one movement doesn't both zoom and pan.
    m_pan.SetTouch(-1);
    // A glide still running would shift the target between two pinch steps.
    m_inertia->StopInertia();
    if (m_abortOnThreshold != input::DONT_ABORT)
        m_answer = m_abortOnThreshold;
}

void Zoom::OnPinchChanged(gestures::PinchData& data)
{
    Node* target = m_target.get();
    if (!target || !m_pinching)
        return;
    const float r = data.distanceRatio;
    // The scale comes from the scale at the start of the pinch, not from the previous step, so
    // rounding doesn't build up over a long pinch.
    const Vec2 scale(Clamp(m_factor * r * m_startScale.x), Clamp(m_factor * r * m_startScale.y));
    if (!(target->Scale.Get() == scale))
        target->Scale.Set(scale);
    // The limits may enlarge the target again, so they run once before the anchor is placed, while
    // the scale can still change, and once after, because placing it may uncover an edge.
    ApplyLimits();
    const Vec2 w = target->local_to_world(m_anchor);
    target->set_global_position(target->get_global_position() + (data.centre - w));
    const Vec2 w2 = target->local_to_world(m_anchor);
    ApplyLimits();
    // Takes as the new anchor whatever content the limits left under that world point. With the
    // old anchor, a movement blocked at an edge would have to be undone before the content
    // followed the fingers again.
    m_anchor = target->world_to_local(w2);
    // Clamped: go on from the clamped scale (never against a zero ratio or
    // scale, which would make the factor infinite).
    const float now = target->Scale.Get().x;
    const float base = m_factor * m_startScale.x;
    // Example: start scale 1, maximum 2, ratio 3. The scale stops at 2 and the factor becomes 2 /
    // 3. When the ratio falls to 2.4 the scale is 1.6 at once; with the factor still 1 it would
    // stay at 2 until the ratio fell below 2.
    if (base != 0.0f && r * m_startScale.x != 0.0f && std::fabs(now / base - r) > 0.001f)
        m_factor = now / (r * m_startScale.x);
    zoomedSignal.Emit();
    m_pan.SetTouch(-1);
    if (m_abortOnThreshold != input::DONT_ABORT)
        m_answer = m_abortOnThreshold;
}

void Zoom::OnPinchEnded(gestures::PinchData&)
{
    m_pinching = false;
    // A finger still down after the pinch must not carry on a pan from where it was before the
    // pinch.
    m_pan.SetTouch(-1);
    if (m_abortOnThreshold != input::DONT_ABORT)
        m_answer = m_abortOnThreshold;
    pinchFinishedSignal.Emit();
}

void Zoom::OnPanStarted(gestures::VelocityDragInfo& report)
{
    if (m_pinching)
        return;
    if (m_limitPending)
        ApplyLimits();
    // The starting point for the direct drag in OnPanMoved, which works from the difference
    // between successive positions.
    m_lastPan = report.position;
    m_inertia->BeginDrag(report);
}

void Zoom::OnPanMoved(gestures::VelocityDragInfo& report)
{
    if (m_pinching)
        return;
    // With a mass, the inertia moves the target. Without one, the target follows the finger
    // directly: from (100, 100) to (110, 95) it moves by (10, -5).
    if (m_inertia->GetMass() > 1e-4f) {
        m_inertia->Drag(report);
    } else if (Node* target = m_target.get()) {
        target->set_global_position(target->get_global_position() + (report.position - m_lastPan));
        // Has to advance at every step, or the whole distance since the start would be added again
        // each time.
        m_lastPan = report.position;
    }
    // Both ways of dragging can uncover an edge, so the limits run before listeners hear of the
    // pan.
    ApplyLimits();
    pannedSignal.Emit();
}

void Zoom::OnPanEnded(gestures::VelocityDragInfo& report)
{
    // OnPanStarted begins the inertia's drag whatever the mass, so it is ended here in both cases.
    // A glide that follows reports through movedSignal and stoppedSignal.
    m_inertia->EndDrag(report);
}

} // namespace game::controls
