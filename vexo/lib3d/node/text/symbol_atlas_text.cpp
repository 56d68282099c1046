// Symbol-atlas text: glyph quads over a symbol atlas, handed to the sprite
// batch renderer.
#include "vexo/lib3d/node/text/symbol_atlas_text.h"

#include <algorithm>
#include <cmath>

#include "Quillet/src/Atlas.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/hard/texture.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/node/text/symbol_atlas.h"

namespace vexo::lib3d::node::text {

// Lays out a text over an atlas's glyph metrics and keeps one sprite model per glyph between
// frames. The work has two lazy stages: prepare gives the metrics and text to the layout object,
// and build_quads turns its glyphs into aligned quads. m_prepared and m_built record which stages
// are current, and clearing both makes them run again at the next draw. Each render refreshes only
// transform, depth, colour and opacity before handing the quads to the sprite batch.
SymbolAtlasTextImpl::SymbolAtlasTextImpl(SymbolAtlas& atlas)
    : m_atlas(atlas),
      m_atlas_text(std::make_unique<Quillet::AtlasText>()),
      m_outline_material(std::make_shared<material::DiffuseMaterial>()),
      m_letter_material(std::make_shared<material::DiffuseMaterial>())
{
    m_outline_material->set_color(Color(1.0f, 1.0f, 1.0f, 1.0f));
    RegisterDependent();
}

SymbolAtlasTextImpl::~SymbolAtlasTextImpl()
{
    UnregisterDependent();
}

void SymbolAtlasTextImpl::on_add_hardware(hard::Hardware*)
{
    // The quads hold raw texture pointers and the layout holds the atlas's metrics, and a new
    // device may bring new ones of both.
    m_prepared = false;
    m_built = false;
}

void SymbolAtlasTextImpl::invalidate_all()
{
    m_prepared = false;
    m_built = false;
}

void SymbolAtlasTextImpl::prepare()
{
    const SymbolAtlasRep& rep = m_atlas.rep();
    m_atlas_text->setLetterMetrics(rep.letterMetrics());
    if (rep.outlineMetrics())
        m_atlas_text->setOutlineMetrics(rep.outlineMetrics());
    m_atlas_text->setText(m_params ? m_params->text : std::wstring());
    m_atlas_text->setYUp(true);
    m_prepared = true;
}

float SymbolAtlasTextImpl::get_width()
{
    if (!m_prepared)
        prepare();
    return static_cast<float>(m_atlas_text->size().width);
}

float SymbolAtlasTextImpl::get_height()
{
    if (!m_prepared)
        prepare();
    return static_cast<float>(m_atlas_text->size().height);
}

float SymbolAtlasTextImpl::get_vertical_offset()
{
    if (!m_prepared)
        prepare();
    return 0.0f;
}

void SymbolAtlasTextImpl::set_quad(hard::SpriteModel& model, const Quillet::GlyphQuad& quad, int x, int y,
                                   const SymbolAtlasSize& atlas)
{
    // Cell bounds are inclusive, hence the + 1: cells 10 to 19 in an atlas 64 wide give cw 10, ul
    // 0.15625 and ur 0.3125.
    const int cw = quad.cellRight - quad.cellLeft + 1;
    const int ch = quad.cellBottom - quad.cellTop + 1;
    const float left = static_cast<float>(quad.x + x);
    const float bottom = static_cast<float>(quad.y + y);
    model.corners[0] = math::Vector2<float>(left, bottom);
    model.corners[1] = math::Vector2<float>(left + cw, bottom);
    model.corners[2] = math::Vector2<float>(left + cw, bottom + ch);
    model.corners[3] = math::Vector2<float>(left, bottom + ch);
    const float aw = static_cast<float>(atlas.width);
    const float ah = static_cast<float>(atlas.height);
    const float ul = static_cast<float>(quad.cellLeft) / aw;
    const float ur = ul + static_cast<float>(cw) / aw;
    const float vt = static_cast<float>(quad.cellTop) / ah;
    const float vb = vt + static_cast<float>(ch) / ah;
    // Same corner order as above. Here y runs up but texture rows run down, so the bottom corners
    // take vb, the larger v.
    model.uvs.uv[0] = math::Vector2<float>(ul, vb);
    model.uvs.uv[1] = math::Vector2<float>(ur, vb);
    model.uvs.uv[2] = math::Vector2<float>(ur, vt);
    model.uvs.uv[3] = math::Vector2<float>(ul, vt);
    model.uvs.raise_count(4);
}

void SymbolAtlasTextImpl::build_quads()
{
    if (!m_prepared)
        prepare();
    // The text is prepared by now, so get_width and get_height below do not run prepare again
    // while this reference is in use.
    const Quillet::GlyphQuads& quads = m_atlas_text->quads();
    const Alignment alignment = m_params ? m_params->alignment : LEFT;
    const VAlignment valignment = m_params ? m_params->valignment : BOTTOM_BASELINE;
    const float xo = alignment == CENTER ? -0.5f * get_width() : alignment == RIGHT ? -get_width() : 0.0f;
    float yo = 0.0f;
    if (valignment == TOP) {
        yo = -get_height();
    } else if (valignment == MIDDLE) {
        yo = -0.5f * get_height();
    } else if (valignment == BOTTOM_BASELINE && !quads.letters.empty()) {
        // The largest descent of all letters decides: descents 3 and 5 give yo -5. The check for
        // letters is needed because front() on an empty list is undefined.
        int descent = quads.letters.front().descent;
        for (const Quillet::GlyphQuad& q : quads.letters)
            descent = std::max(descent, q.descent);
        yo = -static_cast<float>(descent);
    }
    // Offsets are whole pixels, cut toward zero: a centred text 101 wide has xo -50.5 and is moved
    // by -50.
    const int x = static_cast<int>(std::trunc(xo));
    const int y = static_cast<int>(std::trunc(yo));

    const SymbolAtlasRep& rep = m_atlas.rep();
    m_quads.clear();
    m_quads.reserve(quads.letters.size() + quads.outlines.size());
    // The quads of one list share one material, so render sets colour and opacity once for all of
    // them.
    auto append = [&](const Quillet::GlyphQuad& quad, const std::shared_ptr<material::DiffuseMaterial>& material,
                      const SymbolAtlasSize& size, hard::Texture* texture) {
        hard::SpriteModel& model = m_quads.emplace_back();
        model.material = material;
        set_quad(model, quad, x, y, size);
        model.textures.assign(1, hard::TextureSlot{});
        model.textures[0].texture = texture;
    };
    // Outlines must go in first: render tells them from letters only by an index below
    // m_outline_count.
    for (const Quillet::GlyphQuad& quad : quads.outlines)
        append(quad, m_outline_material, rep.outlineAtlasSize(), rep.outlineTexture());
    for (const Quillet::GlyphQuad& quad : quads.letters)
        append(quad, m_letter_material, rep.letterAtlasSize(), rep.letterTexture());
    m_outline_count = static_cast<int>(quads.outlines.size());
    m_built = true;
    ++m_build_count;
}

void SymbolAtlasTextImpl::render(hard::Hardware*, const RenderContext& context, hard::RenderList& list)
{
    if (!m_built)
        build_quads();
    const float opacity = 1.0f - context.transparency;
    if (m_outline_material->OpacityProperty().Get() != opacity)
        m_outline_material->set_opacity(opacity);
    if (!(m_letter_material->get_color() == context.colour))
        m_letter_material->set_color(context.colour);
    if (m_letter_material->OpacityProperty().Get() != opacity)
        m_letter_material->set_opacity(opacity);
    hard::SpriteBatchRenderer* batch = list.get_renderer<hard::SpriteBatchRenderer>();
    if (!batch)
        return;
    // Transform and depth are rewritten on every draw, so moving the node needs no rebuild. At
    // depth 10 the outlines get 10.5 and the letters 10.
    for (std::size_t i = 0; i < m_quads.size(); ++i) {
        hard::SpriteModel& quad = m_quads[i];
        quad.transform = context.transform;
        quad.depth = context.depth + (static_cast<int>(i) < m_outline_count ? 0.5f : 0.0f);
        batch->add_sprite(quad);
    }
}

TextImpl* SymbolAtlasTextImpl::clone(TextParams* params)
{
    // The copy refers to the same atlas, which must outlive it, and starts with both flags false,
    // so its quads are built from the new params at first use.
    auto* copy = new SymbolAtlasTextImpl(m_atlas);
    copy->set_params(params);
    return copy;
}

} // namespace vexo::lib3d::node::text
