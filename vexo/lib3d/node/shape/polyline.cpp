/*
 * Turns a list of points into one continuous band of triangles, mitred at its joints. The points
 * are not a property, so the methods that change them invalidate the geometry themselves;
 * rebuild_geometry then hands the points and both counts to build_band. There each point yields
 * two vertices, left then right of the direction of travel, and each segment two triangles between
 * neighbouring pairs. ThicknessAnchor splits the thickness between the two sides, and band_reach
 * takes the same split into account for the bounds.
 */
#include "vexo/lib3d/node/shape/polyline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "vexo/lib3d/hard/hardware.h"

namespace vexo::lib3d::node::shape {

namespace {

const Atom& ThicknessAnchorName()
{
    static const Atom name("ThicknessAnchor");
    return name;
}

using Vector2 = math::Vector2<float>;

// The unit normal of the segment from a to b, pointing to the right of the
// direction of travel; (0, 0) for a segment without length.
Vector2 Normal(const Vector2& a, const Vector2& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    if (length == 0.0f)
        return Vector2(b.y - a.y, a.x - b.x);
    return Vector2((b.y - a.y) / length, (a.x - b.x) / length);
}

// One side of a joint: the segments (a, b) and (b, c) moved by their
// offsets, as infinite lines.
struct Side {
    Side(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& offsetIn, const Vector2& offsetOut)
        : q1(a + offsetIn),
          q2(c + offsetOut),
          d1((b + offsetIn) - q1),
          d2(q2 - (b + offsetOut)),
          denominator(d2.x * d1.y - d2.y * d1.x)
    {}
    // Where the two lines cross (denominator not 0).
    Vector2 crossing() const
    {
        // Solves for the point of the first line that also lies on the second; t = 1 would be b
        // moved by offsetIn. For a (0, 0), b (10, 0), c (10, 10) and offsets (0, 1) and (-1, 0),
        // q1 is (0, 1), q2 is (9, 10), the denominator is -100 and t is 0.9, which gives (9, 1).
        const float t = ((q2.y - q1.y) * d2.x - (q2.x - q1.x) * d2.y) / denominator;
        return q1 + d1 * t;
    }

    // Members are initialised in this order: d1 needs q1, d2 needs q2, and denominator needs both
    // directions, so it has to stay last.
    Vector2 q1, q2, d1, d2;
    float denominator;
};

} // namespace

Polyline::Polyline(const Polyline& source)
    : WowPointable(), xml::Object(), IndexedShape(source), ThicknessAnchor(source.ThicknessAnchor)
{
    construct();
}

Polyline::Polyline(const Atom& name, Node* parent) : IndexedShape(name, parent), ThicknessAnchor(0.5f)
{
    construct();
}

Polyline::~Polyline() = default;

void Polyline::construct()
{
    m_type_name = class_type_name();
    ThicknessAnchor.ConnectPlain(static_cast<Renderable*>(this), &Renderable::invalidate_geometry);
}

const Atom& Polyline::class_type_name()
{
    static const Atom name("Polyline");
    return name;
}

properties::AbstractDependencyProperty* Polyline::find_class_property(const Atom& name) const
{
    if (properties::AbstractDependencyProperty* base = Shape::find_class_property(name))
        return base;
    if (name == ThicknessAnchorName())
        return &const_cast<Polyline*>(this)->ThicknessAnchor;
    return nullptr;
}

void Polyline::set_points(const std::vector<Vector2>& points)
{
    m_points = points;
    invalidate_geometry();
}

void Polyline::add_point(const Vector2& point)
{
    m_points.push_back(point);
    invalidate_geometry();
}

void Polyline::clear_points()
{
    m_points.clear();
    invalidate_geometry();
}

Node* Polyline::clone() const
{
    return new Polyline(*this);
}

// The wider of the two sides build_band makes: Thickness 4 with anchor 0.25 puts 3 on the left and
// 1 on the right, so the reach is 3. The absolute values cover a negative Thickness and anchors
// outside 0 to 1.
float Polyline::band_reach() const
{
    const float anchor = ThicknessAnchor.Get();
    return std::fabs(Thickness.Get()) * std::max(std::fabs(anchor), std::fabs(1.0f - anchor));
}

math::Rect<float> Polyline::GetBounds()
{
    if (m_points.empty())
        return math::Rect<float>(Position.Get().x, Position.Get().y, 0, 0);
    float left = m_points.front().x, right = left, bottom = m_points.front().y, top = bottom;
    for (const Vector2& p : m_points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    const float reach = band_reach();
    return math::Rect<float>(left - reach, bottom - reach, right - left + 2 * reach, top - bottom + 2 * reach);
}

int Polyline::vertex_count()
{
    const std::size_t n = m_points.size();
    return n > static_cast<std::size_t>(kMaxBandPoints) ? 0 : static_cast<int>(2 * n);
}

int Polyline::primitive_count()
{
    const std::size_t n = m_points.size();
    // Testing n < 2 first matters because n is unsigned: for an empty list 2 * n - 2 would wrap.
    // Three points give 4 triangles, a single point none.
    return n < 2 || n > static_cast<std::size_t>(kMaxBandPoints) ? 0 : static_cast<int>(2 * n - 2);
}

void Polyline::rebuild_geometry(hard::Hardware* hardware)
{
    build_band(hardware, m_points, vertex_count(), primitive_count());
}

void Polyline::build_band(hard::Hardware* hardware, const std::vector<Vector2>& points, int vertices, int triangles)
{
    hard::VertexBuffer* vertexBuffer = vertex_buffer(hardware);
    hard::IndexBuffer* indexBuffer = index_buffer(hardware);
    const std::size_t n = points.size();
    // The caller's counts may exceed what the points need but must not fall short, since the loops
    // below write 2 * n vertices and 6 * (n - 1) indices whatever was locked.
    if (!vertexBuffer || !indexBuffer || n < 2 || n > static_cast<std::size_t>(kMaxBandPoints) ||
        vertices < static_cast<int>(2 * n) || triangles < static_cast<int>(2 * n - 2))
        return;
    auto* v = static_cast<float*>(vertexBuffer->Lock(vertices));
    std::uint16_t* i = indexBuffer->Lock(3 * triangles);
    if (v && i) {
        // Triangles beyond those the points fill keep three zero indices, so they all name vertex
        // 0 and have no area.
        std::memset(i, 0, static_cast<std::size_t>(3 * triangles) * sizeof(std::uint16_t));
        const float t = Thickness.Get();
        // Anchor 1 puts the whole thickness on the right, 0 puts it on the left, and 0.5 centres
        // the band.
        const float left = t * (1.0f - ThicknessAnchor.Get());
        const float right = t * ThicknessAnchor.Get();
        auto put = [v](std::size_t index, const Vector2& p) {
            v[index * 3] = p.x;
            v[index * 3 + 1] = p.y;
            v[index * 3 + 2] = 0.0f;
        };
        Vector2 incoming = Normal(points[0], points[1]);
        put(0, points[0] - incoming * left);
        put(1, points[0] + incoming * right);
        for (std::size_t k = 1; k + 1 < n; ++k) {
            const Vector2 outgoing = Normal(points[k], points[k + 1]);
            const Vector2 a = points[k - 1], b = points[k], c = points[k + 1];
            const Vector2 minusIn = incoming * -left, plusIn = incoming * right;
            const Side minus(a, b, c, minusIn, outgoing * -left);
            const Side plus(a, b, c, plusIn, outgoing * right);
            if (minus.denominator == 0.0f || plus.denominator == 0.0f) {
                // Parallel, reversing, or a segment without length: both
                // sides take the incoming segment's offsets.
                put(2 * k, b + minusIn);
                put(2 * k + 1, b + plusIn);
            } else {
                put(2 * k, minus.crossing());
                put(2 * k + 1, plus.crossing());
            }
            incoming = outgoing;
        }
        // incoming now holds the last segment's normal. With two points the joint loop did not
        // run, and it is still the normal of the only segment.
        const Vector2 last = points[n - 1];
        put(2 * (n - 1), last - incoming * left);
        put(2 * (n - 1) + 1, last + incoming * right);
        for (std::size_t k = 0; k + 1 < n; ++k) {
            // Segment k joins pair k to pair k + 1: k = 1 gives 2, 3, 4 and 4, 3, 5. Neighbouring
            // segments share the pair between them, so the band has no gap at a joint.
            std::uint16_t* q = i + 6 * k;
            const auto base = static_cast<std::uint16_t>(2 * k);
            q[0] = base;
            q[1] = static_cast<std::uint16_t>(base + 1);
            q[2] = static_cast<std::uint16_t>(base + 2);
            q[3] = static_cast<std::uint16_t>(base + 2);
            q[4] = static_cast<std::uint16_t>(base + 1);
            q[5] = static_cast<std::uint16_t>(base + 3);
        }
    }
    if (v)
        vertexBuffer->Unlock();
    if (i)
        indexBuffer->Unlock();
}

bool Polyline::overlaps_node(Node&)
{
    return false;
}

bool Polyline::contains_node(Node&)
{
    return true;
}

} // namespace vexo::lib3d::node::shape
