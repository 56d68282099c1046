// Frames of an atlas file drawn by the Direct3D 9 hardware through sprite
// batching into a 32 x 32 window (under Xvfb), read back and compared with a
// golden picture and with the colours of the atlas picture.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "tests/support/colors.h"
#include "tests/support/render_support.h"
#include "tests/support/tree_paths.h"
#include "tests/support/wait.h"
#include "vexo/filesystem/string.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/material/simple_texture.h"
#include "vexo/lib3d/material/texture_atlas.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/resource/active.h"
#include "vexo/time.h"
#include "vexo/xml/stream.h"

namespace {

using render_support::Pixels;
using render_support::Rgb;
using vexo::lib3d::hard::RenderList;
using vexo::lib3d::hard::SpriteBatchRenderer;
using vexo::lib3d::hard::SpriteModel;
using vexo::lib3d::hard::TextureBase;
using vexo::lib3d::hard::TextureSlot;
using vexo::lib3d::material::count_pending_atlases;
using vexo::lib3d::material::has_pending_precache;
using vexo::lib3d::material::precache_step;
using vexo::lib3d::material::QuadUV;
using vexo::lib3d::material::TextureAtlas;
using vexo::lib3d::material::TextureAtlasRep;
using vexo::lib3d::material::TextureFrame;

constexpr int kAtlasTargetSize = 32;
using vexo_test::kBlack;
using vexo_test::kBlue;
using vexo_test::kGreen;
using vexo_test::kRed;

// Members are built in this order and destroyed in reverse, so the device goes first, while the
// resource system and the XML reader still exist.
struct AtlasDrawTest : ::testing::Test {
    vexo::resource::ActiveMultithreaded::Creator resources;
    vexo::xml::Creator xml;
    render_support::Device device{kAtlasTargetSize, kAtlasTargetSize};

    void SetUp() override
    {
        ASSERT_TRUE(device.ok);
        // Lets paths written with %atlas_data% resolve to the atlas folder of the test data.
        vexo::filesystem::GetMacroTable().Set("%atlas_data%", std::string(test_support::TestDataFolder()) + "/atlas");
    }

    // A sprite showing the whole frame as a w x h quad at (x, y), world pixels, y up.
    static SpriteModel Sprite(TextureAtlasRep& atlas, const char* frame, TextureBase* texture, bool hasAlpha, float x,
                              float y, float w, float h)
    {
        // The corners run from bottom left over top left and top right to bottom right. The
        // texture coordinates are copied below by the same index, so both orders have to agree.
        SpriteModel s;
        s.corners[0] = {0, 0};
        s.corners[1] = {0, h};
        s.corners[2] = {w, h};
        s.corners[3] = {w, 0};
        s.transform = vexo::math::Affine2D(1, 0, x, 0, 1, y);
        const QuadUV uv = TextureFrame::TransformUV(atlas.GetFrame(vexo::Atom(frame)), vexo::math::Rect<float>(0, 0, 1, 1),
                                                    atlas.get_texture_width(false), atlas.get_texture_height(false));
        // A fatal ASSERT needs a function that returns void, so a bad frame is reported here and
        // the sprite is still returned.
        EXPECT_TRUE(uv.valid);
        for (int c = 0; c < 4; ++c)
            s.uvs.uv[c] = uv.uv[c];
        s.textures.push_back(TextureSlot{texture, false, hasAlpha});
        // Without filtering a pixel takes one texel unmixed, which the exact colour comparisons
        // need; blending would let neighbouring frames bleed in at the edges.
        s.filtering = false;
        return s;
    }
};

TEST_F(AtlasDrawTest, FramesOfAnAtlasFileDrawTheirPartOfThePicture)
{
    render_support::Hardware& hardware = *device.hardware;
    TextureAtlas atlas(vexo::filesystem::String(std::string(test_support::TestDataFolder()) + "/atlas/quads.atlas"));
    EXPECT_EQ(count_pending_atlases(), 1);
    // Precaching loads the atlas file and its picture, as the application does every frame.
    ASSERT_TRUE(vexo_test::WaitFor("the atlas to precache", [] { return !has_pending_precache(); }, [] {
        precache_step(vexo::GetTicks(), 0.1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }));
    TextureAtlasRep& rep = atlas.GetRep();
    bool hasAlpha = false;
    TextureBase* texture = rep.get_color_texture(&hardware, hasAlpha);
    // The sprites keep this pointer, so the test stops here if the picture has no texture.
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(hasAlpha);

    const SpriteModel sprites[] = {
        Sprite(rep, "red", texture, hasAlpha, 0, 0, 16, 16),
        Sprite(rep, "green", texture, hasAlpha, 16, 0, 16, 16),
        Sprite(rep, "right", texture, hasAlpha, 4, 16, 8, 16), // green above the transparent quarter
        Sprite(rep, "blue", texture, hasAlpha, 16, 16, 16, 16),
    };
    RenderList list;
    list.clear();
    list.projection = render_support::PixelProjection(kAtlasTargetSize, kAtlasTargetSize);
    list.viewport_left = -1;
    list.viewport_right = 1;
    list.viewport_top = 1;
    list.viewport_bottom = -1;
    // Opaque black shows through wherever a frame is transparent or no sprite lies, which is what
    // the kBlack checks look for.
    list.clear_color = vexo::Color(0, 0, 0, 1);
    for (const SpriteModel& s : sprites)
        list.get_renderer<SpriteBatchRenderer>()->add_sprite(s);

    ASSERT_TRUE(hardware.start_frame());
    hardware.render(list, &hardware);
    // Read before end_frame, while the picture just rendered is still in the back buffer.
    const Pixels p = render_support::ReadBackBuffer(hardware);
    hardware.end_frame();

    // AtUp counts y from the bottom, like the sprites. (8, 8) is the middle of the red quad, and
    // the narrow quad covers x 4 to 12 and y 16 to 32, so y = 28 is in its upper half and y = 20
    // in its lower.
    EXPECT_EQ(Rgb(p.AtUp(8, 8)), kRed);
    EXPECT_EQ(Rgb(p.AtUp(24, 8)), kGreen);
    EXPECT_EQ(Rgb(p.AtUp(24, 24)), kBlue);
    EXPECT_EQ(Rgb(p.AtUp(8, 28)), kGreen);
    EXPECT_EQ(Rgb(p.AtUp(8, 20)), kBlack); // the frame's transparent half
    EXPECT_EQ(Rgb(p.AtUp(2, 28)), kBlack); // beside the narrow frame
    // The probes above test single points; the golden picture covers the rest of the window.
    EXPECT_EQ(render_support::CompareGolden(p, "../atlas/atlas_frames"), "");
}

} // namespace
