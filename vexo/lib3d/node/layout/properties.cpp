/*
 * Reads a child's fill settings from attribute text and keeps the rectangle that its fills are
 * measured against. That rectangle is captured on first request and then reused, while Clone drops
 * it from the copy.
 */
#include "vexo/lib3d/node/layout/properties.h"

#include "vexo/converter.h"
#include "vexo/lib3d/node/node.h"

namespace vexo::lib3d::node::layout {

bool parse_fill_mode(const std::string& text, int& value)
{
    // The index is the stored value, so the names must stay in the order of the FillMode enum.
    static const char* const kNames[] = {"ScaleFixed", "ScaleToFill", "ScaleAspectFit", "ScaleAspectFill",
                                         "ShrinkAspectFit"};
    for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
        if (text == kNames[i]) {
            value = i;
            return true;
        }
    return false;
}

bool Properties::SetAttribute(const std::string& name, const std::string& value)
{
    if (name == "FillMode")
        return parse_fill_mode(value, FillMode);
    if (name == "Alignment") {
        math::Vector2<float> alignment;
        if (!converter::ParseVector2(value, alignment))
            return false;
        Alignment = alignment;
        return true;
    }
    return false;
}

std::unique_ptr<Properties> Properties::Clone() const
{
    auto copy = std::make_unique<Properties>(*this);
    copy->forget_initial_bounds();
    return copy;
}

math::Rect<float> Properties::GetInitialBounds(Node& child)
{
    // The negated test treats a NaN width as not captured too. A child whose bounds have no width
    // is measured again on each call until they have one.
    if (!(m_initial_bounds.width > 0.0f))
        m_initial_bounds = math::TransformRect2D(child.GetBounds(), child.get_local_transform());
    return m_initial_bounds;
}

} // namespace vexo::lib3d::node::layout
