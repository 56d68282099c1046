// Drag-and-drop buttons and drag areas.
#include "game/src/controls/drag_and_drop.h"

#include <cmath>

#include "vexo/lib3d/node/node.h"

namespace game::controls {

using vexo::lib3d::node::Node;
using Vec2 = vexo::math::Vector2<float>;

namespace {

// Strictly inside the rectangle.
bool Contains(const vexo::math::Rect<float>& r, Vec2 p)
{
    // Compares the distance from the centre with half the size on each axis. For x = 10 and width
    // = 20 the centre is 20 and the half is 10: a point at 29 is 9 away and inside, one at 10 or
    // 30 is 10 away and outside. A rectangle of zero width or height contains nothing.
    return std::abs(r.x + r.width / 2 - p.x) < r.width / 2 && std::abs(r.y + r.height / 2 - p.y) < r.height / 2;
}

} // namespace

DragAndDropLoader::DragAndDropLoader(DragAndDrop& control) : ButtonLoader(control), m_control(&control) {}

bool DragAndDropLoader::OnAttribute(vexo::xml::Provider&, const std::string&, const std::string&)
{
    return false;
}

bool DragAndDropLoader::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name == "AbortOnThreshold") {
        AbortOnThresholdLoader loader;
        // Starts from the control's current mode, so an element without a Value changes nothing;
        // ControlLoader::ReadAbortOnThreshold falls back to DONT_ABORT instead.
        loader.value = m_control->GetAbortOnThreshold();
        if (!provider.ParseObject(loader))
            return false;
        // Set only after the whole element parsed, so a failed load keeps the old mode.
        m_control->SetAbortOnThreshold(loader.value);
        return true;
    }
    if (name == "Threshold") {
        ThresholdLoader loader(m_control->GetThreshold());
        if (!provider.ParseObject(loader))
            return false;
        m_control->SetThreshold(loader.GetValue());
        return true;
    }
    return ButtonLoader::OnNode(provider, name);
}

DragAndDrop::DragAndDrop(const vexo::Atom& name, Node* node) : Button(name, node), m_loader(*this) {}

DragAndDrop::~DragAndDrop() = default;

vexo::xml::ObjectANSI* DragAndDrop::GetLoader(SceneRoots roots)
{
    m_loader.SetRoots(std::move(roots));
    return &m_loader;
}

void DragAndDrop::Accept(ControlVisitor& visitor)
{
    visitor.Visit(*this);
}

void DragAndDrop::TouchBegin(input::TouchEvent& event)
{
    // -1 means that no touch is active; a second finger is turned away here before it can replace
    // the start point.
    if (m_activeTouch != -1)
        return;
    m_activeTouch = event.touchId;
    m_startPoint = event.position;
    m_dragging = false;
    Button::TouchBegin(event);
}

void DragAndDrop::TouchMove(input::TouchEvent& event)
{
    if (event.touchId != m_activeTouch)
        return;
    // The button sees each move of the active touch, including those still below the threshold.
    Button::TouchMove(event);
    if (!m_dragging) {
        const float dx = event.position.x - m_startPoint.x;
        const float dy = event.position.y - m_startPoint.y;
        // With a threshold of 10, a move by (6, 8) has length 10 and starts the drag, while (6, 7)
        // is about 9.2 and returns. The default 0 starts it on the first move. Once dragging, the
        // distance is not measured again, so moving back towards the start does not end the drag.
        if (std::sqrt(dx * dx + dy * dy) < m_threshold)
            return;
        m_dragging = true;
        OnDragStart(event);
        // Written after OnDragStart, so it replaces an abort mode set by a start listener, and
        // before OnDrag, where DragArea may still overwrite it with ABORT_UNDER.
        event.abort = m_abortOnThreshold;
    }
    OnDrag(event);
}

void DragAndDrop::TouchEnd(input::TouchEvent& event)
{
    if (event.touchId != m_activeTouch)
        return;
    Button::TouchEnd(event);
    if (m_dragging)
        OnDrop(event);
    // Cleared last, so listeners of the drop can still read the touch through GetActiveTouch.
    m_activeTouch = -1;
}

void DragAndDrop::TouchCancel(int touchId)
{
    if (touchId != m_activeTouch)
        return;
    // Called even when the threshold was never reached, so overrides must cope with no drag under
    // way; DragArea then finds its list empty.
    OnDragCancel(touchId);
    Button::TouchCancel(touchId);
    m_activeTouch = -1;
}

void DragAndDrop::Reset()
{
    m_activeTouch = -1;
}

void DragAndDrop::OnDragStart(input::TouchEvent& event)
{
    dragStartSignal.Emit(&event);
}

void DragAndDrop::OnDrag(input::TouchEvent& event)
{
    dragSignal.Emit(&event);
}

void DragAndDrop::OnDrop(input::TouchEvent& event)
{
    dropSignal.Emit(&event);
}

void DragAndDrop::OnDragCancel(int) {}

DragArea::DragArea(const vexo::Atom& name, Node* node) : DragAndDrop(name, node) {}

DragArea::~DragArea() = default;

void DragArea::SetCandidates(const std::vector<Node*>& nodes)
{
    m_candidates.assign(nodes.begin(), nodes.end());
}

void DragArea::SetTargets(const std::vector<Node*>& nodes)
{
    // The order matters: where targets overlap, FinishNodeDrag reports the earliest one in this
    // list.
    m_targets.assign(nodes.begin(), nodes.end());
}

std::vector<Node*> DragArea::GetDragged() const
{
    std::vector<Node*> nodes;
    for (const Dragged& d : m_dragged)
        nodes.push_back(d.node.get());
    return nodes;
}

void DragArea::Accept(ControlVisitor& visitor)
{
    visitor.Visit(*this);
}

void DragArea::OnDragStart(input::TouchEvent& event)
{
    if (!IsEnabled())
        return;
    // Reset forgets the touch without a drop or a cancel, so nodes of an earlier drag may still be
    // listed; they are reported before new ones are picked.
    if (!m_dragged.empty())
        FinishNodeDrag();
    std::vector<Node*> collected;
    for (const auto& candidate : m_candidates)
        if (Node* node = candidate.get();
            node && node->is_visible() && Contains(node->get_global_bounds(), event.position))
            collected.push_back(node);
    // This is where the threshold was crossed, not where the touch began. Measuring from here
    // keeps relative nodes from jumping by the threshold distance on the first move.
    m_dragStart = event.position;
    if (m_pickOne && !collected.empty()) {
        // The strict comparison below keeps the earlier candidate when two have the same Z.
        Node* lowest = collected.front();
        for (Node* node : collected)
            if (node->get_global_z() < lowest->get_global_z())
                lowest = node;
        m_dragged.push_back({lowest, lowest->get_global_position()});
    } else {
        for (Node* node : collected)
            m_dragged.push_back({node, node->get_global_position()});
    }
    // Signals go out only once the list is complete, so GetDragged shows the whole pick to a
    // listener. Each gets a pointer to the stored start and may change it, which shifts a relative
    // drag. The size is read again on each pass because a listener may end the drag and empty the
    // list.
    for (std::size_t i = 0; i < m_dragged.size(); ++i)
        if (Node* node = m_dragged[i].node.get())
            pickSignal.Emit(node, &m_dragged[i].start);
    DragAndDrop::OnDragStart(event);
}

void DragArea::OnDrag(input::TouchEvent& event)
{
    bool moved = false;
    for (std::size_t i = 0; i < m_dragged.size(); ++i) {
        Node* node = m_dragged[i].node.get();
        if (!node)
            continue;
        // The offset grows with the node's scale: factors (0, 50) at scale (2, 2) give (0, 100).
        Vec2 extra(0.0f, 0.0f);
        if (m_factors.x != 0.0f || m_factors.y != 0.0f) {
            const Vec2 scale = node->get_global_scale();
            extra = Vec2(m_factors.x * scale.x, m_factors.y * scale.y);
        }
        // A relative drag adds the finger's whole travel to the start, so rounding does not build
        // up over the moves. From start (200, 100), with the drag begun at (50, 50) and the finger
        // at (60, 45), the node goes to (210, 95). Otherwise the node goes to the finger itself.
        Vec2 p = m_relative ? m_dragged[i].start + (event.position - m_dragStart) : event.position;
        node->set_global_position(p + extra);
        // Listeners get the position without the offset, in a local copy; changing it does not
        // move the node.
        nodeMovedSignal.Emit(node, &p);
        moved = true;
    }
    if (moved && !m_keepSharing)
        event.abort = input::ABORT_UNDER;
    DragAndDrop::OnDrag(event);
}

void DragArea::OnDrop(input::TouchEvent& event)
{
    // The nodes' drop signals come before the control's own dropSignal.
    FinishNodeDrag();
    DragAndDrop::OnDrop(event);
}

void DragArea::OnDragCancel(int)
{
    // A cancelled drag reports its nodes like a drop, where they now are; they are not put back,
    // and dropSignal is not emitted.
    FinishNodeDrag();
}

void DragArea::FinishNodeDrag()
{
    // Listeners may start another drag; the list is taken first.
    std::vector<Dragged> dragged;
    dragged.swap(m_dragged);
    for (const Dragged& d : dragged) {
        Node* node = d.node.get();
        if (!node)
            continue;
        // The node's own position decides the target, not the finger's, so the offset from the
        // factors counts.
        const Vec2 position = node->get_global_position();
        Node* on = nullptr;
        for (const auto& target : m_targets)
            if (Node* t = target.get(); t && Contains(t->get_global_bounds(), position)) {
                on = t;
                break;
            }
        if (on)
            dropOnTargetSignal.Emit(node, on);
        else
            dropNowhereSignal.Emit(node);
    }
}

} // namespace game::controls
