// Texts: lazy layout, metrics over the drawers, drawing.
#include "Quillet/src/Text.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "Quillet/src/Drawer.h"
#include "Quillet/src/Font.h"
#include "Quillet/src/private/FontImpl.h"
#include "Quillet/src/Layout.h"
#include "Quillet/src/private/ftutils.h"

namespace Quillet {

// Lays a text out lazily and draws it through its font's drawers. The setters only store a value
// and drop the layout, so several in a row cost one layout. Metrics, layout and draw each rebuild
// a missing layout through updateLayout, which also measures the drawers' combined box and keeps
// the layers it rasterised. The first draw after that uses those layers up, and later draws ask
// the drawers for new ones.
struct TextImpl {
    int maxWidth = -1; // negative: no limit
    std::wstring text;
    std::shared_ptr<TextLayout> layout; // empty when the text must be laid out again
    std::shared_ptr<FontImpl> font;
    std::vector<std::shared_ptr<Drawer>> drawers;
    TextMetrics metrics;
    int offsetX = 0;
    int offsetY = 0;
    int alignment = AlignLeft;
    const LayoutRules* rules = &DefLayoutRules::instance();
    // The drawers' layers rasterised while measuring, handed to the next draw
    // so that measuring and drawing a new layout rasterise its glyphs once;
    // released by that draw or when the layout is dropped.
    std::vector<std::shared_ptr<BitmapLayer>> measuredLayers;

    void updateLayout();
    void dropLayout()
    {
        layout.reset();
        measuredLayers.clear();
    }
};

void TextImpl::updateLayout()
{
    std::shared_ptr<TextLayout> made =
        Layouter(font, rules ? *rules : DefLayoutRules::instance()).layout(maxWidth, text.c_str(), alignment);
    // Each drawer's box is the box of the spans of its layer, moved by the
    // layer's offset (a shadow's), which is what its bounds are.
    std::vector<std::shared_ptr<BitmapLayer>> layers;
    // The box starts inverted so that the first drawer's box replaces it; long long keeps the
    // differences below from overflowing.
    long long xMin = INT_MAX, yMin = INT_MAX, xMax = INT_MIN, yMax = INT_MIN;
    for (const auto& drawer : drawers) {
        std::shared_ptr<BitmapLayer> layer = drawer->layer(*made);
        const auto* spans = dynamic_cast<const SpansLayer*>(layer.get());
        // Measuring the spans at hand avoids bounds(), which may rasterise again. Its result is
        // taken as it is, so only the spans' box gets the layer's offset.
        Box box = spans ? spanBounds(*spans) : drawer->bounds(*made);
        if (spans) {
            box.xMin = clampToInt(static_cast<long long>(box.xMin) + layer->offsetX());
            box.xMax = clampToInt(static_cast<long long>(box.xMax) + layer->offsetX());
            box.yMin = clampToInt(static_cast<long long>(box.yMin) + layer->offsetY());
            box.yMax = clampToInt(static_cast<long long>(box.yMax) + layer->offsetY());
        }
        layers.push_back(std::move(layer));
        xMin = std::min<long long>(xMin, box.xMin);
        yMin = std::min<long long>(yMin, box.yMin);
        xMax = std::max<long long>(xMax, box.xMax);
        yMax = std::max<long long>(yMax, box.yMax);
    }
    // Without drawers the box is still inverted, so it is made empty here.
    if (drawers.empty())
        xMin = yMin = xMax = yMax = 0;
    const float pixelSize = font->pixelSize();
    // With x from -3 to 40 the width is 45 and offsetX is 3, which brings the leftmost ink to the
    // x passed to draw.
    metrics.width = clampToInt(xMax - xMin + 2);
    metrics.height = clampToInt(yMax - yMin + 2);
    offsetX = clampToInt(-xMin);
    offsetY = clampToInt(-yMin);
    metrics.baseline = truncToInt(pixelSize + static_cast<float>(offsetY));
    const int linesHeight = truncToInt(pixelSize * static_cast<float>(made->lines.size()));
    // What remains below the lines: height 30, offsetY 2 and two lines of 10 pixels leave 8.
    metrics.descent = clampToInt(static_cast<long long>(metrics.height) - offsetY - linesHeight);
    // Stored last: if layout or rasterising raises, the layout stays empty and the next call tries
    // again.
    layout = std::move(made);
    measuredLayers = std::move(layers);
}

Text::Text(const Font& font) : m_impl(std::make_shared<TextImpl>())
{
    m_impl->font = font.impl();
    m_impl->drawers = makeDrawers(m_impl->font);
}

void Text::setMaxWidth(int maxWidth)
{
    m_impl->maxWidth = maxWidth;
    m_impl->dropLayout();
}

void Text::setLayoutRules(const LayoutRules* rules)
{
    // Only the pointer is kept, so the rules must outlive their use here; null selects the default
    // rules.
    m_impl->rules = rules;
    m_impl->dropLayout();
}

void Text::setText(const std::wstring& text)
{
    m_impl->text = text;
    m_impl->dropLayout();
}

void Text::setAlignment(int alignment)
{
    m_impl->alignment = alignment;
    m_impl->dropLayout();
}

const TextMetrics& Text::metrics()
{
    if (!m_impl->layout)
        m_impl->updateLayout();
    return m_impl->metrics;
}

const std::wstring& Text::text() const
{
    return m_impl->text;
}

std::shared_ptr<const TextLayout> Text::layout()
{
    if (!m_impl->layout)
        m_impl->updateLayout();
    return m_impl->layout;
}

void Text::draw(const Bitmap& bitmap, int x, int y)
{
    if (!m_impl->layout)
        m_impl->updateLayout();
    // Taken out before drawing, as setOffset below changes each layer and it can serve one draw
    // only.
    std::vector<std::shared_ptr<BitmapLayer>> measured = std::move(m_impl->measuredLayers);
    m_impl->measuredLayers.clear();
    for (std::size_t i = 0; i < m_impl->drawers.size(); ++i) {
        const std::shared_ptr<BitmapLayer> layer =
            i < measured.size() ? std::move(measured[i]) : m_impl->drawers[i]->layer(*m_impl->layout);
        // Added to the layer's own offset, so a shadow keeps its distance from the fill.
        layer->setOffset(clampToInt(static_cast<long long>(layer->offsetX()) + x + m_impl->offsetX),
                         clampToInt(static_cast<long long>(layer->offsetY()) + y + m_impl->offsetY));
        layer->render(bitmap);
    }
}

} // namespace Quillet
