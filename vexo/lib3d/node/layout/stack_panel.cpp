/*
 * Lays children out one after another along Direction, each given the full available extent of the
 * other axis. Children with a Weight of 0 or more share what is left once content-sized children
 * and gaps are taken off, so Arrange measures first, then computes the gaps, and only then places.
 * The weights live in each child's StackProperties, filled from attached attributes.
 * GetDesiredSize adds up measured lengths with the same gap rule, so that an outer layouter can
 * reserve room.
 */
#include "vexo/lib3d/node/layout/stack_panel.h"

#include <algorithm>
#include <vector>

#include "vexo/converter.h"
#include "vexo/lib3d/node/node_visitor.h"

namespace vexo::lib3d::node::layout {

namespace {

// A child whose properties are of another kind (given by code or another
// layouter) has no Weight: it is sized by content.
float WeightOf(Node& child)
{
    // The cast passes a null pointer through as null, so a child with no properties also counts as
    // sized by content.
    auto* properties = dynamic_cast<StackProperties*>(child.get_layout_properties());
    return properties ? properties->Weight : -1.0f;
}

} // namespace

bool StackProperties::SetAttribute(const std::string& name, const std::string& value)
{
    if (name == "Weight")
        return converter::ParseFloat(value, Weight);
    if (name == "AutoSize") {
        // AutoSize is another way to write Weight: true stores -1 (by content), false stores 1.
        // Both attributes set the same field, so the later one wins: Weight 3 followed by AutoSize
        // false leaves 1.
        bool automatic = false;
        if (!converter::ParseBool(value, automatic))
            return false;
        Weight = automatic ? -1.0f : 1.0f;
        return true;
    }
    if (name == "UseSize")
        return converter::ParseBool(value, UseSize);
    return Properties::SetAttribute(name, value);
}

std::unique_ptr<Properties> StackProperties::Clone() const
{
    auto copy = std::make_unique<StackProperties>(*this);
    copy->forget_initial_bounds();
    return copy;
}

StackPanel::StackPanel(const Atom& name, Node* parent, int direction) : Layouter(name, parent), Direction(direction)
{
    m_type_name = class_type_name();
}

StackPanel::StackPanel(const StackPanel& source)
    : WowPointable(), xml::Object(), Layouter(source), Direction(source.Direction), Spacing(source.Spacing)
{
    m_type_name = class_type_name();
}

const Atom& StackPanel::class_type_name()
{
    static const Atom name("StackPanel");
    return name;
}

Node* StackPanel::clone() const
{
    return new StackPanel(*this);
}

void StackPanel::accept(NodeVisitor& visitor)
{
    visitor.visit(*this);
}

bool StackPanel::OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Direction") {
        if (value == "Horizontal")
            Direction = Horizontal;
        else if (value == "Vertical")
            Direction = Vertical;
        else
            return false;
        return true;
    }
    if (name == "Spacing")
        return converter::ParseFloat(value, Spacing);
    return Layouter::OnAttribute(provider, name, value);
}

// Spacing is a factor of the neighbours' sizes, not a length. With Spacing 0.1, sizes 40 and 60
// are 5 apart (a tenth of their average). If only one size is positive, it alone counts: -1 (a
// weighted child) beside 40 gives 4. Two weighted or empty neighbours touch.
float StackPanel::gap(float a, float b) const
{
    if (a > 0.0f && b > 0.0f)
        return (a + b) * Spacing * 0.5f;
    if (a > 0.0f)
        return Spacing * a;
    if (b > 0.0f)
        return Spacing * b;
    return 0.0f;
}

void StackPanel::Arrange()
{
    // A copy of the list, so that the indexes of the arrays below stay matched to the children
    // whatever the calls in between do to the node's own list.
    const std::vector<Node*> children = get_children();
    // This return also keeps children.size() - 1 below from wrapping around to a huge count.
    if (children.empty())
        return;
    const math::Rect<float> avail = GetAvailableBounds();
    const bool vertical = Direction == Vertical;
    float remaining = vertical ? avail.height : avail.width;
    float weights = 0.0f;
    // Per child: its Layoutable part, its weight, and its content size (-1
    // for weighted children).
    std::vector<Layoutable*> parts(children.size());
    std::vector<float> childWeights(children.size());
    std::vector<float> sizes(children.size(), -1.0f);
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Comes before WeightOf, which reads the properties made here.
        ensure_child_properties(*children[i]);
        parts[i] = AsLayoutable(*children[i]);
        childWeights[i] = WeightOf(*children[i]);
        if (childWeights[i] >= 0.0f) {
            weights += childWeights[i];
            continue;
        }
        const math::Vector2<float> measured = MeasureChild(*children[i], parts[i]);
        const float size = vertical ? measured.y : measured.x;
        sizes[i] = size > 0.0f ? size : 0.0f; // nothing of size: 0, never a share of the room
        remaining -= sizes[i];
    }
    // gaps[i]: between child i and child i + 1.
    std::vector<float> gaps(children.size() - 1);
    for (std::size_t i = 0; i + 1 < children.size(); ++i) {
        // Weighted children still hold -1 here, so a gap depends on content sizes alone. It has to
        // come off the room before the weights divide it.
        gaps[i] = gap(sizes[i], sizes[i + 1]);
        remaining -= gaps[i];
    }
    float offset = 0.0f;
    for (std::size_t k = 0; k < children.size(); ++k) {
        // The bottom edge is the low end of y and offset grows upward, so a vertical stack is
        // placed from the last child to the first, which puts the first child on top.
        const std::size_t i = vertical ? children.size() - 1 - k : k;
        Node& child = *children[i];
        float size = sizes[i];
        // A weighted child takes its share of the room: in a width of 200 with Spacing 0 and one
        // content child of 50, weights 1 and 2 get 50 and 100 of the remaining 150. When the
        // weights add up to 0, these children get length 0 and nothing is divided by zero.
        if (size < 0.0f)
            size = weights > 0.0f ? childWeights[i] / weights * remaining : 0.0f;
        if (vertical)
            PlaceChild(child, parts[i], math::Rect<float>(avail.x, avail.y + offset, avail.width, size));
        else
            PlaceChild(child, parts[i], math::Rect<float>(avail.x + offset, avail.y, size, avail.height));
        offset += size;
        // The gap after a child depends on the direction walked. Three children in a vertical
        // stack go 2, 1, 0 and use gaps[1], then gaps[0]; in a horizontal one they go 0, 1, 2 and
        // use gaps[0], then gaps[1].
        if (vertical && i > 0)
            offset += gaps[i - 1];
        else if (!vertical && i + 1 < children.size())
            offset += gaps[i];
    }
}

std::unique_ptr<Properties> StackPanel::CreateChildProperties(Node&)
{
    return std::make_unique<StackProperties>();
}

math::Vector2<float> StackPanel::GetDesiredSize()
{
    const std::vector<Node*> children = get_children();
    if (children.empty())
        return math::Vector2<float>(0, 0);
    const bool vertical = Direction == Vertical;
    float main = 0.0f, cross = 0.0f, used = 0.0f;
    bool anyUsed = false;
    std::vector<float> sizes(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        Properties& properties = ensure_child_properties(*children[i]);
        // Weighted children are measured by content as well, since there is no room to share yet;
        // their gaps therefore follow their measured sizes.
        const math::Vector2<float> measured = MeasureChild(*children[i]);
        sizes[i] = vertical ? measured.y : measured.x;
        main += sizes[i];
        cross = std::max(cross, vertical ? measured.x : measured.y);
        auto* stack = dynamic_cast<StackProperties*>(&properties);
        if (stack && stack->UseSize) {
            used = anyUsed ? std::max(used, sizes[i]) : sizes[i];
            anyUsed = true;
        }
    }
    for (std::size_t i = 0; i + 1 < children.size(); ++i)
        main += gap(sizes[i], sizes[i + 1]);
    if (anyUsed && used > 0.0f)
        cross = used;
    // Lengths add up and the largest extent across wins: a horizontal stack of 40 by 10 and 60 by
    // 30 with Spacing 0 and no UseSize asks for (100, 30).
    return vertical ? math::Vector2<float>(cross, main) : math::Vector2<float>(main, cross);
}

} // namespace vexo::lib3d::node::layout
