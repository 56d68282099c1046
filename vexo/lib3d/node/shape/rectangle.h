#pragma once
// Rectangle: a filled rectangle (Thickness 0 or less: two triangles) or its
// outline (four strips inside the Size rectangle: bottom, top, left, right;
// eight triangles), drawn without an index buffer.
//
// Properties: "AnchorPoint" (2-vector, default 0.5 0.5: the point of the
// rectangle at the node's origin, as a fraction of Size) and "Size"
// (2-vector, default 0 0). Local bounds (-AnchorPoint.x x Size.x,
// -AnchorPoint.y x Size.y, Size.x, Size.y).
//
// Layout: SetBounds makes the local bounds exactly the rectangle given
// (Size and AnchorPoint change, Position does not); a zero width or height
// keeps that AnchorPoint component. GetDesiredSize is Size.
//
// Node tests: the other node's bounds corners are mapped into this
// rectangle's local space (its world transform, then the full inverse of
// this one's): overlaps_node when a corner lies strictly inside,
// contains_node when all lie inside or on the edge. A rectangle whose world
// transform has no inverse overlaps and contains nothing.
#include "vexo/lib3d/node/layout/layoutable.h"
#include "vexo/lib3d/node/shape/shape.h"

namespace vexo::lib3d::node::shape {

class Rectangle : public Shape, public layout::Layoutable {
public:
    Rectangle(const Rectangle& source);
    Rectangle(const Atom& name, Node* parent);

    // The registry and type name: "Rectangle".
    static const Atom& class_type_name();

    properties::DependencyProperty<Vector2> AnchorPoint;
    properties::DependencyProperty<Vector2> Size;

    Node* clone() const override;
    math::Rect<float> GetBounds() override;
    void rebuild_geometry(hard::Hardware* hardware) override;
    bool overlaps_node(Node& node) override;
    bool contains_node(Node& node) override;
    // 6 filled, 24 outlined.
    int vertex_count() override;
    // 2 filled, 8 outlined.
    int primitive_count() override;

    void SetBounds(const math::Rect<float>& rect) override;
    math::Vector2<float> GetDesiredSize() override;

    // "AnchorPoint", "Size" (each removed at its default), then the shape's.
    void save_attributes(xml::Writer& writer) override;

protected:
    properties::AbstractDependencyProperty* find_class_property(const Atom& name) const override;

private:
    void connect();
    // The other node's bounds corners in this rectangle's local space; false
    // when this world transform has no inverse.
    bool corners_in_local_space(Node& node, Vector2 (&corners)[4]);
};

} // namespace vexo::lib3d::node::shape
