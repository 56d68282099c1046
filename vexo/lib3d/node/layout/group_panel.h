#pragma once
// GroupPanel: every Layoutable child gets the whole rectangle of the group's
// own bounds, at its origin, and fills it by its FillMode and Alignment;
// other children stay where they are.
//
// Scene files: element "GroupPanel", no attributes of its own; children take
// "GroupPanel.FillMode" and "GroupPanel.Alignment".
#include "vexo/lib3d/node/layout/layouter.h"

namespace vexo::lib3d::node::layout {

class GroupPanel : public Layouter {
public:
    GroupPanel(const Atom& name, Node* parent);
    GroupPanel(const GroupPanel& source);

    // The registry and type name: "GroupPanel".
    static const Atom& class_type_name();

    Node* clone() const override;
    void accept(NodeVisitor& visitor) override;

    // (0, 0, w, h) to every Layoutable child, with w and h the size of the
    // group's GetBounds (not its available bounds).
    void Arrange() override;
    // Plain Properties.
    std::unique_ptr<Properties> CreateChildProperties(Node& child) override;
    // The largest desired width and height among the Layoutable children.
    math::Vector2<float> GetDesiredSize() override;
};

} // namespace vexo::lib3d::node::layout
