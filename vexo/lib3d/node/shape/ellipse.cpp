/*
 * Draws a filled or outlined ellipse as indexed triangles and offers its settings as named
 * properties. SegmentsCount and Size are connected to invalidate_geometry, while Radius stores
 * nothing and works through Size, as layout does. wanted_vertices gives the vertex need, and
 * vertex_count and primitive_count both test it against the 16-bit limit before rebuild_geometry
 * locks exactly those amounts. The counts and the loops that fill the buffers must change
 * together, or the writes would run past what was locked.
 */
#include "vexo/lib3d/node/shape/ellipse.h"

#include <cmath>
#include <cstdint>

#include "vexo/converter.h"
#include "vexo/lib3d/hard/hardware.h"

namespace vexo::lib3d::node::shape {

namespace {

struct EllipseNames {
    Atom segments{"SegmentsCount"};
    Atom size{"Size"};
    Atom radius{"Radius"};
};

const EllipseNames& EllipseN()
{
    static const EllipseNames names;
    return names;
}

// The default number of segments.
constexpr unsigned kDefaultSegments = 25;

} // namespace

// Radius is left out of the copy: its accessors capture this, so construct() has to bind them to
// the new object instead of the source.
Ellipse::Ellipse(const Ellipse& source)
    : WowPointable(),
      xml::Object(),
      IndexedShape(source),
      Layoutable(source),
      SegmentsCount(source.SegmentsCount),
      Size(source.Size)
{
    construct();
}

Ellipse::Ellipse(const Atom& name, Node* parent)
    : IndexedShape(name, parent), SegmentsCount(kDefaultSegments), Size(Vector2(0.0f, 0.0f))
{
    construct();
}

Ellipse::~Ellipse() = default;

void Ellipse::construct()
{
    m_type_name = class_type_name();
    Radius.Bind([this] { return get_radius(); }, [this](const float& r) { set_radius(r); });
    SegmentsCount.ConnectPlain(static_cast<Renderable*>(this), &Renderable::invalidate_geometry);
    Size.ConnectPlain(static_cast<Renderable*>(this), &Renderable::invalidate_geometry);
}

const Atom& Ellipse::class_type_name()
{
    static const Atom name("Ellipse");
    return name;
}

properties::AbstractDependencyProperty* Ellipse::find_class_property(const Atom& name) const
{
    // The base shape is asked first, so a name it already knows never reaches the comparisons
    // below.
    if (properties::AbstractDependencyProperty* base = Shape::find_class_property(name))
        return base;
    auto* self = const_cast<Ellipse*>(this);
    if (name == EllipseN().segments)
        return &self->SegmentsCount;
    if (name == EllipseN().size)
        return &self->Size;
    if (name == EllipseN().radius)
        return &self->Radius;
    return nullptr;
}

// A quarter of the summed diameters is the mean of the two half axes: Size (6, 2) gives 2. Writing
// that 2 back makes Size (4, 4), so a read followed by a write turns an ellipse into a circle.
float Ellipse::get_radius() const
{
    const Vector2 size = Size.Get();
    return (size.x + size.y) * 0.25f;
}

void Ellipse::set_radius(float radius)
{
    Size.Set(Vector2(2 * radius, 2 * radius));
}

Node* Ellipse::clone() const
{
    return new Ellipse(*this);
}

math::Rect<float> Ellipse::GetBounds()
{
    const Vector2 size = Size.Get();
    return math::Rect<float>(-size.x / 2, -size.y / 2, size.x, size.y);
}

long long Ellipse::wanted_vertices() const
{
    // Widened before doubling: 2147483649 outlined segments need 4294967298 vertices, which 32
    // bits would wrap to 2 and so let past the limit.
    const long long n = SegmentsCount.Get();
    return Thickness.Get() > 0.0f ? 2 * n : n + 1;
}

int Ellipse::vertex_count()
{
    const long long vertices = wanted_vertices();
    return vertices > kMaxIndexedVertices ? 0 : static_cast<int>(vertices);
}

int Ellipse::primitive_count()
{
    if (wanted_vertices() > kMaxIndexedVertices)
        return 0;
    const int n = static_cast<int>(SegmentsCount.Get());
    return Thickness.Get() > 0.0f ? 2 * n : n;
}

void Ellipse::rebuild_geometry(hard::Hardware* hardware)
{
    hard::VertexBuffer* vertices = vertex_buffer(hardware);
    hard::IndexBuffer* indices = index_buffer(hardware);
    if (!vertices || !indices)
        return;
    const int vertexCount = vertex_count();
    const int primitiveCount = primitive_count();
    if (vertexCount == 0)
        return; // beyond 16-bit indices: nothing to draw either
    auto* v = static_cast<float*>(vertices->Lock(vertexCount));
    std::uint16_t* i = indices->Lock(3 * primitiveCount);
    const unsigned n = SegmentsCount.Get();
    const Vector2 size = Size.Get();
    const float t = Thickness.Get();
    auto put = [v](int index, float x, float y) {
        v[index * 3] = x;
        v[index * 3 + 1] = y;
        v[index * 3 + 2] = 0.0f;
    };
    // With SegmentsCount 0 a filled shape keeps its centre vertex but has no triangles. A null
    // index pointer is acceptable then, because the loop does not run.
    if (v && (i || primitiveCount == 0)) {
        if (t <= 0.0f) {
            put(0, 0.0f, 0.0f);
            for (unsigned j = 0; j < n; ++j) {
                const float angle = static_cast<float>(j) / static_cast<float>(n) * 3.1415927f * 2;
                const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
                const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
                put(static_cast<int>(j) + 1, c * size.x * 0.5f, s * size.y * 0.5f);
                i[j * 3] = static_cast<std::uint16_t>(j + 1);
                // The modulo closes the fan: for n = 25 the last step, j = 24, gives 25 % 25 + 1 =
                // 1, the first rim vertex. The + 1 skips the centre at index 0.
                i[j * 3 + 1] = static_cast<std::uint16_t>((j + 1) % n + 1);
                i[j * 3 + 2] = 0;
            }
        } else {
            const unsigned m = 2 * n;
            for (unsigned j = 0; j < n; ++j) {
                const float angle = static_cast<float>(j) / static_cast<float>(n) * 3.1415927f * 2;
                const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
                const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
                // Even vertices lie on the inner edge and odd ones on the outer: Size (10, 10)
                // with t = 2 gives radii 4 and 6.
                put(static_cast<int>(2 * j), c * (size.x - t) * 0.5f, s * (size.y - t) * 0.5f);
                put(static_cast<int>(2 * j + 1), c * (size.x + t) * 0.5f, s * (size.y + t) * 0.5f);
                std::uint16_t* q = i + j * 6;
                q[0] = static_cast<std::uint16_t>(2 * j);
                q[1] = static_cast<std::uint16_t>(2 * j + 1);
                // Wrapping at m joins the last segment to the first pair: for n = 25 and j = 24,
                // 50 % 50 is 0 and, below, 51 % 50 is 1.
                q[2] = static_cast<std::uint16_t>((2 * j + 2) % m);
                q[3] = static_cast<std::uint16_t>((2 * j + 2) % m);
                q[4] = static_cast<std::uint16_t>(2 * j + 1);
                q[5] = static_cast<std::uint16_t>((2 * j + 3) % m);
            }
        }
    }
    if (v)
        vertices->Unlock();
    if (i)
        indices->Unlock();
}

bool Ellipse::overlaps_node(Node&)
{
    return false;
}

bool Ellipse::contains_node(Node&)
{
    return false;
}

void Ellipse::SetBounds(const math::Rect<float>& rect)
{
    Size.Set(Vector2(rect.width, rect.height));
}

math::Vector2<float> Ellipse::GetDesiredSize()
{
    return Size.Get();
}

void Ellipse::save_attributes(xml::Writer& writer)
{
    if (SegmentsCount.Get() == kDefaultSegments)
        writer.RemoveAttribute("SegmentsCount");
    else
        writer.SetAttribute("SegmentsCount", SegmentsCount.GetAsString());
    if (Size.Get() == Vector2(0.0f, 0.0f))
        writer.RemoveAttribute("Size");
    else
        writer.SetAttribute("Size", converter::ToString(Size.Get()));
    Shape::save_attributes(writer);
}

} // namespace vexo::lib3d::node::shape
