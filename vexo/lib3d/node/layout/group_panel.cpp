/*
 * Stacks the children of a group on one shared rectangle. Arrange gives every child layout
 * properties and then hands each Layoutable one the group's size; GetDesiredSize reports the
 * smallest size that holds all their wishes.
 */
#include "vexo/lib3d/node/layout/group_panel.h"

#include <algorithm>
#include <vector>

#include "vexo/lib3d/node/layout/properties.h"
#include "vexo/lib3d/node/node_visitor.h"

namespace vexo::lib3d::node::layout {

GroupPanel::GroupPanel(const Atom& name, Node* parent) : Layouter(name, parent)
{
    m_type_name = class_type_name();
}

GroupPanel::GroupPanel(const GroupPanel& source) : WowPointable(), xml::Object(), Layouter(source)
{
    m_type_name = class_type_name();
}

const Atom& GroupPanel::class_type_name()
{
    static const Atom name("GroupPanel");
    return name;
}

Node* GroupPanel::clone() const
{
    return new GroupPanel(*this);
}

void GroupPanel::accept(NodeVisitor& visitor)
{
    visitor.visit(*this);
}

void GroupPanel::Arrange()
{
    const std::vector<Node*> children = get_children();
    // A leaf fitted through FitLeaf ignores its rectangle when it has no properties, so they must
    // exist before placing starts.
    for (Node* child : children)
        ensure_child_properties(*child);
    // Read once, before any child is placed: a group without an assigned size may answer with the
    // union of its children, which placing them can change.
    const math::Rect<float> bounds = GetBounds();
    for (Node* child : children)
        if (Layoutable* layoutable = AsLayoutable(*child))
            PlaceChild(*child, layoutable, math::Rect<float>(0, 0, bounds.width, bounds.height));
}

std::unique_ptr<Properties> GroupPanel::CreateChildProperties(Node&)
{
    return std::make_unique<Properties>();
}

math::Vector2<float> GroupPanel::GetDesiredSize()
{
    // Each axis is maximised on its own: 100 x 20 and 40 x 60 give (100, 60). Without Layoutable
    // children the result stays (0, 0).
    math::Vector2<float> size(0, 0);
    for (Node* child : get_children())
        if (auto* layoutable = AsLayoutable(*child)) {
            const math::Vector2<float> desired = layoutable->GetDesiredSize();
            size.x = std::max(size.x, desired.x);
            size.y = std::max(size.y, desired.y);
        }
    return size;
}

} // namespace vexo::lib3d::node::layout
