#pragma once
// Library-internal: the round-capped, round-joined stroker of outlines and a
// glyph's stroked outer border, both freed with their scope.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include "Quillet/src/private/ftutils.h"

namespace Quillet {

class Stroker {
public:
    // Radius trunc(width x 64) (26.6), round caps and joins, miter limit 0.
    explicit Stroker(float width)
    {
        if (FT_Stroker_New(library(), &m_stroker) != 0)
            m_stroker = nullptr;
        if (m_stroker)
            FT_Stroker_Set(m_stroker, static_cast<FT_Fixed>(truncToInt(static_cast<double>(width) * 64.0)),
                           FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }
    ~Stroker()
    {
        if (m_stroker)
            FT_Stroker_Done(m_stroker);
    }
    Stroker(const Stroker&) = delete;
    Stroker& operator=(const Stroker&) = delete;

    FT_Stroker get() const { return m_stroker; }

private:
    FT_Stroker m_stroker = nullptr;
};

// A copy of the glyph replaced by its outer border; no outline when the glyph
// is not an outline or stroking failed.
class StrokedGlyph {
public:
    StrokedGlyph(FT_Glyph glyph, const Stroker& stroker)
    {
        if (!stroker.get() || FT_Glyph_Copy(glyph, &m_glyph) != 0) {
            m_glyph = nullptr;
            return;
        }
        // On failure FreeType frees the copy and leaves null.
        if (FT_Glyph_StrokeBorder(&m_glyph, stroker.get(), 0, 1) != 0 && m_glyph) {
            FT_Done_Glyph(m_glyph);
            m_glyph = nullptr;
        }
    }
    ~StrokedGlyph()
    {
        if (m_glyph)
            FT_Done_Glyph(m_glyph);
    }
    StrokedGlyph(const StrokedGlyph&) = delete;
    StrokedGlyph& operator=(const StrokedGlyph&) = delete;

    FT_Glyph glyph() const { return m_glyph; }
    const FT_Outline* outline() const
    {
        return m_glyph && m_glyph->format == FT_GLYPH_FORMAT_OUTLINE ? &reinterpret_cast<FT_OutlineGlyph>(m_glyph)->outline
                                                                     : nullptr;
    }

private:
    FT_Glyph m_glyph = nullptr;
};

} // namespace Quillet
