/*
 * Draws a solid rectangle from one quad per hardware. Both constructors end in construct, which
 * ties Size and Anchor to the geometry's invalidation and registers the object for hardware.
 * on_add_hardware then supplies a buffer, rebuild_geometry fills it from GetBounds, and
 * fill_render_model points the render model at it.
 */
#include "vexo/lib3d/node/plane.h"

#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/node/node_visitor.h"
#include "vexo/lib3d/node/quad_writer.h"

namespace vexo::lib3d::node {

namespace {

struct PlaneNames {
    Atom size{"Size"};
    Atom anchor{"Anchor"};
};

const PlaneNames& PlaneN()
{
    static const PlaneNames names;
    return names;
}

} // namespace

Plane::Plane(const Atom& name, Node* parent)
    : Renderable(name, parent, std::make_shared<lib3d::material::SolidMaterial>()),
      Size(Vector2(1.0f, 1.0f)),
      Anchor(Vector2(0.0f, 0.0f))
{
    construct();
}

Plane::Plane(const Plane& source)
    : WowPointable(),
      xml::Object(),
      Renderable(source),
      HardwareDependentObject<hard::Manager, hard::VertexBuffer>(source),
      Layoutable(source),
      Size(source.Size),
      Anchor(source.Anchor)
{
    // The copy gets a material object of its own, so a change to one plane's material does not
    // reach the other; the render model must refer to that same object.
    set_material(std::make_shared<lib3d::material::SolidMaterial>(*source.get_material()));
    get_render_model()->material = get_material();
    construct();
}

Plane::~Plane()
{
    // Done in this destructor's body, while a virtual call still reaches the overrides of this
    // class.
    UnregisterDependent();
}

void Plane::construct()
{
    m_type_name = class_type_name();
    get_render_model()->textures.clear();
    Size.ConnectPlain(static_cast<Renderable*>(this), &Renderable::invalidate_geometry);
    Anchor.ConnectPlain(static_cast<Renderable*>(this), &Renderable::invalidate_geometry);
    RegisterDependent();
}

const Atom& Plane::class_type_name()
{
    static const Atom name("Plane");
    return name;
}

properties::AbstractDependencyProperty* Plane::find_class_property(const Atom& name) const
{
    if (properties::AbstractDependencyProperty* base = Renderable::find_class_property(name))
        return base;
    // The lookup is const but hands out a property that callers may change.
    auto* self = const_cast<Plane*>(this);
    if (name == PlaneN().size)
        return &self->Size;
    if (name == PlaneN().anchor)
        return &self->Anchor;
    return nullptr;
}

void Plane::on_add_hardware(hard::Hardware* hardware)
{
    auto buffer = hardware->create_vertex_buffer(1);
    if (!buffer)
        return;
    add_device_data(hardware, std::move(buffer));
    // The new buffer holds no quad yet, so the geometry has to be written before the next draw.
    invalidate_geometry();
}

Node* Plane::clone() const
{
    return new Plane(*this);
}

void Plane::accept(NodeVisitor& visitor)
{
    visitor.visit(*this);
}

math::Rect<float> Plane::GetBounds()
{
    const Vector2 anchor = Anchor.Get();
    const Vector2 size = Size.Get();
    // Size (200, 100) with Anchor (0.5, 1) gives (-100, -100, 200, 100): the origin is halfway
    // along x and at the far end of y.
    return math::Rect<float>(-anchor.x * size.x, -anchor.y * size.y, size.x, size.y);
}

void Plane::rebuild_geometry(hard::Hardware* hardware)
{
    hard::VertexBuffer* buffer = vertex_buffer(hardware);
    if (!buffer)
        return;
    const math::Rect<float> b = GetBounds();
    QuadWriter writer(*buffer, 1, get_material()->get_vertex_declaration_name());
    // After a failed lock there is no memory to write to; finish is still called to release
    // whatever was locked.
    if (writer.is_ok())
        writer.add_quad(b.x, b.y, b.width, b.height);
    writer.finish();
}

void Plane::fill_render_model(hard::Hardware* hardware, hard::RenderList& list)
{
    Renderable::fill_render_model(hardware, list);
    // These fields are set after the base fill so that they override what it wrote.
    hard::RenderModel2D& model = *get_render_model();
    model.vertex_buffer = vertex_buffer(hardware);
    model.index_buffer = nullptr;
    model.first_primitive = 0;
    model.primitive_count = 2;
    model.base_vertex = 0;
    model.vertex_count = 6;
    model.textures.clear();
}

void Plane::SetBounds(const math::Rect<float>& rect)
{
    const Vector2 corner(rect.x, rect.y);
    if (!(Position.Get() == corner))
        Position.Set(corner);
    // A changed size reaches the quad through the connection made in construct. Position needs
    // none, because the vertices are relative to the node's origin.
    Size.Set(Vector2(rect.width, rect.height));
}

math::Vector2<float> Plane::GetDesiredSize()
{
    return Size.Get();
}

} // namespace vexo::lib3d::node
