#pragma once
// Spline: a polyline band through SegmentsCount samples of a smooth curve
// (vexo::math::HermiteCurve) whose control points are the node's points;
// the control points themselves are not drawn. With UniformSegments the
// samples are spread evenly along the curve's length, otherwise evenly in
// its parameter (control point k at k).
//
// Scene files: element "Spline", attributes "SegmentsCount" (an integer,
// default 100) and "UniformSegments" (the engine's bool words, default
// false); a text that does not convert fails the load. Neither is reachable
// by name otherwise, and neither is saved.
//
// Geometry counts, with n control points and N = SegmentsCount: 2 n N
// vertices and 2 n N - 2 triangles, of which the band takes the first 2 N
// vertices and 2 N - 2 triangles; the other triangles are degenerate (all
// their indices 0). A SegmentsCount outside 2 .. 32768, or counts beyond
// kMaxSplineVertices, build and draw nothing.
#include "vexo/lib3d/node/shape/polyline.h"
#include "vexo/math/hermite_curve.h"

namespace vexo::lib3d::node::shape {

// The most vertices a spline's counts may ask for (2 n N); beyond it the
// spline draws nothing rather than lock hundreds of megabytes.
inline constexpr long long kMaxSplineVertices = 1LL << 22;

class Spline : public Polyline {
public:
    // The polyline part, SegmentsCount and UniformSegments; no points.
    Spline(const Spline& source);
    Spline(const Atom& name, Node* parent);

    // The registry and type name: "Spline".
    static const Atom& class_type_name();

    properties::DependencyProperty<int> SegmentsCount;
    properties::DependencyProperty<bool> UniformSegments;

    // The points, and the curve rebuilt from them.
    void set_points(const std::vector<Vector2>& points) override;
    void add_point(const Vector2& point) override;
    void clear_points() override;
    const math::HermiteCurve& get_curve() const { return m_curve; }

    Node* clone() const override;
    void accept(NodeVisitor& visitor) override;
    // "SegmentsCount", "UniformSegments", else the shape's attributes.
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;
    void rebuild_geometry(hard::Hardware* hardware) override;
    int vertex_count() override;
    int primitive_count() override;

    // The SegmentsCount samples the band is built through.
    std::vector<Vector2> sample() const;

private:
    void connect();
    // 2 n N in 64 bits; 0 when nothing can be built.
    long long wanted_vertices() const;

    math::HermiteCurve m_curve;
};

} // namespace vexo::lib3d::node::shape
