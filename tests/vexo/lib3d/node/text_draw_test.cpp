// Text nodes drawn from scene files as a screen draws them (under Xvfb on
// Mesa's software renderer), read back and compared with golden pictures
// and with the pixels the texts imply. The scenes and font files are in
// tests/data/scenes/text/, the face files in content/fonts/.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/d3d9/test_hooks.h"
#include "tests/support/scene_painter.h"
#include "tests/support/tree_paths.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/resource/provider.h"

namespace {

using render_support::Pixels;
using render_support::Rgb;

// The scene folder first, then the fonts' folder.
std::unique_ptr<vexo::resource::ResourceProvider> TextResources()
{
    auto resources = std::make_unique<vexo::resource::PriorityProvider>();
    resources->Add(scene_painter::FolderResources(std::string(test_support::TestDataFolder()) + "/scenes/text"));
    resources->Add(scene_painter::FolderResources(test_support::FontsFolder()));
    return resources;
}

class TextDraw : public testing::Test {
protected:
    Pixels draw(const std::string& scene)
    {
        std::unique_ptr<vexo::lib3d::node::Root> root = painter.read(scene);
        return painter.draw(*root);
    }
    // Pixels of the rectangle (y up) whose colour is not black.
    static int lit(const Pixels& p, int x0, int y0, int x1, int y1)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += Rgb(p.AtUp(x, y)) != 0;
        return count;
    }
    scene_painter::ScenePainter painter{256, 256, TextResources};
};

TEST_F(TextDraw, TrueTypeAlignments)
{
    ASSERT_EQ(painter.error(), "");
    const Pixels p = draw("alignment.scene");
    // Left starts at the line, right ends at it, centre straddles it.
    EXPECT_GT(lit(p, 130, 230, 170, 244), 20);
    EXPECT_EQ(lit(p, 90, 230, 127, 244), 0);
    EXPECT_GT(lit(p, 90, 170, 127, 184), 20);
    EXPECT_EQ(lit(p, 130, 170, 170, 184), 0);
    EXPECT_GT(lit(p, 100, 200, 127, 214), 10);
    EXPECT_GT(lit(p, 130, 200, 156, 214), 10);
    // TOP hangs below the line, BOTTOM_BLOCK stands on it.
    EXPECT_EQ(lit(p, 10, 62, 40, 80), 0);
    EXPECT_GT(lit(p, 10, 40, 40, 59), 20);
    EXPECT_GT(lit(p, 210, 62, 240, 80), 20);
    EXPECT_EQ(lit(p, 210, 40, 240, 59), 0);
    EXPECT_EQ(render_support::CompareGolden(p, "text_alignment"), "");
}

TEST_F(TextDraw, TrueTypeStyles)
{
    ASSERT_EQ(painter.error(), "");
    const Pixels p = draw("styles.scene");
    // The wrapped text takes several lines below y = 240 within 110 pixels.
    EXPECT_GT(lit(p, 8, 190, 120, 240), 100);
    EXPECT_EQ(lit(p, 122, 190, 138, 240), 0);
    // Outline red around yellow; shadow blue beside white.
    bool red = false, yellow = false, blue = false;
    for (int y = 215; y < 250; ++y)
        for (int x = 140; x < 250; ++x) {
            const std::uint32_t c = Rgb(p.AtUp(x, y));
            red |= c == 0xFF0000u;
            yellow |= c == 0xFFFF00u;
        }
    for (int y = 170; y < 210; ++y)
        for (int x = 140; x < 250; ++x)
            blue |= Rgb(p.AtUp(x, y)) == 0x0000FFu;
    EXPECT_TRUE(red);
    EXPECT_TRUE(yellow);
    EXPECT_TRUE(blue);
    EXPECT_EQ(render_support::CompareGolden(p, "text_styles"), "");
}

TEST_F(TextDraw, SymbolAtlasTextsWithAndWithoutOutline)
{
    ASSERT_EQ(painter.error(), "");
    const Pixels p = draw("symbols.scene");
    // Centred about x = 128, tinted green.
    EXPECT_GT(lit(p, 100, 200, 128, 216), 10);
    EXPECT_GT(lit(p, 128, 200, 156, 216), 10);
    bool green = false, red = false;
    for (int y = 195; y < 225; ++y)
        for (int x = 90; x < 170; ++x)
            green |= Rgb(p.AtUp(x, y)) == 0x00FF00u;
    // MIDDLE: the outlined digits straddle y = 100; their outlines are red.
    EXPECT_GT(lit(p, 20, 90, 100, 100), 20);
    EXPECT_GT(lit(p, 20, 100, 100, 110), 20);
    for (int y = 80; y < 120; ++y)
        for (int x = 18; x < 160; ++x)
            red |= Rgb(p.AtUp(x, y)) == 0xFF0000u;
    EXPECT_TRUE(green);
    EXPECT_TRUE(red);
    // Scaled three times from its bottom-left corner.
    EXPECT_GT(lit(p, 200, 30, 240, 70), 100);
    EXPECT_EQ(render_support::CompareGolden(p, "text_symbols"), "");
}

TEST_F(TextDraw, TheSamePictureAfterALostDevice)
{
    ASSERT_EQ(painter.error(), "");
    for (const char* scene : {"styles.scene", "symbols.scene"}) {
        std::unique_ptr<vexo::lib3d::node::Root> root = painter.read(scene);
        const Pixels before = painter.draw(*root);
        auto* hardware =
            static_cast<vexo::lib3d::hard::directx8::Hardware*>(vexo::lib3d::hard::Manager::get_hardwares().front());
        platform::d3d9_test::LoseDevice(hardware->get_device());
        int tries = 0;
        while (!hardware->start_frame() && ++tries < 5) {}
        ASSERT_LT(tries, 5);
        hardware->end_frame();
        const Pixels after = painter.draw(*root);
        EXPECT_EQ(after.values, before.values) << scene;
    }
}

} // namespace
