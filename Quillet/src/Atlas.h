#pragma once
// Glyph atlases: generators that place the glyphs of a character set in rows
// and render them (letters, or stroked outlines), and the atlas text that
// turns a string into quads cut from those placements.
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Quillet/src/Font.h"
#include "Quillet/src/Text.h"

namespace Quillet {

struct Bitmap;
struct TextLayout;

// Where one character lies in an atlas. Cell coordinates are atlas pixels
// before the atlas's offsets: left, right and top are first and last pixels,
// bottom is one past the glyph's lowest row.
struct GlyphPlacement {
    int originX = 0;   // cell left plus the glyph's left bearing
    int baselineY = 0; // the row's baseline, from the top of the first row
    int advance = 0;   // 26.6
    int descent = 0;
    int cellLeft = 0;
    int cellTop = 0;
    int cellRight = 0;
    int cellBottom = 0;
};

struct AtlasMetrics {
    int rowHeight = 0;
    int offsetX = 0; // set when the generator measures the atlas
    int offsetY = 0;
    std::unordered_map<wchar_t, GlyphPlacement> placements;
};

// One row per line and one single-glyph token per placed character.
struct AtlasLayout {
    std::shared_ptr<TextLayout> layout;
    std::shared_ptr<AtlasMetrics> metrics;
};

class AbstractAtlasLayouter {
public:
    // Places the characters of the text in rows narrower than the maximum
    // width (0 or less: one row).
    virtual std::shared_ptr<AtlasLayout> layout(int maxWidth, const wchar_t* text) const = 0;
    virtual const Font& font() const = 0;
    virtual ~AbstractAtlasLayouter() = default;
};

// Rows of the font size.
class LetterAtlasLayouter : public AbstractAtlasLayouter {
public:
    explicit LetterAtlasLayouter(const Font& font) : m_font(font) {}
    std::shared_ptr<AtlasLayout> layout(int maxWidth, const wchar_t* text) const override;
    const Font& font() const override { return m_font; }

private:
    Font m_font;
};

// Stroked outer borders in rows of ceil(size) + ceil(outline width) + 2.
class OutlineAtlasLayouter : public AbstractAtlasLayouter {
public:
    explicit OutlineAtlasLayouter(const Font& font) : m_font(font) {}
    std::shared_ptr<AtlasLayout> layout(int maxWidth, const wchar_t* text) const override;
    const Font& font() const override { return m_font; }

private:
    Font m_font;
};

enum AtlasKind { AtlasLetters = 0, AtlasOutlines = 1 };

class AtlasGenerator {
public:
    AtlasGenerator(const AbstractAtlasLayouter& layouter, int kind);

    void setMaxWidth(int maxWidth);
    void setText(const std::wstring& text);

    // Width and height of the atlas, baseline 0, descent; an empty set is
    // 0 x 0.
    const TextMetrics& size();
    // Of the current layout; none before the first layout.
    std::shared_ptr<const AtlasMetrics> metrics() const;
    // Draws the glyphs into a bitmap of at least size() (cleared by the
    // caller).
    void render(const Bitmap& bitmap);

private:
    void layout();

    int m_maxWidth = -1;
    std::wstring m_text;
    std::shared_ptr<AtlasLayout> m_layout;
    TextMetrics m_size;
    const AbstractAtlasLayouter& m_layouter;
    int m_kind;
};

// The generators of one font, each made on first use.
class AtlasSet {
public:
    explicit AtlasSet(const Font& font);
    ~AtlasSet();

    AtlasGenerator& letters();
    // None while the font's outline is not enabled.
    AtlasGenerator* outlines();

private:
    Font m_font;
    std::unique_ptr<LetterAtlasLayouter> m_letterLayouter;
    std::unique_ptr<AtlasGenerator> m_letters;
    std::unique_ptr<OutlineAtlasLayouter> m_outlineLayouter;
    std::unique_ptr<AtlasGenerator> m_outlines;
};

// One per character of an atlas text. The cell is the texture rectangle
// (offsets applied); (x, y) is the quad's place in the text.
struct GlyphQuad {
    int cellLeft = 0;
    int cellTop = 0;
    int cellRight = 0;
    int cellBottom = 0;
    int x = 0;
    int y = 0;
    int descent = 0;
};

struct GlyphQuads {
    std::vector<GlyphQuad> letters;
    std::vector<GlyphQuad> outlines; // parallel to letters when outline metrics are set
};

struct AtlasTextSize {
    int width = 0;
    int height = 0;
};

// A string as quads of atlas cells. A character missing from the letter
// metrics (or from the outline metrics, when set) is skipped: no quad, no
// advance. Nothing is built while no letter metrics are set.
class AtlasText {
public:
    void setLetterMetrics(std::shared_ptr<const AtlasMetrics> metrics);
    void setOutlineMetrics(std::shared_ptr<const AtlasMetrics> metrics);
    void setText(const std::wstring& text);
    // With y up, a quad's y is its bottom edge relative to the baseline,
    // growing upwards; set it after the metrics, which reset it.
    void setYUp(bool yUp) { m_yUp = yUp; }

    const GlyphQuads& quads();
    AtlasTextSize size();

private:
    void update();

    GlyphQuads m_quads;
    std::wstring m_text;
    std::shared_ptr<const AtlasMetrics> m_letterMetrics;
    std::shared_ptr<const AtlasMetrics> m_outlineMetrics;
    int m_width = 0;
    int m_height = 0;
    bool m_dirty = true;
    bool m_yUp = false;
};

} // namespace Quillet
