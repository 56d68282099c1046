// The outline drawer: each glyph's outer border, stroked.
#include <cmath>

#include "Quillet/src/Drawer.h"
#include "Quillet/src/private/FontImpl.h"
#include "Quillet/src/private/render.h"
#include "Quillet/src/private/stroker.h"

namespace Quillet {

OutlineDrawer::OutlineDrawer(std::shared_ptr<FontImpl> font, const OutlineStyle& style)
    : m_font(std::move(font)), m_width(style.width()), m_color(style.color())
{
}

std::shared_ptr<SpansLayer> OutlineDrawer::render(const TextLayout& layout) const
{
    auto layer = std::make_shared<SpansLayer>();
    const Stroker stroker(m_width);
    const int reach = truncToInt(std::ceil(static_cast<double>(m_width))); // the stroke's reach beyond the glyph
    walkGlyphs(layout, m_font->scaler(), kOutlineDrawer, 103, [&](FT_Glyph glyph, int x, int lineTop) {
        // The cached glyph is never changed: its copy is stroked.
        const StrokedGlyph border(glyph, stroker);
        if (border.outline())
            renderOutline(*border.outline(), *layer, x, lineTop, layout.lineHeight, reach);
    });
    layer->setStyle(LayerStyle{m_blendMode, m_color});
    return layer;
}

Box OutlineDrawer::bounds(const TextLayout& layout) const
{
    return spanBounds(*render(layout));
}

std::shared_ptr<BitmapLayer> OutlineDrawer::layer(const TextLayout& layout) const
{
    return render(layout);
}

} // namespace Quillet
