/*
 * Places children at a stored fraction of the available size, and scales the initial bounds of
 * filling children by the ratio of that size to DefaultSize. The fraction is taken once, when
 * CreateChildProperties reads the child's Position; later arrangements reuse it instead of the
 * Position they wrote, so repeated passes do not drift. DefaultSize therefore has to be set before
 * a child first gets its properties. The two parse functions also serve Margins nodes.
 */
#include "vexo/lib3d/node/layout/panel.h"

#include <cmath>

#include "vexo/converter.h"
#include "vexo/lib3d/node/node_visitor.h"

namespace vexo::lib3d::node::layout {

bool parse_relation(const std::string& text, int& value)
{
    // The index is the stored value, so the names must stay in the order of the Relation enum:
    // "Horizontal" gives 2.
    static const char* const kNames[] = {"None", "Both", "Horizontal", "Vertical"};
    for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
        if (text == kNames[i]) {
            value = i;
            return true;
        }
    return false;
}

bool parse_margins(const std::string& text, math::Rect<float>& margins)
{
    math::Rect<float> four;
    if (converter::ParseRect(text, four)) {
        margins = four;
        return true;
    }
    float all = 0.0f;
    if (!converter::ParseFloat(text, all))
        return false;
    margins = math::Rect<float>(all, all, all, all);
    return true;
}

std::unique_ptr<Properties> PanelProperties::Clone() const
{
    // RelativePosition is kept, so the copied child goes to the same fraction of its panel; only
    // the captured bounds are dropped, since they were measured on the source's child.
    auto copy = std::make_unique<PanelProperties>(*this);
    copy->forget_initial_bounds();
    return copy;
}

Panel::Panel(const Atom& name, Node* parent) : Layouter(name, parent)
{
    m_type_name = class_type_name();
}

Panel::Panel(const Panel& source) : WowPointable(), xml::Object(), Layouter(source), DefaultSize(source.DefaultSize)
{
    m_type_name = class_type_name();
}

const Atom& Panel::class_type_name()
{
    static const Atom name("Panel");
    return name;
}

Node* Panel::clone() const
{
    return new Panel(*this);
}

void Panel::accept(NodeVisitor& visitor)
{
    visitor.visit(*this);
}

bool Panel::OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "DefaultSize") {
        math::Vector2<float> size;
        if (!converter::ParseVector2(value, size))
            return false;
        DefaultSize = size;
        return true;
    }
    if (name == "Margins")
        return parse_margins(value, Margins);
    if (name == "MarginRelation")
        return parse_relation(value, MarginRelation);
    return Layouter::OnAttribute(provider, name, value);
}

bool Panel::OnEndNode(xml::Provider& provider)
{
    // Written as a negated test so that a NaN component fails too. A panel without children passes
    // with no DefaultSize.
    if (!get_children().empty() && !(DefaultSize.x > 0.0f && DefaultSize.y > 0.0f))
        return false;
    return Layouter::OnEndNode(provider);
}

void Panel::Arrange()
{
    if (!(DefaultSize.x > 0.0f && DefaultSize.y > 0.0f))
        return; // no design size to scale against
    const math::Rect<float> avail = GetAvailableBounds();
    // Scale from design size to actual size, per axis: a 200 by 100 design in 400 by 100 gives kx
    // 2 and ky 1.
    const float kx = avail.width / DefaultSize.x;
    const float ky = avail.height / DefaultSize.y;
    const std::vector<Node*>& children = get_children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        Node& child = *children[i];
        // Has to come before any placing: for a child without properties this reads its Position
        // as the design position, which the code below overwrites.
        Properties& properties = ensure_child_properties(child);
        Layoutable* layoutable = AsLayoutable(child);
        if (layoutable && properties.FillMode != ScaleFixed) {
            // The first call captures the bounds before PlaceChild changes the child; captured
            // later, they would describe the fitted box and the scale would be applied twice.
            const math::Rect<float> ib = properties.GetInitialBounds(child);
            // With kx 2 and ky 1, initial bounds (10, 10, 50, 20) become (20, 10, 100, 20).
            PlaceChild(child, layoutable, math::Rect<float>(ib.x * kx, ib.y * ky, ib.width * kx, ib.height * ky));
            continue;
        }
        // Properties of another kind carry no relative position: such a child
        // stays where it is.
        if (auto* panel = dynamic_cast<PanelProperties*>(&properties)) {
            const math::Vector2<float> relative = panel->RelativePosition;
            const math::Vector2<float> position(relative.x * avail.width, relative.y * avail.height);
            // An infinite or NaN product leaves the child where it is, and an equal position is
            // not written again.
            if (std::isfinite(position.x) && std::isfinite(position.y) && !(child.Position.Get() == position))
                child.Position.Set(position);
        }
    }
}

std::unique_ptr<Properties> Panel::CreateChildProperties(Node& child)
{
    // A Position of 50 in a DefaultSize of 200 is stored as 0.25, which Arrange turns into 100
    // when 400 is available. The tests below also keep a zero size from being a divisor.
    const math::Vector2<float> position = child.Position.Get();
    return std::make_unique<PanelProperties>(
        math::Vector2<float>(DefaultSize.x > 0.0f ? position.x / DefaultSize.x : 0.0f,
                             DefaultSize.y > 0.0f ? position.y / DefaultSize.y : 0.0f));
}

math::Vector2<float> Panel::GetDesiredSize()
{
    // A panel asks for no room by content, so a stack that sizes it by content gives it length 0.
    return math::Vector2<float>(0, 0);
}

} // namespace vexo::lib3d::node::layout
