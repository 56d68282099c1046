// Texts drawn as quads cut from glyph atlases.
#include <algorithm>
#include <climits>

#include "Quillet/src/Atlas.h"
#include "Quillet/src/private/ftutils.h"

namespace Quillet {

// Lays out a string as quads that each pair a texture cell with a place in the text. Setters only
// store their input and mark the result stale; the first read of quads or size afterwards rebuilds
// both together. The rebuild walks the string with a pen, cuts a letter quad and, with outline
// metrics, an outline quad per character, then shifts them all so that their common box starts at
// (0, 0). Setting either metrics turns y up off again.
void AtlasText::setLetterMetrics(std::shared_ptr<const AtlasMetrics> metrics)
{
    m_letterMetrics = std::move(metrics);
    m_dirty = true;
    m_yUp = false;
}

void AtlasText::setOutlineMetrics(std::shared_ptr<const AtlasMetrics> metrics)
{
    m_outlineMetrics = std::move(metrics);
    m_dirty = true;
    m_yUp = false;
}

void AtlasText::setText(const std::wstring& text)
{
    m_text = text;
    m_dirty = true;
}

const GlyphQuads& AtlasText::quads()
{
    if (m_dirty)
        update();
    return m_quads;
}

AtlasTextSize AtlasText::size()
{
    if (m_dirty)
        update();
    return AtlasTextSize{m_width, m_height};
}

void AtlasText::update()
{
    // The dirty flag stays set here, so the next read tries again.
    if (!m_letterMetrics)
        return;
    m_quads.letters.clear();
    m_quads.outlines.clear();
    const int R = m_letterMetrics->rowHeight;
    auto makeQuad = [this, R](const GlyphPlacement& p, const AtlasMetrics& metrics, long long pen) {
        GlyphQuad q;
        // The offsets move only the texture cell; x and y below are differences of unshifted
        // coordinates.
        q.cellLeft = clampToInt(static_cast<long long>(p.cellLeft) + metrics.offsetX);
        q.cellRight = clampToInt(static_cast<long long>(p.cellRight) + metrics.offsetX);
        q.cellTop = clampToInt(static_cast<long long>(p.cellTop) + metrics.offsetY);
        q.cellBottom = clampToInt(static_cast<long long>(p.cellBottom) + metrics.offsetY);
        // originX 12 in a cell starting at 10 with the pen at 640 gives 2 + 10 = 12.
        q.x = clampToInt(static_cast<long long>(p.originX) - p.cellLeft + (pen >> 6));
        // With R = 20, a second-row baseline of 40 and a cell from 25 to 44, y is 5 growing
        // downwards, or -4 with y up. R comes from the letters for outlines too, which keeps both
        // on one baseline.
        q.y = m_yUp ? clampToInt(static_cast<long long>(p.baselineY) - p.cellBottom)
                    : clampToInt(static_cast<long long>(R) + p.cellTop - p.baselineY);
        q.descent = p.descent;
        return q;
    };
    long long pen = 0; // 26.6
    for (const wchar_t c : m_text) {
        // A character the atlas lacks is skipped: no quad, no advance.
        const auto letter = m_letterMetrics->placements.find(c);
        if (letter == m_letterMetrics->placements.end())
            continue;
        const GlyphPlacement* outline = nullptr;
        if (m_outlineMetrics) {
            const auto found = m_outlineMetrics->placements.find(c);
            // Skipping the letter as well keeps equal indexes in both lists on the same character.
            if (found == m_outlineMetrics->placements.end())
                continue;
            outline = &found->second;
        }
        m_quads.letters.push_back(makeQuad(letter->second, *m_letterMetrics, pen));
        if (outline)
            m_quads.outlines.push_back(makeQuad(*outline, *m_outlineMetrics, pen));
        // The pen keeps its fraction: three advances of 600 make 1800, or 28 pixels, where
        // truncating each would give 27. Outlines follow the letter's advance.
        pen += letter->second.advance;
    }

    // Moved so that the quads' box starts at (0, 0); no quad measures 0 x 0.
    long long minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (const std::vector<GlyphQuad>* list : {&m_quads.letters, &m_quads.outlines}) {
        for (const GlyphQuad& q : *list) {
            const long long right = static_cast<long long>(q.x) + (static_cast<long long>(q.cellRight) - q.cellLeft) + 1;
            const long long bottom = static_cast<long long>(q.y) + (static_cast<long long>(q.cellBottom) - q.cellTop) + 1;
            // The first quad replaces the zeros, which would otherwise stretch the box to the
            // origin.
            if (!any) {
                minX = q.x;
                minY = q.y;
                maxX = right;
                maxY = bottom;
                any = true;
            }
            minX = std::min<long long>(minX, q.x);
            minY = std::min<long long>(minY, q.y);
            maxX = std::max(maxX, right);
            maxY = std::max(maxY, bottom);
        }
    }
    // One shift for both lists keeps letters inside their outlines: an outline at x = -2 and its
    // letter at 0 move to 0 and 2.
    for (std::vector<GlyphQuad>* list : {&m_quads.letters, &m_quads.outlines}) {
        for (GlyphQuad& q : *list) {
            q.x = clampToInt(q.x - minX);
            q.y = clampToInt(q.y - minY);
        }
    }
    m_width = clampToInt(maxX - minX);
    m_height = clampToInt(maxY - minY);
    m_dirty = false;
}

} // namespace Quillet
