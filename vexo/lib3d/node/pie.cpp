#include "vexo/lib3d/node/pie.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/node/node_visitor.h"

namespace vexo::lib3d::node {

namespace {

using Vec2 = math::Vector2<float>;

struct PieNames {
    Atom start{"StartAngle"};
    Atom final{"FinalAngle"};
};

const PieNames& PieN()
{
    static const PieNames names;
    return names;
}

// The float just above 2 pi: a full turn that ends a hair past its start.
constexpr float kFullTurn = 6.2831855f;

// The rectangle's corners with both rim points: at most six points.
struct Polygon {
    Vec2 points[6];
    int size = 0;

    void insert(int index, const Vec2& point)
    {
        for (int k = size; k > index; --k)
            points[k] = points[k - 1];
        points[index] = point;
        ++size;
    }
};

// Inserts where the ray at the angle leaves the polygon (points in the
// scaled space, the origin inside) and answers the point's index, or -1 when
// no edge is met. An edge is taken when the ray's side test differs at its
// ends (strict at the first, not strict at the second, so a ray through a
// corner takes the edge that ends there and the new point goes before the
// corner) and one end lies ahead of the origin.
int InsertRimPoint(Polygon& polygon, float angle)
{
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const int n = polygon.size;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const Vec2 a = polygon.points[i];
        const Vec2 b = polygon.points[j];
        const float da = a.y * s - a.x * c;
        const float db = b.y * s - b.x * c;
        if ((da < 0.0f) == (db <= 0.0f))
            continue;
        if (!(a.y * c + a.x * s > 0.0f || b.x * s + b.y * c > 0.0f))
            continue;
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        const float q = c * dx - s * dy;
        Vec2 point(0.0f, 0.0f);
        if (q != 0.0f) {
            const float t = (a.y * dx - a.x * dy) / q;
            point = Vec2(s * t, c * t);
        }
        polygon.insert(j, point);
        return j;
    }
    return -1;
}

} // namespace

Pie::Pie(const Atom& name, Node* parent) : SimpleSprite(name, parent), StartAngle(0.0f), FinalAngle(kFullTurn)
{
    connect();
}

Pie::Pie(const Pie& source)
    : WowPointable(),
      xml::Object(),
      SimpleSprite(source),
      IndexPart(source),
      StartAngle(source.StartAngle),
      FinalAngle(source.FinalAngle)
{
    connect();
}

Pie::~Pie()
{
    IndexPart::UnregisterDependent();
}

void Pie::connect()
{
    m_type_name = class_type_name();
    IndexPart::RegisterDependent();
    auto* self = static_cast<Renderable*>(this);
    StartAngle.ConnectPlain(self, &Renderable::invalidate_geometry);
    FinalAngle.ConnectPlain(self, &Renderable::invalidate_geometry);
}

const Atom& Pie::class_type_name()
{
    static const Atom name("Pie");
    return name;
}

properties::AbstractDependencyProperty* Pie::find_class_property(const Atom& name) const
{
    if (properties::AbstractDependencyProperty* base = SimpleSprite::find_class_property(name))
        return base;
    auto* self = const_cast<Pie*>(this);
    if (name == PieN().start)
        return &self->StartAngle;
    if (name == PieN().final)
        return &self->FinalAngle;
    return nullptr;
}

void Pie::on_add_hardware(hard::Hardware* hardware)
{
    if (!hardware->is_operational())
        return;
    ensure_vertex_buffer(hardware);
    if (IndexPart::find_device_data(hardware))
        return;
    std::unique_ptr<hard::IndexBuffer> indices = hardware->create_index_buffer();
    if (!indices)
        return;
    unsigned short* fan = indices->Lock(kPieIndexCount);
    if (!fan)
        return; // no fan: nothing is drawn on this hardware
    for (int t = 0; t < kPieIndexCount / 3; ++t) {
        fan[3 * t] = 0;
        fan[3 * t + 1] = static_cast<unsigned short>(t + 1);
        fan[3 * t + 2] = static_cast<unsigned short>(t + 2);
    }
    indices->Unlock();
    IndexPart::add_device_data(hardware, std::move(indices));
}

void Pie::on_remove_hardware(hard::Hardware* hardware)
{
    IndexPart::on_remove_hardware(hardware);
    VertexPart::on_remove_hardware(hardware);
}

Node* Pie::clone() const
{
    return new Pie(*this);
}

void Pie::accept(NodeVisitor& visitor)
{
    visitor.visit(*this);
}

void Pie::rebuild_geometry(hard::Hardware* hardware)
{
    m_vertex_count = 0;
    build_quad();
    hard::VertexBuffer* buffer = vertex_buffer(hardware);
    if (!buffer)
        return;
    const hard::SpriteModel& model = get_sprite_model();
    const Vec2* q = model.corners;
    // The origin strictly inside the rectangle: otherwise the scaling below
    // divides by zero or a ray may leave it nowhere.
    if (!(q[0].x < 0.0f && q[0].y < 0.0f && q[2].x > 0.0f && q[2].y > 0.0f))
        return;
    const float sx = std::fabs(q[0].x);
    const float sy = std::fabs(q[0].y);
    Polygon polygon;
    for (int k = 0; k < 4; ++k)
        polygon.points[k] = Vec2(q[k].x / sx, q[k].y / sy);
    polygon.size = 4;
    int cs = InsertRimPoint(polygon, StartAngle.Get());
    if (cs < 0)
        return;
    int ce = InsertRimPoint(polygon, FinalAngle.Get());
    if (ce < 0)
        return;
    const int n = polygon.size;
    if (cs >= ce) {
        cs += 1; // the start point moved up by the second insertion
        ce += n;
    }
    const int count = ce - cs + 2;
    if (count < 3 || count > 8)
        return; // more than the fan's indices reach
    const int floats =
        buffer->set_declaration(get_material()->get_vertex_declaration_name()) / static_cast<int>(sizeof(float));
    if (floats < 3)
        return;
    // One (u, v) pair per layer in use, as far as the layout has room.
    const int pairs = std::min(model.uvs.count / 4, (floats - 3) / 2);
    auto* out = static_cast<float*>(buffer->Lock(count));
    if (!out)
        return;
    for (int k = 0; k < n; ++k)
        polygon.points[k] = Vec2(polygon.points[k].x * sx, polygon.points[k].y * sy);
    const float width = q[2].x - q[0].x;
    const float height = q[1].y - q[0].y;
    const auto put = [&](const Vec2& p) {
        out[0] = p.x;
        out[1] = p.y;
        out[2] = 0.0f;
        int f = 3;
        for (int layer = 0; layer < pairs; ++layer) {
            const Vec2* uv = model.uvs.uv + 4 * layer;
            out[f++] = (p.x - q[0].x) / width * (uv[2].x - uv[0].x) + uv[0].x;
            out[f++] = (p.y - q[0].y) / height * (uv[1].y - uv[0].y) + uv[0].y;
        }
        for (; f < floats; ++f)
            out[f] = 0.0f;
        out += floats;
    };
    put(Vec2(0.0f, 0.0f));
    for (int k = cs; k <= ce; ++k)
        put(polygon.points[k % n]);
    buffer->Unlock();
    m_vertex_count = count;
}

void Pie::fill_render_model(hard::Hardware* hardware, hard::RenderList& list)
{
    if (m_vertex_count < 3 || !textures_ready() || !vertex_buffer(hardware) || !index_buffer(hardware))
        return;
    fill_own_model(hardware, list, true);
    hard::RenderModel2D& model = *get_render_model();
    model.index_buffer = index_buffer(hardware);
    model.first_primitive = 0;
    model.primitive_count = m_vertex_count - 2;
    model.base_vertex = 0;
    model.vertex_count = m_vertex_count;
}

} // namespace vexo::lib3d::node
