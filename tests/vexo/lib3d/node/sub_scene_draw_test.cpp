// SubScenes and meshes drawn from scene files as a screen draws them (under
// Xvfb on Mesa's software renderer), read back and compared with golden
// pictures and with the pixels the scenes imply. World pixels are window
// pixels, y up; the fixtures are in tests/data/scenes/draw/.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/test_hooks.h"
#include "tests/support/colors.h"
#include "tests/support/scene_painter.h"
#include "tests/support/tree_paths.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/mesh.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sub_scene.h"

namespace {

using render_support::Pixels;
using render_support::Rgb;
using vexo::Atom;

using vexo_test::kBlack;
using vexo_test::kBlue;
using vexo_test::kGreen;
using vexo_test::kRed;
using vexo_test::kYellow;
constexpr std::uint32_t kMidGrey = 0x808080;

struct SubScenePoint {
    int x, y;
    std::uint32_t rgb;
};

class SubSceneDraw : public ::testing::Test {
protected:
    scene_painter::ScenePainter painter{
        256, 256, [] { return scene_painter::FolderResources(std::string(test_support::TestDataFolder()) + "/scenes/draw"); }};

    void SetUp() override { ASSERT_EQ(painter.error(), ""); }

    static void Expect(const Pixels& p, const std::vector<SubScenePoint>& points, const char* what)
    {
        ASSERT_EQ(p.width, 256) << what;
        for (const SubScenePoint& point : points)
            EXPECT_EQ(Rgb(p.AtUp(point.x, point.y)), point.rgb) << what << " at " << point.x << ", " << point.y;
    }
};

// The SubScene of subscene.scene with its quad's lower left corner at (x, y).
std::vector<SubScenePoint> SubScenePoints(int x, int y)
{
    return {{x + 8, y + 56, kRed},     {x + 28, y + 36, kRed},   {x + 40, y + 56, kBlack}, {x + 120, y + 4, kGreen},
            {x + 100, y + 12, kGreen}, {x + 90, y + 12, kBlack}, {x + 8, y + 4, kBlack},   {x + 120, y + 56, kBlack}};
}

TEST_F(SubSceneDraw, TheInnerSceneComesOutUprightOnATransparentBackground)
{
    auto root = painter.read("subscene.scene");
    const Pixels p = painter.draw(*root);
    Expect(p,
           {// Upright: red at the top left, green at the bottom right.
            {72, 120, kRed},
            {92, 100, kRed},
            {184, 68, kGreen},
            {164, 76, kGreen},
            // Transparent where the inner scene draws nothing: the blue
            // plane below shows, and black above it.
            {100, 70, kBlue},
            {72, 70, kBlue},
            {140, 90, kBlue},
            {100, 120, kBlack},
            {184, 120, kBlack},
            // Outside the quad.
            {30, 50, kBlue},
            {30, 120, kBlack},
            {128, 140, kBlack}},
           "subscene");
    EXPECT_EQ(render_support::CompareGolden(p, "subscene"), "");
}

TEST_F(SubSceneDraw, ASubSceneInsideASubScene)
{
    auto root = painter.read("subscene_nested.scene");
    const Pixels p = painter.draw(*root);
    Expect(p,
           {{100, 156, kRed},
            {108, 148, kRed},
            {156, 130, kGreen},
            {148, 134, kGreen},
            {128, 150, kMidGrey},
            {100, 132, kMidGrey},
            {70, 70, kMidGrey},
            {188, 188, kMidGrey},
            {60, 128, kBlack},
            {196, 128, kBlack}},
           "nested");
    EXPECT_EQ(render_support::CompareGolden(p, "subscene_nested"), "");
}

TEST_F(SubSceneDraw, ACloneDrawsItsOwnCopyAndBothComeBackAfterADeviceReset)
{
    auto root = painter.read("subscene.scene");
    auto* sub = dynamic_cast<vexo::lib3d::node::SubScene*>(root->find_child(Atom("sub"), false));
    ASSERT_NE(sub, nullptr);
    vexo::lib3d::node::Node* copy = sub->clone();
    root->add_child(copy, true);
    copy->Position.Set(vexo::math::Vector2<float>(128, 200));
    const Pixels before = painter.draw(*root);
    std::vector<SubScenePoint> points = SubScenePoints(64, 168);
    points.push_back({100, 70, kBlue});
    points.push_back({72, 120, kRed});
    Expect(before, points, "clone");
    EXPECT_EQ(render_support::CompareGolden(before, "subscene_clone"), "");

    platform::d3d9_test::LoseDevice(painter.hardware()->get_device());
    Pixels after;
    int refused = 0;
    for (int frame = 0; frame < 10 && after.width == 0; ++frame) {
        try {
            after = painter.draw(*root);
        } catch (const vexo::Gluck&) {
            ++refused; // the frame did not start while the device was lost
        }
    }
    EXPECT_GE(refused, 1);
    ASSERT_EQ(after.width, 256);
    EXPECT_EQ(after.values, before.values);
}

TEST_F(SubSceneDraw, ATexturedMeshQuad)
{
    auto root = painter.read("mesh.scene");
    auto* mesh = dynamic_cast<vexo::lib3d::node::Mesh*>(root->find_child(Atom("mesh"), false));
    ASSERT_NE(mesh, nullptr);
    // A 64 x 64 quad showing the whole picture, and a triangle beside it
    // showing its lower left quarter (blue).
    ASSERT_TRUE(mesh->set_geometry({-64, -32, 0,  0,   0, -64, 32, 0,  0,   1, 0,    32, 0,  1,  1, 0, -32, 0,
                                    1,   0,   16, -32, 0, 0,   0,  80, -32, 0, 0.5f, 0,  16, 32, 0, 0, 0.5f},
                                   {0, 1, 2, 0, 2, 3, 4, 5, 6}, 7, 3));
    const Pixels p = painter.draw(*root);
    Expect(p,
           {{72, 152, kRed},
            {120, 152, kGreen},
            {72, 104, kBlue},
            {120, 104, kYellow},
            {150, 104, kBlue},
            {170, 140, kBlack},
            {40, 128, kBlack}},
           "mesh");
    EXPECT_EQ(render_support::CompareGolden(p, "mesh"), "");
}

} // namespace
