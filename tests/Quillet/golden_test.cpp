// Paragraphs and atlases drawn into memory bitmaps, compared exactly with
// checked-in pictures (tests/data/quillet/*.pam).
#include <gtest/gtest.h>

#include "Quillet/src/Atlas.h"
#include "Quillet/src/Font.h"
#include "Quillet/src/Layout.h"
#include "Quillet/src/Text.h"
#include "tests/support/quillet_support.h"

namespace {

using quillet_test::Canvas;
using quillet_test::DrawText;
using quillet_test::ExpectGolden;
using quillet_test::LibraryTest;
using quillet_test::MakeFace;
using quillet_test::Picture;

// Draws a fixed paragraph, a short text under the Japanese rules and two glyph atlases into
// memory, and compares each picture with the stored one of the given name. The fixture makes a new
// font for each test, so a test may change its outline and shadow freely. paragraph() builds a new
// Text from that font on each call, so styles must be set before it is called.
const wchar_t kParagraph[] =
    L"Quillet lays text out in lines,\nkerning To and AV within words. "
    L"Wrapped, centred or right-aligned: \u00C5ngstr\u00F6m, na\u00EFve caf\u00E9.";

class GoldenTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        font = std::make_unique<Quillet::Font>(MakeFace("DejaVuSans.ttf"));
        font->setSize(16.0f);
        // Alpha comes first, so this fill is opaque.
        font->setColor(Quillet::Color{255, 255, 240, 200});
    }

    Picture paragraph(int maxWidth, int alignment)
    {
        Quillet::Text text(*font);
        text.setText(kParagraph);
        text.setMaxWidth(maxWidth);
        text.setAlignment(alignment);
        return DrawText(text).picture;
    }

    std::unique_ptr<Quillet::Font> font;
};

TEST_F(GoldenTest, Paragraphs)
{
    // With -1 the text breaks only at its newline; at 220 it also wraps.
    ExpectGolden("left", paragraph(-1, Quillet::AlignLeft));
    ExpectGolden("wrapped_left", paragraph(220, Quillet::AlignLeft));
    ExpectGolden("wrapped_center", paragraph(220, Quillet::AlignCenter));
    ExpectGolden("wrapped_right", paragraph(220, Quillet::AlignRight));
}

TEST_F(GoldenTest, OutlineAndShadow)
{
    font->outline().setEnabled(true);
    font->outline().set(2.0f, Quillet::Color{255, 20, 40, 160});
    ExpectGolden("outline", paragraph(260, Quillet::AlignCenter));
    // The outline must go off first: while it is enabled no shadow is drawn.
    font->outline().setEnabled(false);
    font->shadow().setEnabled(true);
    font->shadow().set(2, 3, Quillet::Color{160, 0, 0, 0});
    ExpectGolden("shadow", paragraph(260, Quillet::AlignLeft));
}

TEST_F(GoldenTest, JapaneseRules)
{
    // A separate font, so the fixture's fill colour does not apply here.
    Quillet::Font cjk(MakeFace("DejaVuSans.ttf"));
    cjk.setSize(16.0f);
    Quillet::Text text(cjk);
    // Under these rules each letter is a token, so a line may break inside "defg", while a closing
    // mark stays with the letter before it.
    text.setLayoutRules(&Quillet::JaLayoutRules::instance());
    text.setMaxWidth(60);
    text.setText(L"(abc), defg! hi?");
    ExpectGolden("japanese_rules", DrawText(text).picture);
}

TEST_F(GoldenTest, Atlases)
{
    font->outline().setEnabled(true);
    font->outline().set(1.5f, Quillet::Color{255, 0, 0, 0});
    // Made after the outline is enabled, because the loop below calls through the pointer that
    // outlines() returns.
    Quillet::AtlasSet set(*font);
    const std::wstring characters = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,!?";
    for (Quillet::AtlasGenerator* generator : {&set.letters(), set.outlines()}) {
        generator->setText(characters);
        generator->setMaxWidth(128);
        const Quillet::TextMetrics size = generator->size();
        // The canvas takes the size the generator reports once its text and width limit are set.
        Canvas canvas(size.width, size.height);
        generator->render(canvas.bitmap);
        ExpectGolden(generator == &set.letters() ? "atlas_letters" : "atlas_outlines", canvas.picture);
    }
}

} // namespace
