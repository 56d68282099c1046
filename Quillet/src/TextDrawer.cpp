// The fill drawer.
#include "Quillet/src/Drawer.h"
#include "Quillet/src/private/FontImpl.h"
#include "Quillet/src/private/render.h"

namespace Quillet {

// Turns a layout into a layer of fill spans. Both bounds and layer go through render, so each call
// walks and rasterises the glyphs again.
TextDrawer::TextDrawer(std::shared_ptr<FontImpl> font) : m_font(std::move(font)) {}

std::shared_ptr<SpansLayer> TextDrawer::render(const TextLayout& layout) const
{
    auto layer = std::make_shared<SpansLayer>();
    walkGlyphs(layout, m_font->scaler(), kTextDrawer, 72, [&](FT_Glyph glyph, int x, int lineTop) {
        // The cast holds because walkGlyphs throws for any glyph that is not an outline. Reach 0
        // adds no margin for a stroke.
        renderOutline(reinterpret_cast<FT_OutlineGlyph>(glyph)->outline, *layer, x, lineTop, layout.lineHeight, 0);
    });
    layer->setStyle(LayerStyle{m_blendMode, m_font->color});
    return layer;
}

Box TextDrawer::bounds(const TextLayout& layout) const
{
    return spanBounds(*render(layout));
}

std::shared_ptr<BitmapLayer> TextDrawer::layer(const TextLayout& layout) const
{
    return render(layout);
}

} // namespace Quillet
