// The text node: scene-file attributes and their refusals, escapes, the wide
// handler, dictionary texts, saving, bounds by alignment, RebuildOnStart and
// fitting into layout slots (fill modes with the re-wrap trials).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/scene_test_support.h"
#include "tests/support/text_test_support.h"
#include "vexo/font/generic_font.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/layout/properties.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/lib3d/node/text/symbol_atlas_text.h"
#include "vexo/lib3d/node/text/true_type_text.h"
#include "vexo/text/dictionary.h"

namespace {

using vexo::Atom;
using vexo::filesystem::String;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::Text;
using vexo::lib3d::node::text::Alignment;
using vexo::lib3d::node::text::CENTER;
using vexo::lib3d::node::text::LEFT;
using vexo::lib3d::node::text::RIGHT;
using vexo::lib3d::node::text::SymbolAtlasTextImpl;
using vexo::lib3d::node::text::TrueTypeTextImpl;

// Checks the Text node through three ways in: scene files parsed from memory, direct setters and
// properties, and layout slots. Phrases is a small dictionary for the TextId lookups, TextNode
// writes a scene body to a file and loads it, and TextFit prepares nodes whose SetBounds call does
// the fitting. The dictionary is installed globally, so a test that sets one must take it out
// again. Expected sizes are mostly read from the implementation and not written as numbers, which
// keeps the tests independent of the face's exact metrics.
class Phrases : public vexo::text::Dictionary {
public:
    // The chapter and the section are ignored and the phrase alone decides, so an id such as
    // menu/greeting finds the greeting whatever stands before it. The strings are static because
    // the function returns references that must outlive the call.
    const std::wstring& GetText(const Atom&, const Atom&, const Atom& phrase) override
    {
        // The doubled backslashes put a backslash and a letter into the phrase, not a line feed or
        // a tab, so that the node's own conversion is what gets tested.
        static const std::wstring greeting = L"Hello\\nthere\\tall";
        static const std::wstring other = L"?";
        return phrase == Atom("greeting") ? greeting : other;
    }
    const std::wstring& GetTextOrEmpty(const Atom& chapter, const Atom& section, const Atom& phrase) override
    {
        return GetText(chapter, section, phrase);
    }
    const std::vector<std::string>& Keys() override
    {
        static const std::vector<std::string> keys{"greeting"};
        return keys;
    }
};

class TextNode : public text_test::TextTest {
protected:
    TextNode() { files.Add("plain.font", text_test::FontFile("Size=\"20\"")); }

    // Wraps the body in a scene element and parses it at once. A refused attribute therefore shows
    // up as an exception from this call, and the caller owns the root that it returns.
    std::unique_ptr<Node> scene(const std::string& body)
    {
        files.Add("t.scene", "<Scene>" + body + "</Scene>");
        return std::unique_ptr<Node>(vexo::lib3d::node::CreateFromResource(Atom("root"), nullptr, String("t.scene")));
    }
    // The cast is unchecked: the scene's first child must be a Text element. An empty scene makes
    // at() throw.
    Text& first(Node& root) { return *static_cast<Text*>(root.get_children().at(0)); }
};

TEST_F(TextNode, SceneAttributes)
{
    auto root = scene("<Text Name=\"a\" Font=\"plain.font\" Text=\"one\\ntwo\" Alignment=\"CENTER\" "
                      "VAlignment=\"VA_MIDDLE\" MaxWidth=\"200\" LayoutRules=\"JAPANESE\" Normalize=\"false\" "
                      "Color=\"1 0 0\"/>");
    Text& t = first(*root);
    EXPECT_EQ(t.get_type(), Atom("Text"));
    EXPECT_EQ(t.get_text(), L"one\\ntwo") << "a scene file's text stays verbatim";
    EXPECT_EQ(t.get_params().alignment, CENTER);
    // The file's value carries the VA_ prefix, but the property reads back without it.
    EXPECT_EQ(t.FindProperty(Atom("VAlignment"))->GetAsString(), "MIDDLE");
    EXPECT_EQ(t.FindProperty(Atom("Alignment"))->GetAsString(), "CENTER");
    EXPECT_EQ(t.get_params().maxWidth, 200);
    EXPECT_EQ(t.get_params().layoutRules, 1);
    EXPECT_FALSE(t.get_params().normalize);
    EXPECT_EQ(t.get_font_path(), String("plain.font"));
    EXPECT_NE(dynamic_cast<TrueTypeTextImpl*>(t.get_impl()), nullptr);
    EXPECT_TRUE(t.Font.Get().empty()) << "the attribute does not go through the property";
}

TEST_F(TextNode, RefusedValues)
{
    // One element per attribute, so each value has to be refused on its own and cannot hide behind
    // another one. The names are case-sensitive, as the lower-case center shows.
    for (const char* attribute : {"Alignment=\"center\"", "VAlignment=\"VA_LINE_MIDDLE\"", "LayoutRules=\"ja\"",
                                  "Normalize=\"maybe\"", "MaxWidth=\"wide\"", "RebuildOnStart=\"soon\""}) {
        EXPECT_THROW(scene(std::string("<Text Font=\"plain.font\" ") + attribute + "/>"), vexo::GluckBadResource)
            << attribute;
    }
    // A missing font file ends the load with the same exception as a bad attribute value; the node
    // is not left without a font.
    EXPECT_THROW(scene("<Text Font=\"none.font\"/>"), vexo::GluckBadResource);
}

TEST_F(TextNode, EscapesAndDictionaryTexts)
{
    Text t(Atom("t"), nullptr);
    t.set_text(L"a\\nb\\tc", true);
    EXPECT_EQ(t.get_text(), L"a\nb\tc");
    // Two escapes side by side are both converted: four characters become two.
    t.set_text(L"\\n\\t", true);
    EXPECT_EQ(t.get_text(), L"\n\t");
    t.set_text(L"\\\\n", true); // the first backslash-n found is the one after the first backslash
    // Doubling the backslash does not protect the escape. The three characters backslash,
    // backslash, n become two, a backslash and a line feed.
    EXPECT_EQ(t.get_text(), L"\\\n");
    t.set_text(L"keep\\n", false);
    EXPECT_EQ(t.get_text(), L"keep\\n");
    // The narrow setter takes UTF-8: the bytes C3 BC become the one character U+00FC. Escapes are
    // converted as in the wide setter.
    t.set_text_narrow("gr\xC3\xBC\xC3\x9F\\n", true);
    EXPECT_EQ(t.get_text(), L"gr\u00FC\u00DF\n");
    // The property keeps escapes as they are, like set_text with false.
    t.TextProperty.Set(L"x\\ny");
    EXPECT_EQ(t.get_text(), L"x\\ny");

    t.TextId.Set("greeting");
    EXPECT_EQ(t.get_text(), L"--- Not Found ---") << "no dictionary installed";
    Phrases phrases;
    vexo::text::SetDictionary(&phrases);
    // The phrase is looked up when the id is set. The dictionary is removed before the text is
    // read below, and the text is still there, so the node keeps the result and not a link to the
    // dictionary.
    t.TextId.Set("menu/greeting");
    // The dictionary is a local object behind a global pointer, so it must be taken out before it
    // goes out of scope. Other tests also expect that none is installed.
    vexo::text::SetDictionary(nullptr);
    // A dictionary text has its escapes converted, unlike the Text attribute of a scene file.
    EXPECT_EQ(t.get_text(), L"Hello\nthere\tall");
}

TEST_F(TextNode, WideHandlerKeepsTextOutsideAscii)
{
    // The literal is split because e is a hexadecimal digit: written in one piece, the escape for
    // 9F would take in the e that follows it.
    files.Add("fonts/gr\xC3\xBC\xC3\x9F"
              "e.font",
              text_test::FontFile("Size=\"14\""));
    auto root = scene("<Text Name=\"Gr\xC3\xBC\xC3\x9F"
                      "e\" Font=\"fonts/gr\xC3\xBC\xC3\x9F"
                      "e.font\" "
                      "Text=\"\xE6\x97\xA5\xE6\x9C\xAC\"/>");
    Text& t = first(*root);
    EXPECT_EQ(t.Name.Get(), Atom("Gr\xC3\xBC\xC3\x9F"
                                 "e"));
    // Each character takes three UTF-8 bytes in the scene file: E6 97 A5 becomes U+65E5. This
    // scene has characters outside ASCII in its name, font path and text at once.
    EXPECT_EQ(t.get_text(), L"\u65E5\u672C");
    EXPECT_NE(t.get_impl(), nullptr);
    EXPECT_EQ(vexo::lib3d::node::to_path(L"fonts/gr\u00FC\u00DFe.font"), String("fonts/gr\xC3\xBC\xC3\x9F"
                                                                                "e.font"));
}

TEST_F(TextNode, FontPropertyTakesPathsAndInlineDescriptions)
{
    Text t(Atom("t"), nullptr);
    t.set_text(L"abc", false);
    // A text alone makes no implementation; that takes a font. Until then the bounds are empty,
    // and code that uses get_impl() has to expect null.
    EXPECT_EQ(t.get_impl(), nullptr);
    EXPECT_EQ(t.GetBounds().width, 0.0f);
    t.Font.Set(L"plain.font");
    EXPECT_EQ(t.get_font_path(), String("plain.font"));
    ASSERT_NE(t.get_impl(), nullptr);
    EXPECT_GT(t.get_width(), 0);
    const int height20 = t.get_height();
    t.Font.Set(L"!fonts/DejaVuSans.ttf;Size=30");
    // A leading exclamation mark makes the value an inline description, which replaces the file
    // font and leaves no path behind.
    EXPECT_TRUE(t.get_font_path().empty());
    ASSERT_NE(t.get_impl(), nullptr);
    EXPECT_GT(t.get_height(), height20);
    files.Add("digits.symdict", text_test::SymbolDictionary("plain.font", "0123"));
    t.set_font(String("digits.symdict"));
    // A change of font can change the type of the implementation, so a pointer from get_impl()
    // must not be kept across it.
    EXPECT_NE(dynamic_cast<SymbolAtlasTextImpl*>(t.get_impl()), nullptr);
}

TEST_F(TextNode, Saving)
{
    auto root = scene("<Text Font=\"plain.font\" Text=\"a\\nb\" Position=\"1 2\"/>");
    const std::string saved = scenetest::SaveScene(*root);
    EXPECT_NE(saved.find("Font=\"plain.font\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("Text=\"a\\nb\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("TextId"), std::string::npos) << saved;
    // No dictionary is installed here, so the lookup finds no phrase, yet the id itself is what
    // gets saved.
    first(*root).TextId.Set("menu/greeting");
    const std::string with_id = scenetest::SaveScene(*root);
    EXPECT_NE(with_id.find("TextId=\"menu/greeting\""), std::string::npos) << with_id;
    // The id takes the place of the text in the saved file; the two are not written together. The
    // search string has the equals sign right after Text, so it cannot match TextId.
    EXPECT_EQ(with_id.find("Text=\""), std::string::npos) << with_id;
}

TEST_F(TextNode, BoundsByAlignment)
{
    Text t(Atom("t"), nullptr);
    t.set_font(String("plain.font"));
    t.set_text(L"Wide text", false);
    const float w = t.get_impl()->get_width();
    const float h = t.get_impl()->get_height();
    struct Case {
        Alignment alignment;
        float x;
    };
    // The box moves left by half or all of the width, without rounding: a width of 91 gives -45.5
    // for CENTER and -91 for RIGHT.
    for (const Case& c : {Case{LEFT, 0.0f}, Case{CENTER, -0.5f * w}, Case{RIGHT, -w}}) {
        t.set_alignment(c.alignment);
        const vexo::math::Rect<float> b = t.GetBounds();
        EXPECT_EQ(b.x, c.x);
        EXPECT_EQ(b.y, t.get_impl()->get_vertical_offset());
        EXPECT_EQ(b.width, w);
        EXPECT_EQ(b.height, h);
    }
    // RIGHT is still set from the last case, so this also shows that the alignment does not enter
    // the desired size.
    EXPECT_EQ(t.GetDesiredSize(), vexo::math::Vector2<float>(w, h));
}

TEST_F(TextNode, RebuildOnStartMakesTheTextureAtTheEndOfTheElement)
{
    auto lazy = scene("<Text Font=\"plain.font\" Text=\"later\"/>");
    // This must be checked before the second scene is loaded, because both share one creation
    // count. The lazy scene is never walked, so the later count of 1 belongs to the eager one.
    EXPECT_EQ(hardware.created, 0);
    auto eager = scene("<Text Font=\"plain.font\" Text=\"now\" RebuildOnStart=\"true\"/>");
    EXPECT_EQ(hardware.created, 1);
    walk(*eager);
    // The walk uses the texture made while loading and does not make another.
    EXPECT_EQ(hardware.created, 1);
}

class TextFit : public TextNode {
protected:
    // A max_width of -1 means no maximum, which also turns off the re-wrapping during a fit.
    // Alignment 0 0 puts the fitted text at the slot's corner, so its expected position is that of
    // the slot.
    std::unique_ptr<Text> make(int fill_mode, int max_width, const std::wstring& value)
    {
        auto t = std::make_unique<Text>(Atom("t"), nullptr);
        t->set_font(String("plain.font"));
        t->set_text(value, false);
        t->set_max_width(max_width);
        auto properties = std::make_unique<vexo::lib3d::node::layout::Properties>();
        properties->FillMode = fill_mode;
        properties->Alignment = vexo::math::Vector2<float>(0.0f, 0.0f);
        t->set_layout_properties(std::move(properties));
        return t;
    }
};

TEST_F(TextFit, ShrinkRewrapsAtTheSlotWidthOverTheTrialFactor)
{
    const std::wstring words = L"the quick brown fox jumps over the lazy dog again and again";
    const vexo::math::Rect<float> slot(10, 20, 200, 60);
    // The maximum of 1000 lies far above the slot's width. It is there to allow wrapping; the fit
    // then replaces it with a width of its own.
    auto t = make(vexo::lib3d::node::layout::ShrinkAspectFit, 1000, words);
    t->SetBounds(slot);
    const float m = t->Scale.Get().x;
    EXPECT_EQ(t->Scale.Get().y, m);
    // One of the trials took: the wrap width is the slot width over its factor.
    bool trial = false;
    // The factors give the wrap widths 200, 228, 266, 320 and 400 after the cut to int. They all
    // differ, so the width left in the parameters tells which trial was taken.
    for (float u : {1.0f, 0.875f, 0.75f, 0.625f, 0.5f})
        if (t->get_params().maxWidth == int(200 / u)) {
            trial = true;
            // Scaled by the factor, or by the slot width over the wrapped
            // width when the wrapped text is still wider than the slot.
            const int wrapped = int(t->get_impl()->get_width());
            // Wrapping at 266 for factor 0.75 may leave a text 250 wide. That is wider than the
            // slot, so the scale is 200 / 250 = 0.8 and not 0.75.
            EXPECT_FLOAT_EQ(m, wrapped > 200 ? 200.0f / wrapped : u);
            EXPECT_LT(t->get_impl()->get_height() * u, 60.0f);
            // The earlier factors did not fit.
            for (float earlier : {1.0f, 0.875f, 0.75f, 0.625f}) {
                if (earlier <= u)
                    break;
                // A separate node repeats the earlier trials, so the fitted node keeps the state
                // under test.
                Text probe(Atom("p"), nullptr);
                probe.set_font(String("plain.font"));
                probe.set_text(words, false);
                probe.set_max_width(int(200 / earlier));
                // The first factor that fits wins, so each larger one must have given a scaled
                // height of 60 or more. This is the exact opposite of the strict comparison for
                // the factor taken.
                EXPECT_GE(probe.get_impl()->get_height() * earlier, 60.0f) << earlier;
            }
        }
    // Without this check the test would pass with nothing compared if the wrap width matched none
    // of the factors.
    EXPECT_TRUE(trial) << "wrap width " << t->get_params().maxWidth << " scale " << m << " size "
                       << t->get_impl()->get_width() << " x " << t->get_impl()->get_height();
    EXPECT_LE(t->get_impl()->get_width() * m, 200.0f + 0.01f);
    // The fitted text starts at the slot's corner (alignment 0 0).
    const vexo::math::Rect<float> placed = t->get_global_bounds();
    EXPECT_NEAR(placed.x, 10.0f, 0.01f);
    EXPECT_NEAR(placed.y, 20.0f, 0.01f);
}

TEST_F(TextFit, ShrinkWithoutAMaximumWidthScalesByTheSmallerRatioUpToOne)
{
    auto t = make(vexo::lib3d::node::layout::ShrinkAspectFit, -1, L"a long single line of text here");
    const float w = t->get_impl()->get_width();
    const float h = t->get_impl()->get_height();
    t->SetBounds(vexo::math::Rect<float>(0, 0, 100, 100));
    // The smaller ratio makes both sides fit: a text of 250 by 25 in this slot gives 0.4 and 4, so
    // the scale is 0.4.
    EXPECT_FLOAT_EQ(t->Scale.Get().x, std::min(100 / w, 100 / h));
    EXPECT_EQ(t->get_params().maxWidth, -1);
    auto small = make(vexo::lib3d::node::layout::ShrinkAspectFit, -1, L"x");
    small->SetBounds(vexo::math::Rect<float>(0, 0, 500, 500));
    // Both ratios are far above 1 for a single letter in a slot of 500, but this mode does not
    // enlarge, so the scale stops at 1.
    EXPECT_EQ(small->Scale.Get(), vexo::math::Vector2<float>(1, 1));
}

TEST_F(TextFit, OtherModesAndEmptyBounds)
{
    auto fill = make(vexo::lib3d::node::layout::ScaleToFill, -1, L"fill");
    const float w = fill->get_impl()->get_width(), h = fill->get_impl()->get_height();
    fill->SetBounds(vexo::math::Rect<float>(5, 6, 100, 50));
    // The two axes are scaled independently so that the text covers the slot exactly; its
    // proportions are not kept.
    EXPECT_FLOAT_EQ(fill->Scale.Get().x, 100 / w);
    EXPECT_FLOAT_EQ(fill->Scale.Get().y, 50 / h);
    const vexo::math::Rect<float> placed = fill->get_global_bounds();
    EXPECT_NEAR(placed.x, 5.0f, 0.01f);
    EXPECT_NEAR(placed.y, 6.0f, 0.01f);
    EXPECT_NEAR(placed.width, 100.0f, 0.01f);

    auto fixed = make(vexo::lib3d::node::layout::ScaleFixed, 50, L"fixed");
    fixed->SetBounds(vexo::math::Rect<float>(0, 0, 120, 40));
    // This mode leaves the scale at 1 and adapts the wrap width instead, here from 50 to the
    // slot's 120.
    EXPECT_EQ(fixed->Scale.Get(), vexo::math::Vector2<float>(1, 1));
    EXPECT_EQ(fixed->get_params().maxWidth, 120) << "a set maximum width becomes the slot width";

    // No implementation: no bounds, nothing moves.
    Text none(Atom("n"), nullptr);
    none.set_layout_properties(std::make_unique<vexo::lib3d::node::layout::Properties>());
    none.Position.Set(vexo::math::Vector2<float>(7, 8));
    // The node has layout properties but no font, so there is nothing to measure. SetBounds has to
    // return without touching the position or the scale.
    none.SetBounds(vexo::math::Rect<float>(0, 0, 100, 100));
    EXPECT_EQ(none.Position.Get(), vexo::math::Vector2<float>(7, 8));
    EXPECT_EQ(none.Scale.Get(), vexo::math::Vector2<float>(1, 1));
}

} // namespace
