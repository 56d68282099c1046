// A grid with Margins cells laid out and drawn from a scene file as a
// screen draws it (256 x 256 window, under Xvfb on Mesa's software
// renderer), compared with a golden picture and with the cells it implies.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/scene_painter.h"
#include "tests/support/tree_paths.h"
#include "vexo/lib3d/node/root.h"

namespace {

using render_support::Pixels;
using render_support::Rgb;

TEST(LayoutDraw, GridWithMarginsCells)
{
    scene_painter::ScenePainter painter(
        256, 256, [] { return scene_painter::FolderResources(std::string(test_support::TestDataFolder()) + "/scenes/draw"); });
    ASSERT_EQ(painter.error(), "");
    std::unique_ptr<vexo::lib3d::node::Root> root = painter.read("grid_margins.scene");
    EXPECT_FALSE(root->is_layout_done());
    const Pixels p = painter.draw(*root);
    EXPECT_TRUE(root->is_layout_done()); // laid out at the first frame
    ASSERT_EQ(p.width, 256);
    // Columns 85.3 and 170.7 wide, rows 128 high.
    EXPECT_EQ(Rgb(p.AtUp(84, 129)), 0xFF0000u);
    EXPECT_EQ(Rgb(p.AtUp(86, 129)), 0x000000u);
    // Top right: 10 % of the width and 20 % of the height off each side.
    EXPECT_EQ(Rgb(p.AtUp(103, 154)), 0x00FF00u);
    EXPECT_EQ(Rgb(p.AtUp(101, 154)), 0x000000u);
    EXPECT_EQ(Rgb(p.AtUp(238, 229)), 0x00FF00u);
    EXPECT_EQ(Rgb(p.AtUp(238, 231)), 0x000000u);
    // Bottom right: an outline 8 pixels in from the cell, 6 thick.
    EXPECT_EQ(Rgb(p.AtUp(94, 60)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(p.AtUp(92, 60)), 0x000000u);
    EXPECT_EQ(Rgb(p.AtUp(170, 8)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(p.AtUp(170, 7)), 0x000000u);
    EXPECT_EQ(Rgb(p.AtUp(170, 60)), 0x000000u);
    EXPECT_EQ(Rgb(p.AtUp(42, 64)), 0x0000FFu);
    EXPECT_EQ(render_support::CompareGolden(p, "grid_margins"), "");
}

} // namespace
