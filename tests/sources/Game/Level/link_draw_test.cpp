// Links drawn by the links renderer as a screen draws them (under Xvfb on
// Mesa's software renderer), read back and compared with golden pictures:
// the game's "link" frame tinted with two colours, one third each with a
// blend between, straight and turned; a picture with an alpha companion.
// World pixels are window pixels, y up (tests/data/scenes/draw/camera.scene).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "sources/Game/Level/LinkNode.h"
#include "sources/Game/Level/LinksRenderer.h"
#include "sources/Game/Level/Shape.h"
#include "tests/support/data_package.h"
#include "tests/support/scene_painter.h"
#include "tests/support/tree_paths.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/resource/provider.h"

namespace {

using render_support::Pixels;
using render_support::Rgb;

// The test scenes' folder first, then the game's data package.
std::unique_ptr<vexo::resource::ResourceProvider> Resources()
{
    return vexo::resource::PriorityProvider::Create(
        scene_painter::FolderResources(std::string(test_support::TestDataFolder()) + "/scenes/draw"),
        test_support::DataPackage());
}

// A link sprite as a link makes it, placed by hand.
LinkNode* MakeLink(vexo::lib3d::node::Node& parent, const vexo::Color& left, const vexo::Color& right, float x, float y,
                   float rotation, float stretch)
{
    auto* node = new LinkNode(vexo::Atom("Link"), &parent);
    node->SetColors(left, right);
    node->set_atlas_frame(vexo::filesystem::String("data/monsters/normal.atlas"), vexo::Atom("link"));
    node->set_texture_filter(true);
    node->Position = {x, y};
    node->Rotation = rotation;
    node->Scale = {stretch, 1.3f};
    return node;
}

// Within a few steps of the colour on every channel.
void ExpectNear(std::uint32_t got, std::uint32_t want, const std::string& what, int tolerance = 4)
{
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
        EXPECT_NEAR(a, b, tolerance) << what << std::hex << " got " << got;
    }
}

int Channel(std::uint32_t rgb, int shift)
{
    return static_cast<int>((rgb >> shift) & 0xFF);
}

TEST(LinkDraw, TwoColoursAThirdEachWithABlendBetweenStraightAndTurned)
{
    LinksRenderer::Register();
    scene_painter::ScenePainter painter(256, 256, [] { return Resources(); });
    ASSERT_EQ(painter.error(), "");
    std::unique_ptr<vexo::lib3d::node::Root> root = painter.read("camera.scene");
    const vexo::Color red = GetCandyLinkColor(0);    // drawn green: 1D FF 10
    const vexo::Color yellow = GetCandyLinkColor(1); // FF FF 0F
    // 65 pixels stretched three times: x 30.5 .. 225.5 along y 192.
    MakeLink(*root, red, yellow, 128, 192, 0, 3);
    // Turned a quarter left (red at the bottom), and an eighth.
    MakeLink(*root, red, yellow, 40, 80, static_cast<float>(M_PI / 2), 1.5f);
    MakeLink(*root, yellow, red, 160, 80, static_cast<float>(M_PI / 4), 2);
    const Pixels p = painter.draw(*root);
    ASSERT_EQ(p.width, 256);

    // Along the middle line: each end third its colour (the picture is near
    // white there), the middle third a blend, nothing beyond the ends.
    ExpectNear(Rgb(p.AtUp(45, 192)), 0x1DFF10, "left third");
    ExpectNear(Rgb(p.AtUp(85, 192)), 0x1DFF10, "left third, inner end");
    ExpectNear(Rgb(p.AtUp(211, 192)), 0xFFFF0F, "right third");
    const std::uint32_t middle = Rgb(p.AtUp(128, 192));
    EXPECT_GT(Channel(middle, 16), 0x40) << std::hex << middle;
    EXPECT_LT(Channel(middle, 16), 0xE0) << std::hex << middle;
    EXPECT_EQ(Rgb(p.AtUp(20, 192)), 0x000000u);
    EXPECT_EQ(Rgb(p.AtUp(236, 192)), 0x000000u);
    // 16 rows of picture 1.3 times as thick: about 10 rows either side, soft
    // at the edges.
    EXPECT_EQ(Rgb(p.AtUp(45, 204)), 0x000000u);
    ExpectNear(Rgb(p.AtUp(45, 188)), 0x1DFF10, "below the middle", 16);

    // Turned upright: the left edge (colour 0) at the bottom.
    ExpectNear(Rgb(p.AtUp(40, 60)), 0x1DFF10, "upright, bottom");
    ExpectNear(Rgb(p.AtUp(40, 100)), 0xFFFF0F, "upright, top");
    EXPECT_EQ(Rgb(p.AtUp(60, 80)), 0x000000u);
    // Turned an eighth: colour 0 toward the bottom left.
    const float reach = 65 * 2 / 2.0f * 0.8f;
    ExpectNear(Rgb(p.AtUp(static_cast<int>(160 - reach * 0.7071f), static_cast<int>(80 - reach * 0.7071f))), 0xFFFF0F,
               "diagonal, bottom left");
    ExpectNear(Rgb(p.AtUp(static_cast<int>(160 + reach * 0.7071f), static_cast<int>(80 + reach * 0.7071f))), 0x1DFF10,
               "diagonal, top right");
    EXPECT_EQ(render_support::CompareGolden(p, "links_two_colours"), "");
}

TEST(LinkDraw, APictureWithAnAlphaCompanionTakesItsAlphaFromTheCompanion)
{
    LinksRenderer::Register();
    scene_painter::ScenePainter painter(256, 256, [] { return Resources(); });
    ASSERT_EQ(painter.error(), "");
    std::unique_ptr<vexo::lib3d::node::Root> root = painter.read("camera.scene");
    // An orange 32 x 32 picture whose companion keeps its left half:
    // stretched to 128 x 41.6 around (128, 128), white at both ends.
    auto* node = new LinkNode(vexo::Atom("Link"), root.get());
    node->set_image(vexo::filesystem::String("sprites/alpha"));
    node->SetColors({1, 1, 1, 1}, {0, 0, 1, 1});
    node->Position = {128, 128};
    node->Scale = {4, 1.3f};
    const Pixels p = painter.draw(*root);
    ASSERT_EQ(p.width, 256);
    ExpectNear(Rgb(p.AtUp(80, 128)), 0xFF8000, "left, opaque, white");
    ExpectNear(Rgb(p.AtUp(80, 145)), 0xFF8000, "left, opaque, white, upper");
    EXPECT_EQ(Rgb(p.AtUp(176, 128)), 0x000000u) << "the companion cuts the right half away";
    EXPECT_EQ(Rgb(p.AtUp(40, 128)), 0x000000u);
    EXPECT_EQ(render_support::CompareGolden(p, "links_alpha"), "");
}

} // namespace
