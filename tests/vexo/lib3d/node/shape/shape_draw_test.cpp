// Shapes drawn from a scene file as a screen draws it (256 x 256 window,
// under Xvfb on Mesa's software renderer), read back and compared with a
// golden picture and with the pixels the shapes imply.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/scene_painter.h"
#include "tests/support/tree_paths.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/shape/polyline.h"
#include "vexo/lib3d/node/shape/spline.h"

namespace {

using render_support::Pixels;
using render_support::Rgb;
using vexo::Atom;
using vexo::lib3d::node::shape::Polyline;
using vexo::lib3d::node::shape::Spline;

TEST(ShapeDraw, EveryShapeKind)
{
    scene_painter::ScenePainter painter(
        256, 256, [] { return scene_painter::FolderResources(std::string(test_support::TestDataFolder()) + "/scenes/draw"); });
    ASSERT_EQ(painter.error(), "");
    std::unique_ptr<vexo::lib3d::node::Root> root = painter.read("shapes.scene");
    auto* spline = dynamic_cast<Spline*>(root->find_child(Atom("spline"), true));
    ASSERT_NE(spline, nullptr);
    spline->set_points({{150, 20}, {180, 80}, {210, 30}, {245, 100}});
    auto* polyline = new Polyline(Atom("polyline"), root.get());
    polyline->Thickness.Set(6);
    polyline->Color.Set(vexo::Color(0.5f, 0.5f, 1, 1));
    polyline->set_points({{10, 10}, {60, 40}, {110, 10}});

    const Pixels p = painter.draw(*root);
    ASSERT_EQ(p.width, 256);
    EXPECT_EQ(Rgb(p.AtUp(40, 216)), 0xFF0000u);  // filled rectangle
    EXPECT_EQ(Rgb(p.AtUp(128, 216)), 0x000000u); // inside the outline
    EXPECT_EQ(Rgb(p.AtUp(100, 216)), 0x00FF00u); // its left strip
    EXPECT_EQ(Rgb(p.AtUp(60, 160)), 0xFFFF00u);  // a level line: its bounds have an area
    EXPECT_EQ(Rgb(p.AtUp(190, 155)), 0x00FFFFu); // on the slanted line
    EXPECT_EQ(Rgb(p.AtUp(50, 90)), 0xFF00FFu);   // the disc
    EXPECT_EQ(Rgb(p.AtUp(128, 90)), 0x000000u);  // the ring's hole
    EXPECT_EQ(Rgb(p.AtUp(156, 90)), 0xFFFFFFu);  // the ring
    EXPECT_EQ(Rgb(p.AtUp(60, 40)), 0x8080FFu);   // the polyline's joint
    EXPECT_EQ(Rgb(p.AtUp(150, 21)), 0xFF8000u);  // the spline at its first point
    EXPECT_EQ(Rgb(p.AtUp(5, 250)), 0x000000u);
    EXPECT_EQ(render_support::CompareGolden(p, "shapes"), "");
}

} // namespace
