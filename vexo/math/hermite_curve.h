#pragma once
// A two-dimensional cubic Hermite curve through control points, with
// Kochanek-Bartels tangents (tension, continuity, bias per point), measured
// by length so that it can be sampled evenly along its length.
//
// Control point k sits at parameter u = k. Each segment (k, k + 1) is the
// Hermite cubic between the two points with the outgoing tangent of k and
// the incoming tangent of k + 1. Segment lengths are sums of 100 chords;
// within a segment the parameter is mapped from the normalised length by a
// Hermite cubic from 0 to 1 whose end slopes come from a least-squares fit
// of the measured (length, parameter) pairs.
//
// Tangents and lengths are updated as points are added (at most two
// segments are measured again), never when the curve is sampled; a length
// is found among the segments by bisection.
#include <vector>

#include "vexo/math/vector.h"

namespace vexo::math {

class HermiteCurve {
public:
    struct Control {
        Vector2<float> position;
        Vector2<float> incoming; // tangent arriving at the point
        Vector2<float> outgoing; // tangent leaving the point
    };
    // One per control point; the last point's record stays zero.
    struct Segment {
        float length = 0.0f;      // from this control point to the next
        float start_slope = 0.0f; // d parameter / d normalised length at 0
        float end_slope = 0.0f;   // and at 1
    };

    // Appends a control point and updates the tangents of the last two
    // points, the lengths of the last two segments and the total length.
    void add_point(const Vector2<float>& position, float tension, float continuity, float bias);
    // Empties the curve; the total length keeps its old value until the next
    // add_point.
    void clear();

    // The point at parameter u: the first control point for u of 0 or less
    // (NaN included), the last for u at or beyond the last point's index;
    // between two points with K = 2 the straight line, else the segment's
    // Hermite form. (0, 0) for an empty curve.
    Vector2<float> evaluate(float u) const;
    // The parameter at length s from the start: the last point's index for s
    // at or beyond the total length, 0 for s of 0 or less.
    float parameter_at_length(float s) const;

    float get_length() const { return m_length; }
    std::size_t size() const { return m_controls.size(); }
    const std::vector<Control>& get_controls() const { return m_controls; }
    const std::vector<Segment>& get_segments() const { return m_segments; }

private:
    void update_tangents(std::size_t index, float tension, float continuity, float bias);
    void measure(std::size_t segment);
    Vector2<float> segment_point(std::size_t segment, float x) const;

    std::vector<Control> m_controls;
    std::vector<Segment> m_segments;
    // The shape parameters each point was added with.
    struct Shape {
        float tension, continuity, bias;
    };
    std::vector<Shape> m_shapes;
    // Per segment record: the length from the start to its end (the running
    // sum of the lengths in order), so that a length is found by bisection.
    std::vector<float> m_ends;
    float m_length = 0.0f;
};

} // namespace vexo::math
