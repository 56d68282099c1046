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
    // Asked again while it is being answered (a layouter child asking its
    // parent, layout/layouter.h), it answers (0, 0, 0, 0) at once, so that
    // bounds that depend on each other are computed once, not without end.
    math::Rect<float> GetBounds() override;

protected:
    // The union rule itself, without the guard.
    math::Rect<float> union_of_visible_children();

    // Set while this node answers GetBounds.
    bool m_answering_bounds = false;
};

} // namespace vexo::lib3d::node
