// Texts: metrics over the drawers, drawer lists and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Quillet/src/Drawer.h"
#include "Quillet/src/Font.h"
#include "Quillet/src/private/FontImpl.h"
#include "Quillet/src/Layout.h"
#include "Quillet/src/Text.h"
#include "Quillet/src/private/render.h"
#include "tests/support/quillet_support.h"

namespace {

using quillet_test::Canvas;
using quillet_test::DrawText;
using quillet_test::ErrorOf;
using quillet_test::LibraryTest;
using quillet_test::MakeFace;

class TextTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        font = std::make_unique<Quillet::Font>(MakeFace("DejaVuSans.ttf"));
        font->setSize(20.0f);
    }
    std::unique_ptr<Quillet::Font> font;
};

TEST_F(TextTest, EmptyTextMetrics)
{
    for (float size : {20.0f, 13.5f}) {
        font->setSize(size);
        Quillet::Text text(*font);
        const Quillet::TextMetrics m = text.metrics();
        EXPECT_EQ(m.width, 2);
        EXPECT_EQ(m.height, 2);
        EXPECT_EQ(m.baseline, static_cast<int>(size));
        EXPECT_EQ(m.descent, 2 - static_cast<int>(size));
        EXPECT_EQ(text.layout()->lines.size(), 1u);
    }
}

TEST_F(TextTest, MetricsFollowTheInk)
{
    Quillet::Text text(*font);
    text.setText(L"Hg");
    const Quillet::TextMetrics m = text.metrics();
    const Quillet::Box ink = Quillet::TextDrawer(font->impl()).bounds(*text.layout());
    EXPECT_EQ(m.width, ink.xMax - ink.xMin + 2);
    EXPECT_EQ(m.height, ink.yMax - ink.yMin + 2);
    EXPECT_EQ(m.baseline, 20 - ink.yMin); // drawn at y, the baseline lies at y + baseline
    EXPECT_EQ(m.descent, m.height + ink.yMin - 20);
    EXPECT_GT(m.descent, 2); // g reaches below

    // The baseline row holds ink of H; the row under it none of H's.
    Canvas canvas = DrawText(text);
    int inkOnBaseline = 0;
    for (int x = 0; x < m.width; ++x)
        inkOnBaseline += canvas.picture.rgba[static_cast<std::size_t>(m.baseline * m.width + x) * 4 + 3] > 0;
    EXPECT_GT(inkOnBaseline, 4);

    // Setters drop the layout; the text lays out again.
    text.setText(L"Hg Hg");
    EXPECT_GT(text.metrics().width, m.width);
    text.setMaxWidth(5);
    EXPECT_EQ(text.layout()->lines.size(), 4u);
    text.setLayoutRules(&Quillet::JaLayoutRules::instance());
    EXPECT_GT(text.layout()->lines.size(), 4u);
    EXPECT_EQ(text.text(), L"Hg Hg");
}

TEST_F(TextTest, DrawerLists)
{
    auto kinds = [](const std::vector<std::shared_ptr<Quillet::Drawer>>& drawers) {
        std::string k;
        for (const auto& d : drawers)
            k += dynamic_cast<Quillet::OutlineDrawer*>(d.get())  ? 'o'
                 : dynamic_cast<Quillet::ShadowDrawer*>(d.get()) ? 's'
                 : dynamic_cast<Quillet::TextDrawer*>(d.get())   ? 'f'
                                                                 : '?';
        return k;
    };
    EXPECT_EQ(kinds(Quillet::makeDrawers(font->impl())), "f");
    font->shadow().setEnabled(true);
    EXPECT_EQ(kinds(Quillet::makeDrawers(font->impl())), "sf");
    font->outline().setEnabled(true);
    const auto both = Quillet::makeDrawers(font->impl());
    EXPECT_EQ(kinds(both), "of") << "an outline excludes the shadow";

    // The fill blends over the outline; alone or over a shadow it replaces.
    Quillet::TextLayout empty(L"");
    empty.lines.emplace_back();
    empty.lineInfos.emplace_back();
    EXPECT_EQ(both[1]->layer(empty)->style().blendMode, Quillet::BlendOver);
    font->outline().setEnabled(false);
    const auto shadowed = Quillet::makeDrawers(font->impl());
    EXPECT_EQ(shadowed[1]->layer(empty)->style().blendMode, Quillet::BlendReplace);
    EXPECT_EQ(shadowed[0]->layer(empty)->style().blendMode, Quillet::BlendMax);

    EXPECT_EQ(kinds({Quillet::makeAtlasDrawer(font->impl(), 0)}), "f");
    EXPECT_EQ(Quillet::makeAtlasDrawer(font->impl(), 1), nullptr);
    font->outline().setEnabled(true);
    EXPECT_EQ(kinds({Quillet::makeAtlasDrawer(font->impl(), 1)}), "o");
    EXPECT_EQ(Quillet::makeAtlasDrawer(font->impl(), 2), nullptr);
}

TEST_F(TextTest, ShadowBoundsAndLayers)
{
    font->shadow().setEnabled(true);
    font->shadow().set(3, -2, Quillet::Color{200, 10, 20, 30});
    const auto drawers = Quillet::makeDrawers(font->impl());
    // Nothing drawable: the fill's box is all 0 and the shadow's is (dx, dy).
    Quillet::TextLayout blank(L" ");
    blank.lines.emplace_back();
    blank.lineInfos.emplace_back();
    const Quillet::Box box = drawers[0]->bounds(blank);
    EXPECT_EQ(box.xMin, 3);
    EXPECT_EQ(box.xMax, 3);
    EXPECT_EQ(box.yMin, -2);
    EXPECT_EQ(box.yMax, -2);

    Quillet::Text text(*font);
    text.setText(L"Shade");
    const auto layout = text.layout();
    const auto fill = drawers[1]->layer(*layout);
    const auto shadow = drawers[0]->layer(*layout);
    EXPECT_NE(fill.get(), shadow.get());
    EXPECT_EQ(shadow->offsetX(), 3);
    EXPECT_EQ(shadow->offsetY(), -2);
    EXPECT_EQ(shadow->style().color.alpha, 200);
    EXPECT_EQ(fill->style().color.alpha, 255) << "restyling the shadow leaves the fill alone";
    // The text's box covers the fill and the moved shadow.
    const Quillet::Box ink = drawers[1]->bounds(*layout);
    EXPECT_EQ(text.metrics().width, ink.xMax + 3 - ink.xMin + 2);
    EXPECT_EQ(text.metrics().height, ink.yMax - (ink.yMin - 2) + 2);
}

TEST_F(TextTest, GlyphsAboveTheLineAreClipped)
{
    // A wide outline around a capital with ring and acute reaches above its
    // line's top, into negative rows.
    font->setSize(12.0f);
    font->outline().set(3.0f, Quillet::Color{255, 0, 0, 0});
    Quillet::Text text(*font);
    text.setText(L"\u01FAH");
    const auto layer = Quillet::OutlineDrawer(font->impl(), font->outline()).layer(*text.layout());
    const Quillet::Box box = Quillet::spanBounds(static_cast<Quillet::SpansLayer&>(*layer));
    ASSERT_LT(box.yMin, 0);
    // Drawn at the layout's own origin into a bitmap with guard rows around.
    Canvas canvas(40, 40);
    Quillet::Bitmap inner = canvas.bitmap;
    inner.pixels += 10 * inner.pitch + 10 * 4;
    inner.width = 20;
    inner.height = 20;
    layer->render(inner);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const std::uint8_t alpha = canvas.picture.rgba[static_cast<std::size_t>(y * 40 + x) * 4 + 3];
            if (y < 10 || y >= 30 || x < 10 || x >= 30) {
                ASSERT_EQ(alpha, 0) << "outside the bitmap at " << x << "," << y;
            }
        }
    // A missing character draws the face's missing glyph.
    text.setText(L"\uE000");
    EXPECT_GT(text.metrics().width, 4);
}

// The columns from the first to the last one with ink, of the text drawn
// into a canvas of its metrics.
int TextInkWidth(Quillet::Text& text)
{
    const Canvas canvas = DrawText(text);
    const int width = canvas.picture.width;
    int first = width;
    int last = -1;
    for (int y = 0; y < canvas.picture.height; ++y)
        for (int x = 0; x < width; ++x)
            if (canvas.picture.rgba[static_cast<std::size_t>(y * width + x) * 4 + 3] > 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return last - first + 1;
}

TEST_F(TextTest, WordsStandAtLeastASpaceApart)
{
    // The gap between two words is what "A B" draws beyond "A" and "B" drawn
    // alone. The next word's left bearing may widen it (an "i" after "Try"),
    // nothing narrows it below the space's advance: neither the previous
    // word's left bearing ("L"), nor a next word whose ink starts left of its
    // origin ("j").
    struct Case {
        float size;
        const wchar_t* first;
        const wchar_t* second;
    } cases[] = {
        {32.0f, L"Level", L"failed"}, {24.0f, L"Try", L"it"},  {24.0f, L"it", L"once"}, {24.0f, L"once", L"more!"},
        {20.0f, L"a", L"jar"},        {20.0f, L"If", L"Wall"}, {13.0f, L"lil", L"lil"},
    };
    for (const Case& c : cases) {
        font->setSize(c.size);
        const int space = Quillet::Layouter(font->impl(), Quillet::DefLayoutRules::instance()).spaceAdvance(L' ');
        Quillet::Text first(*font);
        first.setText(c.first);
        Quillet::Text second(*font);
        second.setText(c.second);
        Quillet::Text both(*font);
        both.setText(std::wstring(c.first) + L" " + c.second);
        const int gap = TextInkWidth(both) - TextInkWidth(first) - TextInkWidth(second);
        EXPECT_GE(gap, space) << "\"" << both.text() << "\" at " << c.size;
        // A bearing is a few pixels at these sizes, never a second space.
        EXPECT_LT(gap, 2 * space) << "\"" << both.text() << "\" at " << c.size;
    }

    // The gaps of one line differ only by the next words' bearings.
    font->setSize(24.0f);
    std::vector<int> gaps;
    const wchar_t* words[] = {L"Try", L"it", L"once", L"more!"};
    for (std::size_t k = 0; k + 1 < std::size(words); ++k) {
        Quillet::Text first(*font);
        first.setText(words[k]);
        Quillet::Text second(*font);
        second.setText(words[k + 1]);
        Quillet::Text both(*font);
        both.setText(std::wstring(words[k]) + L" " + words[k + 1]);
        gaps.push_back(TextInkWidth(both) - TextInkWidth(first) - TextInkWidth(second));
    }
    EXPECT_LE(*std::max_element(gaps.begin(), gaps.end()) - *std::min_element(gaps.begin(), gaps.end()), 2)
        << "gaps " << gaps[0] << ", " << gaps[1] << ", " << gaps[2];
}

TEST_F(TextTest, UnsupportedBitmapFormat)
{
    Quillet::Text text(*font);
    text.setText(L"x");
    Canvas canvas(text.metrics().width, text.metrics().height);
    canvas.bitmap.format = 7;
    EXPECT_EQ(ErrorOf([&] { text.draw(canvas.bitmap, 0, 0); }), L"Cannot get bytes per pixel for unsupported pixel format");
}

TEST_F(TextTest, HugeOutlinesAreRasterisedNearTheirOrigin)
{
    // A square of 200000 pixels, as a broken font can make: only 16 line
    // heights (plus the reach given) around the origin are rasterised.
    FT_Vector points[4] = {{-200000 * 64, -200000 * 64}, {-200000 * 64, 200000 * 64}, {200000 * 64, 200000 * 64},
                           {200000 * 64, -200000 * 64}};
    char tags[4] = {1, 1, 1, 1};
    short ends[1] = {3};
    FT_Outline outline{};
    outline.n_contours = 1;
    outline.n_points = 4;
    outline.points = points;
    outline.tags = tags;
    outline.contours = ends;
    Quillet::SpansLayer layer;
    Quillet::renderOutline(outline, layer, 1000, 0, 10, 5);
    const Quillet::Box box = Quillet::spanBounds(layer);
    EXPECT_EQ(box.xMin, 1000 - 165);
    EXPECT_EQ(box.xMax, 1000 + 165 - 1);
    EXPECT_EQ(box.yMin, 10 - 165 + 1);
    EXPECT_EQ(box.yMax, 10 + 165);
}

} // namespace
