#pragma once
// Margins: one child inset by four margins. With Relation None the margins
// are lengths and the child gets (left, bottom, width - left - right,
// height - bottom - top), the corner of the rectangle not added; otherwise
// they are fractions: with Both, left and right of the width and top and
// bottom of the height; with Horizontal all four of the width; with Vertical
// all four of the height (the corner added).
//
// Only the first child counts, and only when it is Layoutable. Margins give
// their child no layout properties of their own: a sprite or text child
// without an attached attribute ignores the rectangle.
//
// Scene files: element "Margins" with exactly one child (else the load
// fails), attributes "Margins" (left, bottom, right, top; or one number for
// all four) and "Relation" ("None", "Both", "Horizontal", "Vertical").
#include "vexo/lib3d/node/layout/layouter.h"

namespace vexo::lib3d::node::layout {

class Margins : public Layouter {
public:
    Margins(const Atom& name, Node* parent);
    // For code: an unnamed node under parent.
    Margins(Node* parent, float left, float bottom, float right, float top, int relation);
    Margins(const Margins& source);

    // The registry and type name: "Margins".
    static const Atom& class_type_name();

    Node* clone() const override;
    void accept(NodeVisitor& visitor) override;
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;
    // Fails (false) unless the node has exactly one child; then the node's
    // end of element.
    bool OnEndNode(xml::Provider& provider) override;

    void Arrange() override;
    // Plain Properties (made only by attached attributes).
    std::unique_ptr<Properties> CreateChildProperties(Node& child) override;
    // The first child's desired size with the margins around it.
    math::Vector2<float> GetDesiredSize() override;

    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    // A Relation value (panel.h).
    int Relation = 0;
};

} // namespace vexo::lib3d::node::layout
