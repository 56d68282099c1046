/*
 * Draws one rectangle in two steps: rebuild_geometry writes its vertices into a buffer the node
 * owns, and fill_render_model points the render model at that buffer. set_rect only stores the
 * rectangle and invalidates the geometry, so the vertices change at a later rebuild.
 */
#include "tests/support/solid_quad.h"

#include <stdexcept>

#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/node/quad_writer.h"

namespace node_test {

SolidQuad::SolidQuad(const vexo::Atom& name, vexo::lib3d::node::Node* parent, const Rect& rect,
                     const vexo::Color& colour)
    : Renderable(name, parent, std::make_shared<vexo::lib3d::material::SolidMaterial>()), m_rect(rect)
{
    m_type_name = class_type_name();
    set_material_color(colour);
}

// The buffer is not copied: a clone has none until its own first rebuild. Its rebuilds and
// overflows_left start at 0 again.
SolidQuad::SolidQuad(const SolidQuad& source)
    : WowPointable(), vexo::xml::Object(), Renderable(source), content(source.content), m_rect(source.m_rect)
{}

const vexo::Atom& SolidQuad::class_type_name()
{
    static const vexo::Atom name("SolidQuad");
    return name;
}

vexo::lib3d::node::Node* SolidQuad::clone() const
{
    return new SolidQuad(*this);
}

void SolidQuad::set_rect(const Rect& rect)
{
    m_rect = rect;
    invalidate_geometry();
}

void SolidQuad::rebuild_geometry(vexo::lib3d::hard::Hardware* hardware)
{
    ++rebuilds;
    // With overflows_left at 2, two calls throw before touching the buffer and the third writes,
    // leaving rebuilds at 3.
    if (overflows_left > 0) {
        --overflows_left;
        throw std::overflow_error("SolidQuad: no size yet");
    }
    if (!m_buffer)
        m_buffer = hardware->create_vertex_buffer(0);
    vexo::lib3d::node::QuadWriter writer(*m_buffer, 1, get_material()->get_vertex_declaration_name());
    if (writer.is_ok())
        writer.add_quad(m_rect.x, m_rect.y, m_rect.width, m_rect.height);
    writer.finish();
}

void SolidQuad::fill_render_model(vexo::lib3d::hard::Hardware* hardware, vexo::lib3d::hard::RenderList& list)
{
    Renderable::fill_render_model(hardware, list);
    vexo::lib3d::hard::RenderModel2D& model = *get_render_model();
    // The model borrows the buffer, so this node must outlive the use of the list.
    model.vertex_buffer = m_buffer.get();
    model.base_vertex = 0;
    model.primitive_count = 2;
}

} // namespace node_test
