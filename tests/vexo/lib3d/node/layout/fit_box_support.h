#pragma once
// A leaf node for the layout tests: a box of BoxSize whose point Anchor (as
// fractions of the box) sits at the node's origin, fitted into its
// rectangle by the sprite rule of the fill-mode helper, as sprites will be.
// Scene files make it as "FitBox" while a node::Creator<FitBox> lives.
#include "vexo/lib3d/node/layout/layoutable.h"
#include "vexo/lib3d/node/node.h"

namespace layout_test {

class FitBox : public vexo::lib3d::node::Node, public vexo::lib3d::node::layout::Layoutable {
public:
    FitBox(const vexo::Atom& name, vexo::lib3d::node::Node* parent);
    FitBox(const FitBox& source);

    static const vexo::Atom& class_type_name();

    vexo::properties::DependencyProperty<Vector2> BoxSize;
    vexo::properties::DependencyProperty<Vector2> Anchor;

    Node* clone() const override;
    // (-Anchor.x x w, -Anchor.y x h, w, h).
    vexo::math::Rect<float> GetBounds() override;
    void SetBounds(const vexo::math::Rect<float>& rect) override;
    // BoxSize times Scale.
    Vector2 GetDesiredSize() override;

protected:
    vexo::properties::AbstractDependencyProperty* find_class_property(const vexo::Atom& name) const override;
};

} // namespace layout_test
