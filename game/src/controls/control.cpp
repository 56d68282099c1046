// Node-bound controls: the node's lifetime, the hit test and event entries.
#include "game/src/controls/control.h"

#include <cmath>

#include "vexo/lib3d/node/node.h"
#include "vexo/math/rect.h"

namespace game::controls {

using vexo::lib3d::node::Node;

// With a null node nothing is connected, so the node-destroyed signal does not fire for such a
// control.
Control::Control(const vexo::Atom& name, Node* node)
    : ControlBase(name), m_events(*this), m_node(node), m_nodeDestroyed(node == nullptr)
{
    if (node)
        m_nodeConnection = node->destroyed.Connect([this] { OnNodeDestroyed(); });
}

Control::~Control() = default;

Node* Control::GetNode() const
{
    return m_nodeDestroyed ? nullptr : m_node.get();
}

bool Control::IsVisible() const
{
    Node* node = GetNode();
    return node && node->is_visible();
}

void Control::AddEvent(const std::string& name)
{
    m_events.SetEvent(name, EventInfo{name, false, false});
}

bool Control::HitTest(const vexo::math::Vector2<float>& point)
{
    Node* node = GetNode();
    if (!node || !node->is_visible())
        return false;
    vexo::math::Rect<float> r = node->get_global_bounds();
    // Each side is widened separately about its centre. With x 100, width 20 and a minimum of 60,
    // x becomes 100 + 10 - 30 = 80, so the area spans 80 to 140 and keeps its centre at 110. The
    // old width and height are needed for this, so they are overwritten last.
    const float w = m_minSize.x > r.width ? m_minSize.x : r.width;
    const float h = m_minSize.y > r.height ? m_minSize.y : r.height;
    r.x = r.x + r.width * 0.5f - w * 0.5f;
    r.y = r.y + r.height * 0.5f - h * 0.5f;
    r.width = w;
    r.height = h;
    // Clipping comes after the growth, so the minimum size cannot extend the hit area past a
    // clipping ancestor.
    for (Node* ancestor = node->get_parent(); ancestor; ancestor = ancestor->get_parent())
        r = ancestor->clip_rect(r);
    return std::abs(r.x + r.width / 2 - point.x) < r.width / 2 && std::abs(r.y + r.height / 2 - point.y) < r.height / 2;
}

void Control::TouchCancel(int) {}

void Control::OnNodeDestroyed()
{
    if (m_nodeDestroyed)
        return;
    // Set before the signal is emitted, so its slots already get null from GetNode.
    m_nodeDestroyed = true;
    m_nodeConnection.Disconnect();
    m_nodeDestroyedSignal.Emit();
}

} // namespace game::controls
