// Atlas generators and atlas sets.
#include <algorithm>
#include <climits>

#include "Quillet/src/Atlas.h"
#include "Quillet/src/Drawer.h"
#include "Quillet/src/private/FontImpl.h"
#include "Quillet/src/Layout.h"
#include "Quillet/src/private/ftutils.h"

namespace Quillet {

// Turns a character set into a measured, drawable glyph atlas and makes such atlases per font on
// demand. Changing the width or the text only drops the layout; the next measurement or drawing
// has the layouter place the glyphs again, then derives the size and the offsets that move the
// cells to (0, 0). Drawing uses those same offsets, so the pixels land in the cells the metrics
// describe. The layouter is held by reference and must outlive its generator.
AtlasGenerator::AtlasGenerator(const AbstractAtlasLayouter& layouter, int kind) : m_layouter(layouter), m_kind(kind)
{
}

void AtlasGenerator::setMaxWidth(int maxWidth)
{
    m_maxWidth = maxWidth;
    m_layout.reset();
}

void AtlasGenerator::setText(const std::wstring& text)
{
    m_text = text;
    m_layout.reset();
}

void AtlasGenerator::layout()
{
    std::shared_ptr<AtlasLayout> made = m_layouter.layout(m_maxWidth, m_text.c_str());
    AtlasMetrics& metrics = *made->metrics;
    long long left = 0, top = 0, right = -1, bottom = -1;
    if (!metrics.placements.empty()) {
        left = top = LLONG_MAX;
        right = bottom = LLONG_MIN;
        // With 20-pixel rows and a tallest glyph of 18 pixels, the top is 2 and offsetY becomes
        // -2.
        for (const auto& [c, p] : metrics.placements) {
            left = std::min<long long>(left, p.cellLeft);
            top = std::min<long long>(top, p.cellTop);
            right = std::max<long long>(right, p.cellRight);
            bottom = std::max<long long>(bottom, p.cellBottom);
        }
    }
    // An empty set has no cell to bound: 0 x 0 with offsets 0.
    metrics.offsetX = clampToInt(-left);
    metrics.offsetY = clampToInt(-top);
    // The right edge is a cell's last pixel, hence the + 1; the starting values 0 and -1 make an
    // empty set measure 0.
    m_size.width = clampToInt(right - left + 1);
    m_size.height = clampToInt(bottom - top + 1);
    m_size.baseline = 0;
    const float pixelSize = m_layouter.font().impl()->pixelSize();
    // Rows count at the font's pixel size here, not at the row height: height 45 with two rows of
    // size 20 gives 45 - 40 = 5.
    m_size.descent = clampToInt(static_cast<long long>(m_size.height) -
                                truncToInt(pixelSize * static_cast<float>(made->layout->lines.size())));
    m_layout = std::move(made);
}

const TextMetrics& AtlasGenerator::size()
{
    if (!m_layout)
        layout();
    return m_size;
}

std::shared_ptr<const AtlasMetrics> AtlasGenerator::metrics() const
{
    return m_layout ? m_layout->metrics : nullptr;
}

void AtlasGenerator::render(const Bitmap& bitmap)
{
    if (!m_layout)
        layout();
    const std::shared_ptr<Drawer> drawer = makeAtlasDrawer(m_layouter.font().impl(), m_kind);
    // An outline generator gets no drawer while the font's outline is disabled, and the bitmap
    // stays untouched.
    if (!drawer)
        return;
    const std::shared_ptr<BitmapLayer> layer = drawer->layer(*m_layout->layout);
    layer->setOffset(m_layout->metrics->offsetX, m_layout->metrics->offsetY);
    layer->render(bitmap);
}

AtlasSet::AtlasSet(const Font& font) : m_font(font) {}

AtlasSet::~AtlasSet() = default;

AtlasGenerator& AtlasSet::letters()
{
    if (!m_letters) {
        m_letterLayouter = std::make_unique<LetterAtlasLayouter>(m_font);
        m_letters = std::make_unique<AtlasGenerator>(*m_letterLayouter, AtlasLetters);
    }
    return *m_letters;
}

AtlasGenerator* AtlasSet::outlines()
{
    // Checked on every call, so a generator made earlier is withheld while the outline is
    // disabled, not destroyed.
    if (!m_font.outline().enabled())
        return nullptr;
    if (!m_outlines) {
        m_outlineLayouter = std::make_unique<OutlineAtlasLayouter>(m_font);
        m_outlines = std::make_unique<AtlasGenerator>(*m_outlineLayouter, AtlasOutlines);
    }
    return m_outlines.get();
}

} // namespace Quillet
