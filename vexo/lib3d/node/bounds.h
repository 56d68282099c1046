#pragma once
// The node whose bounds are those of its visible children: the base of every
// layouter and of the game's content nodes, and what scene files make for
// the elements "Bounds" and "Node". It reports the type name "Node".
#include "vexo/lib3d/node/node.h"

namespace vexo::lib3d::node {

class Bounds : public Node {
public:
    Bounds(const Atom& name, Node* parent);
    Bounds(const Bounds& source);

    // The registry name of the class: "Bounds".
    static const Atom& class_type_name();

    Node* clone() const override;
    void accept(NodeVisitor& visitor) override;
    // The union of the bounds of the children whose own Visibility is true,
    // each mapped by the child's local transform; (0, 0, 0, 0) without one.
    math::Rect<float> GetBounds() override;
};

} // namespace vexo::lib3d::node
