// Scene trees drawn by a camera through the render walk into a 64 x 64
// window (under Xvfb, Mesa's software renderer), read back and compared
// with golden pictures and with the pixels the scene implies. Every drawing
// node is a solid quad written by the quad writer with a "col" material.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "tests/support/colors.h"
#include "tests/support/render_support.h"
#include "tests/support/solid_quad.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/root.h"

namespace {

using node_test::SolidQuad;
using render_support::Pixels;
using render_support::Rgb;
using vexo::Atom;
using vexo::Color;
using vexo::lib3d::hard::RenderList;
using vexo::lib3d::node::CameraParallel;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::Root;
using Rect = vexo::math::Rect<float>;
using Vec2 = vexo::math::Vector2<float>;

constexpr int kWalkSize = 64;
using vexo_test::kBlack;
using vexo_test::kBlue;
using vexo_test::kGreen;
using vexo_test::kRed;
using vexo_test::kWhite;
constexpr std::uint32_t kDarkGrey = 0x404040;

// Channels of a pixel within 2 of the expected ones.
::testing::AssertionResult NearRgb(std::uint32_t got, std::uint32_t want)
{
    for (int shift : {16, 8, 0}) {
        const int g = static_cast<int>((got >> shift) & 0xFF), w = static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(g - w) > 2)
            return ::testing::AssertionFailure() << std::hex << got << " instead of " << want;
    }
    return ::testing::AssertionSuccess();
}

struct RenderWalkDrawTest : ::testing::Test {
    render_support::Device device{kWalkSize, kWalkSize};
    // After the device: the nodes' buffers go before it.
    std::unique_ptr<Root> root;
    CameraParallel* camera = nullptr;
    RenderList list;

    void SetUp() override
    {
        ASSERT_TRUE(device.ok);
        root = std::make_unique<Root>(Atom("scene"));
        // A 64 x 64 view of world pixels 0..64, y up; both planes at 0.
        camera = new CameraParallel(Atom("camera"), root.get());
        camera->Width.Set(kWalkSize);
        camera->Height.Set(kWalkSize);
        camera->Position.Set(Vec2(kWalkSize / 2, kWalkSize / 2));
    }
    void TearDown() override { root.reset(); }

    SolidQuad* quad(Node* parent, Rect rect, std::uint32_t rgb)
    {
        return new SolidQuad(
            Atom(), parent, rect,
            Color(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1));
    }

    // One frame: the whole target cleared to grey, then the camera's pass
    // (its viewport cleared to black first); answers the back buffer.
    Pixels draw()
    {
        auto& hardware = *device.hardware;
        EXPECT_TRUE(hardware.start_frame());
        RenderList background;
        background.clear();
        background.viewport_left = -1;
        background.viewport_right = 1;
        background.viewport_top = 1;
        background.viewport_bottom = -1;
        background.clear_color = Color(0.25f, 0.25f, 0.25f, 1);
        hardware.render(background, &hardware);
        list.clear();
        list.clear_color = Color(0, 0, 0, 1);
        EXPECT_TRUE(camera->render(&hardware, list, nullptr));
        hardware.render(list, &hardware);
        Pixels pixels = render_support::ReadBackBuffer(hardware);
        hardware.end_frame();
        return pixels;
    }
};

TEST_F(RenderWalkDrawTest, DepthNotTreeOrderDecidesWhatLiesOnTop)
{
    quad(root.get(), Rect(8, 8, 32, 32), kRed)->Z.Set(1);
    quad(root.get(), Rect(24, 24, 32, 32), kGreen);          // Z 0: nearest, drawn last
    quad(root.get(), Rect(16, 4, 16, 56), kBlue)->Z.Set(-2); // farthest, drawn first
    const Pixels p = draw();
    EXPECT_TRUE(NearRgb(p.AtUp(20, 10), kRed));   // red over blue
    EXPECT_TRUE(NearRgb(p.AtUp(28, 28), kGreen)); // green over both
    EXPECT_TRUE(NearRgb(p.AtUp(20, 50), kBlue));
    EXPECT_TRUE(NearRgb(p.AtUp(50, 10), kBlack));
    EXPECT_EQ(render_support::CompareGolden(p, "walk_z_order"), "");
}

TEST_F(RenderWalkDrawTest, OpacityIsInheritedDownTheTree)
{
    SolidQuad* parent = quad(root.get(), Rect(4, 4, 56, 56), kWhite);
    parent->Opacity.Set(0.5f);
    SolidQuad* child = quad(parent, Rect(16, 16, 32, 32), kRed);
    child->Opacity.Set(0.5f); // 0.25 in all
    SolidQuad* free = quad(parent, Rect(20, 52, 8, 8), kRed);
    free->set_ignores_parent_opacity(true);
    const Pixels p = draw();
    EXPECT_TRUE(NearRgb(p.AtUp(8, 8), 0x7F7F7F));   // white at 0.5 over black
    EXPECT_TRUE(NearRgb(p.AtUp(30, 30), 0x9F5F5F)); // red at 0.25 over that
    EXPECT_TRUE(NearRgb(p.AtUp(24, 56), kRed));
    EXPECT_TRUE(NearRgb(p.AtUp(2, 2), kBlack));
    EXPECT_EQ(render_support::CompareGolden(p, "walk_opacity"), "");
}

TEST_F(RenderWalkDrawTest, HiddenSubtreesAndCulledChildrenAreNotDrawn)
{
    SolidQuad* hidden = quad(root.get(), Rect(4, 36, 24, 24), kRed);
    hidden->Visibility.Set(false);
    quad(hidden, Rect(8, 40, 8, 8), kGreen); // visible itself, under a hidden parent
    auto* group = new Node(Atom("group"), root.get());
    SolidQuad* culled = quad(group, Rect(36, 36, 24, 24), kRed);
    culled->set_culled(true);
    quad(culled, Rect(40, 40, 8, 8), kGreen);
    quad(group, Rect(36, 4, 24, 24), kBlue); // the culled node's sibling
    quad(root.get(), Rect(4, 4, 24, 24), kWhite);
    const Pixels p = draw();
    EXPECT_TRUE(NearRgb(p.AtUp(10, 42), kBlack));
    EXPECT_TRUE(NearRgb(p.AtUp(20, 50), kBlack));
    EXPECT_TRUE(NearRgb(p.AtUp(42, 42), kBlack));
    EXPECT_TRUE(NearRgb(p.AtUp(50, 50), kBlack));
    EXPECT_TRUE(NearRgb(p.AtUp(48, 16), kBlue));
    EXPECT_TRUE(NearRgb(p.AtUp(16, 16), kWhite));
    EXPECT_EQ(render_support::CompareGolden(p, "walk_hidden_culled"), "");
}

TEST_F(RenderWalkDrawTest, NestedClippingNodesCutToTheOuterRectangle)
{
    SolidQuad* outer = quad(root.get(), Rect(8, 8, 32, 32), kBlue);
    SolidQuad* inner = quad(outer, Rect(16, 16, 40, 40), kGreen);
    quad(inner, Rect(30, 30, 30, 30), kRed);
    quad(outer, Rect(0, 36, 64, 2), kWhite); // reaches out of the outer rectangle on both sides
    inner->ClipChildren.Set(true);
    outer->ClipChildren.Set(true);
    const Pixels p = draw();
    EXPECT_TRUE(NearRgb(p.AtUp(10, 10), kBlue));
    EXPECT_TRUE(NearRgb(p.AtUp(20, 20), kGreen));
    EXPECT_TRUE(NearRgb(p.AtUp(35, 32), kRed));
    EXPECT_TRUE(NearRgb(p.AtUp(20, 37), kWhite));
    EXPECT_TRUE(NearRgb(p.AtUp(4, 37), kBlack));
    EXPECT_TRUE(NearRgb(p.AtUp(50, 37), kBlack));
    // Outside the outer rectangle nothing of its children shows, although
    // the inner one's would let the red quad through.
    EXPECT_TRUE(NearRgb(p.AtUp(45, 45), kBlack));
    EXPECT_TRUE(NearRgb(p.AtUp(50, 20), kBlack));
    EXPECT_TRUE(NearRgb(p.AtUp(20, 48), kBlack));
    EXPECT_EQ(render_support::CompareGolden(p, "walk_nested_clip"), "");
}

TEST_F(RenderWalkDrawTest, ChildrenFollowARotatedAndScaledParent)
{
    auto* parent = new Node(Atom("parent"), root.get());
    parent->Position.Set(Vec2(32, 32));
    parent->Rotation.Set(0.78539816f); // 45 degrees
    parent->Scale.Set(Vec2(1.5f, 0.75f));
    quad(parent, Rect(-16, -16, 32, 32), kGreen);
    SolidQuad* marker = quad(parent, Rect(-4, -4, 8, 8), kRed);
    marker->Position.Set(Vec2(12, 0)); // along the parent's turned x axis
    const Pixels p = draw();
    EXPECT_TRUE(NearRgb(p.AtUp(32, 32), kGreen));
    // (12, 0) scaled by 1.5 and turned 45 degrees: (12.7, 12.7) from the centre.
    EXPECT_TRUE(NearRgb(p.AtUp(44, 44), kRed));
    EXPECT_TRUE(NearRgb(p.AtUp(32, 8), kBlack)); // the squashed axis is short
    EXPECT_TRUE(NearRgb(p.AtUp(5, 5), kBlack));
    EXPECT_EQ(render_support::CompareGolden(p, "walk_transform"), "");
}

TEST_F(RenderWalkDrawTest, AMovedCameraDrawsIntoItsViewportOnly)
{
    camera->Position.Set(Vec2(132, 132));             // sees world 100..164
    quad(root.get(), Rect(100, 100, 32, 64), kRed);   // the left half of the view
    quad(root.get(), Rect(132, 100, 32, 32), kGreen); // the bottom right quarter
    quad(root.get(), Rect(0, 0, 64, 64), kBlue);      // where the default camera looks
    // The left half of the target: the whole view squeezed into 32 columns.
    camera->set_viewport(-1, 0, 1, -1);
    const Pixels p = draw();
    EXPECT_TRUE(NearRgb(p.AtUp(8, 40), kRed));
    EXPECT_TRUE(NearRgb(p.AtUp(24, 8), kGreen));
    EXPECT_TRUE(NearRgb(p.AtUp(24, 40), kBlack));    // the top right quarter of the view
    EXPECT_TRUE(NearRgb(p.AtUp(48, 32), kDarkGrey)); // outside the viewport: the background
    EXPECT_EQ(render_support::CompareGolden(p, "walk_camera_viewport"), "");
}

} // namespace
