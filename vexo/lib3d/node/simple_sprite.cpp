/*
 * Draws a sprite from a vertex buffer of its own, one per hardware. Sprite still works out the
 * corners, texture coordinates, material and slots in its sprite model; this class copies the quad
 * into the buffer on a rebuild and the rest into the node's render model on a draw. Making a
 * buffer flags the geometry dirty, which is what gets the empty buffer filled.
 */
#include "vexo/lib3d/node/simple_sprite.h"

#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/node/quad_writer.h"

namespace vexo::lib3d::node {

SimpleSprite::SimpleSprite(const Atom& name, Node* parent) : Sprite(name, parent)
{
    m_type_name = class_type_name();
    VertexPart::RegisterDependent();
}

SimpleSprite::SimpleSprite(const SimpleSprite& source)
    : WowPointable(), xml::Object(), Sprite(source), VertexPart(source)
{
    // Sprite's constructor has already set its own type name, so this has to come after it.
    m_type_name = class_type_name();
    VertexPart::RegisterDependent();
}

SimpleSprite::~SimpleSprite()
{
    VertexPart::UnregisterDependent();
}

const Atom& SimpleSprite::class_type_name()
{
    static const Atom name("SimpleSprite");
    return name;
}

void SimpleSprite::on_add_hardware(hard::Hardware* hardware)
{
    if (hardware->is_operational())
        ensure_vertex_buffer(hardware);
}

void SimpleSprite::ensure_vertex_buffer(hard::Hardware* hardware)
{
    // Makes repeated calls harmless: a buffer that exists is kept and its geometry is not flagged
    // again.
    if (VertexPart::find_device_data(hardware))
        return;
    if (auto buffer = hardware->create_vertex_buffer(1)) {
        VertexPart::add_device_data(hardware, std::move(buffer));
        invalidate_geometry();
    }
}

Node* SimpleSprite::clone() const
{
    return new SimpleSprite(*this);
}

void SimpleSprite::rebuild_geometry(hard::Hardware* hardware)
{
    // Comes before the buffer check, so the sprite model is brought up to date even when this
    // hardware has no buffer.
    build_quad();
    hard::VertexBuffer* buffer = vertex_buffer(hardware);
    if (!buffer)
        return;
    const hard::SpriteModel& model = get_sprite_model();
    QuadWriter writer(*buffer, 1, get_material()->get_vertex_declaration_name());
    if (!writer.is_ok())
        return;
    const math::Vector2<float>* c = model.corners;
    // build_quad stores the corners as 0 (x0, y0), 1 (x0, y0 + h), 2 (x0 + w, y0 + h), so corner 2
    // less corner 0 gives the width and corner 1 less corner 0 the height.
    writer.add_multi_uv_quad(c[0].x, c[0].y, c[2].x - c[0].x, c[1].y - c[0].y, model.uvs);
    writer.finish();
}

void SimpleSprite::fill_own_model(hard::Hardware* hardware, hard::RenderList& list, bool filtering)
{
    Renderable::fill_render_model(hardware, list);
    hard::RenderModel2D& model = *get_render_model();
    const hard::SpriteModel& sprite = get_sprite_model();
    model.vertex_buffer = vertex_buffer(hardware);
    model.index_buffer = nullptr;
    model.texture_filtering = filtering;
    if (model.material != sprite.material)
        model.material = sprite.material;
    model.textures = sprite.textures;
}

void SimpleSprite::fill_render_model(hard::Hardware* hardware, hard::RenderList& list)
{
    // Leaves before the Renderable's fill, so a sprite with a missing texture or buffer adds
    // nothing to the list.
    if (!textures_ready() || !vertex_buffer(hardware))
        return;
    fill_own_model(hardware, list, get_sprite_model().filtering);
    hard::RenderModel2D& model = *get_render_model();
    model.first_primitive = 0;
    model.primitive_count = 2;
    model.base_vertex = 0;
    model.vertex_count = 6;
}

} // namespace vexo::lib3d::node
