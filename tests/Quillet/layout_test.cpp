// Tokenizing, measuring words and filling lines.
#include <gtest/gtest.h>

#include <numeric>

#include "Quillet/src/Font.h"
#include "Quillet/src/Layout.h"
#include "Quillet/src/Text.h"
#include "tests/support/quillet_support.h"

namespace {

using quillet_test::ErrorOf;
using quillet_test::LibraryTest;
using quillet_test::MakeFace;

// Checks layout from the bottom up: cutting text into word, space and break tokens, measuring one
// word's ink and glyph positions, then filling and aligning lines. The token test needs no font;
// the others share a fixture whose helpers build a new Layouter over the current font for each
// call. Expected positions are mostly sums and differences of widths measured by those same
// helpers, so the tests pin how the parts relate rather than pixel values.
struct TokenCase {
    const char* name;
    bool japanese;
    std::wstring text;
    // Per token: 'w' word, 's' space, 'b' line break, then the length.
    std::vector<std::pair<char, int>> tokens;
};

TEST(TokenizeTest, DefaultAndJapaneseRules)
{
    const std::wstring shy = L"\u00AD";
    // A space run is one token whatever it mixes: in "ab \t", soft hyphen, " cd" the blank, tab,
    // hyphen and blank make a single token of 4. The Japanese rules make each character a word but
    // let one closing mark join it, so "a))" gives lengths 2 and 1.
    const TokenCase cases[] = {
        {"letter space letter", false, L"a b", {{'w', 1}, {'s', 1}, {'w', 1}}},
        {"CR LF is one break", false, L"a\r\nb", {{'w', 1}, {'b', 1}, {'w', 1}}},
        {"lone CR and LF", false, L"a\r\rb\n", {{'w', 1}, {'b', 1}, {'b', 1}, {'w', 1}, {'b', 1}}},
        {"space run", false, L"ab \t" + shy + L" cd", {{'w', 2}, {'s', 4}, {'w', 2}}},
        {"soft hyphen splits a word", false, L"ab" + shy + L"cd", {{'w', 2}, {'s', 1}, {'w', 2}}},
        {"ideographs and full stop", true, L"\u65E5\u672C\u8A9E\u3002", {{'w', 1}, {'w', 1}, {'w', 2}}},
        {"letter and parenthesis", true, L"a)", {{'w', 2}}},
        {"only one joins", true, L"a))", {{'w', 2}, {'w', 1}}},
        {"breaks and spaces as default", true, L"ab c\r\n", {{'w', 1}, {'w', 1}, {'s', 1}, {'w', 1}, {'b', 1}}},
        {"not before U+2019", true, L"a\u2019", {{'w', 1}, {'w', 1}}},
        {"before U+204F", true, L"a\u204F", {{'w', 2}}},
        {"empty", false, L"", {}},
    };
    for (const TokenCase& c : cases) {
        // The cast gives both branches one type; two sibling classes have no common type for the
        // conditional operator to pick.
        const Quillet::LayoutRules& rules = c.japanese ? static_cast<const Quillet::LayoutRules&>(Quillet::JaLayoutRules::instance())
                                                       : Quillet::DefLayoutRules::instance();
        const std::vector<Quillet::Token> tokens = rules.internals().tokenize(c.text.c_str());
        // Stops here on a mismatch, since the loop indexes both lists with the same i.
        ASSERT_EQ(tokens.size(), c.tokens.size()) << c.name;
        // Walks the text beside the tokens, so a skipped or repeated character shows as a wrong
        // start. In "a\r\nb" the starts are 0, 1 and 3: the break has length 1 but covers two
        // characters. The check compares pointers, so tokens must point into the given text, not
        // into a copy.
        const wchar_t* expectedStart = c.text.c_str();
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const char kind = tokens[i].lineBreak ? 'b' : tokens[i].space ? 's' : 'w';
            EXPECT_EQ(kind, c.tokens[i].first) << c.name << " token " << i;
            EXPECT_EQ(tokens[i].length, c.tokens[i].second) << c.name << " token " << i;
            EXPECT_EQ(tokens[i].start, expectedStart) << c.name << " token " << i;
            // A CR LF break covers two characters.
            expectedStart += tokens[i].length + (tokens[i].lineBreak && *expectedStart == 13 && expectedStart[1] == 10);
        }
    }
    // Counting over the range catches a character added to or lost from the set that no case above
    // uses. The bound is strict, so the loop ends even where wchar_t has 16 bits; U+FFFF itself is
    // not counted.
    int count = 0;
    for (wchar_t c = 0; c < 0xFFFF; ++c)
        count += Quillet::isNoBreakBefore(c);
    EXPECT_EQ(count, 22);
}

class LayoutTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        font = std::make_unique<Quillet::Font>(MakeFace("DejaVuSans.ttf"));
        font->setSize(20.0f);
    }

    // The defaults mean no width limit and no shift, so a test passes only what it is about.
    std::shared_ptr<Quillet::TextLayout> lay(const std::wstring& text, int maxWidth = -1, int align = 0)
    {
        return Quillet::Layouter(font->impl(), Quillet::DefLayoutRules::instance()).layout(maxWidth, text.c_str(), align);
    }
    Quillet::WordMetrics word(const std::wstring& text)
    {
        return Quillet::Layouter(font->impl(), Quillet::DefLayoutRules::instance()).measureWord(text.c_str(),
                                                                                          static_cast<int>(text.size()));
    }
    int space() { return Quillet::Layouter(font->impl(), Quillet::DefLayoutRules::instance()).spaceAdvance(L' '); }

    // Each line's token texts.
    static std::vector<std::vector<std::wstring>> texts(const Quillet::TextLayout& layout)
    {
        std::vector<std::vector<std::wstring>> lines;
        for (const auto& line : layout.lines) {
            // The line is added before its tokens are read, so an empty line still appears as {}.
            lines.emplace_back();
            // The length is needed because a token is a stretch of a longer text and does not end
            // in a null character.
            for (const auto& t : line)
                lines.back().emplace_back(t.start, static_cast<std::size_t>(t.length));
        }
        return lines;
    }

    std::unique_ptr<Quillet::Font> font;
};

TEST_F(LayoutTest, KerningOnlyInsideAToken)
{
    // spaceAdvance is used on a letter here to get its plain advance, without kerning, as the
    // measure for the pair below.
    const int advanceT = Quillet::Layouter(font->impl(), Quillet::DefLayoutRules::instance()).spaceAdvance(L'T');
    const Quillet::WordMetrics to = word(L"To");
    ASSERT_EQ(to.glyphX.size(), 2u);
    EXPECT_EQ(to.glyphX[0], word(L"T").glyphX[0]);
    EXPECT_LT(to.glyphX[1] - to.glyphX[0], advanceT) << "DejaVu Sans kerns T and o";
    // Mono has no kerning: the advance stands.
    Quillet::Font mono(MakeFace("DejaVuSansMono.ttf"));
    mono.setSize(20.0f);
    Quillet::Layouter monoLayouter(mono.impl(), Quillet::DefLayoutRules::instance());
    const Quillet::WordMetrics monoTo = monoLayouter.measureWord(L"To", 2);
    EXPECT_EQ(monoTo.glyphX[1] - monoTo.glyphX[0], monoLayouter.spaceAdvance(L'T'));
    // Apart, T and o are two tokens measured alone.
    const auto apart = lay(L"T o");
    ASSERT_EQ(apart->lineInfos[0].words.size(), 3u);
    // Positions count from the token's own origin, not from the start of the line, so the third
    // token matches "o" measured alone.
    EXPECT_EQ(apart->lineInfos[0].words[2].glyphX, word(L"o").glyphX);
    EXPECT_EQ(apart->lineInfos[0].words[1].width, space());
    EXPECT_EQ(apart->lineInfos[0].width,
              word(L"T").width + space() + word(L"o").width);
}

TEST_F(LayoutTest, WordMetricsAreInk)
{
    const Quillet::WordMetrics g = word(L"gT");
    EXPECT_GT(g.descent, 0);  // g reaches below the baseline
    EXPECT_GT(g.ascent, 10);  // T reaches about 15 pixels up at 20 points
    EXPECT_EQ(g.height, g.ascent + g.descent);
    EXPECT_EQ(g.left, 1);     // g's left bearing (T keeps no room after its ink)
    // CR and LF leave no ink and no glyph positions, so a caller must not read glyphX[0] of such a
    // word.
    const Quillet::WordMetrics none = word(L"\r\n");
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    EXPECT_TRUE(none.glyphX.empty());
}

TEST_F(LayoutTest, FitIsStrictlyLess)
{
    const int full = word(L"ab").width + space() + word(L"cd").width;
    // With the limit at exactly the full width "cd" wraps, and one pixel more keeps it. The space
    // that did fit stays at the end of the first line.
    EXPECT_EQ(texts(*lay(L"ab cd", full)), (std::vector<std::vector<std::wstring>>{{L"ab", L" "}, {L"cd"}}));
    EXPECT_EQ(texts(*lay(L"ab cd", full + 1)), (std::vector<std::vector<std::wstring>>{{L"ab", L" ", L"cd"}}));
    // A space that does not fit is dropped; the next word starts the new line.
    const int noRoomForSpace = word(L"ab").width + 1;
    // The one extra pixel is needed for "ab" itself to pass the strict test.
    EXPECT_EQ(texts(*lay(L"ab cd", noRoomForSpace)), (std::vector<std::vector<std::wstring>>{{L"ab"}, {L"cd"}}));
    // Never wraps without a limit.
    EXPECT_EQ(lay(L"many words on one line with no limit at all", -1)->lines.size(), 1u);
    // -7 acts like -1: it is the sign that switches wrapping off.
    EXPECT_EQ(lay(L"many words on one line with no limit at all", -7)->lines.size(), 1u);
}

TEST_F(LayoutTest, WidthZeroAndOverWideTokens)
{
    // Every token, spaces included, gets a line of its own, and each one opens
    // the next line.
    EXPECT_EQ(texts(*lay(L"ab cd", 0)),
              (std::vector<std::vector<std::wstring>>{{L"ab"}, {L" "}, {L"cd"}, {}}));
    // A word wider than the limit stands alone; the line after it may begin
    // with a space.
    const auto wide = lay(L"a extraordinarily b", word(L"a").width + space() + 2, Quillet::AlignCenter);
    // "a" and its space leave 2 pixels free, so the long word moves down. It overfills its line,
    // and the space after it therefore opens the next one together with "b".
    EXPECT_EQ(texts(*wide),
              (std::vector<std::vector<std::wstring>>{{L"a", L" "}, {L"extraordinarily"}, {L" ", L"b"}}));
    // Centred on the widest line, not on the maximum width.
    const int widest = wide->lineInfos[1].width;
    // Makes sure the widest line exceeds the limit; otherwise the next check could not tell
    // centring on one from centring on the other.
    EXPECT_GT(widest, word(L"a").width + space() + 2);
    // Subtracting the position of "a" measured alone removes its bearing and leaves only the
    // shift.
    EXPECT_EQ(wide->lineInfos[0].words[0].glyphX[0] - word(L"a").glyphX[0], (widest - wide->lineInfos[0].width) / 2);
    // The widest line has no free room, so its glyphs stay where they were measured.
    EXPECT_EQ(wide->lineInfos[1].words[0].glyphX, word(L"extraordinarily").glyphX);
}

TEST_F(LayoutTest, AlignmentShiftsGlyphsByTheFreeRoom)
{
    const std::wstring text = L"iii\nWWWWWW\nl";
    // First glyph positions without alignment. They differ by bearing, so each line is compared
    // with its own value.
    const int unaligned[] = {word(L"iii").glyphX[0], word(L"WWWWWW").glyphX[0], word(L"l").glyphX[0]};
    // 7 is no known alignment and must leave the lines unshifted, as left does.
    for (int align : {0, 1, 2, 7}) {
        const auto layout = lay(text, -1, align);
        ASSERT_EQ(layout->lines.size(), 3u);
        // The row of W is the widest line and sets the room for the other two.
        const int widest = layout->lineInfos[1].width;
        for (std::size_t l = 0; l < 3; ++l) {
            const int room = widest - layout->lineInfos[l].width;
            // Halving is integer division: a room of 7 shifts a centred line by 3 and a
            // right-aligned one by 7.
            const int shift = align == Quillet::AlignCenter ? room / 2 : align == Quillet::AlignRight ? room : 0;
            EXPECT_EQ(layout->lineInfos[l].words[0].glyphX[0] - unaligned[l], shift)
                << "align " << align << " line " << l;
        }
    }
    // Trailing spaces count in the line width and so move a right-aligned line.
    const auto trailing = lay(L"WW  \nWW", -1, Quillet::AlignRight);
    EXPECT_EQ(trailing->lineInfos[0].width, trailing->lineInfos[1].width + 2 * space());
    // The first line is wider by its two trailing spaces, so the second moves right by just that
    // much, although both show the same ink.
    EXPECT_EQ(trailing->lineInfos[1].words[0].glyphX[0] - word(L"WW").glyphX[0], 2 * space());
}

TEST_F(LayoutTest, SoftHyphens)
{
    const std::wstring shy = L"\u00AD";
    // A run starting with SOFT HYPHEN is zero wide; SPACE then SOFT HYPHEN is
    // two space advances.
    EXPECT_EQ(lay(L"a" + shy + L" b")->lineInfos[0].words[1].width, 0);
    EXPECT_EQ(lay(L"a " + shy + L"b")->lineInfos[0].words[1].width, 2 * space());
    // Inside a word it splits the word with a zero-width break.
    const auto split = lay(L"ab" + shy + L"cd");
    ASSERT_EQ(split->lineInfos[0].words.size(), 3u);
    // The halves are measured as separate words, so no kerning applies across the hyphen and the
    // line is their plain sum.
    EXPECT_EQ(split->lineInfos[0].width, word(L"ab").width + word(L"cd").width);
}

TEST_F(LayoutTest, TwoSizesOfOneFaceInterleaved)
{
    // The clones share one face but carry their own sizes; resizing one must not reach the other
    // or the fixture's font.
    Quillet::Font big = font->clone();
    big.setSize(48.0f);
    Quillet::Font small = font->clone();
    small.setSize(12.0f);
    const std::wstring words[] = {L"AVATAR", L"To", L"WAVY", L"Type"};
    auto measure = [&](const Quillet::Font& f, const std::wstring& w) {
        return Quillet::Layouter(f.impl(), Quillet::DefLayoutRules::instance()).measureWord(w.c_str(), static_cast<int>(w.size()));
    };
    const float smallAdvance = small.maxAdvance();
    const float bigAdvance = big.maxAdvance();
    std::vector<std::vector<int>> aloneSmall, aloneBig;
    // Each size is first measured in one go, to get reference values without any switching.
    for (const auto& w : words)
        aloneSmall.push_back(measure(small, w).glyphX);
    for (const auto& w : words)
        aloneBig.push_back(measure(big, w).glyphX);
    // Now the sizes alternate at every step. A size left active on the shared face by the previous
    // call would show as wrong glyph positions or a wrong maximum advance.
    for (std::size_t i = 0; i < std::size(words); ++i) {
        EXPECT_EQ(measure(big, words[i]).glyphX, aloneBig[i]);
        EXPECT_EQ(measure(small, words[i]).glyphX, aloneSmall[i]);
        EXPECT_EQ(small.maxAdvance(), smallAdvance);
        EXPECT_EQ(big.maxAdvance(), bigAdvance);
    }
}

TEST_F(LayoutTest, FailuresAndFontSizeErrors)
{
    // Construction and layout both run inside the lambda, so the test does not fix which of them
    // throws.
    EXPECT_EQ(ErrorOf([] {
                  Quillet::Layouter(nullptr, Quillet::DefLayoutRules::instance()).layout(-1, L"x", 0);
              }),
              L"Assertion failed. Unable to layout text without a font.");
    // A size FreeType refuses fails at the size look-up.
    for (float size : {70000.0f, -3.0f, 1e30f}) {
        // The error must come from setSize itself, before any text is measured. The sizes are one
        // too large, one negative and one beyond every built-in integer type, and all must end in
        // the same message.
        EXPECT_EQ(ErrorOf([&] { font->setSize(size); }),
                  L"FreeType error: 0x17 - invalid pixel size at Quillet/src/FontImpl:92")
            << size;
    }
}

} // namespace
