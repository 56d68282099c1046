// Symbol atlases: one rep per path, the size estimate, the growth of the
// atlas sides, letter and outline atlases per device and their rendering
// again after a device reset.
#include <gtest/gtest.h>

#include "Quillet/src/Atlas.h"
#include "tests/support/text_test_support.h"
#include "vexo/font/generic_font.h"
#include "vexo/lib3d/node/text/symbol_atlas.h"

namespace {

using vexo::filesystem::String;
using vexo::font::GenericFont;
using vexo::font::GenericFontName;
using vexo::lib3d::node::text::SymbolAtlas;
using vexo::lib3d::node::text::SymbolAtlasName;

// DejaVu Sans Mono at 34 pixels has a maximum advance of 20 pixels: the
// estimate is 40 and atlases start at 64 x 64.
std::string MonoFont(const std::string& attributes = "")
{
    // Extra attributes land inside the tag, which lets a test add an outline without changing the
    // face or size the numbers above depend on.
    return "<TrueTypeFont Face=\"fonts/DejaVuSansMono.ttf\" Size=\"34\" " + attributes + "/>";
}

class SymbolAtlases : public text_test::TextTest {};

TEST_F(SymbolAtlases, SidesGrowWidthFirst)
{
    files.Add("mono.font", MonoFont());
    struct Case {
        const char* characters;
        int width, height;
    };
    // Rows 64 wide need 26 pixels for "0", 128 for ten digits (in rows 128
    // wide 60), and twelve characters still need 65 in rows 128 wide.
    const Case cases[] = {{"0", 64, 64}, {"0123456789", 128, 64}, {"0123456789:;", 128, 128}};
    // When the symbols do not fit, the width doubles before the height. Ten digits need 128 rows
    // at width 64, so the width becomes 128, where 60 fit into 64. Twelve characters need 65
    // there, one too many, so the height doubles as well.
    for (const Case& c : cases) {
        // The path is reused, which works because the atlas of the previous turn is gone by now; a
        // rep still alive would be shared and keep its old characters.
        files.Add("a.symdict", text_test::SymbolDictionary("mono.font", c.characters));
        // The counter runs on over the cases, so each one compares with its value just before.
        const int before = hardware.created;
        SymbolAtlas atlas{SymbolAtlasName(String("a.symdict"))};
        EXPECT_EQ(atlas.rep().data().sizeEstimate, 40.0f);
        EXPECT_EQ(atlas.rep().letterAtlasSize().width, c.width) << c.characters;
        EXPECT_EQ(atlas.rep().letterAtlasSize().height, c.height) << c.characters;
        EXPECT_EQ(hardware.created, before + 1) << "letters only, without an outline";
        ASSERT_NE(atlas.rep().letterTexture(), nullptr);
        EXPECT_EQ(atlas.rep().letterTexture()->get_content_width(), c.width);
        EXPECT_EQ(atlas.rep().outlineTexture(), nullptr);
        EXPECT_FALSE(atlas.rep().outlineMetrics());
        ASSERT_TRUE(atlas.rep().letterMetrics());
        EXPECT_EQ(atlas.rep().letterMetrics()->placements.count(L'0'), 1u);
    }
}

TEST_F(SymbolAtlases, OneRepPerPathAndTheFontThroughTheFontRegistry)
{
    files.Add("mono.font", MonoFont());
    files.Add("digits.symdict", text_test::SymbolDictionary("mono.font", "0123"));
    // Keeps the font loaded for the whole test, so the dictionary's use of it must not open the
    // file a second time.
    GenericFont held(GenericFontName(String("mono.font")));
    {
        SymbolAtlas preloaded{SymbolAtlasName(String("digits.symdict"))};
        // A generic font named after a dictionary resolves to the same atlas rep, which raises the
        // use count to 2 without a second texture.
        GenericFont by_node(GenericFontName(String("digits.symdict")));
        EXPECT_EQ(SymbolAtlas::UseCount(SymbolAtlasName(String("digits.symdict"))), 2);
        EXPECT_EQ(hardware.created, 1);
        EXPECT_EQ(files.opened["digits.symdict"], 2) << "probed once as a font, read once as a dictionary";
        EXPECT_EQ(files.opened["mono.font"], 1) << "the font file is shared with its other holders";
    }
    // Both holders went with the inner scope, and the registry goes with its last rep; the font
    // still held outside does not keep it.
    EXPECT_EQ(SymbolAtlas::GetRegistry(), nullptr);
}

TEST_F(SymbolAtlases, OutlinedFontsGetTwoAtlasesRenderedAgainAfterAReset)
{
    files.Add("outlined.font", MonoFont("Outline=\"true\" OutlineWidth=\"2\" OutlineColor=\"1 0 0\""));
    files.Add("o.symdict", text_test::SymbolDictionary("outlined.font", "0123"));
    SymbolAtlas atlas{SymbolAtlasName(String("o.symdict"))};
    // One texture for the letters and one for the outline.
    EXPECT_EQ(hardware.created, 2);
    ASSERT_NE(atlas.rep().outlineTexture(), nullptr);
    ASSERT_TRUE(atlas.rep().outlineMetrics());
    EXPECT_GT(atlas.rep().outlineAtlasSize().width, 0);
    // Some pixels of the letter atlas were drawn (cleared rows are zero).
    const auto* letters = static_cast<texture_test::MemTexture*>(atlas.rep().letterTexture());
    int drawn = 0;
    // 64 x 64 is the starting size, so these loops stay inside the texture even if the atlas has
    // grown.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            drawn += letters->Pixel(0, x, y)[3] != 0;
    EXPECT_GT(drawn, 20);

    reset_device();
    // The reset makes both textures again, two on top of the first two. The letters pointer taken
    // above must not be used from here on.
    EXPECT_EQ(hardware.created, 4);
    EXPECT_NE(atlas.rep().letterTexture(), nullptr);
    // The entry of the lost device is replaced, not kept beside the new one.
    EXPECT_EQ(atlas.rep().get_device_data().size(), 1u);
}

TEST_F(SymbolAtlases, NoTexturesOnADeviceThatDoesNotWork)
{
    files.Add("mono.font", MonoFont());
    files.Add("digits.symdict", text_test::SymbolDictionary("mono.font", "01"));
    // Set before the atlas is built, because construction already renders the textures for a
    // working device.
    hardware.operational = false;
    SymbolAtlas atlas{SymbolAtlasName(String("digits.symdict"))};
    EXPECT_EQ(hardware.created, 0);
    EXPECT_EQ(atlas.rep().letterTexture(), nullptr);
    EXPECT_FALSE(atlas.rep().letterMetrics());
    hardware.operational = true;
    // The same atlas object gets its textures through the reset, so holders need not make it
    // again.
    reset_device();
    EXPECT_NE(atlas.rep().letterTexture(), nullptr);
}

} // namespace
