#pragma once
// Library-internal: rasterising glyph outlines of a layout into a layer's
// spans.
#include <cstddef>

#include "Quillet/src/Error.h"
#include "Quillet/src/Layout.h"
#include "Quillet/src/private/ftcache.h"
#include "Quillet/src/private/ftutils.h"

namespace Quillet {

class SpansLayer;

// Renders the outline with FreeType's anti-aliasing rasteriser straight into
// spans through the direct span callback (no glyph bitmap): FreeType row r of
// a glyph at pen x lands at y = line top + line height - r, so a line's
// baseline lies at line top + line height. A rasteriser failure (a broken
// outline) draws nothing.
//
// Only the square of 16 line heights plus `reach` pixels around the glyph's
// origin is rasterised: no real glyph comes near that, while a broken font's
// glyph can span tens of thousands of pixels and take seconds to rasterise.
void renderOutline(const FT_Outline& outline, SpansLayer& layer, int x, int lineTop, int lineHeight, int reach);

// Walks the layout's glyphs in drawing order and calls
// draw(outline glyph, x, line top) for every character of every word token.
// The glyph belongs to the cache and is valid only during the call. A failed
// glyph look-up raises the FreeType error at (place, line); a glyph that is
// not an outline raises the library's own error.
template <typename Draw>
void walkGlyphs(const TextLayout& layout, const FTC_ScalerRec& scaler, const char* place, int line, Draw&& draw)
{
    long long lineTop = 0;
    const std::size_t lines = std::min(layout.lines.size(), layout.lineInfos.size());
    for (std::size_t l = 0; l < lines; ++l) {
        const std::vector<Token>& tokens = layout.lines[l];
        const std::vector<WordMetrics>& words = layout.lineInfos[l].words;
        long long penX = 0;
        for (std::size_t t = 0; t < tokens.size() && t < words.size(); ++t) {
            const Token& token = tokens[t];
            const WordMetrics& w = words[t];
            penX += w.left;
            if (!token.space && !token.lineBreak) {
                for (int i = 0; i < token.length && static_cast<std::size_t>(i) < w.glyphX.size(); ++i) {
                    FT_Glyph glyph = nullptr;
                    const FT_Error error = lookupGlyph(scaler, glyphIndex(scaler.face_id, token.start[i]), &glyph);
                    if (error)
                        throwFreeTypeError(error, place, line);
                    if (glyph->format != FT_GLYPH_FORMAT_OUTLINE)
                        throw Error(L"Invalid font format - couldn't locate outline for glyph");
                    draw(glyph, clampToInt(penX + w.glyphX[i]), clampToInt(lineTop));
                }
            }
            penX += w.width;
        }
        lineTop += layout.lineHeight;
    }
}

} // namespace Quillet
