// The veil of the finish, loss and pause windows as a player sees it, drawn
// (under Xvfb on Mesa's software renderer) over a white backdrop through the
// design camera and through views of other shapes about the same middle:
// everything behind the window is darkened alike, the band of the heads-up
// display at the top and whatever a wider or taller view shows beyond the
// design's edges too, so that no seam runs across the level and no part of
// it stays bright.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/data_package.h"
#include "tests/support/scene_painter.h"
#include "tests/support/tree_paths.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/resource/provider.h"

namespace {

using render_support::Pixels;

// The test scenes' folder first, then the game's data package.
std::unique_ptr<vexo::resource::ResourceProvider> VeilResources()
{
    return vexo::resource::PriorityProvider::Create(
        scene_painter::FolderResources(std::string(test_support::TestDataFolder()) + "/scenes/draw"),
        test_support::DataPackage());
}

int VeilChannel(std::uint32_t rgb, int shift)
{
    return static_cast<int>((rgb >> shift) & 0xFF);
}

TEST(WindowVeilDraw, EverythingBehindAResultWindowIsDarkenedAlikeInViewsOfEveryShape)
{
    struct View {
        const char* what;
        float width, height; // design pixels the view shows
        int pixelsWide, pixelsHigh;
    } const views[] = {
        {"4:3, the design", 1024, 768, 512, 384},
        {"16:9, wider", 1366, 768, 683, 384},
        {"5:4, taller", 1024, 820, 480, 384},
    };
    for (const char* window : {"data/screens/finish_window.scene", "data/screens/loose_window.scene",
                               "data/screens/pause_window.scene"}) {
        for (const View& view : views) {
            SCOPED_TRACE(std::string(window) + ", " + view.what);
            scene_painter::ScenePainter painter(view.pixelsWide, view.pixelsHigh, [] { return VeilResources(); });
            ASSERT_EQ(painter.error(), "");
            std::unique_ptr<vexo::lib3d::node::Root> root = painter.read("window_backdrop.scene");
            auto* camera = dynamic_cast<vexo::lib3d::node::CameraParallel*>(
                root->find_child(vexo::Atom("camera"), true));
            ASSERT_NE(camera, nullptr);
            camera->Width = view.width;
            camera->Height = view.height;
            ASSERT_NE(vexo::lib3d::node::CreateFromResource(vexo::Atom("Window"), root.get(),
                                                            vexo::filesystem::String(window)),
                      nullptr);
            const Pixels p = painter.draw(*root);
            ASSERT_EQ(p.width, view.pixelsWide);
            // Places no picture of the window covers: the corners, the
            // middle of each edge, the band of the heads-up display at the
            // top (design y 664 and up) and the sides beside the panel.
            const int w = p.width, h = p.height;
            const std::vector<std::pair<int, int>> places = {
                {2, 2},         {w / 2, 2},     {w - 3, 2},         {2, h / 2},        {w - 3, h / 2},
                {2, h - 3},     {w / 2, h - 3}, {w - 3, h - 3},     {w / 10, h / 14},  {w - w / 10, h / 14},
                {w / 10, h / 4}, {w - w / 10, h / 4}, {w / 10, h * 3 / 4}, {w / 20, h / 7},
            };
            const std::uint32_t first = render_support::Rgb(p.At(places[0].first, places[0].second));
            for (const auto& [x, y] : places) {
                const std::uint32_t here = render_support::Rgb(p.At(x, y));
                for (int shift : {16, 8, 0})
                    EXPECT_NEAR(VeilChannel(here, shift), VeilChannel(first, shift), 2)
                        << "at (" << x << ", " << y << ") from the top left: " << std::hex << here << " where ("
                        << places[0].first << ", " << places[0].second << ") is " << first;
                // Darkened: the white behind shows at well under half.
                EXPECT_LT(VeilChannel(here, 8), 0x80) << "at (" << x << ", " << y << "): " << std::hex << here;
            }
        }
    }
}

} // namespace
