#pragma once
// Line: a band of width |Thickness| centred on the segment from
// StartPosition to FinishPosition, with square ends at the end points; two
// triangles, six vertices, no index buffer.
//
// Properties: "StartPosition" (2-vector, default 0 0) and "FinishPosition"
// (2-vector, default 1 0). Local bounds: the box around the end points
// widened by half the Thickness on every side, so that a horizontal or
// vertical line has an area and is drawn.
#include "vexo/lib3d/node/shape/shape.h"

namespace vexo::lib3d::node::shape {

class Line : public Shape {
public:
    Line(const Line& source);
    Line(const Atom& name, Node* parent);

    // The registry and type name: "Line".
    static const Atom& class_type_name();

    properties::DependencyProperty<Vector2> StartPosition;
    properties::DependencyProperty<Vector2> FinishPosition;

    Node* clone() const override;
    math::Rect<float> GetBounds() override;
    void rebuild_geometry(hard::Hardware* hardware) override;
    // False.
    bool overlaps_node(Node& node) override;
    // True.
    bool contains_node(Node& node) override;
    int vertex_count() override { return 6; }
    int primitive_count() override { return 2; }

    // "StartPosition", "FinishPosition" (each removed at its default), then
    // the shape's.
    void save_attributes(xml::Writer& writer) override;

protected:
    properties::AbstractDependencyProperty* find_class_property(const Atom& name) const override;

private:
    void connect();
};

} // namespace vexo::lib3d::node::shape
