// Sprites drawn from scene files as a screen draws them (under Xvfb on
// Mesa's software renderer), read back and compared with golden pictures
// and with the pixels the sprites imply. World pixels are window pixels,
// y up; the fixtures are in tests/data/scenes/draw/sprites/.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "tests/support/colors.h"
#include "tests/support/scene_painter.h"
#include "tests/support/tree_paths.h"
#include "vexo/lib3d/node/root.h"

namespace {

using render_support::Pixels;
using render_support::Rgb;

using vexo_test::kBlack;
using vexo_test::kBlue;
using vexo_test::kGreen;
using vexo_test::kRed;
using vexo_test::kWhite;
using vexo_test::kYellow;

struct Point {
    int x, y;
    std::uint32_t rgb;
};

// Draws the scene in a square window of that size and checks the points.
Pixels Draw(const std::string& scene, int size, std::initializer_list<Point> points)
{
    scene_painter::ScenePainter painter(
        size, size, [] { return scene_painter::FolderResources(std::string(test_support::TestDataFolder()) + "/scenes/draw"); });
    EXPECT_EQ(painter.error(), "");
    if (!painter.error().empty())
        return Pixels();
    std::unique_ptr<vexo::lib3d::node::Root> root = painter.read(scene);
    const Pixels p = painter.draw(*root);
    EXPECT_EQ(p.width, size);
    for (const Point& point : points)
        EXPECT_EQ(Rgb(p.AtUp(point.x, point.y)), point.rgb) << scene << " at " << point.x << ", " << point.y;
    return p;
}

// Within a few steps of the colour on every channel.
void ExpectNear(std::uint32_t got, std::uint32_t want, const char* what)
{
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
        EXPECT_NEAR(a, b, 3) << what << std::hex << " got " << got;
    }
}

TEST(SpriteDraw, AnchorsSizesAndTiles)
{
    const Pixels p = Draw("sprite_placement.scene", 256,
                          {// Anchor 0 0 at (16, 200): the quad's corner at the origin.
                           {24, 224, kRed},
                           {40, 224, kGreen},
                           {24, 208, kBlue},
                           {40, 208, kYellow},
                           // Anchor 1 1 at (96, 232): the opposite corner there.
                           {72, 224, kRed},
                           {88, 208, kYellow},
                           {97, 216, kBlack},
                           // Centred at (128, 216).
                           {120, 224, kRed},
                           {136, 208, kYellow},
                           {145, 216, kBlack},
                           // Size 64 32 stretches the picture.
                           {176, 224, kRed},
                           {208, 224, kGreen},
                           {176, 208, kBlue},
                           {208, 208, kYellow},
                           // Width 64 only: the height from the picture.
                           {24, 164, kRed},
                           {72, 148, kYellow},
                           {48, 174, kBlack},
                           // Tile 2 2: twice the size to the right and up, sampled clamped.
                           {132, 128, kRed},
                           {132, 112, kBlue},
                           {148, 112, kYellow},
                           {148, 128, kGreen},
                           {132, 160, kRed},
                           {180, 160, kGreen},
                           {180, 112, kYellow},
                           {122, 112, kBlack}});
    EXPECT_EQ(render_support::CompareGolden(p, "sprite_placement"), "");
}

TEST(SpriteDraw, TrimmedFlipsAlphaCompanionSpecularAndOpacity)
{
    const Pixels p = Draw("sprite_looks.scene", 256,
                          {// The trimmed frame keeps its place; flips mirror it in the frame.
                           {31, 221, kRed},
                           {41, 221, kGreen},
                           {36, 215, kBlue},
                           {25, 215, kBlack},
                           {95, 221, kGreen},
                           {105, 221, kRed},
                           {85, 215, kBlack},
                           {147, 216, kBlue},
                           {143, 211, kRed},
                           {153, 211, kGreen},
                           {207, 211, kGreen},
                           {217, 211, kRed},
                           {212, 216, kBlue},
                           // The alpha companion cuts the right half away: the
                           // white rectangle underneath shows.
                           {56, 128, 0xFF8000},
                           {72, 128, kWhite},
                           {44, 128, kWhite},
                           // Three times larger, unfiltered.
                           {150, 60, kRed},
                           {180, 60, kGreen},
                           {164, 45, kBlue},
                           {130, 45, kBlack}});
    if (p.width == 0)
        return;
    // Specular: texture x colour + colour x specular.
    ExpectNear(Rgb(p.AtUp(152, 136)), 0xFF8080, "specular red");
    ExpectNear(Rgb(p.AtUp(168, 120)), 0xFFFF80, "specular yellow");
    // Opacity 0.5 over black.
    ExpectNear(Rgb(p.AtUp(56, 56)), 0x800000, "half red");
    EXPECT_EQ(render_support::CompareGolden(p, "sprite_looks"), "");
}

TEST(SpriteDraw, FragmentsAndATiledSprite)
{
    const Pixels p = Draw("sprite_kinds.scene", 256,
                          {// Fragment 0 0 0.5 1 and absolute 0 0 50 100 alike: the left half in place.
                           {35, 215, kRed},
                           {35, 165, kBlue},
                           {85, 190, kBlack},
                           {155, 215, kRed},
                           {155, 165, kBlue},
                           {205, 190, kBlack},
                           // 250 x 100 over 100 x 100: two whole tiles and a left half.
                           {28, 85, kRed},
                           {78, 85, kGreen},
                           {28, 35, kBlue},
                           {78, 35, kYellow},
                           {128, 85, kRed},
                           {178, 35, kYellow},
                           {228, 85, kRed},
                           {228, 35, kBlue},
                           {255, 60, kBlack},
                           {1, 60, kBlack}});
    EXPECT_EQ(render_support::CompareGolden(p, "sprite_kinds"), "");
}

TEST(SpriteDraw, NinePatchMarginsAndATiledBottomEdge)
{
    const Pixels p = Draw("nine_patch.scene", 320,
                          {// Margins 10 20 30 40 at 300 x 200 from (10, 110): columns
                           // 10, 20, 280, 310 and rows 110, 150, 290, 310.
                           {15, 300, kRed},
                           {150, 300, kGreen},
                           {295, 300, kBlue},
                           {15, 220, kYellow},
                           {150, 220, 0xFF00FF},
                           {295, 220, 0x00FFFF},
                           {15, 130, kWhite},
                           {150, 130, 0xFF8000},
                           {295, 130, 0x8000FF},
                           {19, 300, kRed},
                           {21, 300, kGreen},
                           {279, 220, 0xFF00FF},
                           {281, 220, 0x00FFFF},
                           {150, 149, 0xFF8000},
                           {150, 151, 0xFF00FF},
                           {311, 220, kBlack},
                           // The definition's bottom edge: tiles from x 36 every 32, each
                           // starting with 8 red columns; the last is 4 wide, all red.
                           {40, 28, kRed},
                           {60, 28, kBlue},
                           {72, 28, kRed},
                           {104, 28, kRed},
                           {120, 28, kBlue},
                           {134, 28, kRed},
                           {28, 28, kWhite},
                           {144, 28, kWhite},
                           {86, 44, 0x006000},
                           {86, 60, 0x808080},
                           {28, 44, 0x808080},
                           {154, 44, kBlack}});
    EXPECT_EQ(render_support::CompareGolden(p, "nine_patch"), "");
}

TEST(SpriteDraw, PieQuarterThreeQuartersAndTheDefaultSliver)
{
    const Pixels p = Draw("pies.scene", 256,
                          {// A quarter: +y to +x, the top-right quadrant.
                           {90, 220, kGreen},
                           {40, 220, kBlack},
                           {90, 160, kBlack},
                           {40, 160, kBlack},
                           // Three quarters: all but the top-right quadrant.
                           {218, 220, kBlack},
                           {165, 220, kRed},
                           {165, 165, kBlue},
                           {218, 165, kYellow},
                           // The default angles: a sliver too thin to cover a pixel.
                           {84, 84, kBlack},
                           {44, 44, kBlack},
                           {44, 84, kBlack},
                           {84, 44, kBlack},
                           // A final angle of 6: everything but a wedge left of +y.
                           {188, 110, kBlack},
                           {150, 100, kRed},
                           {230, 100, kGreen},
                           {170, 30, kBlue}});
    EXPECT_EQ(render_support::CompareGolden(p, "pies"), "");
}

} // namespace
