/*
 * Samples a smooth curve through the node's points and hands the samples to Polyline's band
 * builder. The points live twice, in Polyline's list and as control points in m_curve, and the
 * three point methods keep both in step: the counts are taken from the list, the samples from the
 * curve. The counts grow with points times samples although the band fills just a part of them, so
 * their limits are checked in wanted_vertices before anything is built.
 */
#include "vexo/lib3d/node/shape/spline.h"

#include "vexo/converter.h"
#include "vexo/lib3d/node/node_visitor.h"

namespace vexo::lib3d::node::shape {

// Polyline's copy takes no points, so m_curve starts empty as well and the two lists agree.
Spline::Spline(const Spline& source)
    : WowPointable(),
      xml::Object(),
      Polyline(source),
      SegmentsCount(source.SegmentsCount),
      UniformSegments(source.UniformSegments)
{
    m_type_name = class_type_name();
    connect();
}

Spline::Spline(const Atom& name, Node* parent) : Polyline(name, parent), SegmentsCount(100), UniformSegments(false)
{
    m_type_name = class_type_name();
    connect();
}

void Spline::connect()
{
    SegmentsCount.ConnectPlain(static_cast<Renderable*>(this), &Renderable::invalidate_geometry);
    UniformSegments.ConnectPlain(static_cast<Renderable*>(this), &Renderable::invalidate_geometry);
}

const Atom& Spline::class_type_name()
{
    static const Atom name("Spline");
    return name;
}

void Spline::set_points(const std::vector<Vector2>& points)
{
    Polyline::set_points(points);
    m_curve.clear();
    for (const Vector2& point : points)
        m_curve.add_point(point, 0, 0, 0);
}

void Spline::add_point(const Vector2& point)
{
    Polyline::add_point(point);
    m_curve.add_point(point, 0, 0, 0);
    invalidate_geometry();
}

void Spline::clear_points()
{
    Polyline::clear_points();
    m_curve.clear();
    invalidate_geometry();
}

Node* Spline::clone() const
{
    return new Spline(*this);
}

void Spline::accept(NodeVisitor& visitor)
{
    visitor.visit(*this);
}

bool Spline::OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "SegmentsCount") {
        int count = 0;
        if (!converter::ParseInt(value, count))
            return false;
        SegmentsCount.Set(count);
        return true;
    }
    if (name == "UniformSegments") {
        bool uniform = false;
        if (!converter::ParseBool(value, uniform))
            return false;
        UniformSegments.Set(uniform);
        return true;
    }
    return Polyline::OnAttribute(provider, name, value);
}

long long Spline::wanted_vertices() const
{
    // Widened before the multiplication, so the product cannot overflow an int. 4 points at 100
    // segments want 800 vertices, of which the band uses 200; 64 points at 32768 segments land
    // exactly on the limit, and one point more gives 0.
    const long long segments = SegmentsCount.Get();
    if (segments < 2 || segments > kMaxBandPoints)
        return 0;
    const long long vertices = 2 * static_cast<long long>(get_points().size()) * segments;
    return vertices > kMaxSplineVertices ? 0 : vertices;
}

int Spline::vertex_count()
{
    // The narrowing loses nothing, as the value is at most kMaxSplineVertices.
    return static_cast<int>(wanted_vertices());
}

int Spline::primitive_count()
{
    const long long vertices = wanted_vertices();
    // Without points there are no vertices, and the guard returns 0 instead of -2.
    return vertices < 2 ? 0 : static_cast<int>(vertices - 2);
}

std::vector<math::Vector2<float>> Spline::sample() const
{
    std::vector<Vector2> samples;
    const int n = SegmentsCount.Get();
    if (m_curve.size() == 0 || n < 2 || n > kMaxBandPoints)
        return samples;
    samples.reserve(static_cast<std::size_t>(n));
    // At least 1 after the check above, so the divisions below are defined and the last sample
    // falls on the end of the curve.
    const float last = static_cast<float>(n - 1);
    if (UniformSegments.Get()) {
        const float length = m_curve.get_length();
        // A length of 30 with 4 samples asks for the lengths 0, 10, 20 and 30.
        for (int i = 0; i < n; ++i)
            samples.push_back(m_curve.evaluate(m_curve.parameter_at_length(static_cast<float>(i) * length / last)));
    } else {
        // 3 control points with 5 samples give the parameters 0, 0.5, 1, 1.5 and 2. A single point
        // gives a span of 0, so the samples all fall on it.
        const float span = static_cast<float>(m_curve.size() - 1);
        for (int i = 0; i < n; ++i)
            samples.push_back(m_curve.evaluate(span * static_cast<float>(i) / last));
    }
    return samples;
}

void Spline::rebuild_geometry(hard::Hardware* hardware)
{
    if (m_curve.size() == 0 || wanted_vertices() == 0)
        return;
    build_band(hardware, sample(), vertex_count(), primitive_count());
}

} // namespace vexo::lib3d::node::shape
