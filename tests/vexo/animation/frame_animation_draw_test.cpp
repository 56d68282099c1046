// Frame animations and texture switches drawn as a screen draws them (under
// Xvfb on Mesa's software renderer): a sprite playing "Frames" over
// tests/data/atlas/quads.atlas, read back after each step and compared with
// golden pictures, and "SwitchTexture" actions to an atlas frame and to a
// picture. World pixels are window pixels, y up.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "tests/support/colors.h"
#include "tests/support/scene_painter.h"
#include "tests/support/tree_paths.h"
#include "vexo/animate/soul.h"
#include "vexo/filesystem/string.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/resource/provider.h"

namespace {

using render_support::Pixels;
using render_support::Rgb;

using vexo_test::kBlue;
using vexo_test::kGreen;
using vexo_test::kRed;

TEST(FrameAnimationDraw, FramesStepRedGreenBlueAndSwitchesChangeTheTexture)
{
    scene_painter::ScenePainter painter(256, 256, [] {
        auto resources = std::make_unique<vexo::resource::PriorityProvider>();
        resources->Add(scene_painter::FolderResources(std::string(test_support::TestDataFolder()) + "/scenes/draw"));
        resources->Add(scene_painter::FolderResources(std::string(test_support::TestDataFolder())));
        return resources;
    });
    ASSERT_EQ(painter.error(), "");
    // The atlas names its picture under this macro.
    vexo::filesystem::GetMacroTable().Set("%atlas_data%", "atlas");
    std::unique_ptr<vexo::lib3d::node::Root> root = painter.read("frames.scene");

    struct Step {
        float dt;
        std::uint32_t player, frameSwitch;
        const char* golden;
    };
    // The first update shows red before it counts; a step of 0.25 then
    // brings each next frame. The switches come after 0.5 s.
    const Step steps[] = {{0.125f, kRed, kRed, "frames_red"},
                          {0.25f, kGreen, kRed, "frames_green"},
                          {0.25f, kBlue, kGreen, "frames_blue_switched"},
                          {0.25f, kBlue, kGreen, "frames_blue_switched"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.golden);
        vexo::animate::Soul::Creator::Update(step.dt);
        const Pixels p = painter.draw(*root);
        ASSERT_EQ(p.width, 256);
        EXPECT_EQ(Rgb(p.AtUp(64, 192)), step.player);
        EXPECT_EQ(Rgb(p.AtUp(192, 192)), step.frameSwitch);
        EXPECT_EQ(render_support::CompareGolden(p, step.golden), "");
    }
}

} // namespace
