// Placing the glyphs of a character set in atlas rows.
#include <cmath>

#include "Quillet/src/Atlas.h"
#include "Quillet/src/private/FontImpl.h"
#include "Quillet/src/Layout.h"
#include "Quillet/src/private/ftcache.h"
#include "Quillet/src/private/ftutils.h"
#include "Quillet/src/private/stroker.h"

namespace Quillet {

namespace {

// Places every character of the text in rows of height H (26.6) narrower than
// the maximum width, one pixel between cells; with a stroker, each glyph's
// stroked outer border in place of the glyph. All shifts are arithmetic
// (floor division by 64).
std::shared_ptr<AtlasLayout> placeGlyphs(const FontImpl& font, int maxWidth, const wchar_t* text, FT_Pos H,
                                         const Stroker* stroker)
{
    auto result = std::make_shared<AtlasLayout>();
    result->metrics = std::make_shared<AtlasMetrics>();
    result->metrics->rowHeight = clampToInt(H / 64);
    result->layout = std::make_shared<TextLayout>(text);
    TextLayout& layout = *result->layout;
    layout.lineHeight = clampToInt(H / 64);

    font.lookupSize();
    const FTC_ScalerRec scaler = font.scaler();

    layout.lines.emplace_back();
    layout.lineInfos.emplace_back();
    FT_Pos baseline = H;
    FT_Pos cellX = 0;
    for (const wchar_t* p = layout.text.c_str(); *p; ++p) {
        const wchar_t c = *p;
        FT_Glyph cached = nullptr;
        const FT_Error error = lookupGlyph(scaler, glyphIndex(scaler.face_id, c), &cached);
        if (error)
            throwFreeTypeError(error, kAtlasLayouter, 54);
        std::unique_ptr<StrokedGlyph> border;
        FT_Glyph glyph = cached;
        if (stroker) {
            border = std::make_unique<StrokedGlyph>(cached, *stroker);
            glyph = border->glyph() ? border->glyph() : cached;
        }
        FT_BBox box{};
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &box);
        const FT_Pos inkWidth = box.xMax - box.xMin;

        if (maxWidth > 0 && (cellX + inkWidth) >> 6 >= maxWidth) {
            // A glyph wider than the maximum width still goes into its new row.
            layout.lines.emplace_back();
            layout.lineInfos.emplace_back();
            baseline += H;
            cellX = 0;
        }

        Token token;
        token.start = p;
        token.length = 1;
        layout.lines.back().push_back(token);

        WordMetrics w;
        w.width = clampToInt((box.xMax >> 6) + 1);
        w.height = clampToInt(H / 64);
        w.descent = clampToInt((-box.yMin) >> 6);
        w.ascent = clampToInt(H / 64 - (box.yMax >> 6));
        w.left = clampToInt((-box.xMin) >> 6);
        w.glyphX.push_back(0);
        LineInfo& info = layout.lineInfos.back();
        info.width = clampToInt(static_cast<long long>(info.width) + w.width);
        info.words.push_back(std::move(w));

        // A character met again overwrites its placement; its earlier cell
        // stays occupied.
        GlyphPlacement& placement = result->metrics->placements[c];
        placement.originX = clampToInt((cellX + box.xMin) >> 6);
        placement.baselineY = clampToInt(baseline >> 6);
        placement.advance = clampToInt(cached->advance.x >> 10);
        placement.descent = clampToInt((-box.yMin) >> 6);
        placement.cellLeft = clampToInt(cellX >> 6);
        placement.cellTop = clampToInt((baseline - box.yMax) >> 6);
        placement.cellRight = clampToInt(((cellX + inkWidth) >> 6) - 1);
        placement.cellBottom = clampToInt((baseline - box.yMin) >> 6);

        cellX += inkWidth + 64; // one pixel of space after every cell
    }
    return result;
}

} // namespace

std::shared_ptr<AtlasLayout> LetterAtlasLayouter::layout(int maxWidth, const wchar_t* text) const
{
    const FontImpl& font = *m_font.impl();
    const FT_Pos H = static_cast<FT_Pos>(truncToInt(static_cast<double>(font.pixelSize() * 64.0f)));
    return placeGlyphs(font, maxWidth, text, H, nullptr);
}

std::shared_ptr<AtlasLayout> OutlineAtlasLayouter::layout(int maxWidth, const wchar_t* text) const
{
    const FontImpl& font = *m_font.impl();
    const Stroker stroker(font.outline.width());
    // ceil(size) + ceil(outline width) + 2 pixels, computed in single precision.
    const float height = std::ceil(font.outline.width()) * 64.0f + std::ceil(font.pixelSize()) * 64.0f + 128.0f;
    const FT_Pos H = static_cast<FT_Pos>(truncToInt(static_cast<double>(height)));
    return placeGlyphs(font, maxWidth, text, H, &stroker);
}

} // namespace Quillet
