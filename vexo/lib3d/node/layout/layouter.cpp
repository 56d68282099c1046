/*
 * Supplies what concrete layouters share: the bounds they answer with, the properties their
 * children carry, and the top-down pass that arranges a tree. A size assigned by SetBounds or
 * set_assigned_size takes precedence over the parent's bounds and the union of the children.
 * Update runs Arrange on a layouter and then descends, so a parent sizes its children before they
 * arrange their own. The free functions place and measure nodes whether or not they are
 * Layoutable.
 */
#include "vexo/lib3d/node/layout/layouter.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/layout/properties.h"

namespace vexo::lib3d::node::layout {

namespace {

// Sets a flag for the lifetime of the object and restores its old value,
// also when an exception passes.
class FlagScope {
public:
    FlagScope(bool& flag, bool value) : m_flag(flag), m_old(flag) { m_flag = value; }
    ~FlagScope() { m_flag = m_old; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

// The classes met that answered a cast with null. A failed dynamic_cast
// walks the whole class tree of a node (many bases, names compared as
// text), and a layout pass asks it of every node.
template <class T>
T* CastUnlessKnownNot(Node& node)
{
    // Each T has its own list. The answer depends only on the node's dynamic class, so one failed
    // cast settles it for every later node of that class.
    static std::vector<const std::type_info*> without;
    const std::type_info* type = &typeid(node);
    for (const std::type_info* known : without)
        if (known == type)
            return nullptr;
    T* cast = dynamic_cast<T*>(&node);
    if (!cast)
        without.push_back(type);
    return cast;
}

bool Finite(const math::Rect<float>& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

} // namespace

Layouter::Layouter(const Atom& name, Node* parent) : Bounds(name, parent) {}

// The assigned size is copied too, so a copy of an arranged layouter answers GetBounds with that
// size before it is arranged itself.
Layouter::Layouter(const Layouter& source)
    : WowPointable(),
      xml::Object(),
      Bounds(source),
      Layoutable(source),
      FixedBounds(source.FixedBounds),
      m_width(source.m_width),
      m_height(source.m_height)
{}

math::Rect<float> Layouter::GetBounds()
{
    // The sign of m_width alone tells whether a size was assigned; a negative one means the bounds
    // must be worked out.
    if (m_width >= 0.0f)
        return math::Rect<float>(0, 0, m_width, m_height);
    if (m_answering_bounds)
        return math::Rect<float>(0, 0, 0, 0); // asked again through a parent or child: no end otherwise
    // The union asks the children, and a child with FixedBounds asks this node again; the flag
    // ends that circle, and the scope clears it even when the throw below passes.
    FlagScope answering(m_answering_bounds, true);
    if (!FixedBounds)
        return union_of_visible_children();
    Node* parent = get_parent();
    if (!parent)
        throw Gluck("vexo::lib3d::node::layout::Layouter::GetBounds", "Parent of layouter is null");
    return parent->GetBounds();
}

// Forces FixedBounds for one call, so an unassigned layouter reports its parent's room instead of
// its children's extent. An assigned size still wins, and without either a parent or a size
// GetBounds throws.
math::Rect<float> Layouter::GetAvailableBounds()
{
    FlagScope fixed(FixedBounds, true);
    return GetBounds();
}

// The corner goes into Position and only the size is stored, which is why GetBounds answers an
// assigned size at (0, 0). Nothing is arranged here; that is left to Update or UpdateLayouts.
void Layouter::SetBounds(const math::Rect<float>& rect)
{
    const math::Vector2<float> corner(rect.x, rect.y);
    if (!(Position.Get() == corner))
        Position.Set(corner);
    m_width = rect.width;
    m_height = rect.height;
}

// Leaves Position alone. A negative x withdraws the assigned size, and GetBounds works the bounds
// out again.
void Layouter::set_assigned_size(const math::Vector2<float>& size)
{
    m_width = size.x;
    m_height = size.y;
}

void Layouter::Update(bool arrange_self)
{
    if (arrange_self)
        Arrange();
    UpdateLayouts(*this);
}

bool Layouter::on_child_attribute(Node* child, const std::string& name, const std::string& value)
{
    return ensure_child_properties(*child).SetAttribute(name, value);
}

bool Layouter::OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "FixedBounds")
        return converter::ParseBool(value, FixedBounds);
    return Bounds::OnAttribute(provider, name, value);
}

// Existing properties are kept whatever their type. New ones come from the virtual
// CreateChildProperties, so the concrete layouter decides which attributes its children
// understand.
Properties& Layouter::ensure_child_properties(Node& child)
{
    if (!child.get_layout_properties())
        child.set_layout_properties(CreateChildProperties(child));
    return *child.get_layout_properties();
}

Layouter* AsLayouter(Node& node)
{
    return CastUnlessKnownNot<Layouter>(node);
}

Layoutable* AsLayoutable(Node& node)
{
    return CastUnlessKnownNot<Layoutable>(node);
}

void PlaceChild(Node& child, const math::Rect<float>& rect)
{
    PlaceChild(child, AsLayoutable(child), rect);
}

void PlaceChild(Node& child, Layoutable* layoutable, const math::Rect<float>& rect)
{
    // A rectangle with an infinite or NaN part leaves the child exactly where it was.
    if (!Finite(rect))
        return;
    if (layoutable) {
        layoutable->SetBounds(rect);
        return;
    }
    // A node that is not Layoutable takes only the corner; the rectangle's size is ignored.
    const math::Vector2<float> corner(rect.x, rect.y);
    if (!(child.Position.Get() == corner))
        child.Position.Set(corner);
}

void UpdateLayouts(Node& node)
{
    // By index: an arrangement may add or remove nodes.
    const std::vector<Node*>& children = node.get_children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        Node& child = *children[i];
        if (Layouter* layouter = AsLayouter(child))
            layouter->Arrange();
        // Arrange may have changed the list, so the slot is checked again by address; the descent
        // is skipped if this child no longer sits there.
        if (i < children.size() && children[i] == &child)
            UpdateLayouts(child);
    }
}

math::Vector2<float> MeasureChild(Node& node)
{
    return MeasureChild(node, AsLayoutable(node));
}

math::Vector2<float> MeasureChild(Node& node, Layoutable* layoutable)
{
    if (layoutable)
        return layoutable->GetDesiredSize();
    // Grows the node's own box by the transformed box of each direct child: own (0, 0, 10, 10) and
    // a child at (-5, 2, 10, 20) span -5 to 10 and 0 to 22, giving (15, 22). The node's own
    // transform is not applied.
    const math::Rect<float> own = node.GetBounds();
    float left = own.x, bottom = own.y, right = own.x + own.width, top = own.y + own.height;
    for (Node* child : node.get_children()) {
        const math::Rect<float> box = math::TransformRect2D(child->GetBounds(), child->get_local_transform());
        left = std::min(left, box.x);
        bottom = std::min(bottom, box.y);
        right = std::max(right, box.x + box.width);
        top = std::max(top, box.y + box.height);
    }
    return math::Vector2<float>(right - left, top - bottom);
}

} // namespace vexo::lib3d::node::layout
