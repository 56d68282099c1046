// Candies in soap bubbles and candies that carry a lightning power-up, drawn
// as their shapes lay out their sprites (the candy at Z 10; a bubble, one or
// two, a second sprite at Z 9.5 over the same place; the lightning mark a
// child of the candy's sprite at Z -0.5) over the day's sky, beside a plain
// candy of the same colour (under Xvfb on Mesa's software renderer), read
// back and compared with a golden picture: the candy shows through its
// bubble in its own colour, the bubble's rim stands clear of the candy (two
// rims with a gap for two bubbles), and the lightning mark leaves most of its
// candy's colour in sight, for each of the five colours. And frozen candies
// in their ice cubes, which keep their own colour: a frozen orange candy is
// no yellow one, a frozen red one no pink one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/data_package.h"
#include "tests/support/scene_painter.h"
#include "tests/support/tree_paths.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/plane.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/resource/provider.h"

namespace {

using render_support::Pixels;
using vexo::lib3d::node::Sprite;

std::unique_ptr<vexo::resource::ResourceProvider> PowerUpResources()
{
    return vexo::resource::PriorityProvider::Create(
        scene_painter::FolderResources(std::string(test_support::TestDataFolder()) + "/scenes/draw"),
        test_support::DataPackage());
}

const vexo::filesystem::String kPowerUpShapes("data/shapes/shapes.atlas");

Sprite* PowerUpCandy(vexo::lib3d::node::Node& root, const std::string& colour, float x, float y)
{
    auto* candy = new Sprite(vexo::Atom("Candy"), &root);
    candy->set_atlas_frame(vexo::filesystem::String("data/monsters/normal.atlas"), vexo::Atom("_normal_" + colour + "_000"));
    candy->set_texture_filter(true);
    candy->Position = {x, y};
    candy->Z = 10.0f;
    return candy;
}

void PowerUpBubble(vexo::lib3d::node::Node& root, const char* frame, float x, float y)
{
    auto* bubble = new Sprite(vexo::Atom("Candy"), &root);
    bubble->set_atlas_frame(kPowerUpShapes, vexo::Atom(frame));
    bubble->set_texture_filter(true);
    bubble->Position = {x, y};
    bubble->Z = 9.5f;
}

void PowerUpMark(Sprite& candy)
{
    auto* mark = new Sprite(vexo::Atom("Bomb"), &candy);
    mark->set_atlas_frame_index(kPowerUpShapes, 0);
    mark->set_texture_filter(true);
    mark->Position = {0.0f, 0.0f};
    mark->Z = -0.5f;
}

// The largest difference of the channels of two colours.
int PowerUpDistance(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift : {16, 8, 0})
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

// The window backdrop read by the painter, its camera over the whole
// picture and its plane the day's sky: the stage candies are laid on (null,
// with the failure said, when the scene lacks either).
std::unique_ptr<vexo::lib3d::node::Root> DaySkyStage(scene_painter::ScenePainter& painter, int width, int height)
{
    std::unique_ptr<vexo::lib3d::node::Root> root = painter.read("window_backdrop.scene");
    auto* camera = root ? dynamic_cast<vexo::lib3d::node::CameraParallel*>(root->find_child(vexo::Atom("camera"), true))
                        : nullptr;
    auto* sky = root ? dynamic_cast<vexo::lib3d::node::Plane*>(root->find_child(vexo::Atom("Backdrop"), true)) : nullptr;
    if (!camera || !sky) {
        ADD_FAILURE() << "window_backdrop.scene without its camera or its Backdrop";
        return nullptr;
    }
    camera->Width = static_cast<float>(width);
    camera->Height = static_cast<float>(height);
    camera->Position = vexo::math::Vector2<float>(width / 2.0f, height / 2.0f);
    sky->set_material_color(vexo::Color(0.55f, 0.78f, 0.97f, 1));
    return root;
}

TEST(PowerUpDraw, BubblesAndTheLightningMarkLeaveTheCandyInSightAndStandOut)
{
    // Columns 110 pixels apart: a plain candy, one bubble, two bubbles, the
    // lightning mark; a row for each colour, 110 pixels apart, y up.
    const char* colours[] = {"red", "yellow", "blue", "purple", "orange"};
    const int kColumns = 4, kStep = 110;
    const int width = kColumns * kStep, height = 5 * kStep;
    scene_painter::ScenePainter painter(width, height, [] { return PowerUpResources(); });
    ASSERT_EQ(painter.error(), "");
    std::unique_ptr<vexo::lib3d::node::Root> root = DaySkyStage(painter, width, height);
    ASSERT_NE(root, nullptr);
    const auto centre = [&](int column, int row) {
        return std::pair<int, int>{kStep / 2 + column * kStep, kStep / 2 + row * kStep};
    };
    for (int row = 0; row < 5; ++row) {
        const std::string colour = colours[row];
        for (int column = 0; column < kColumns; ++column) {
            const auto [x, y] = centre(column, row);
            Sprite* candy = PowerUpCandy(*root, colour, static_cast<float>(x), static_cast<float>(y));
            if (column == 1)
                PowerUpBubble(*root, "bubble", static_cast<float>(x), static_cast<float>(y));
            if (column == 2)
                PowerUpBubble(*root, "double_bubble", static_cast<float>(x), static_cast<float>(y));
            if (column == 3)
                PowerUpMark(*candy);
        }
    }
    const Pixels p = painter.draw(*root);
    ASSERT_EQ(p.width, width);
    const std::uint32_t backdrop = render_support::Rgb(p.AtUp(2, 2));

    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(colours[row]);
        const auto [px, py] = centre(0, row);
        // Inside the candy, short of its rim (it ends 32 pixels out): how
        // much of a power-up candy shows as the plain candy does.
        const auto likePlain = [&](int column, int tolerance) {
            const auto [cx, cy] = centre(column, row);
            int same = 0, all = 0;
            for (int dy = -24; dy <= 24; ++dy)
                for (int dx = -24; dx <= 24; ++dx) {
                    if (dx * dx + dy * dy > 24 * 24)
                        continue;
                    ++all;
                    same += PowerUpDistance(render_support::Rgb(p.AtUp(cx + dx, cy + dy)),
                                            render_support::Rgb(p.AtUp(px + dx, py + dy))) <= tolerance;
                }
            return static_cast<double>(same) / all;
        };
        // Through a bubble the candy keeps its own colour: no milky veil.
        EXPECT_GE(likePlain(1, 16), 0.9) << "one bubble";
        EXPECT_GE(likePlain(2, 16), 0.9) << "two bubbles";
        // The lightning mark covers only part of its candy.
        EXPECT_GE(likePlain(3, 30), 0.6) << "the lightning mark";

        // Out from the candy's edge along 16 rays: the runs of bubble
        // pixels (clearly apart from the sky) met between 33 and 48 pixels
        // out. One bubble: a rim on every ray; two: two rims apart.
        for (int column : {1, 2}) {
            const auto [cx, cy] = centre(column, row);
            int rays = 0;
            for (int k = 0; k < 16; ++k) {
                const double angle = k * M_PI / 8 + 0.1;
                int runs = 0;
                bool in = false;
                for (int r = 33; r <= 48; ++r) {
                    const int x = cx + static_cast<int>(std::lround(r * std::cos(angle)));
                    const int y = cy + static_cast<int>(std::lround(r * std::sin(angle)));
                    const bool rim = PowerUpDistance(render_support::Rgb(p.AtUp(x, y)), backdrop) >= 60;
                    runs += rim && !in;
                    in = rim;
                }
                rays += runs >= column;
            }
            EXPECT_GE(rays, 14) << column << " bubble(s): rays that cross as many rims, of 16";
        }
    }
    EXPECT_EQ(render_support::CompareGolden(p, "../sources/power_ups", 8), "");
}

// A colour's hue (degrees, 0 .. 360) and saturation (0 .. 1).
struct FrozenHue {
    float hue = 0, saturation = 0;
};

FrozenHue FrozenHueOf(float r, float g, float b)
{
    const float high = std::max({r, g, b}), low = std::min({r, g, b});
    FrozenHue h;
    if (high <= 0 || high == low)
        return h;
    h.saturation = (high - low) / high;
    float hue =
        high == r ? (g - b) / (high - low) : (high == g ? 2 + (b - r) / (high - low) : 4 + (r - g) / (high - low));
    hue *= 60;
    h.hue = hue < 0 ? hue + 360 : hue;
    return h;
}

float FrozenHueApart(float a, float b)
{
    const float d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

// Each colour's candy, plain and frozen (the ice cube a second sprite just in
// front of it, as FreezeCharacter lays it out), over the day's sky: the
// frozen candy's colour, the mean over its body short of the rim, keeps its
// plain candy's hue, nearer to it than to any other colour's, and most of
// its saturation (ice does not make red pink or orange yellow).
TEST(PowerUpDraw, FrozenCandiesKeepTheirOwnColour)
{
    const char* colours[] = {"red", "yellow", "blue", "purple", "orange"};
    const int kStep = 110, width = 2 * kStep, height = 5 * kStep;
    scene_painter::ScenePainter painter(width, height, [] { return PowerUpResources(); });
    ASSERT_EQ(painter.error(), "");
    std::unique_ptr<vexo::lib3d::node::Root> root = DaySkyStage(painter, width, height);
    ASSERT_NE(root, nullptr);
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 2; ++column) {
            const float x = kStep / 2.0f + column * kStep, y = kStep / 2.0f + row * kStep;
            PowerUpCandy(*root, colours[row], x, y);
            if (column == 1) {
                auto* ice = new Sprite(vexo::Atom("Ice"), root.get());
                ice->set_atlas_frame(kPowerUpShapes, vexo::Atom("ice_cube"));
                ice->set_texture_filter(true);
                ice->Position = {x, y};
                ice->Z = 9.8f;
            }
        }
    const Pixels p = painter.draw(*root);
    ASSERT_EQ(p.width, width);
    // The mean colour of a candy's body (within 22 pixels of its middle).
    const auto mean = [&](int column, int row) {
        const int cx = kStep / 2 + column * kStep, cy = kStep / 2 + row * kStep;
        double sum[3] = {};
        int all = 0;
        for (int dy = -22; dy <= 22; ++dy)
            for (int dx = -22; dx <= 22; ++dx) {
                if (dx * dx + dy * dy > 22 * 22)
                    continue;
                const std::uint32_t c = render_support::Rgb(p.AtUp(cx + dx, cy + dy));
                sum[0] += ((c >> 16) & 0xFF) / 255.0;
                sum[1] += ((c >> 8) & 0xFF) / 255.0;
                sum[2] += (c & 0xFF) / 255.0;
                ++all;
            }
        return FrozenHueOf(static_cast<float>(sum[0] / all), static_cast<float>(sum[1] / all),
                           static_cast<float>(sum[2] / all));
    };
    FrozenHue plain[5];
    for (int row = 0; row < 5; ++row)
        plain[row] = mean(0, row);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(colours[row]);
        const FrozenHue frozen = mean(1, row);
        const float own = FrozenHueApart(frozen.hue, plain[row].hue);
        EXPECT_LT(own, 10.0f) << "hue " << frozen.hue << ", the plain candy's " << plain[row].hue;
        for (int other = 0; other < 5; ++other) {
            if (other == row)
                continue;
            EXPECT_LT(own, FrozenHueApart(frozen.hue, plain[other].hue))
                << "hue " << frozen.hue << " is nearer to the " << colours[other] << " candy's " << plain[other].hue;
        }
        EXPECT_GE(frozen.saturation, 0.7f * plain[row].saturation)
            << "saturation " << frozen.saturation << ", the plain candy's " << plain[row].saturation;
    }
}

} // namespace
