/*
 * Covers a sprite's rectangle with repeated quads of layer 0's frame and hands them to the
 * renderer as one indexed model. Each hardware has its own buffer pair, made when the hardware is
 * added. grid() works out columns and rows from the current frame and size, rebuild_geometry
 * writes that many quads, and fill_render_model points the render model at the buffers. The last
 * two are linked by m_tiles, the count of the latest rebuild, so geometry must be rebuilt before
 * anything is drawn.
 */
#include "vexo/lib3d/node/tiled_sprite.h"

#include <algorithm>
#include <cmath>

#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/lib3d/node/node_visitor.h"
#include "vexo/lib3d/node/quad_writer.h"

namespace vexo::lib3d::node {

struct TiledSprite::Grid {
    material::QuadUV full;
    float tile_width = 0.0f;
    float tile_height = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    int columns = 0;
    int rows = 0;
};

TiledSprite::TiledSprite(const Atom& name, Node* parent) : Sprite(name, parent)
{
    m_type_name = class_type_name();
    DevicePart::RegisterDependent();
}

// The virtual bases are named here because the most derived class has to construct them. The copy
// registers itself like a new sprite.
TiledSprite::TiledSprite(const TiledSprite& source) : WowPointable(), xml::Object(), Sprite(source), DevicePart(source)
{
    m_type_name = class_type_name();
    DevicePart::RegisterDependent();
}

TiledSprite::~TiledSprite()
{
    DevicePart::UnregisterDependent();
}

const Atom& TiledSprite::class_type_name()
{
    static const Atom name("TiledSprite");
    return name;
}

void TiledSprite::on_add_hardware(hard::Hardware* hardware)
{
    if (DevicePart::find_device_data(hardware))
        return;
    std::unique_ptr<TiledDependentStruct> buffers;
    if (hardware->is_operational()) {
        buffers = std::make_unique<TiledDependentStruct>();
        buffers->vertices = hardware->create_vertex_buffer(1);
        buffers->indices = hardware->create_index_buffer();
        // Both buffers or none: rebuild_geometry dereferences the two after checking only the
        // pair.
        if (!buffers->vertices || !buffers->indices)
            buffers.reset();
    }
    DevicePart::add_device_data(hardware, std::move(buffers));
    invalidate_geometry();
}

Node* TiledSprite::clone() const
{
    return new TiledSprite(*this);
}

void TiledSprite::accept(NodeVisitor& visitor)
{
    visitor.visit(*this);
}

// A sprite of 100 by 50 with a frame of 32 by 32 gives ceil(3.125) = 4 columns and ceil(1.5625) =
// 2 rows. On false, out may be partly filled and must not be used.
bool TiledSprite::grid(Grid& out)
{
    material::TextureFrame* frame = get_texture_frame(0).get();
    if (!frame || !frame->is_loaded())
        return false;
    out.full = frame->get_uv(math::Rect<float>(0, 0, 1, 1));
    out.tile_width = out.full.rect.width;
    out.tile_height = out.full.rect.height;
    out.width = static_cast<float>(get_width());
    out.height = static_cast<float>(get_height());
    // Written as a negated test so that a NaN size is refused too, as every comparison with NaN is
    // false.
    if (!(out.tile_width > 0.0f && out.tile_height > 0.0f && out.width > 0.0f && out.height > 0.0f))
        return false;
    // In double: a tiny tile under a huge sprite must not wrap an int.
    const double columns = std::ceil(static_cast<double>(out.width) / out.tile_width);
    const double rows = std::ceil(static_cast<double>(out.height) / out.tile_height);
    // Checked before the casts to int, which are only defined for values that fit: 128 by 128
    // tiles just pass, 129 by 128 do not.
    if (!(columns * rows <= kMaxIndexedQuads))
        return false;
    out.columns = static_cast<int>(columns);
    out.rows = static_cast<int>(rows);
    return true;
}

int TiledSprite::get_tile_count()
{
    Grid g;
    return grid(g) ? g.columns * g.rows : 0;
}

void TiledSprite::rebuild_geometry(hard::Hardware* hardware)
{
    // Reset first, so that each early return below leaves a count of 0 and fill_render_model draws
    // nothing.
    m_tiles = 0;
    TiledDependentStruct* buffers = DevicePart::find_device_data(hardware);
    Grid g;
    if (!buffers || !grid(g))
        return;
    material::TextureFrame& frame = *get_texture_frame(0);
    QuadWriter writer(*buffers->vertices, *buffers->indices, g.columns * g.rows,
                      get_material()->get_vertex_declaration_name());
    if (!writer.is_ok())
        return;
    const Vector2 offset = get_anchor_offset();
    for (int c = 0; c < g.columns; ++c) {
        const float left = static_cast<float>(c) * g.tile_width;
        // Cuts the last column at the sprite's edge: with width 100 and tiles of 32, column 3
        // starts at 96 and is min(128, 100) - 96 = 4 wide.
        const float width = std::min(static_cast<float>(c + 1) * g.tile_width, g.width) - left;
        for (int r = 0; r < g.rows; ++r) {
            const float bottom = static_cast<float>(r) * g.tile_height;
            const float height = std::min(static_cast<float>(r + 1) * g.tile_height, g.height) - bottom;
            // Only edge tiles can be cut, so only they ask the frame for their own coordinates; a
            // tile 4 of 32 wide takes 0.125 of the frame's width. One that fits exactly takes the
            // whole.
            if (c == g.columns - 1 || r == g.rows - 1) {
                // A cut tile shows the frame's lower-left part of its size.
                const material::QuadUV part =
                    frame.get_uv(math::Rect<float>(0, 0, width / g.tile_width, height / g.tile_height));
                writer.add_uv_quad(left + offset.x, bottom + offset.y, width, height, part.uv);
            } else {
                writer.add_uv_quad(left + offset.x, bottom + offset.y, width, height, g.full.uv);
            }
        }
    }
    // Six indices make one quad, so 48 written indices count as 8 tiles.
    m_tiles = writer.finish() / 6;
}

void TiledSprite::fill_render_model(hard::Hardware* hardware, hard::RenderList& list)
{
    if (!textures_ready()) {
        invalidate_geometry(); // rebuilt once the textures exist
        return;
    }
    const TiledDependentStruct* buffers = DevicePart::find_device_data(hardware);
    if (!buffers || m_tiles <= 0)
        return;
    // Renderable's version is called directly, and the sprite's material, textures and filtering
    // are then taken from its sprite model.
    Renderable::fill_render_model(hardware, list);
    hard::RenderModel2D& model = *get_render_model();
    const hard::SpriteModel& sprite = get_sprite_model();
    model.vertex_buffer = buffers->vertices.get();
    model.index_buffer = buffers->indices.get();
    model.texture_filtering = sprite.filtering;
    model.first_primitive = 0;
    // Counts follow the tiles written, not the buffer's size: 8 tiles are 16 triangles over 32
    // vertices.
    model.primitive_count = 2 * m_tiles;
    model.base_vertex = 0;
    model.vertex_count = 4 * m_tiles;
    if (model.material != sprite.material)
        model.material = sprite.material;
    model.textures = sprite.textures;
}

// A new size changes the number of tiles instead of stretching them: from 100 to 200 wide, tiles
// of 32 go from 4 columns to 7.
void TiledSprite::SetBounds(const math::Rect<float>& rect)
{
    arrange_by_size(rect);
}

} // namespace vexo::lib3d::node
