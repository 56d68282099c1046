/*
 * Builds a straight line as a flat rectangle of unindexed triangles and reports a box that
 * encloses it. Both end points are connected to invalidate_geometry; rebuild_geometry reads them
 * together with Thickness and writes the corners into the vertex buffer of the given hardware. The
 * size of its lock must stay in step with vertex_count and primitive_count.
 */
#include "vexo/lib3d/node/shape/line.h"

#include <algorithm>
#include <cmath>

#include "vexo/converter.h"
#include "vexo/lib3d/hard/hardware.h"

namespace vexo::lib3d::node::shape {

namespace {

struct LineNames {
    Atom start{"StartPosition"};
    Atom finish{"FinishPosition"};
};

const LineNames& LineN()
{
    static const LineNames names;
    return names;
}

} // namespace

Line::Line(const Line& source)
    : WowPointable(),
      xml::Object(),
      Shape(source),
      StartPosition(source.StartPosition),
      FinishPosition(source.FinishPosition)
{
    m_type_name = class_type_name();
    connect();
}

Line::Line(const Atom& name, Node* parent)
    : Shape(name, parent), StartPosition(Vector2(0.0f, 0.0f)), FinishPosition(Vector2(1.0f, 0.0f))
{
    m_type_name = class_type_name();
    connect();
}

// Both constructors must call this for their own object; otherwise a changed end point would not
// invalidate the geometry.
void Line::connect()
{
    StartPosition.ConnectPlain(static_cast<Renderable*>(this), &Renderable::invalidate_geometry);
    FinishPosition.ConnectPlain(static_cast<Renderable*>(this), &Renderable::invalidate_geometry);
}

const Atom& Line::class_type_name()
{
    static const Atom name("Line");
    return name;
}

properties::AbstractDependencyProperty* Line::find_class_property(const Atom& name) const
{
    if (properties::AbstractDependencyProperty* base = Shape::find_class_property(name))
        return base;
    auto* self = const_cast<Line*>(this);
    if (name == LineN().start)
        return &self->StartPosition;
    if (name == LineN().finish)
        return &self->FinishPosition;
    return nullptr;
}

Node* Line::clone() const
{
    return new Line(*this);
}

math::Rect<float> Line::GetBounds()
{
    const Vector2 s = StartPosition.Get();
    const Vector2 f = FinishPosition.Get();
    const float reach = std::fabs(Thickness.Get()) * 0.5f;
    // The end points may come in either order. From (4, 1) to (0, 1) with Thickness 2, reach is 1,
    // left -1 and bottom 0, so the width is 4 + 1 + 1 = 6 and the height 2.
    const float left = std::min(s.x, f.x) - reach, bottom = std::min(s.y, f.y) - reach;
    return math::Rect<float>(left, bottom, std::max(s.x, f.x) + reach - left, std::max(s.y, f.y) + reach - bottom);
}

void Line::rebuild_geometry(hard::Hardware* hardware)
{
    hard::VertexBuffer* buffer = vertex_buffer(hardware);
    if (!buffer)
        return;
    const Vector2 s = StartPosition.Get();
    const Vector2 f = FinishPosition.Get();
    float a = s.x - f.x;
    float b = f.y - s.y;
    const float length = static_cast<float>(std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b));
    // Coinciding end points leave a and b at 0, where dividing would give NaN. The offset is then
    // zero and both triangles collapse to a point.
    if (length != 0.0f) {
        a /= length;
        b /= length;
    }
    const float h = Thickness.Get() * 0.5f;
    // (b, a) is perpendicular to the direction (-a, b). From (0, 0) to (1, 0) with Thickness 2, a
    // is -1, b is 0 and h is 1, so n is (0, -1) and the corners lie at y = 1 and y = -1. A
    // negative Thickness only swaps the sides.
    const Vector2 n(b * h, a * h);
    auto* vertices = static_cast<float*>(buffer->Lock(6));
    if (!vertices)
        return;
    const Vector2 points[6] = {s - n, f + n, s + n, s - n, f + n, f - n};
    for (int i = 0; i < 6; ++i) {
        vertices[i * 3] = points[i].x;
        vertices[i * 3 + 1] = points[i].y;
        vertices[i * 3 + 2] = 0.0f;
    }
    buffer->Unlock();
}

bool Line::overlaps_node(Node&)
{
    return false;
}

bool Line::contains_node(Node&)
{
    return true;
}

void Line::save_attributes(xml::Writer& writer)
{
    const Vector2 s = StartPosition.Get();
    const Vector2 f = FinishPosition.Get();
    if (s == Vector2(0.0f, 0.0f))
        writer.RemoveAttribute("StartPosition");
    else
        writer.SetAttribute("StartPosition", converter::ToString(s));
    if (f == Vector2(1.0f, 0.0f))
        writer.RemoveAttribute("FinishPosition");
    else
        writer.SetAttribute("FinishPosition", converter::ToString(f));
    Shape::save_attributes(writer);
}

} // namespace vexo::lib3d::node::shape
