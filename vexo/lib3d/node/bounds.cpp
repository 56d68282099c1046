/*
 * Computes a node's bounds from its children. GetBounds sets a re-entry flag and leaves the work
 * to union_of_visible_children, which maps each visible child's box into this node's space and
 * merges them. Nothing is cached, so the children are asked again on every outer call.
 */
#include "vexo/lib3d/node/bounds.h"

#include <algorithm>

#include "vexo/lib3d/node/node_visitor.h"

namespace vexo::lib3d::node {

Bounds::Bounds(const Atom& name, Node* parent) : Node(name, parent) {}

// The flag m_answering_bounds is not copied: a copy made while the source is answering starts with
// it false.
Bounds::Bounds(const Bounds& source) : WowPointable(), xml::Object(), Node(source) {}

const Atom& Bounds::class_type_name()
{
    static const Atom name("Bounds");
    return name;
}

Node* Bounds::clone() const
{
    return new Bounds(*this);
}

void Bounds::accept(NodeVisitor& visitor)
{
    visitor.visit(*this);
}

math::Rect<float> Bounds::GetBounds()
{
    if (m_answering_bounds)
        return math::Rect<float>(0, 0, 0, 0);
    m_answering_bounds = true;
    try {
        const math::Rect<float> bounds = union_of_visible_children();
        m_answering_bounds = false;
        return bounds;
    } catch (...) {
        // Without this reset, one throwing child would leave the node answering an empty rectangle
        // from then on.
        m_answering_bounds = false;
        throw;
    }
}

math::Rect<float> Bounds::union_of_visible_children()
{
    bool any = false;
    float left = 0, bottom = 0, right = 0, top = 0;
    for (Node* child : get_children()) {
        if (!child->Visibility.Get()) // the child's own flag, not its effective visibility
            continue;
        const math::Rect<float> box = math::TransformRect2D(child->GetBounds(), child->get_local_transform());
        // The first box seeds the edges. Merging it into the zeros would pull in the origin: a
        // lone box (5, 5, 2, 2) would give (0, 0, 7, 7).
        if (!any) {
            left = box.x;
            bottom = box.y;
            right = box.x + box.width;
            top = box.y + box.height;
            any = true;
            continue;
        }
        left = std::min(left, box.x);
        bottom = std::min(bottom, box.y);
        right = std::max(right, box.x + box.width);
        top = std::max(top, box.y + box.height);
    }
    if (!any)
        return math::Rect<float>(0, 0, 0, 0);
    return math::Rect<float>(left, bottom, right - left, top - bottom);
}

} // namespace vexo::lib3d::node
