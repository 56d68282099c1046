// Measuring tokens and filling lines.
#include <algorithm>
#include <climits>

#include "Quillet/src/Error.h"
#include "Quillet/src/private/FontImpl.h"
#include "Quillet/src/Layout.h"
#include "Quillet/src/private/ftcache.h"
#include "Quillet/src/private/ftutils.h"
#include FT_ERRORS_H

namespace Quillet {

namespace {
constexpr wchar_t kLayouterSpace = 32;
constexpr wchar_t kLayouterSoftHyphen = 0x00AD;
} // namespace

Layouter::Layouter(std::shared_ptr<FontImpl> font, const LayoutRules& rules) : m_font(std::move(font)), m_rules(rules)
{
}

int Layouter::spaceAdvance(wchar_t c) const
{
    const FTC_ScalerRec scaler = m_font->scaler();
    FT_Glyph glyph = nullptr;
    const FT_Error error = lookupGlyph(scaler, glyphIndex(scaler.face_id, c), &glyph);
    if (error)
        throwFreeTypeError(error, kLayouter, 30);
    return clampToInt(glyph->advance.x / 65536);
}

WordMetrics Layouter::measureWord(const wchar_t* chars, int length) const
{
    // 26.6 fixed point until the end.
    const FTC_ScalerRec scaler = m_font->scaler();
    const bool hasKerning = FT_HAS_KERNING(m_font->lookupSize()->face);
    FT_Pos penX = 0;
    FT_Pos penY = 0;
    FT_UInt previous = 0;
    FT_Pos xMin = INT_MAX, yMin = INT_MAX, xMax = INT_MIN, yMax = INT_MIN;
    FT_Pos depth = 0;
    WordMetrics w;
    for (int i = 0; i < length; ++i) {
        const wchar_t c = chars[i];
        if (c == 10 || c == 13)
            continue;
        const FT_UInt g = glyphIndex(scaler.face_id, c);
        if (hasKerning && previous != 0 && g != 0) {
            // Kerning is scaled by the face's active size: look ours up (a
            // cache hit that also activates it), as another font of the same
            // face may have activated its own since, or the cache may have
            // reopened the face.
            const FT_Face face = m_font->lookupSize()->face;
            FT_Vector kerning{};
            const FT_Error error = FT_Get_Kerning(face, previous, g, FT_KERNING_DEFAULT, &kerning);
            if (error)
                throwFreeTypeError(error, kLayouter, 71);
            penX += kerning.x;
        }
        w.glyphX.push_back(clampToInt(penX / 64));
        FT_Glyph glyph = nullptr;
        const FT_Error error = lookupGlyph(scaler, g, &glyph);
        if (error)
            throwFreeTypeError(error, kLayouter, 79);
        FT_BBox box{};
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &box);
        xMin = std::min(xMin, penX + box.xMin);
        xMax = std::max(xMax, penX + box.xMax);
        yMin = std::min(yMin, penY + box.yMin);
        yMax = std::max(yMax, penY + box.yMax);
        depth = std::max(depth, -(penY + box.yMin));
        // 16.16 to 26.6 by arithmetic shift.
        penX += glyph->advance.x >> 10;
        penY += glyph->advance.y >> 10;
        previous = g;
    }
    if (xMin > xMax)
        xMin = xMax = yMin = yMax = 0;
    w.width = truncToInt(static_cast<double>(xMax - xMin) / 64.0);
    w.height = truncToInt(static_cast<double>(yMax - yMin) / 64.0);
    w.descent = truncToInt(static_cast<double>(depth) / 64.0);
    w.ascent = truncToInt(static_cast<double>(yMax) / 64.0);
    // The drawers move the pen by `left`, draw glyph i at the pen plus its
    // position, then move the pen by the width (the ink's). So that the ink
    // stands after the word's left bearing and the pen stops after its last
    // glyph's right bearing, `left` holds both bearings (neither below 0: a
    // "j" reaching left of its origin, an "f" reaching past its advance) and
    // the positions count from where the ink begins, less the right bearing.
    // Two words then stand the first one's right bearing, the space's
    // advance and the second one's left bearing apart, never closer than the
    // space's advance.
    const int inkStart = clampToInt(xMin / 64);
    const int before = std::max(inkStart, 0);
    const int after = std::max(clampToInt((penX - xMax) / 64), 0);
    w.left = clampToInt(static_cast<long long>(before) + after);
    for (int& x : w.glyphX)
        x = clampToInt(static_cast<long long>(x) - inkStart - after);
    return w;
}

std::shared_ptr<TextLayout> Layouter::layout(int maxWidth, const wchar_t* text, int alignment) const
{
    if (!m_font)
        throw Error(L"Assertion failed. Unable to layout text without a font.");
    auto result = std::make_shared<TextLayout>(text);
    result->lineHeight = truncToInt(m_font->pixelSize());
    const std::vector<Token> tokens = m_rules.internals().tokenize(result->text.c_str());

    auto openLine = [&result] {
        result->lines.emplace_back();
        result->lineInfos.emplace_back();
    };
    openLine();
    for (const Token& t : tokens) {
        if (t.lineBreak) {
            openLine();
            continue;
        }
        WordMetrics w;
        if (t.space) {
            if (t.start[0] != kLayouterSoftHyphen)
                w.width = clampToInt(static_cast<long long>(t.length) * spaceAdvance(kLayouterSpace));
        } else {
            w = measureWord(t.start, t.length);
        }
        for (;;) {
            LineInfo& info = result->lineInfos.back();
            // Strictly less: a token exactly as wide as the room left does not fit.
            if (maxWidth < 0 || static_cast<long long>(info.width) + w.width < maxWidth) {
                result->lines.back().push_back(t);
                info.width = clampToInt(static_cast<long long>(info.width) + w.width);
                info.words.push_back(std::move(w));
                break;
            }
            if (info.width == 0) {
                // A token wider than the room gets a line of its own.
                result->lines.back().push_back(t);
                info.width = clampToInt(static_cast<long long>(info.width) + w.width);
                info.words.push_back(std::move(w));
                openLine();
                break;
            }
            openLine();
            if (t.space)
                break; // a space that does not fit is dropped
        }
    }

    int widest = 0;
    for (const LineInfo& info : result->lineInfos)
        widest = std::max(widest, info.width);
    for (LineInfo& info : result->lineInfos) {
        int shift = 0;
        if (alignment == AlignCenter)
            shift = clampToInt((static_cast<long long>(widest) - info.width) / 2);
        else if (alignment == AlignRight)
            shift = clampToInt(static_cast<long long>(widest) - info.width);
        if (shift == 0)
            continue;
        for (WordMetrics& w : info.words)
            for (int& x : w.glyphX)
                x = clampToInt(static_cast<long long>(x) + shift);
    }
    return result;
}

} // namespace Quillet
