/*
 * Gives the figures built on it a vertex buffer per hardware, a solid material and the Thickness
 * property, and describes their draw range. Registration with the hardware manager ties the
 * buffers to the hardware, and a new buffer flags the geometry dirty so that a derived class fills
 * it. At draw time fill_render_model asks the derived class for its counts and index buffer
 * through virtual calls.
 */
#include "vexo/lib3d/node/shape/shape.h"

#include "vexo/converter.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/material/material.h"

namespace vexo::lib3d::node::shape {

namespace {

const Atom& ThicknessName()
{
    static const Atom name("Thickness");
    return name;
}

} // namespace

Shape::Shape(const Shape& source)
    : WowPointable(),
      xml::Object(),
      Renderable(source),
      HardwareDependentObject<hard::Manager, hard::VertexBuffer>(source),
      Thickness(source.Thickness)
{
    construct();
}

Shape::Shape(const Atom& name, Node* parent)
    : Renderable(name, parent, std::make_shared<lib3d::material::SolidMaterial>()), Thickness(1.0f)
{
    construct();
}

Shape::~Shape()
{
    UnregisterDependent();
}

// Runs while only the Shape part exists, so a virtual call made from here reaches Shape's versions
// and not those of a derived class.
void Shape::construct()
{
    get_render_model()->textures.clear();
    RegisterDependent();
    Thickness.ConnectPlain(static_cast<Renderable*>(this), &Renderable::invalidate_geometry);
}

properties::AbstractDependencyProperty* Shape::find_class_property(const Atom& name) const
{
    if (properties::AbstractDependencyProperty* base = Renderable::find_class_property(name))
        return base;
    if (name == ThicknessName())
        return &const_cast<Shape*>(this)->Thickness;
    return nullptr;
}

void Shape::on_add_hardware(hard::Hardware* hardware)
{
    auto buffer = hardware->create_vertex_buffer(1);
    // Without a buffer nothing is stored, so a later ensure_vertex_buffer tries again.
    if (!buffer)
        return;
    buffer->set_declaration("PosDecl");
    add_device_data(hardware, std::move(buffer));
    invalidate_geometry();
}

void Shape::ensure_vertex_buffer(hard::Hardware* hardware)
{
    // The qualified call makes the vertex buffer alone and passes by an override in a derived
    // class.
    if (!find_device_data(hardware))
        Shape::on_add_hardware(hardware);
}

hard::IndexBuffer* Shape::index_buffer(hard::Hardware*)
{
    return nullptr;
}

void Shape::fill_render_model(hard::Hardware* hardware, hard::RenderList& list)
{
    Renderable::fill_render_model(hardware, list);
    hard::RenderModel2D& model = *get_render_model();
    model.vertex_buffer = vertex_buffer(hardware);
    model.index_buffer = index_buffer(hardware);
    model.first_primitive = 0;
    // The counts must match what rebuild_geometry wrote: an outlined Rectangle reports 8 triangles
    // and 24 vertices here.
    model.primitive_count = primitive_count();
    model.base_vertex = 0;
    model.vertex_count = vertex_count();
}

bool Shape::OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Thickness") {
        // Parsed into a local first, so a text that fails leaves the property as it was.
        float thickness = 0.0f;
        if (!converter::ParseFloat(value, thickness))
            return false;
        Thickness.Set(thickness);
        return true;
    }
    return Renderable::OnAttribute(provider, name, value);
}

void Shape::save_attributes(xml::Writer& writer)
{
    if (Thickness.Get() == 1.0f)
        writer.RemoveAttribute("Thickness");
    else
        writer.SetAttribute("Thickness", converter::ToString(Thickness.Get()));
    Renderable::save_attributes(writer);
}

} // namespace vexo::lib3d::node::shape
