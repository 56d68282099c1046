#pragma once
// Void: an empty rectangle that draws nothing. Layouts size and place it
// like any other layoutable node, so it keeps room free in panels and grids.
//
// Its width, height and anchor (the point of the rectangle, as a fraction of
// its size, at the node's origin) are plain members, not properties:
// animations cannot reach them. Scene files make it as "Void" and set them
// through "Width", "Height" (numbers), "Dimensions" (width height) and
// "Anchor" (two numbers).
//
// Bounds (-anchor.x x width, -anchor.y x height, width, height).
// Layout: GetDesiredSize is (width, height); SetBounds takes the
// rectangle's size and sets Position to its corner plus the anchor's share
// of its size, every time (also when unchanged). Fill mode and alignment
// of the child's layout settings are not used.
//
// Saving removes "Width" and "Height", writes "Dimensions" and "Anchor"
// each only when one of its numbers is not 0 (else removes it), then the
// node's attributes.
#include "vexo/lib3d/node/layout/layoutable.h"
#include "vexo/lib3d/node/node.h"

namespace vexo::lib3d::node {

class Void : public Node, public layout::Layoutable {
public:
    Void(const Atom& name, Node* parent);
    // Copies the node part, width, height and anchor.
    Void(const Void& source);

    // The registry and type name: "Void".
    static const Atom& class_type_name();

    Node* clone() const override;
    void accept(NodeVisitor& visitor) override;
    math::Rect<float> GetBounds() override;

    void SetBounds(const math::Rect<float>& rect) override;
    math::Vector2<float> GetDesiredSize() override;

    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;
    void save_attributes(xml::Writer& writer) override;

    float get_width() const { return m_width; }
    float get_height() const { return m_height; }
    void set_size(float width, float height)
    {
        m_width = width;
        m_height = height;
    }
    const Vector2& get_anchor() const { return m_anchor; }
    void set_anchor(const Vector2& anchor) { m_anchor = anchor; }

private:
    float m_width = 0.0f;
    float m_height = 0.0f;
    Vector2 m_anchor{0.0f, 0.0f};
};

} // namespace vexo::lib3d::node
