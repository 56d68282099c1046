#pragma once
// Ellipse: centred on the node's origin, filled (Thickness 0 or less: a fan
// of SegmentsCount triangles around the centre) or outlined (a ring of
// 2 x SegmentsCount triangles from half a Thickness inside the edge to half
// a Thickness outside it), drawn with an index buffer per hardware.
//
// Properties: "SegmentsCount" (unsigned, default 25), "Size" (2-vector,
// default 0 0) and "Radius" (computed: (Size.x + Size.y) / 4; setting r
// makes Size (2r, 2r); never saved). Local bounds (-Size.x / 2, -Size.y / 2,
// Size.x, Size.y). Layout: SetBounds sets Size only (the ellipse stays
// centred); GetDesiredSize is Size.
//
// An ellipse whose vertices would pass the reach of 16-bit indices (more
// than 65536) builds and draws nothing.
#include "vexo/lib3d/node/layout/layoutable.h"
#include "vexo/lib3d/node/shape/indexed_shape.h"

namespace vexo::lib3d::node::shape {

class Ellipse : public IndexedShape, public layout::Layoutable {
public:
    Ellipse(const Ellipse& source);
    Ellipse(const Atom& name, Node* parent);
    ~Ellipse() override;

    // The registry and type name: "Ellipse".
    static const Atom& class_type_name();

    properties::DependencyProperty<unsigned> SegmentsCount;
    properties::DependencyProperty<Vector2> Size;
    properties::VirtualDependencyPropertyByValue<float> Radius;

    float get_radius() const;
    void set_radius(float radius);

    Node* clone() const override;
    math::Rect<float> GetBounds() override;
    void rebuild_geometry(hard::Hardware* hardware) override;
    // False.
    bool overlaps_node(Node& node) override;
    // False.
    bool contains_node(Node& node) override;
    // N + 1 filled, 2N outlined (0 beyond 65536).
    int vertex_count() override;
    // N filled, 2N outlined (0 when the vertices are beyond 65536).
    int primitive_count() override;

    void SetBounds(const math::Rect<float>& rect) override;
    math::Vector2<float> GetDesiredSize() override;

    // "SegmentsCount", "Size" (each removed at its default), then the shape's.
    void save_attributes(xml::Writer& writer) override;

protected:
    properties::AbstractDependencyProperty* find_class_property(const Atom& name) const override;

private:
    void construct();
    // The vertex count of the current settings, in 64 bits.
    long long wanted_vertices() const;
};

} // namespace vexo::lib3d::node::shape
