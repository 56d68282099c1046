#pragma once
// Polyline: a band of width |Thickness| along an open path of points, one
// triangle pair per segment, mitred at the joints (no length limit: a sharp
// turn puts the joint vertices far out along the bisector; where two
// segments are parallel, reverse or one has no length, the joint takes the
// incoming segment's offsets). ThicknessAnchor places the band across the
// path: 0 wholly on the left of the direction of travel, 1 on the right,
// 0.5 (the default) centred.
//
// The points are set by code only (no text form, not saved). The type name
// is "Polyline", but scene files cannot make one.
//
// Vertices 2i and 2i + 1 belong to point i (left and right side); 16-bit
// indices, so a path of more than 32768 points builds and draws nothing.
// Bounds: the box around the points widened on every side by the band's
// reach from them (|Thickness| x the larger of |ThicknessAnchor| and
// |1 - ThicknessAnchor|); with no points, Position as a rectangle of no
// size.
#include <vector>

#include "vexo/lib3d/node/shape/indexed_shape.h"

namespace vexo::lib3d::node::shape {

class Polyline : public IndexedShape {
public:
    // The shape part and ThicknessAnchor; no points.
    Polyline(const Polyline& source);
    Polyline(const Atom& name, Node* parent);
    ~Polyline() override;

    // The type name: "Polyline".
    static const Atom& class_type_name();

    properties::DependencyProperty<float> ThicknessAnchor;

    virtual void set_points(const std::vector<Vector2>& points);
    virtual void add_point(const Vector2& point);
    virtual void clear_points();
    const std::vector<Vector2>& get_points() const { return m_points; }

    Node* clone() const override;
    math::Rect<float> GetBounds() override;
    void rebuild_geometry(hard::Hardware* hardware) override;
    // False.
    bool overlaps_node(Node& node) override;
    // True.
    bool contains_node(Node& node) override;
    // 2n (0 beyond 32768 points).
    int vertex_count() override;
    // 2n - 2, at least 0 (0 beyond 32768 points).
    int primitive_count() override;

protected:
    properties::AbstractDependencyProperty* find_class_property(const Atom& name) const override;
    // Builds the band through the points into this hardware's buffers,
    // locking vertices and 3 x triangles indices (all indices 0 first); the
    // band fills the first 2 x points.size() vertices. Nothing without
    // either buffer, with fewer than 2 points or more than 32768.
    void build_band(hard::Hardware* hardware, const std::vector<Vector2>& points, int vertices, int triangles);
    // How far the band reaches from its points.
    float band_reach() const;

private:
    void construct();

    std::vector<Vector2> m_points;
};

} // namespace vexo::lib3d::node::shape
