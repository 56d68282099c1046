/*
 * Insets one child by four margins, given either as lengths or as fractions of a size. Attributes
 * fill the margins and the relation during loading, and the end of the element checks the child
 * count. Arrange shrinks the rectangle from GetAvailableBounds and hands it to the child through
 * PlaceChild; GetDesiredSize goes the other way and grows the child's desired size, so both have
 * to read Relation alike.
 */
#include "vexo/lib3d/node/layout/margins.h"

#include "vexo/lib3d/node/layout/panel.h"
#include "vexo/lib3d/node/layout/properties.h"
#include "vexo/lib3d/node/node_visitor.h"

namespace vexo::lib3d::node::layout {

Margins::Margins(const Atom& name, Node* parent) : Layouter(name, parent)
{
    m_type_name = class_type_name();
}

// The parameters come in scene file order (left, bottom, right, top), which is not the order of
// the fields.
Margins::Margins(Node* parent, float left_, float bottom_, float right_, float top_, int relation)
    : Layouter(Atom(), parent), left(left_), right(right_), top(top_), bottom(bottom_), Relation(relation)
{
    m_type_name = class_type_name();
}

// WowPointable and xml::Object are virtual bases, so the most derived class constructs them; here
// they start fresh and are not copied from the source.
Margins::Margins(const Margins& source)
    : WowPointable(),
      xml::Object(),
      Layouter(source),
      left(source.left),
      right(source.right),
      top(source.top),
      bottom(source.bottom),
      Relation(source.Relation)
{
    m_type_name = class_type_name();
}

const Atom& Margins::class_type_name()
{
    static const Atom name("Margins");
    return name;
}

Node* Margins::clone() const
{
    return new Margins(*this);
}

void Margins::accept(NodeVisitor& visitor)
{
    visitor.visit(*this);
}

bool Margins::OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Margins") {
        // The rectangle only carries the four numbers: 1, 2, 3, 4 become left 1, bottom 2, right
        // 3, top 4. Text that does not parse leaves the fields as they were.
        math::Rect<float> margins;
        if (!parse_margins(value, margins))
            return false;
        left = margins.x;
        bottom = margins.y;
        right = margins.width;
        top = margins.height;
        return true;
    }
    if (name == "Relation")
        return parse_relation(value, Relation);
    return Layouter::OnAttribute(provider, name, value);
}

bool Margins::OnEndNode(xml::Provider& provider)
{
    if (get_children().size() != 1)
        return false;
    return Layouter::OnEndNode(provider);
}

void Margins::Arrange()
{
    if (get_children().empty())
        return;
    Node& child = *get_children().front();
    Layoutable* layoutable = AsLayoutable(child);
    if (!layoutable)
        return;
    const math::Rect<float> avail = GetAvailableBounds();
    // Margins as lengths: an available 200 by 100 with all four at 10 gives the child (10, 10,
    // 180, 80).
    if (Relation == RelationNone) {
        PlaceChild(child, layoutable,
                   math::Rect<float>(left, bottom, avail.width - left - right, avail.height - bottom - top));
        return;
    }
    // d scales left and right, e scales top and bottom. With Vertical in 200 by 100, a left of 0.1
    // insets by 10, not 20, because all four are measured against the height.
    const float d = Relation == RelationVertical ? avail.height : avail.width;
    const float e = Relation == RelationHorizontal ? avail.width : avail.height;
    PlaceChild(child, layoutable,
               math::Rect<float>(avail.x + left * d, avail.y + bottom * e, avail.width - left * d - right * d,
                                 avail.height - top * e - bottom * e));
}

std::unique_ptr<Properties> Margins::CreateChildProperties(Node&)
{
    return std::make_unique<Properties>();
}

math::Vector2<float> Margins::GetDesiredSize()
{
    math::Vector2<float> desired(0, 0);
    if (!get_children().empty())
        if (auto* layoutable = AsLayoutable(*get_children().front()))
            desired = layoutable->GetDesiredSize();
    if (Relation == RelationNone)
        return math::Vector2<float>(left + desired.x + right, bottom + desired.y + top);
    // The outer size is not known here, so fractions are taken of the child's own desired size: a
    // width of 100 with left and right at 0.1 under Both asks for 120.
    const float d = Relation == RelationVertical ? desired.y : desired.x;
    const float e = Relation == RelationHorizontal ? desired.x : desired.y;
    return math::Vector2<float>(left * d + desired.x + right * d, top * e + desired.y + bottom * e);
}

} // namespace vexo::lib3d::node::layout
