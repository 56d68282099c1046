#pragma once
// Laid-out text: tokens on lines with their measured metrics, the rules that
// cut a text into tokens, and the layouter that fills lines.
#include <memory>
#include <string>
#include <vector>

namespace Quillet {

struct FontImpl;

// One piece of a text: a line break, a run of spaces or a word (under the
// Japanese rules a word is one character, maybe with one joined follower).
struct Token {
    bool lineBreak = false;
    bool space = false;
    const wchar_t* start = nullptr; // into the text being laid out
    int length = 0;                 // characters
};

// The measure of one token placed on a line, in pixels. A word's width is the
// width of its ink, not its advance. The drawers move the pen by `left`, draw
// glyph i at the pen plus glyphX[i], then move the pen by the width. For a
// word of the layouter, `left` is the room the word keeps beside its ink: its
// left bearing and its last glyph's right bearing (neither below 0). The
// glyph x positions (alignment already added), one per character, place the
// ink after the left bearing, so that the pen stops after the right bearing:
// two words stand the first one's right bearing, the space's advance and the
// second one's left bearing apart. (A glyph atlas's cell has its own `left`:
// the shift that brings the ink to the pen.)
struct WordMetrics {
    int width = 0;
    int height = 0;
    int descent = 0;
    int ascent = 0;
    int left = 0;
    std::vector<int> glyphX;
};

struct LineInfo {
    int width = 0; // the sum of the widths of the line's tokens
    std::vector<WordMetrics> words;
};

// The result of a layout: at least one line (a line may be empty); lines and
// line infos are parallel. The tokens point into the layout's own copy of the
// text, so a layout is never copied.
struct TextLayout {
    explicit TextLayout(const wchar_t* source) : text(source ? source : L"") {}
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    const std::wstring text;
    std::vector<std::vector<Token>> lines;
    std::vector<LineInfo> lineInfos;
    int lineHeight = 0; // pixels: the font size truncated
};

enum Alignment { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };

// Whether a line may not break before c under the Japanese rules.
bool isNoBreakBefore(wchar_t c);

class InternalLayoutRules {
public:
    virtual ~InternalLayoutRules() = default;
    // A zero-terminated text to its tokens, in order.
    virtual std::vector<Token> tokenize(const wchar_t* text) const = 0;
    // The token at the cursor (not at the terminating zero); advances it.
    virtual Token nextToken(const wchar_t*& cursor) const = 0;
};

// Line breaks (LF, CR, CR LF), runs of TAB, SPACE and SOFT HYPHEN, and words
// between them.
class DefLayoutInternals : public InternalLayoutRules {
public:
    std::vector<Token> tokenize(const wchar_t* text) const override;
    Token nextToken(const wchar_t*& cursor) const override;
};

// As the default rules, but every other character is a token by itself, which
// takes one following no-break-before character with it.
class JaLayoutInternals : public DefLayoutInternals {
public:
    Token nextToken(const wchar_t*& cursor) const override;
};

class LayoutRules {
public:
    virtual ~LayoutRules() = default;
    virtual const InternalLayoutRules& internals() const = 0;
};

// One instance each, made on first use, living until the process ends.
class DefLayoutRules : public LayoutRules {
public:
    static const DefLayoutRules& instance();
    const InternalLayoutRules& internals() const override { return m_internals; }

private:
    DefLayoutInternals m_internals;
};

class JaLayoutRules : public LayoutRules {
public:
    static const JaLayoutRules& instance();
    const InternalLayoutRules& internals() const override { return m_internals; }

private:
    JaLayoutInternals m_internals;
};

// Measures tokens with the font and fills lines up to a maximum width.
class Layouter {
public:
    Layouter(std::shared_ptr<FontImpl> font, const LayoutRules& rules);

    // A negative maximum width never wraps. Alignment is to the widest line.
    std::shared_ptr<TextLayout> layout(int maxWidth, const wchar_t* text, int alignment) const;

    // The pixel advance of c's glyph.
    int spaceAdvance(wchar_t c) const;

    // The metrics of a word token's characters, kerned within the token.
    WordMetrics measureWord(const wchar_t* chars, int length) const;

private:
    std::shared_ptr<FontImpl> m_font;
    const LayoutRules& m_rules;
};

} // namespace Quillet
