/*
 * Keeps an invisible rectangle that layouts can measure and place and that scene files can load
 * and save. Size and anchor are the only state of its own; the place is the node's Position, which
 * SetBounds derives from them.
 */
#include "vexo/lib3d/node/void.h"

#include "vexo/converter.h"
#include "vexo/lib3d/node/node_visitor.h"

namespace vexo::lib3d::node {

Void::Void(const Atom& name, Node* parent) : Node(name, parent)
{
    m_type_name = class_type_name();
}

Void::Void(const Void& source)
    : WowPointable(),
      xml::Object(),
      Node(source),
      Layoutable(source),
      m_width(source.m_width),
      m_height(source.m_height),
      m_anchor(source.m_anchor)
{
    m_type_name = class_type_name();
}

const Atom& Void::class_type_name()
{
    static const Atom name("Void");
    return name;
}

Node* Void::clone() const
{
    return new Void(*this);
}

void Void::accept(NodeVisitor& visitor)
{
    visitor.visit(*this);
}

// In the node's own space: 100 by 50 with anchor (0.5, 0.5) gives (-50, -25, 100, 50).
math::Rect<float> Void::GetBounds()
{
    return math::Rect<float>(-m_anchor.x * m_width, -m_anchor.y * m_height, m_width, m_height);
}

void Void::SetBounds(const math::Rect<float>& rect)
{
    m_width = rect.width;
    m_height = rect.height;
    // Puts the anchor point, not the corner, at Position: the rectangle (10, 20, 100, 50) with
    // anchor (0.5, 0.5) gives (60, 45).
    Position.Set(Vector2(rect.x + m_anchor.x * rect.width, rect.y + m_anchor.y * rect.height));
}

math::Vector2<float> Void::GetDesiredSize()
{
    return math::Vector2<float>(m_width, m_height);
}

bool Void::OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Width")
        return converter::ParseFloat(value, m_width);
    if (name == "Height")
        return converter::ParseFloat(value, m_height);
    if (name == "Dimensions") {
        // Parsed into a local first, so a refused value leaves the old size untouched.
        Vector2 size;
        if (!converter::ParseVector2(value, size))
            return false;
        m_width = size.x;
        m_height = size.y;
        return true;
    }
    if (name == "Anchor") {
        Vector2 anchor;
        if (!converter::ParseVector2(value, anchor))
            return false;
        m_anchor = anchor;
        return true;
    }
    return Node::OnAttribute(provider, name, value);
}

void Void::save_attributes(xml::Writer& writer)
{
    // "Dimensions" carries both numbers, so single ones left in the writer would state the size
    // twice.
    writer.RemoveAttribute("Width");
    writer.RemoveAttribute("Height");
    // One number is enough: a size of 0 by 40 is still written.
    if (m_width != 0.0f || m_height != 0.0f)
        writer.SetAttribute("Dimensions", converter::ToString(Vector2(m_width, m_height)));
    else
        writer.RemoveAttribute("Dimensions");
    if (m_anchor.x != 0.0f || m_anchor.y != 0.0f)
        writer.SetAttribute("Anchor", converter::ToString(m_anchor));
    else
        writer.RemoveAttribute("Anchor");
    Node::save_attributes(writer);
}

} // namespace vexo::lib3d::node
