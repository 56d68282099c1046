// Drag-to-scroll: the drag handlers, the limits and the culling.
#include "game/src/controls/scroll.h"

#include <cmath>

#include "game/src/controls/button.h"
#include "game/src/controls/drag_and_drop.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/xml/value_parser.h"

namespace game::controls {

using vexo::lib3d::node::Node;
using Vec2 = vexo::math::Vector2<float>;

namespace {

// Corrections this small are treated as rounding noise, so content resting at an edge isn't
// rewritten at every movement.
bool Significant(Vec2 correction)
{
    return std::fabs(correction.x) > 1e-4f || std::fabs(correction.y) > 1e-4f;
}

} // namespace

template <>
bool ControlLoader<Scroll>::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    // Names ControlBase explicitly because the virtual GetLoader would return this loader again
    // and recurse.
    return m_control->ControlBase::GetLoader(m_roots)->OnAttribute(provider, name, value);
}

template <>
bool ControlLoader<Scroll>::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name == "Target") {
        vexo::xml::ValueParser<std::string> loader;
        if (!provider.ParseObject(loader))
            return false;
        // A target that is not there would leave the scroll dragging its
        // own area in place of the content: refused where it is named.
        Node* found = FindNamedNode(provider, m_roots, loader.GetValue(), name, *m_control);
        // A name that finds no node is an error. Only an empty one is accepted, and it leaves the
        // current target in place.
        if (!found)
            return loader.GetValue().empty();
        m_control->SetTarget(found);
        // SetTarget has cleared the culler, and UpdateLimits hands it the limit rectangle again.
        if (m_limitPan)
            m_control->UpdateLimits();
        return true;
    }
    if (name == "LimitPan")
        return ReadLimitPan(provider);
    if (name == "NodeCrop") {
        // The element's presence is the whole setting. Its content is still parsed, so that the
        // provider moves past it.
        SkipContentLoader content;
        if (!provider.ParseObject(content))
            return false;
        m_control->SetCrop(true);
        return true;
    }
    if (name == "Threshold" || name == "Mass") {
        vexo::xml::ValueParser<float> loader;
        if (!provider.ParseObject(loader))
            return false;
        if (name == "Threshold")
            m_control->SetThreshold(loader.GetValue());
        else
            m_control->SetMass(loader.GetValue());
        return true;
    }
    if (name == "AbortOnThreshold")
        return ReadAbortOnThreshold(provider);
    return m_control->ControlBase::GetLoader(m_roots)->OnNode(provider, name);
}

// Starts with the control's own node as the content, a horizontal direction and no glide. The
// elements read later, or the setters, change these.
Scroll::Scroll(const vexo::Atom& name, Node* node)
    : Control(name, node), m_inertia(std::make_unique<gestures::DragInertia>()), m_target(node)
{
    // Through the owner interface the inertia reaches AdjustDragPoint, PrepareInertia and
    // ApplyLimit, which a derived scroll can override.
    m_inertia->SetOwner(this);
    m_inertia->SetDirection(Vec2(1.0f, 0.0f));
    m_inertia->SetMass(0.0f);
    // A glide moves the content without touch events, so culling has to follow the inertia's own
    // signal as well as the drag handlers.
    m_inertia->movedSignal.Connect([this] { UpdateCrop(); });
    m_recognizer.velocityStartedSignal.ConnectPlain(this, &Scroll::OnStarted);
    m_recognizer.velocityMovedSignal.ConnectPlain(this, &Scroll::OnMoved);
    m_recognizer.velocityEndedSignal.ConnectPlain(this, &Scroll::OnEnded);
    if (node) {
        m_culler.clear();
        m_culler.set_root(node);
        m_inertia->SetTarget(node);
    }
}

Scroll::~Scroll() = default;

void Scroll::SetTarget(Node* node)
{
    Node* target = node ? node : GetNode();
    if (!target)
        return;
    // The target, the culler's root and the inertia's target must change together, or the drag
    // would move one node while another is culled.
    m_target = target;
    m_culler.clear();
    m_culler.set_root(target);
    m_inertia->SetTarget(target);
}

void Scroll::UpdateLimits()
{
    Node* node = GetNode();
    const vexo::math::Rect<float> bounds = node ? node->get_global_bounds() : vexo::math::Rect<float>();
    if (bounds.width != 0.0f && bounds.height != 0.0f) {
        m_limit = bounds;
        m_culler.set_rect(bounds);
        return;
    }
    // The node has no size yet. It is remembered, and ComputeLimitCorrection tries again at each
    // call until the bounds have both a width and a height.
    m_limitPending = true;
    m_limitNode = node;
}

Vec2 Scroll::ComputeLimitCorrection()
{
    if (m_limitPending) {
        if (Node* node = m_limitNode.get()) {
            const vexo::math::Rect<float> bounds = node->get_global_bounds();
            if (bounds.width != 0.0f && bounds.height != 0.0f) {
                m_limit = bounds;
                m_culler.set_rect(bounds);
                m_limitPending = false;
                m_limitNode = nullptr;
            }
        }
        // No correction while the limit is pending, not even in the call that takes the rectangle;
        // the next call is the first to correct.
        return Vec2(0.0f, 0.0f);
    }
    Node* target = m_target.get();
    // A limit with next to no width or height counts as no limit at all.
    if (!target || std::fabs(m_limit.width) < 1e-4f || std::fabs(m_limit.height) < 1e-4f)
        return Vec2(0.0f, 0.0f);
    const vexo::math::Rect<float> c = GetContentBounds(target->get_global_bounds());
    const vexo::math::Rect<float>& l = m_limit;
    // With a limit from 0 to 300, content starting at 20 gets dx -20, and content from -700 to 200
    // gets dx 100. The far edge is tested last and wins: content 200 wide at 50 can't cover the
    // limit, so it gets dx 50 and its right edge lands on 300.
    float dx = c.x > l.x ? l.x - c.x : 0.0f;
    if (l.x + l.width > c.x + c.width)
        dx = (l.x + l.width) - (c.x + c.width);
    float dy = c.y > l.y ? l.y - c.y : 0.0f;
    if (l.y + l.height > c.y + c.height)
        dy = (l.y + l.height) - (c.y + c.height);
    return Vec2(dx, dy);
}

void Scroll::MoveBy(float dx, float dy)
{
    Node* target = m_target.get();
    if (!target)
        return;
    // The step is added to Position, while the correction below is measured and applied in global
    // coordinates, so the two can't be merged into one sum.
    const Vec2 position = target->Position.Get() + Vec2(dx, dy);
    if (!(position == target->Position.Get()))
        target->Position.Set(position);
    const Vec2 correction = ComputeLimitCorrection();
    if (Significant(correction) && m_target.get())
        target->set_global_position(target->get_global_position() + correction);
}

vexo::xml::ObjectANSI* Scroll::GetLoader(SceneRoots roots)
{
    return PrepareLoader(m_loader, *this, std::move(roots));
}

void Scroll::Accept(ControlVisitor& visitor)
{
    visitor.Visit(*this);
}

void Scroll::ToDragSpace(input::TouchEvent& event)
{
    // The drag is followed in the control node's space, where the content's
    // moves are measured. Content that carries the control's node with it
    // (no Target: the node itself) would move that space along with the
    // finger, so that every move answered another: its moves are measured in
    // the space the content is placed in, which stays put.
    Node* target = m_target.get();
    Node* node = GetNode();
    bool carried = false;
    // The walk starts at the node itself, so the default target counts as carried. For any other
    // target the event's local point stays as it came.
    for (Node* at = node; at && target && !carried; at = at->get_parent())
        carried = at == target;
    if (!carried)
        return;
    Node* space = target->get_parent();
    // A target without a parent is placed directly in world space, so the world position serves as
    // the local one.
    event.localPosition = space ? space->world_to_local(event.position) : event.position;
}

void Scroll::TouchBegin(input::TouchEvent& event)
{
    // Begin, move and end all convert the event first. If one of them skipped it, the recognizer
    // would compare points from two spaces and see a jump.
    ToDragSpace(event);
    m_recognizer.TouchBegin(event);
}

void Scroll::TouchMove(input::TouchEvent& event)
{
    ToDragSpace(event);
    m_recognizer.TouchMove(event);
}

void Scroll::TouchEnd(input::TouchEvent& event)
{
    ToDragSpace(event);
    m_recognizer.TouchEnd(event);
}

void Scroll::TouchCancel(int touchId)
{
    // The cancel of another finger must not undo the drag that this one is making.
    if (touchId == m_recognizer.GetTouch())
        m_inertia->CancelDrag();
}

void Scroll::OnDragStarted(gestures::VelocityDragInfo&) {}

void Scroll::AdjustDragPoint(Vec2&) {}

// True lets the glide run. PageScroll overrides this and returns false when it animates to a page
// instead.
bool Scroll::PrepareInertia(Vec2, Vec2)
{
    return true;
}

vexo::math::Rect<float> Scroll::GetContentBounds(vexo::math::Rect<float> bounds)
{
    return bounds;
}

// The correction is measured on the target's present bounds but added to the position passed in,
// so the two fit only when the target already stands at globalPosition.
void Scroll::ApplyLimit(Vec2 globalPosition)
{
    const Vec2 correction = ComputeLimitCorrection();
    if (Significant(correction))
        if (Node* target = m_target.get())
            target->set_global_position(globalPosition + correction);
}

void Scroll::UpdateCrop()
{
    if (m_crop)
        m_culler.update();
}

void Scroll::OnStarted(gestures::VelocityDragInfo& report)
{
    // Runs before BeginDrag, so that a page scroll has dropped its animation and stored the drag's
    // start before the inertia takes hold of the target.
    OnDragStarted(report);
    m_inertia->BeginDrag(report);
    // With DONT_ABORT the report keeps whatever answer it already carried.
    if (m_abortOnThreshold != input::DONT_ABORT)
        report.abort = m_abortOnThreshold;
}

void Scroll::OnMoved(gestures::VelocityDragInfo& report)
{
    m_inertia->Drag(report);
    // The drag moves the content first, then the limit pulls it back, and culling comes last so
    // that it sees the corrected position.
    const Vec2 correction = ComputeLimitCorrection();
    if (Significant(correction))
        if (Node* target = m_target.get())
            target->set_global_position(target->get_global_position() + correction);
    UpdateCrop();
}

void Scroll::OnEnded(gestures::VelocityDragInfo& report)
{
    // Any glide begun here culls through movedSignal; the call below covers the position at
    // release.
    m_inertia->EndDrag(report);
    UpdateCrop();
}

} // namespace game::controls
