// Atlas placements, generators and atlas texts.
#include <gtest/gtest.h>

#include "Quillet/src/Atlas.h"
#include "Quillet/src/Font.h"
#include "Quillet/src/Layout.h"
#include "tests/support/quillet_support.h"

namespace {

using quillet_test::Canvas;
using quillet_test::LibraryTest;
using quillet_test::MakeFace;

class AtlasTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        font = std::make_unique<Quillet::Font>(MakeFace("DejaVuSans.ttf"));
        font->setSize(20.0f);
    }
    std::unique_ptr<Quillet::Font> font;
};

int CellWidth(const Quillet::GlyphPlacement& p)
{
    return p.cellRight - p.cellLeft + 1;
}

TEST_F(AtlasTest, RowsBreakWhenTheCellReachesTheWidth)
{
    // Find a size at which H is 10 pixels wide: cells at 0, 11 and 22, and
    // 22 + 10 = 32 is not below a maximum width of 32.
    float size = 0;
    for (float s = 8; s <= 30 && size == 0; s += 1) {
        font->setSize(s);
        const auto one = Quillet::LetterAtlasLayouter(*font).layout(0, L"H");
        if (CellWidth(one->metrics->placements.at(L'H')) == 10)
            size = s;
    }
    ASSERT_GT(size, 0) << "no size gives a 10-pixel H";
    Quillet::LetterAtlasLayouter layouter(*font);
    const auto rows = layouter.layout(32, L"HHH");
    ASSERT_EQ(rows->layout->lines.size(), 2u);
    EXPECT_EQ(rows->layout->lines[0].size(), 2u);
    EXPECT_EQ(rows->layout->lines[1].size(), 1u);
    // The second H's placement was overwritten by the third, in row 2 at x 0.
    const Quillet::GlyphPlacement& h = rows->metrics->placements.at(L'H');
    EXPECT_EQ(h.cellLeft, 0);
    EXPECT_EQ(h.baselineY, 2 * static_cast<int>(size));
    EXPECT_EQ(layouter.layout(33, L"HHH")->layout->lines.size(), 1u);
    // 0 or less places everything in one row.
    EXPECT_EQ(layouter.layout(0, L"HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH")->layout->lines.size(), 1u);
    EXPECT_EQ(layouter.layout(-5, L"HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH")->layout->lines.size(), 1u);
    // A glyph wider than the maximum width still goes into its new row, even
    // when that leaves the row before it empty.
    const auto narrow = layouter.layout(4, L"HH");
    ASSERT_EQ(narrow->layout->lines.size(), 3u);
    EXPECT_TRUE(narrow->layout->lines[0].empty());
    EXPECT_EQ(narrow->metrics->placements.at(L'H').baselineY, 3 * static_cast<int>(size));
}

TEST_F(AtlasTest, PlacementFields)
{
    const auto atlas = Quillet::LetterAtlasLayouter(*font).layout(0, L"Hgg");
    const auto& m = *atlas->metrics;
    EXPECT_EQ(m.rowHeight, 20);
    EXPECT_EQ(atlas->layout->lineHeight, 20);
    const Quillet::GlyphPlacement& h = m.placements.at(L'H');
    const Quillet::GlyphPlacement& g = m.placements.at(L'g');
    EXPECT_EQ(h.cellLeft, 0);
    EXPECT_EQ(h.baselineY, 20);
    EXPECT_EQ(h.descent, 0);
    EXPECT_EQ(h.cellBottom, 20);
    EXPECT_EQ(h.cellTop, 5); // 15 pixels of capital above the baseline; bottom is one past the last row
    EXPECT_GT(h.originX, h.cellLeft); // the left bearing
    EXPECT_GT(h.advance, 64 * CellWidth(h)) << "26.6 advance";
    // The second g replaced the first; one pixel between cells.
    EXPECT_EQ(g.cellLeft, h.cellRight + 1 + 1 + CellWidth(g) + 1);
    EXPECT_GT(g.descent, 0);
    EXPECT_EQ(g.cellBottom, 20 + g.descent);
    EXPECT_EQ(atlas->layout->lines[0].size(), 3u);
    EXPECT_EQ(atlas->layout->lineInfos[0].words[0].glyphX, std::vector<int>{0});
}

TEST_F(AtlasTest, OutlineRowsAndGenerators)
{
    font->outline().setEnabled(true);
    font->outline().set(1.5f, Quillet::Color{255, 0, 0, 0});
    Quillet::AtlasSet set(*font);
    Quillet::AtlasGenerator* outlines = set.outlines();
    ASSERT_NE(outlines, nullptr);
    EXPECT_EQ(set.outlines(), outlines) << "made once";
    outlines->setText(L"AB");
    outlines->setMaxWidth(0);
    EXPECT_EQ(outlines->metrics(), nullptr);
    const Quillet::TextMetrics size = outlines->size();
    ASSERT_NE(outlines->metrics(), nullptr);
    EXPECT_EQ(outlines->metrics()->rowHeight, 24); // ceil(20) + ceil(1.5) + 2
    EXPECT_EQ(outlines->metrics()->placements.at(L'A').baselineY, 24);
    EXPECT_EQ(size.baseline, 0);
    EXPECT_EQ(size.descent, size.height - 20);
    // The stroked border is wider than the letter.
    Quillet::AtlasGenerator& letters = set.letters();
    letters.setText(L"AB");
    EXPECT_GT(size.width, letters.size().width);
    // Offsets move the least cell to 0, 0.
    const auto& placements = outlines->metrics()->placements;
    int top = 1 << 30;
    for (const auto& [c, p] : placements)
        top = std::min(top, p.cellTop);
    EXPECT_EQ(outlines->metrics()->offsetY, -top);
    EXPECT_EQ(outlines->metrics()->offsetX, 0);

    font->outline().setEnabled(false);
    EXPECT_EQ(set.outlines(), nullptr);
}

TEST_F(AtlasTest, EmptySetIsZeroByZero)
{
    Quillet::AtlasSet set(*font);
    const Quillet::TextMetrics size = set.letters().size();
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(size.height, 0);
    EXPECT_TRUE(set.letters().metrics()->placements.empty());
    Canvas canvas(1, 1);
    set.letters().render(canvas.bitmap); // draws nothing, touches nothing
    EXPECT_EQ(canvas.picture.rgba, std::vector<std::uint8_t>(4, 0));
}

TEST_F(AtlasTest, AtlasTextQuads)
{
    Quillet::AtlasSet set(*font);
    set.letters().setText(L"To.T");
    set.letters().size();
    const auto letters = set.letters().metrics();

    Quillet::AtlasText text;
    text.setText(L"T");
    EXPECT_EQ(text.size().width, 0) << "nothing before letter metrics";
    text.setLetterMetrics(letters);
    text.setYUp(true);
    // One character: its quad at 0, 0 and the text its cell's size.
    const auto& one = text.quads();
    ASSERT_EQ(one.letters.size(), 1u);
    EXPECT_EQ(one.letters[0].x, 0);
    EXPECT_EQ(one.letters[0].y, 0);
    const Quillet::GlyphPlacement& t = letters->placements.at(L'T');
    EXPECT_EQ(text.size().width, CellWidth(t));
    EXPECT_EQ(text.size().height, t.cellBottom - t.cellTop + 1);
    EXPECT_EQ(one.letters[0].cellLeft, t.cellLeft + letters->offsetX);

    // Missing characters are skipped: no quad and no advance.
    text.setText(L"T\uE000o?");
    const auto with = text.quads();
    text.setText(L"To");
    const auto without = text.quads();
    ASSERT_EQ(with.letters.size(), 2u);
    EXPECT_EQ(with.letters[1].x, without.letters[1].x);
    EXPECT_GT(with.letters[1].x, 0);

    // y down: a quad's top below the line box top; y up: bottom above baseline.
    text.setText(L"T.");
    text.setYUp(true);
    const auto up = text.quads();
    text.setText(L"T.");
    text.setYUp(false);
    const auto down = text.quads();
    // T and . both stand on the baseline: equal bottoms with y up.
    EXPECT_EQ(up.letters[0].y, up.letters[1].y);
    // With y down the smaller full stop's top lies lower.
    EXPECT_GT(down.letters[1].y, down.letters[0].y);

    text.setText(L"");
    EXPECT_EQ(text.size().width, 0);
    EXPECT_EQ(text.size().height, 0);
    EXPECT_TRUE(text.quads().letters.empty());
}

TEST_F(AtlasTest, OutlineQuadsFollowTheLetters)
{
    font->outline().setEnabled(true);
    font->outline().set(2.0f, Quillet::Color{255, 0, 0, 0});
    Quillet::AtlasSet set(*font);
    set.letters().setText(L"AVx");
    set.outlines()->setText(L"AV");
    set.letters().size();
    set.outlines()->size();
    Quillet::AtlasText text;
    text.setLetterMetrics(set.letters().metrics());
    text.setOutlineMetrics(set.outlines()->metrics());
    text.setText(L"AVx");
    const auto& quads = text.quads();
    // x lacks an outline: skipped in both lists.
    ASSERT_EQ(quads.letters.size(), 2u);
    ASSERT_EQ(quads.outlines.size(), 2u);
    // The wider outline reaches further left: its letter sits inside it.
    EXPECT_LT(quads.outlines[0].x, quads.letters[0].x + 1);
    EXPECT_EQ(std::min(quads.outlines[0].x, quads.letters[0].x), 0);
}

} // namespace
