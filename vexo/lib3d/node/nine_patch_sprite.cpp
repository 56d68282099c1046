/*
 * Draws a rectangle as nine parts by turning a layout object into indexed quads. OnAttribute()
 * builds one of two layouts, fixed margins or a definition file, and set_impl() installs it and
 * marks the geometry as changed. rebuild_geometry() first asks the layout for its number of quads,
 * opens a writer for that many and lets the layout append them, so quad_count() and build() have
 * to agree for the same rectangle. The number written is kept in m_quads, from which
 * fill_render_model() derives the size of the draw.
 */
#include "vexo/lib3d/node/nine_patch_sprite.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "vexo/converter.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/lib3d/node/quad_writer.h"
#include "vexo/lib3d/node/tiled_sprite.h"
#include "vexo/xml/parser/simple_parser.h"

namespace vexo::lib3d::node {

namespace {

using Rect = math::Rect<float>;
using UV = math::Vector2<float>;

// The values index kNinePatchParts, so both must keep the same order. The corners have to stay
// last, because plan() recognises them by i >= LeftBottom. The order is also the order of
// building: the fill first, the corners last.
enum PartIndex { Fill, Left, Right, Top, Bottom, LeftBottom, RightBottom, LeftTop, RightTop };

// Tiles along a span: ceil(span / tile), 0 for no or a negative span, at
// most one past what any buffer can take (so products cannot overflow).
long long TileCount(float span, int tile)
{
    // The tile must be above 0, which plan() ensures. A span of 100 with tiles of 32 gives
    // ceil(3.125) = 4.
    const double n = std::ceil(static_cast<double>(span) / tile);
    // Written as a negation so that a NaN ends here too and never reaches the cast to an integer.
    if (!(n > 0.0))
        return 0;
    // One past the limit is enough for rebuild_geometry() to refuse the total, and even 16,385 x
    // 16,385 is far within long long.
    return n > kMaxIndexedQuads ? kMaxIndexedQuads + 1 : static_cast<long long>(n);
}

} // namespace

// ---- Margins layout ----

void NinePatchSpriteMarginsImpl::build(QuadWriter& writer, const Rect& rect, const material::QuadUV& picture)
{
    const float pw = picture.rect.width;
    const float ph = picture.rect.height;
    // The same margins cut the rectangle and the picture, so corners keep their pixel size while
    // the middle stretches. With left and right margins of 8, a width of 200 and a picture 64
    // wide, x is 0, 8, 192, 200 and tx is 0, 8, 56, 64: the middle shows 48 pixels over 184 units.
    const float x[4] = {0.0f, m_left, rect.width - m_right, rect.width};
    const float tx[4] = {0.0f, m_left, pw - m_right, pw};
    const float y[4] = {0.0f, m_bottom, rect.height - m_top, rect.height};
    const float ty[4] = {0.0f, m_bottom, ph - m_top, ph};
    // Rows run from the bottom up. A cell of zero size is still written, which keeps the number of
    // quads at the 9 that quad_count() promises.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const float u0 = tx[c] / pw, u1 = tx[c + 1] / pw;
            const float v0 = ty[r] / ph, v1 = ty[r + 1] / ph;
            // The corners go lower left, upper left, upper right, lower right.
            const UV uv[4] = {UV(u0, v0), UV(u0, v1), UV(u1, v1), UV(u1, v0)};
            writer.add_uv_quad(rect.x + x[c], rect.y + y[r], x[c + 1] - x[c], y[r + 1] - y[r], uv);
        }
    }
}

// A plain copy will do, since this layout holds four numbers and no pointer to its sprite.
std::unique_ptr<NinePatchSpriteImpl> NinePatchSpriteMarginsImpl::clone_for(NinePatchSprite&) const
{
    return std::make_unique<NinePatchSpriteMarginsImpl>(*this);
}

// ---- Definition-file layout ----

struct NinePatchSpriteAtlasImpl::Plan {
    // The defaults describe a part drawn as one quad, so columns * rows counts 1 unless plan()
    // finds the part to be tiled.
    struct Entry {
        const Part* part = nullptr; // null: not drawn
        Atom frame;
        Rect cell;
        material::QuadUV full;
        int tile_width = 0;
        int tile_height = 0;
        bool single = true; // one quad showing the whole frame
        long long columns = 1;
        long long rows = 1;
    };
    Entry entries[9];
    long long total = 0;
};

void NinePatchSpriteAtlasImpl::read(const filesystem::String& resource)
{
    xml::parser::SimpleParser parser(resource);
    const xml::parser::Node root = parser.GetRoot();
    filesystem::String atlas;
    converter::ParsePathString(root.GetAttribute("Atlas"), atlas);
    // The parts read below name frames of this atlas; plan() looks them up through the sprite's
    // layer 0 and not through a pointer kept here.
    m_owner->set_atlas_frame_index(atlas, 0, 0);
    const std::string margins = root.GetAttribute("FillMargins");
    Rect fill;
    // Parsed into a local first, so that text which is no rectangle leaves m_fill_margins at its
    // "none given" value.
    if (!margins.empty() && converter::ParseRect(margins, fill))
        m_fill_margins = fill;
    for (const xml::parser::Node& child : root.GetChildren()) {
        Part part;
        part.frame = child.GetAttribute("Frame");
        if (child.GetAttribute("Mode") == "Stretch")
            part.mode = 0;
        const std::string transform = child.GetAttribute("Transform");
        if (!transform.empty())
            material::parse_transform_flags(transform, part.transform);
        m_parts[child.GetName()] = std::move(part);
    }
}

// Works in two passes: the first collects the frame sizes of all parts, the second places the
// cells, because an edge's cell depends on the sizes of its neighbouring corners. Nothing is
// cached; quad_count() and build() each plan again and get the same result as long as the
// rectangle, the atlas and the parts stay the same.
void NinePatchSpriteAtlasImpl::plan(const Rect& rect, Plan& out)
{
    out = Plan();
    material::TextureFrame* frame = m_owner->get_texture_frame(0).get();
    if (!frame)
        return;
    int w[9] = {};
    int h[9] = {};
    for (int i = 0; i < 9; ++i) {
        const auto found = m_parts.find(kNinePatchParts[i]);
        if (found == m_parts.end())
            continue; // left out: not drawn, size 0
        Plan::Entry& e = out.entries[i];
        e.part = &found->second;
        e.frame = Atom(e.part->frame);
        e.full = frame->get_frame_uv(e.frame, Rect(0, 0, 1, 1), e.part->transform);
        // Sizes are cut to whole pixels, so a frame less than one pixel wide counts as 0 and its
        // part becomes a single quad below.
        w[i] = e.tile_width = TruncateToInt(e.full.rect.width);
        h[i] = e.tile_height = TruncateToInt(e.full.rect.height);
    }
    const auto f = [](int v) { return static_cast<float>(v); };
    const float W = rect.width;
    const float H = rect.height;
    Rect cells[9];
    // Cells are relative to the rectangle's lower left corner until the last loop adds its
    // position. In a 200 x 100 rectangle with LeftBottom 16 high, LeftTop 20 high and Left 10
    // wide, Left becomes (0, 16, 10, 64).
    cells[LeftBottom] = Rect(0, 0, f(w[LeftBottom]), f(h[LeftBottom]));
    cells[RightBottom] = Rect(W - f(w[RightBottom]), 0, f(w[RightBottom]), f(h[RightBottom]));
    cells[LeftTop] = Rect(0, H - f(h[LeftTop]), f(w[LeftTop]), f(h[LeftTop]));
    cells[RightTop] = Rect(W - f(w[RightTop]), H - f(h[RightTop]), f(w[RightTop]), f(h[RightTop]));
    cells[Left] = Rect(0, f(h[LeftBottom]), f(w[Left]), H - f(h[LeftBottom]) - f(h[LeftTop]));
    cells[Right] = Rect(W - f(w[Right]), f(h[RightBottom]), f(w[Right]), H - f(h[RightBottom]) - f(h[RightTop]));
    cells[Bottom] = Rect(f(w[LeftBottom]), 0, W - f(w[LeftBottom]) - f(w[RightBottom]), f(h[Bottom]));
    cells[Top] = Rect(f(w[LeftTop]), H - f(h[Top]), W - f(w[LeftTop]) - f(w[RightTop]), f(h[Top]));
    const Rect& m = m_fill_margins;
    // The rectangle holds four offsets, not a size: "4 6 8 10" in 200 x 100 gives a fill of (4, 6,
    // 188, 84). Without them the fill is what the four edges leave.
    if (m.x != -1.0f)
        cells[Fill] = Rect(m.x, m.y, W - m.x - m.width, H - m.y - m.height);
    else
        cells[Fill] = Rect(f(w[Left]), f(h[Bottom]), W - f(w[Left]) - f(w[Right]), H - f(h[Bottom]) - f(h[Top]));
    for (int i = 0; i < 9; ++i) {
        Plan::Entry& e = out.entries[i];
        if (!e.part)
            continue;
        e.cell = Rect(rect.x + cells[i].x, rect.y + cells[i].y, cells[i].width, cells[i].height);
        // Corners and stretched parts are one quad; so is a tiled part whose
        // frame has no size (its tile count would be unbounded).
        e.single = i >= LeftBottom || e.part->mode == 0 || e.tile_width <= 0 || e.tile_height <= 0;
        if (!e.single) {
            e.columns = TileCount(e.cell.width, e.tile_width);
            e.rows = TileCount(e.cell.height, e.tile_height);
        }
        // A tiled part whose cell has no width or height has 0 columns or rows: it adds nothing
        // here, and the loops in build() write nothing for it.
        out.total += e.columns * e.rows;
    }
}

long long NinePatchSpriteAtlasImpl::quad_count(const Rect& rect)
{
    Plan p;
    plan(rect, p);
    return p.total;
}

// The picture argument is ignored, because each part shows a frame of its own that plan() has
// looked up.
void NinePatchSpriteAtlasImpl::build(QuadWriter& writer, const Rect& rect, const material::QuadUV&)
{
    Plan p;
    plan(rect, p);
    material::TextureFrame* frame = m_owner->get_texture_frame(0).get();
    if (!frame)
        return;
    for (const Plan::Entry& e : p.entries) {
        if (!e.part)
            continue;
        const Rect& c = e.cell;
        if (e.single) {
            writer.add_uv_quad(c.x, c.y, c.width, c.height, e.full.uv);
            continue;
        }
        const float tw = static_cast<float>(e.tile_width);
        const float th = static_cast<float>(e.tile_height);
        for (long long i = 0; i < e.columns; ++i) {
            const float left = static_cast<float>(i) * tw;
            // For a cell 100 wide and tiles of 32, the fourth column starts at 96 and is min(100,
            // 128) - 96 = 4 wide.
            const float cw = std::min(c.width, static_cast<float>(i + 1) * tw) - left;
            // The last column (when not also the first) shows the part of
            // the frame it has room for; a single column squeezes the frame.
            const bool cut_x = i == e.columns - 1 && i > 0;
            for (long long j = 0; j < e.rows; ++j) {
                const float bottom = static_cast<float>(j) * th;
                const float ch = std::min(c.height, static_cast<float>(j + 1) * th) - bottom;
                const bool cut_y = j == e.rows - 1 && j > 0;
                if (cut_x || cut_y) {
                    // The share is measured from the frame's own origin: the 4 units left of a 32
                    // pixel tile show the first 0.125 of its width. A direction that is not cut
                    // keeps the full 1.0.
                    const Rect part(0, 0, cut_x ? cw / tw : 1.0f, cut_y ? ch / th : 1.0f);
                    const material::QuadUV uv = frame->get_frame_uv(e.frame, part, e.part->transform);
                    writer.add_uv_quad(c.x + left, c.y + bottom, cw, ch, uv.uv);
                } else {
                    writer.add_uv_quad(c.x + left, c.y + bottom, cw, ch, e.full.uv);
                }
            }
        }
    }
}

// Built anew for the other sprite, since copying the whole object would leave m_owner pointing at
// the source. It is called from the sprite's copy constructor, when the owner is not finished, so
// only its address may be used here.
std::unique_ptr<NinePatchSpriteImpl> NinePatchSpriteAtlasImpl::clone_for(NinePatchSprite& owner) const
{
    auto copy = std::make_unique<NinePatchSpriteAtlasImpl>(owner);
    copy->m_fill_margins = m_fill_margins;
    copy->m_parts = m_parts;
    return copy;
}

// ---- The node ----

NinePatchSprite::NinePatchSprite(const Atom& name, Node* parent) : SimpleSprite(name, parent)
{
    m_type_name = class_type_name();
    // The qualifier picks the index buffer's registration; the vertex buffer belongs to a separate
    // dependent part, VertexPart.
    IndexPart::RegisterDependent();
}

NinePatchSprite::NinePatchSprite(const NinePatchSprite& source)
    : WowPointable(),
      xml::Object(),
      SimpleSprite(source),
      IndexPart(source),
      m_impl(source.m_impl ? source.m_impl->clone_for(*this) : nullptr)
{
    m_type_name = class_type_name();
    IndexPart::RegisterDependent();
}

NinePatchSprite::~NinePatchSprite()
{
    IndexPart::UnregisterDependent();
}

const Atom& NinePatchSprite::class_type_name()
{
    static const Atom name("NinePatchSprite");
    return name;
}

void NinePatchSprite::on_add_hardware(hard::Hardware* hardware)
{
    if (!hardware->is_operational())
        return;
    ensure_vertex_buffer(hardware);
    // The check makes a repeated call for the same hardware harmless: an index buffer already
    // there is kept and the geometry is not marked again.
    if (IndexPart::find_device_data(hardware))
        return;
    if (auto indices = hardware->create_index_buffer()) {
        IndexPart::add_device_data(hardware, std::move(indices));
        invalidate_geometry();
    }
}

void NinePatchSprite::on_remove_hardware(hard::Hardware* hardware)
{
    IndexPart::on_remove_hardware(hardware);
    VertexPart::on_remove_hardware(hardware);
}

Node* NinePatchSprite::clone() const
{
    return new NinePatchSprite(*this);
}

// Takes ownership, and null is allowed: rebuild_geometry() then leaves no quads to draw. The quads
// depend on the layout, so they have to be written again.
void NinePatchSprite::set_impl(std::unique_ptr<NinePatchSpriteImpl> impl)
{
    m_impl = std::move(impl);
    invalidate_geometry();
}

void NinePatchSprite::rebuild_geometry(hard::Hardware* hardware)
{
    // Cleared first, so that each early return below leaves a sprite that draws nothing instead of
    // one using an old count.
    m_quads = 0;
    hard::VertexBuffer* vertices = vertex_buffer(hardware);
    hard::IndexBuffer* indices = index_buffer(hardware);
    material::TextureFrame* frame = get_texture_frame(0).get();
    if (!m_impl || !vertices || !indices || !frame)
        return;
    const Rect bounds = GetBounds();
    const long long quads = m_impl->quad_count(bounds);
    if (quads <= 0 || quads > kMaxIndexedQuads)
        return; // nothing, or more than 16-bit indices reach
    // The range check above makes the cast to int lossless.
    QuadWriter writer(*vertices, *indices, static_cast<int>(quads), "PosTexDec");
    if (!writer.is_ok())
        return;
    m_impl->build(writer, bounds, frame->get_uv(Rect(0, 0, 1, 1), -1));
    // A quad is two triangles, hence six indices: 54 indices are 9 quads.
    m_quads = writer.finish() / 6;
}

void NinePatchSprite::fill_render_model(hard::Hardware* hardware, hard::RenderList& list)
{
    if (!m_impl || m_quads <= 0 || !textures_ready() || !vertex_buffer(hardware) || !index_buffer(hardware))
        return;
    fill_own_model(hardware, list, get_filter_texture());
    // fill_own_model() fills the model first; the fields set here then make it an indexed draw.
    // Nine quads are 18 triangles over 36 vertices.
    hard::RenderModel2D& model = *get_render_model();
    model.index_buffer = index_buffer(hardware);
    model.first_primitive = 0;
    model.primitive_count = 2 * m_quads;
    model.base_vertex = 0;
    model.vertex_count = 4 * m_quads;
}

void NinePatchSprite::SetBounds(const Rect& rect)
{
    arrange_by_size(rect);
}

bool NinePatchSprite::OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Margins") {
        Rect margins;
        if (!converter::ParseRect(value, margins))
            return false;
        // ParseRect only serves to read four numbers: width and height carry the right and the
        // bottom margin.
        set_impl(std::make_unique<NinePatchSpriteMarginsImpl>(margins.x, margins.y, margins.width, margins.height));
        return true;
    }
    if (name == "Info") {
        filesystem::String resource;
        converter::ParsePathString(value, resource);
        auto impl = std::make_unique<NinePatchSpriteAtlasImpl>(*this);
        impl->read(resource); // a failure keeps the current layout
        set_impl(std::move(impl));
        return true;
    }
    return SimpleSprite::OnAttribute(provider, name, value);
}

void NinePatchSprite::save_attributes(xml::Writer& writer)
{
    Sprite::save_attributes(writer, false);
}

} // namespace vexo::lib3d::node
