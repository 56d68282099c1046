/*
 * Runs a smooth 2D curve through control points and lets callers move along it by parameter or by
 * arc length. Appending a point sets the tangents near the end, measures the segments they shape,
 * fits each a cubic from length to parameter, and renews the running length sums.
 * parameter_at_length picks a segment from those sums and applies its cubic; evaluate turns the
 * resulting parameter into a position. The whole part of a parameter is the segment index, the
 * fraction the place within it.
 */
#include "vexo/math/hermite_curve.h"

#include <algorithm>
#include <cmath>

namespace vexo::math {

namespace {

// Chords summed per segment, and so (length, parameter) pairs per fit.
constexpr int kMeasureSteps = 100;

float Length(const Vector2<float>& v)
{
    // Squaring in double keeps large float components from overflowing before the root.
    return static_cast<float>(std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y));
}

// The direction kept when it has no length, else scaled to the length.
Vector2<float> Rescaled(const Vector2<float>& direction, float length)
{
    const float own = Length(direction);
    if (own == 0.0f)
        return direction;
    return direction * (length / own);
}

// The Hermite basis: h00 + h01 = 1 at the ends.
double H01(double x)
{
    return (3.0 - 2.0 * x) * x * x;
}
double H10(double x)
{
    return ((x - 2.0) * x + 1.0) * x;
}
double H11(double x)
{
    return (x - 1.0) * x * x;
}

} // namespace

// The new point's tension, continuity and bias are stored but have no effect while it is the last
// point, whose tangent is the plain chord. They shape the curve once the next point makes it an
// interior one.
void HermiteCurve::add_point(const Vector2<float>& position, float tension, float continuity, float bias)
{
    m_controls.push_back(Control{position, {}, {}});
    m_segments.push_back(Segment{});
    m_shapes.push_back(Shape{tension, continuity, bias});
    const std::size_t count = m_controls.size();
    if (count == 2) {
        const Vector2<float> chord = m_controls[1].position - m_controls[0].position;
        m_controls[0].outgoing = chord;
        m_controls[1].incoming = chord;
    } else if (count >= 3) {
        update_tangents(count - 1, tension, continuity, bias);
        const Shape& shape = m_shapes[count - 2];
        // The former last point now has a neighbour on both sides, so its tangents are computed
        // again with its own stored shape. This must come before measuring, which reads them.
        update_tangents(count - 2, shape.tension, shape.continuity, shape.bias);
    }
    if (count >= 2)
        measure(count - 2);
    // That point's incoming tangent changed too, so the segment ending there needs a new length.
    // With 5 points, segments 2 and 3 are measured and the sums resume from m_ends[1].
    if (count >= 3)
        measure(count - 3);
    // Running sums from the first segment measured again.
    const std::size_t first = count >= 3 ? count - 3 : 0;
    m_ends.resize(count);
    float end = first == 0 ? 0.0f : m_ends[first - 1];
    for (std::size_t k = first; k < count; ++k) {
        end += m_segments[k].length;
        m_ends[k] = end;
    }
    m_length = end; // the sum of all lengths, in order
}

void HermiteCurve::update_tangents(std::size_t index, float t, float c, float b)
{
    const std::size_t count = m_controls.size();
    Control& point = m_controls[index];
    if (index == 0) {
        point.outgoing = m_controls[1].position - point.position;
        return;
    }
    if (index == count - 1) {
        point.incoming = point.position - m_controls[index - 1].position;
        return;
    }
    const Vector2<float> d1 = point.position - m_controls[index - 1].position;
    const Vector2<float> d2 = m_controls[index + 1].position - point.position;
    // With all three shape values 0 every weight is 1/2, so both tangents follow the average of
    // the two chords. For d1 = (2, 0) and d2 = (0, 4) that is (1, 2), scaled to length 4 outgoing
    // and 2 incoming. Tension 1 makes both tangents zero.
    const float outgoing1 = (1 - t) * (1 + c) * (1 + b) / 2, outgoing2 = (1 - t) * (1 - c) * (1 - b) / 2;
    const float incoming1 = (1 - t) * (1 - c) * (1 + b) / 2, incoming2 = (1 - t) * (1 + c) * (1 - b) / 2;
    point.outgoing = Rescaled(d1 * outgoing1 + d2 * outgoing2, Length(d2));
    point.incoming = Rescaled(d1 * incoming1 + d2 * incoming2, Length(d1));
}

Vector2<float> HermiteCurve::segment_point(std::size_t k, float x) const
{
    const Control& a = m_controls[k];
    const Control& b = m_controls[k + 1];
    const float x2 = x * x, x3 = x2 * x;
    return a.position * (2 * x3 - 3 * x2 + 1) + b.position * (3 * x2 - 2 * x3) + a.outgoing * (x3 - 2 * x2 + x) +
           b.incoming * (x3 - x2);
}

void HermiteCurve::measure(std::size_t k)
{
    float cumulative[kMeasureSteps + 1];
    cumulative[0] = 0.0f;
    Vector2<float> previous = m_controls[k].position;
    for (int j = 1; j <= kMeasureSteps; ++j) {
        const Vector2<float> point = segment_point(k, static_cast<float>(j) / kMeasureSteps);
        cumulative[j] = cumulative[j - 1] + Length(point - previous);
        previous = point;
    }
    Segment& segment = m_segments[k];
    segment.length = cumulative[kMeasureSteps];
    // The map from normalised length s to parameter x is the Hermite cubic
    // h01(s) + m0 h10(s) + m1 h11(s) (0 at 0, 1 at 1); m0 and m1 fitted by
    // least squares to the measured pairs. Slopes 1 (the map linear in
    // length) when the segment has no length or the fit has no solution.
    segment.start_slope = 1.0f;
    segment.end_slope = 1.0f;
    if (!(segment.length > 0.0f) || !std::isfinite(segment.length))
        return;
    double a = 0, b = 0, c = 0, p = 0, q = 0;
    for (int j = 1; j <= kMeasureSteps; ++j) {
        const double s = cumulative[j] / static_cast<double>(segment.length);
        const double x = static_cast<double>(j) / kMeasureSteps;
        // The h01 part is fixed, so the fit only has to explain the remainder r with the two slope
        // terms.
        const double u = H10(s), v = H11(s), r = x - H01(s);
        a += u * u;
        b += u * v;
        c += v * v;
        p += u * r;
        q += v * r;
    }
    const double determinant = a * c - b * b;
    // The threshold is relative to a * c, and the negated form also turns away NaN; the slopes of
    // 1 set above then stay.
    if (!(std::fabs(determinant) > 1e-12 * (a * c)))
        return;
    const double m0 = (p * c - b * q) / determinant;
    const double m1 = (a * q - b * p) / determinant;
    if (std::isfinite(m0) && std::isfinite(m1)) {
        segment.start_slope = static_cast<float>(m0);
        segment.end_slope = static_cast<float>(m1);
    }
}

void HermiteCurve::clear()
{
    m_controls.clear();
    m_segments.clear();
    m_shapes.clear();
    m_ends.clear();
}

Vector2<float> HermiteCurve::evaluate(float u) const
{
    const std::size_t count = m_controls.size();
    if (count == 0)
        return Vector2<float>();
    const float last = static_cast<float>(count - 1);
    if (u >= last)
        return m_controls.back().position;
    // NaN fails both comparisons and ends up here, so it never reaches the conversion to an index.
    if (!(u > 0.0f))
        return m_controls.front().position;
    // Both tangents equal the chord here, so the cubic would reduce to this same straight line.
    if (count == 2)
        return m_controls[0].position + (m_controls[1].position - m_controls[0].position) * u;
    const float k = std::floor(u);
    const float x = u - k;
    const std::size_t index = static_cast<std::size_t>(k);
    // A whole parameter returns the stored control position itself, free of rounding.
    if (x == 0.0f)
        return m_controls[index].position;
    return segment_point(index, x);
}

float HermiteCurve::parameter_at_length(float s) const
{
    const std::size_t count = m_controls.size();
    if (count == 0)
        return 0.0f;
    const float last = static_cast<float>(count - 1);
    if (s >= m_length)
        return last;
    if (!(s > 0.0f))
        return 0.0f;
    // The first segment whose end lies at or beyond s.
    const auto found = std::lower_bound(m_ends.begin(), m_ends.end() - 1, s);
    // The search leaves out the last entry, which belongs to the last point and starts no segment;
    // finding nothing yields that index, caught below.
    const std::size_t k = static_cast<std::size_t>(found - m_ends.begin());
    if (k + 1 >= count)
        return last;
    const Segment& segment = m_segments[k];
    if (!(segment.length > 0.0f))
        return static_cast<float>(k);
    const float start = k == 0 ? 0.0f : m_ends[k - 1];
    // With segments of length 3 and 4, s = 5 falls in segment 1 at d = (5 - 3) / 4 = 0.5. Slopes
    // of 1 then give 1 + 0.5 + 0.125 - 0.125 = 1.5.
    const double d = (s - start) / segment.length;
    return static_cast<float>(static_cast<double>(k) + H01(d) + H10(d) * segment.start_slope +
                              H11(d) * segment.end_slope);
}

} // namespace vexo::math
